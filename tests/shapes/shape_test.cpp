// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "byte_builder.h"
#include "shapes/shape.h"
#include "test_engine.h"
#include "test_folder.h"

namespace {

// Raw file bytes, written corner for corner as given (no reordering), so the tests state the
// file's own order.
struct RawFace {
    // The corner count as written to the file; valid files use 3 or 4, and the death test writes
    // 5, 2 and -1 here.
    int32_t n;
    // Encode always writes all four pairs, so a triangle's unused fourth corner goes out as its
    // zero-initialised {0, 0}.
    int32_t corners[4][2];  // vertex, normal
    // Written only in the extended form, as one word after the face's corners.
    uint32_t fileFlags = 0;
    // Copied into a zero-filled 32-byte field, at most 31 characters, so the name always ends with
    // a zero byte.
    const char* texture = "";
};

struct RawShape {
    std::vector<std::array<float, 3>> vertices;
    // Extended form only; a vertex past the end of this list is written with flags 0.
    std::vector<uint32_t> vertexFlags;
    // Each normal is written as (0, -1, 0), so tests choose only how many there are.
    int32_t normals = 1;
    std::vector<RawFace> faces;
};

// The extended header is the magic, the vertex offset, a zero word, three counts and a zero word,
// 28 bytes, so the default offset needs no padding and 44 adds 16 bytes of 0xEE. The short header
// is the magic and three counts, 16 bytes. A vertex is 12 bytes, or 16 with its flags word; a face
// is 32 + 4 + 4 × 16 bytes, plus 4 when extended.
std::vector<uint8_t> Encode(const RawShape& s, bool extended, int32_t vertexOffset = 28) {
    Bytes b;
    if (extended) {
        b.Text("SP3X");
        b.Le32(uint32_t(vertexOffset));
        b.Le32(0);
        b.Le32(uint32_t(s.vertices.size()));
        b.Le32(uint32_t(s.normals));
        b.Le32(uint32_t(s.faces.size()));
        b.Le32(0);
        while (int32_t(b.bytes.size()) < vertexOffset) b.bytes.push_back(0xEE);
    } else {
        b.Text("SP3D");
        b.Le32(uint32_t(s.vertices.size()));
        b.Le32(uint32_t(s.normals));
        b.Le32(uint32_t(s.faces.size()));
    }
    for (size_t i = 0; i < s.vertices.size(); ++i) {
        for (float c : s.vertices[i]) b.F32(c);
        if (extended) b.Le32(i < s.vertexFlags.size() ? s.vertexFlags[i] : 0);
    }
    for (int32_t i = 0; i < s.normals; ++i) {
        b.F32(0);
        b.F32(-1);
        b.F32(0);
    }
    for (const RawFace& f : s.faces) {
        char name[32] = {};
        strncpy(name, f.texture, 31);
        b.bytes.insert(b.bytes.end(), name, name + 32);
        b.Le32(uint32_t(f.n));
        for (int k = 0; k < 4; ++k) {
            b.Le32(uint32_t(f.corners[k][0]));
            b.Le32(uint32_t(f.corners[k][1]));
            b.F32(float(k) * 0.25f);  // u tells the corners apart
            b.F32(1.0f);
        }
        // Face flags come after the four corners, so cutting a few bytes off an extended file
        // first cuts into the last face's flags and then into its corners.
        if (extended) b.Le32(f.fileFlags);
    }
    return b.bytes;
}

// A unit square on the y = 0 plane, drawn as one quad whose corners are vertices 0 to 3 in order,
// all using normal 0.
RawShape Square() {
    RawShape s;
    s.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    s.faces = {{4, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}}};
    return s;
}

class ShapeFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.Made()); }
    // An empty vector still creates the file, leaving it zero bytes long; the "empty" death case
    // relies on this.
    std::string Write(const std::vector<uint8_t>& bytes, const char* name = "model.p3d") {
        std::string path = dir_.File(name);
        FILE* f = fopen(path.c_str(), "wb");
        if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
        return path;
    }
    TestFolder dir_{"ostrel-shape"};
    RecordingEngine engine_;
};

// Both header forms are checked, because corner order must not depend on the form.
TEST_F(ShapeFileTest, CornersAreReorderedIntoDrawingOrder) {
    RawShape s = Square();
    s.faces.push_back({3, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}});
    for (bool extended : {false, true}) {
        Shape shape;
        shape.Load(&engine_, Write(Encode(s, extended)).c_str());
        ASSERT_EQ(shape.nFaces, 2);
        // Drawing corner k takes file corner quad[k]; file order 0,1,2,3 comes out as 1,0,3,2, and
        // a triangle's 0,1,2 as 0,2,1.
        const int quad[4] = {1, 0, 3, 2}, triangle[3] = {0, 2, 1};
        ASSERT_EQ(shape.faces[0].n, 4);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(shape.faces[0].corners[k].vertex, quad[k]);
            // Encode gives corner k the u value k × 0.25, so u following the vertex shows that the
            // whole corner moved, not just its index.
            EXPECT_EQ(shape.faces[0].corners[k].u, float(quad[k]) * 0.25f);
        }
        ASSERT_EQ(shape.faces[1].n, 3);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(shape.faces[1].corners[k].vertex, triangle[k]);
        EXPECT_EQ(shape.faces[0].mipLevel, -1);
        EXPECT_EQ(shape.faces[0].minMipLevel, -1);
    }
}

// In this table, file bit 0x01 gives vertex 0x100 and face 0x400, and the four low bits together
// give vertex 0xF00 and face 0x400|0x1000|0x800|0x40000. Face bit 0x20000 is set unless file bit
// 0x10 is present.
TEST_F(ShapeFileTest, FileFlagsAreTranslated) {
    struct Case {
        uint32_t file;
        uint32_t vertex;
        uint32_t face;
    } cases[] = {
        {0x00, 0x000, 0x20000},
        {0x01, 0x100, 0x20400},
        {0x0F, 0xF00, 0x20000 | 0x400 | 0x1000 | 0x800 | 0x40000},
        {0x10, 0x000, 0x00000},
        {0x1F, 0xF00, 0x400 | 0x1000 | 0x800 | 0x40000},
        {0xE0, 0x000, 0x20000},   // other bits ignored
        {0x101, 0x100, 0x20400},  // only the low byte of a face's flags counts
    };
    for (const Case& c : cases) {
        RawShape s = Square();
        // Every vertex gets the same flags, so checking vertex 0 covers them all.
        s.vertexFlags = {c.file, c.file, c.file, c.file};
        s.faces[0].fileFlags = c.file;
        Shape shape;
        shape.Load(&engine_, Write(Encode(s, true)).c_str());
        EXPECT_EQ(shape.vertices[0].flags, c.vertex) << std::hex << c.file;
        EXPECT_EQ(shape.faces[0].flags, c.face) << std::hex << c.file;
        // The shape's own flags stay 0x20000 whatever its faces and vertices carry.
        EXPECT_EQ(shape.flags, 0x20000u);
    }
    // The short variant has no flags at all.
    RawShape s = Square();
    Shape shape;
    shape.Load(&engine_, Write(Encode(s, false)).c_str());
    EXPECT_EQ(shape.vertices[0].flags, 0u);
    EXPECT_EQ(shape.faces[0].flags, 0x20000u);
}

// With offset 44, the 16 padding bytes sit before the vertices; reading vertex 2 as (1, 0, 1)
// shows the loader skipped to the offset instead of reading straight after the header.
TEST_F(ShapeFileTest, ExtendedVertexOffsetSkipsTheGap) {
    Shape shape;
    shape.Load(&engine_, Write(Encode(Square(), true, 44)).c_str());
    ASSERT_EQ(shape.nVertices, 4);
    EXPECT_EQ(shape.vertices[2].x, 1.0f);
    EXPECT_EQ(shape.vertices[2].z, 1.0f);
    // The name is the load path cut to fit NameSize with its terminator.
    EXPECT_STREQ(shape.name, dir_.File("model.p3d").substr(0, Shape::NameSize - 1).c_str());
}

// Vertex 3 at (100, 100, 100) belongs to no face, so it must not widen the box. The expected
// radius 5 is the distance of the used vertex (3, 4, 0) from the origin, the farthest of the
// three.
TEST_F(ShapeFileTest, BoundsComeFromUsedVerticesOnly) {
    RawShape s;
    s.vertices = {{-1, 0, 2}, {3, 4, 0}, {0, -2, 0}, {100, 100, 100}};
    s.faces = {{3, {{0, 0}, {1, 0}, {2, 0}}}};
    Shape shape;
    shape.Load(&engine_, Write(Encode(s, true)).c_str());
    EXPECT_EQ(shape.boundsMin.x, -1);
    EXPECT_EQ(shape.boundsMin.y, -2);
    EXPECT_EQ(shape.boundsMin.z, 0);
    EXPECT_EQ(shape.boundsMax.x, 3);
    EXPECT_EQ(shape.boundsMax.y, 4);
    EXPECT_EQ(shape.boundsMax.z, 2);
    EXPECT_FLOAT_EQ(shape.radius, 5.0f);
}

// The second face's own flag byte gives it different flags, which SetFlags then overwrites.
// Worked: 0xAA0 | 0x20000 = 0x20AA0, and clearing 0x800 leaves 0x202A0, on the shape and on every
// face.
TEST_F(ShapeFileTest, FlagOperationsWriteShapeAndEveryFace) {
    RawShape s = Square();
    s.faces.push_back({3, {{0, 0}, {1, 0}, {2, 0}}, 0x01});
    Shape shape;
    shape.Load(&engine_, Write(Encode(s, true)).c_str());
    shape.SetFlags(0xAA0);
    EXPECT_EQ(shape.flags, 0xAA0u);
    for (int i = 0; i < shape.nFaces; ++i) EXPECT_EQ(shape.faces[i].flags, 0xAA0u);
    shape.OrFlags(0x20000);
    shape.AndFlags(~0x800u);
    EXPECT_EQ(shape.flags, 0x202A0u);
    for (int i = 0; i < shape.nFaces; ++i) EXPECT_EQ(shape.faces[i].flags, 0x202A0u);
}

// The copy starts its own count at 1 rather than taking the original's 3, and it gets separate
// vertex and face arrays, so writing to it leaves the original unchanged.
TEST_F(ShapeFileTest, CopyIsDeepWithItsOwnCount) {
    Shape shape;
    shape.Load(&engine_, Write(Encode(Square(), true)).c_str());
    shape.refCount = 3;
    Shape copy(shape);
    EXPECT_EQ(copy.refCount, 1);
    ASSERT_EQ(copy.nVertices, 4);
    ASSERT_EQ(copy.nFaces, 1);
    EXPECT_NE(copy.vertices, shape.vertices);
    EXPECT_NE(copy.faces, shape.faces);
    copy.vertices[0].x = 50;
    copy.faces[0].flags = 0x40042;
    EXPECT_EQ(shape.vertices[0].x, 0);
    EXPECT_EQ(shape.faces[0].flags, 0x20000u);
    EXPECT_EQ(copy.faces[0].corners[3].vertex, shape.faces[0].corners[3].vertex);
    EXPECT_EQ(copy.radius, shape.radius);
    EXPECT_STREQ(copy.name, shape.name);
    shape.refCount = 1;
}

// The expected radius 2 matches the distance of (2, 0, 0) or (0, 0, 2) from the origin.
TEST(Shape, BuildersAndClear) {
    ShapeVertex vertices[3] = {{0, 0, 0, 0x100}, {2, 0, 0, 0x100}, {0, 0, 2, 0x100}};
    Vector3 normal{0, -1, 0};
    Face face;
    face.n = 3;
    face.corners[0] = {0, 0, 0, 0};
    face.corners[1] = {2, 0, 0, 1};
    face.corners[2] = {1, 0, 1, 0};
    Shape shape;
    EXPECT_EQ(shape.refCount, 1);
    EXPECT_EQ(shape.radius, 0);
    shape.SetVertices(vertices, 3, &normal, 1);
    shape.SetFaces(&face, 1);
    shape.CalculateBounds();
    shape.SetFlags(0x2000042);
    EXPECT_EQ(shape.faces[0].flags, 0x2000042u);
    EXPECT_EQ(shape.boundsMax.x, 2);
    EXPECT_EQ(shape.radius, 2);
    shape.Clear();
    EXPECT_EQ(shape.nFaces, 0);
    EXPECT_EQ(shape.nVertices, 0);
    EXPECT_EQ(shape.faces, nullptr);
    EXPECT_EQ(shape.radius, 2);  // kept by Clear
    // No faces: the box stays at its start values and the radius is 0.
    shape.CalculateBounds();
    EXPECT_GT(shape.boundsMin.x, shape.boundsMax.x);
    EXPECT_EQ(shape.radius, 0);
}

using ShapeFileDeathTest = ShapeFileTest;

// Each case must end the process with exit code 1 and print its message; every case overwrites the
// same model.p3d before its run.
TEST_F(ShapeFileDeathTest, BadFilesEndTheProgramWithTheirMessage) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    std::vector<Case> cases;
    RawShape s = Square();
    cases.push_back({"empty", {}, "Cannot open object"});
    {
        RawShape none;
        none.normals = 0;
        // No vertices, normals or faces leave only the 16-byte short header.
        cases.push_back({"16-byte short file", Encode(none, false), "Bad file format"});
    }
    {
        std::vector<uint8_t> b = Encode(s, true);
        memcpy(b.data(), "SP3Y", 4);
        cases.push_back({"unknown magic", b, "Bad file format"});
    }
    {
        std::vector<uint8_t> b = Encode(s, true);
        b[5] = 0x10;  // vertex offset 28 + 4096, beyond the end
        cases.push_back({"offset beyond the file", b, "Bad object"});
    }
    {
        std::vector<uint8_t> b = Encode(s, true);
        // Ten bytes off the end remove the face's 4-byte flags word and 6 bytes of its last
        // corner.
        b.resize(b.size() - 10);
        cases.push_back({"face cut short", b, "Bad object"});
    }
    {
        std::vector<uint8_t> b = Encode(s, false);
        // This keeps the 16-byte header and three of the four 12-byte vertices.
        b.resize(16 + 12 * 3);
        cases.push_back({"vertex table cut short", b, "Bad object"});
    }
    for (int32_t n : {5, 2, -1}) {
        RawShape t = Square();
        t.faces[0].n = n;
        cases.push_back({"corner count", Encode(t, true), "Bad object"});
    }
    // Index 4 is one past the four vertices, and for normals index 1 is one past the single
    // normal; -1 tests the low side of each.
    for (int32_t bad : {4, -1}) {
        RawShape t = Square();
        t.faces[0].corners[1][0] = bad;
        cases.push_back({"vertex index", Encode(t, true), "Bad object"});
        RawShape u = Square();
        u.faces[0].corners[2][1] = bad == 4 ? 1 : -1;
        cases.push_back({"normal index", Encode(u, true), "Bad object"});
    }
    {
        RawShape t = Square();
        std::vector<uint8_t> b = Encode(t, true);
        // The vertex count sits at bytes 12 to 15 of the extended header, after the magic, the
        // offset and the zero word.
        b[12] = 0xFF;  // vertex count 0xFFFFFFFF, -1
        b[13] = 0xFF;
        b[14] = 0xFF;
        b[15] = 0xFF;
        cases.push_back({"negative count", b, "Bad object"});
    }
    for (const Case& c : cases) {
        std::string path = Write(c.bytes);
        EXPECT_EXIT(
            {
                Shape shape;
                shape.Load(&engine_, path.c_str());
            },
            ::testing::ExitedWithCode(1), ::testing::ContainsRegex(c.message))
            << c.what;
    }
    // The message must include the path that failed to open.
    EXPECT_EXIT(
        {
            Shape shape;
            shape.Load(&engine_, dir_.File("missing.p3d").c_str());
        },
        ::testing::ExitedWithCode(1), "Cannot open object .*/missing.p3d");
}

}  // namespace
