// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "content/p3d_writer.h"
#include "mkdata/model_names.h"
#include "mkdata/models.h"
#include "shapes/shape.h"
#include "shapes/test_engine.h"  // tests/shapes: an engine that draws nothing

namespace {

// mkstemp replaces the XXXXXX in place with a unique name. EXPECT is used rather than ASSERT
// because the function returns a value, and the caller unlinks the file.
std::string WriteTemp(const std::vector<uint8_t>& bytes) {
    char path[] = "/tmp/ostrel-p3d-XXXXXX";
    int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    close(fd);
    return path;
}

// Everything the writer puts in comes back from the loader, corners in drawing order.
void ExpectRoundTrip(const P3dModel& model, P3dVariant variant, int32_t offset = 28) {
    RecordingEngine engine;
    // offset defaults to 28; BothVariantsRoundTrip also passes 64 to check that another value
    // loads the same.
    std::string path = WriteTemp(EncodeP3d(model, variant, offset));
    Shape shape;
    // The file is unlinked right after Load, and every check below reads only the loaded shape.
    shape.Load(&engine, path.c_str());
    unlink(path.c_str());
    const bool extended = variant == P3dVariant::Extended;
    ASSERT_EQ(shape.nVertices, int32_t(model.vertices.size()));
    ASSERT_EQ(shape.nNormals, int32_t(model.normals.size()));
    ASSERT_EQ(shape.nFaces, int32_t(model.faces.size()));
    for (size_t i = 0; i < model.vertices.size(); ++i) {
        EXPECT_EQ(shape.vertices[i].x, model.vertices[i].x);
        EXPECT_EQ(shape.vertices[i].y, model.vertices[i].y);
        EXPECT_EQ(shape.vertices[i].z, model.vertices[i].z);
        // Vertex flags come through only in the extended variant; the short variant must load them
        // as 0.
        EXPECT_EQ(shape.vertices[i].flags, extended ? VertexFlagsFromFile(model.vertices[i].fileFlags) : 0);
    }
    for (size_t i = 0; i < model.normals.size(); ++i) EXPECT_EQ(shape.normals[i].y, model.normals[i].y);
    for (size_t f = 0; f < model.faces.size(); ++f) {
        const P3dFace& in = model.faces[f];
        const Face& out = shape.faces[f];
        ASSERT_EQ(out.n, in.n);
        for (int k = 0; k < in.n; ++k) {
            EXPECT_EQ(out.corners[k].vertex, in.corners[k].vertex) << f << ":" << k;
            EXPECT_EQ(out.corners[k].normal, in.corners[k].normal);
            EXPECT_EQ(out.corners[k].u, in.corners[k].u);
            EXPECT_EQ(out.corners[k].v, in.corners[k].v);
        }
        // For the short variant the expected face flags are whatever FaceFlagsFromFile makes of 0.
        EXPECT_EQ(out.flags, FaceFlagsFromFile(extended ? in.fileFlags : 0));
    }
}

// A quad and a triangle sharing vertices 0, 1 and 3, with a different flag pattern on most
// vertices and fractional u, v on the triangle, so that a swapped field or a lost fraction shows
// up.
P3dModel Small() {
    P3dModel m;
    m.vertices = {{0, 0, 0, 0x01}, {1, 0, 0, 0x08}, {1, 1, 0, 0}, {0, 1, 0, 0x0F}};
    m.normals = {{0, 0, 1}, {0, -1, 0}};
    P3dFace quad;
    quad.n = 4;
    quad.corners[0] = {0, 0, 0, 0};
    quad.corners[1] = {1, 1, 1, 0};
    quad.corners[2] = {2, 0, 1, 1};
    quad.corners[3] = {3, 1, 0, 1};
    quad.fileFlags = 0x05;
    P3dFace triangle;
    triangle.n = 3;
    triangle.corners[0] = {3, 0, 0.25f, 0.5f};
    triangle.corners[1] = {1, 1, 0.75f, 0.5f};
    triangle.corners[2] = {0, 0, 0.5f, 1};
    triangle.fileFlags = 0x10;
    m.faces = {quad, triangle};
    return m;
}

TEST(P3dWriter, BothVariantsRoundTrip) {
    ExpectRoundTrip(Small(), P3dVariant::Extended);
    ExpectRoundTrip(Small(), P3dVariant::Extended, 64);
    ExpectRoundTrip(Small(), P3dVariant::Short);
}

TEST(P3dWriter, DefaultModelsRoundTripAndAreDeterministic) {
    // Two separate calls, encoded and compared byte for byte, check that building the models is
    // deterministic.
    std::vector<NamedModel> first = DefaultModels(), second = DefaultModels();
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) {
        SCOPED_TRACE(first[i].name);
        const std::vector<uint8_t> a = EncodeP3d(first[i].model), b = EncodeP3d(second[i].model);
        ASSERT_EQ(a.size(), b.size());
        EXPECT_EQ(memcmp(a.data(), b.data(), a.size()), 0);
        ExpectRoundTrip(first[i].model, P3dVariant::Extended);
        for (const P3dFace& f : first[i].model.faces) {
            EXPECT_TRUE(f.n == 3 || f.n == 4);
            EXPECT_FALSE(f.texture.empty());
        }
    }
}

TEST(P3dWriter, HelicopterRotorTips) {
    for (const NamedModel& m : DefaultModels()) {
        if (m.name != models::Helicopter) continue;
        const auto& v = m.model.vertices;
        // Vertices 127 to 130 are taken as the main rotor tips and 131 to 134 as the tail rotor
        // tips, so at least 135 vertices are needed.
        ASSERT_GE(v.size(), 135u);
        // Main rotor tips: one horizontal plane, around the mast, well outside the body.
        float meanX = 0, meanZ = 0;
        // The mean of the four main tips stands for the mast; each tip must then lie more than 5
        // units from it horizontally.
        for (int i = 127; i <= 130; ++i) {
            EXPECT_FLOAT_EQ(v[size_t(i)].y, v[127].y);
            meanX += v[size_t(i)].x / 4;
            meanZ += v[size_t(i)].z / 4;
        }
        for (int i = 127; i <= 130; ++i)
            EXPECT_GT(std::hypot(v[size_t(i)].x - meanX, v[size_t(i)].z - meanZ), 5.0f);
        // Tail rotor tips: one plane across x, behind the body.
        for (int i = 131; i <= 134; ++i) {
            EXPECT_FLOAT_EQ(v[size_t(i)].x, v[131].x);
            // z below -6 puts every tail tip behind the body.
            EXPECT_LT(v[size_t(i)].z, -6.0f);
        }
        // The first helicopter found ends the test; reaching FAIL means no model has that name.
        return;
    }
    FAIL() << "no helicopter";
}

}  // namespace
