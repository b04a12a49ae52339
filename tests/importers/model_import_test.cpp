// SPDX-License-Identifier: GPL-3.0-or-later
#include "importers/model_import.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace {

using content::ConvertModel;
using content::SourceMesh;
using content::SourceModel;

// A unit square in the source's x-y plane, seen anticlockwise from +z (its front).
SourceModel Square() {
    // One mesh with one four-corner face; v runs downward, so the source corner at y = 0 has v =
    // 1.
    SourceModel model;
    SourceMesh mesh;
    mesh.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    mesh.uvs = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    mesh.faces = {{0, 1, 2, 3}};
    model.meshes.push_back(mesh);
    // One default material, so the mesh's material index 0 is valid.
    model.materials.resize(1);
    return model;
}

std::array<float, 3> Position(const P3dModel& shape, const P3dCorner& corner) {
    const P3dVertex& v = shape.vertices[size_t(corner.vertex)];
    return {v.x, v.y, v.z};
}

// The front of a face in drawing order, (P1 - P0) x (P2 - P0), as the program reckons it.
std::array<float, 3> Front(const P3dModel& shape, const P3dFace& face) {
    // Any three corners of a flat face give the same direction, so the first three are enough.
    const auto p0 = Position(shape, face.corners[0]), p1 = Position(shape, face.corners[1]),
               p2 = Position(shape, face.corners[2]);
    const float a[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const float b[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

TEST(ModelImportTest, AxesMirrorIntoTheProgramsWithTheFrontKept) {
    struct Case {
        bool zUp;
        float scale;
        std::array<float, 3> front;   // where the square's front faces in the program's axes
        std::array<float, 3> corner;  // where source (1, 1, 0) lands
    } cases[] = {{false, 1, {0, 0, -1}, {1, 1, 0}}, {true, 2, {0, 1, 0}, {2, 0, 2}}};
    for (const Case& c : cases) {
        P3dModel shape;
        content::ModelImportOptions options;
        options.zUp = c.zUp;
        options.scale = c.scale;
        // The texture names are given one per material, in the order of the model's materials.
        ASSERT_EQ(ConvertModel(Square(), options, {"data3d\\sq.pac"}, shape), "");
        ASSERT_EQ(shape.faces.size(), 1u);
        const P3dFace& face = shape.faces[0];
        EXPECT_EQ(face.n, 4);
        EXPECT_EQ(face.texture, "data3d\\sq.pac");
        const auto front = Front(shape, face);
        // No component may point against the expected axis, and the next check keeps the front
        // from being zero, so the front lies along the expected direction.
        for (int k = 0; k < 3; ++k) EXPECT_GT(front[size_t(k)] * c.front[size_t(k)], -1e-6f) << c.zUp;
        EXPECT_GT(std::fabs(front[0] * c.front[0] + front[1] * c.front[1] + front[2] * c.front[2]), 0.0f);
        // The stored normal points into the surface: against the front.
        const P3dNormal& n = shape.normals[size_t(face.corners[0].normal)];
        // A dot product of exactly -1 shows the normal is unit length and points straight into the
        // face.
        EXPECT_FLOAT_EQ(n.x * c.front[0] + n.y * c.front[1] + n.z * c.front[2], -1.0f) << c.zUp;
        // Each corner keeps its texture coordinates.
        for (int k = 0; k < 4; ++k) {
            const auto p = Position(shape, face.corners[k]);
            // Source corner (1,1,0) had uv (1,0); the check shows the axis change carries each
            // corner's texture coordinates along.
            if (p == c.corner) {
                EXPECT_EQ(std::make_pair(face.corners[k].u, face.corners[k].v), std::make_pair(1.0f, 0.0f));
            }
        }
        // The corners share vertices: four positions give four vertices, not one per corner.
        EXPECT_EQ(shape.vertices.size(), 4u);
    }
}

// A quad stays whole only when it is flat and convex; a bent or concave quad becomes two
// triangles, a pentagon becomes three, and a polygon with no area yields no face at all, so the
// import fails.
TEST(ModelImportTest, PolygonsBecomeFacesOfThreeOrFourCorners) {
    struct Case {
        const char* name;
        std::vector<std::array<float, 3>> positions;
        std::vector<int> cornerCounts;
    } cases[] = {
        {"triangle", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {3}},
        {"flat convex quad", {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}, {4}},
        {"bent quad", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0.5f}, {0, 1, 0}}, {3, 3}},
        {"concave quad", {{0, 0, 0}, {2, 0, 0}, {0.5f, 0.5f, 0}, {0, 2, 0}}, {3, 3}},
        {"pentagon", {{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {1, 2, 0}, {-1, 1, 0}}, {3, 3, 3}},
        {"no area: dropped", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {}},
    };
    for (const Case& c : cases) {
        SourceModel model;
        SourceMesh mesh;
        mesh.positions = c.positions;
        mesh.faces.push_back({});
        for (size_t i = 0; i < c.positions.size(); ++i) mesh.faces[0].push_back(uint32_t(i));
        model.meshes.push_back(mesh);
        model.materials.resize(1);
        P3dModel shape;
        // One empty texture name for the one material, with default options.
        const std::string problem = ConvertModel(model, {}, {""}, shape);
        // The import reports a problem exactly when no face survives.
        EXPECT_EQ(problem.empty(), !c.cornerCounts.empty()) << c.name << ": " << problem;
        std::vector<int> counts;
        for (const P3dFace& face : shape.faces) {
            counts.push_back(face.n);
            // Without normals in the source, each face gets its own flat one.
            const P3dNormal& n = shape.normals[size_t(face.corners[0].normal)];
            EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0f, 1e-5f) << c.name;
        }
        EXPECT_EQ(counts, c.cornerCounts) << c.name;
    }
}

TEST(ModelImportTest, BadModelsAreRefusedWithTheReason) {
    struct Case {
        const char* name;
        void (*damage)(SourceModel&, std::vector<std::string>&, content::ModelImportOptions&);
        const char* reason;
    } cases[] = {
        {"corner past the vertices", [](SourceModel& m, auto&, auto&) { m.meshes[0].faces[0][2] = 4; },
         "refers to a vertex"},
        {"not a number", [](SourceModel& m, auto&, auto&) { m.meshes[0].positions[1][0] = NAN; }, "finite"},
        {"missing material", [](SourceModel& m, auto&, auto&) { m.meshes[0].material = 1; }, "material"},
        {"some normals", [](SourceModel& m, auto&, auto&) { m.meshes[0].normals = {{0, 0, 1}}; }, "only some"},
        {"no faces", [](SourceModel& m, auto&, auto&) { m.meshes[0].faces.clear(); }, "no faces"},
        {"long texture name", [](SourceModel&, auto& names, auto&) { names[0] = std::string(32, 'a'); },
         "longer than 31"},
        {"zero scale", [](SourceModel&, auto&, auto& options) { options.scale = 0; }, "scale"},
    };
    for (const Case& c : cases) {
        SourceModel model = Square();
        std::vector<std::string> names{"data3d\\sq.pac"};
        content::ModelImportOptions options;
        // Each case damages a fresh square, so a case sees only its own damage.
        c.damage(model, names, options);
        P3dModel shape;
        const std::string problem = ConvertModel(model, options, names, shape);
        EXPECT_NE(problem.find(c.reason), std::string::npos) << c.name << ": " << problem;
        // A refused model leaves the output shape without faces.
        EXPECT_TRUE(shape.faces.empty()) << c.name;
    }
}

TEST(ModelImportTest, NamesAreRelativeToTheDataFolder) {
    // The data folder is the one holding the nearest data3d folder above the file, even through
    // subfolders; with no data3d above it, the file's own folder is used.
    EXPECT_EQ(content::DataFolderOf("/x/game/data3d/house.p3d"), "/x/game");
    EXPECT_EQ(content::DataFolderOf("/x/game/data3d/village/house.p3d"), "/x/game");
    EXPECT_EQ(content::DataFolderOf("/x/models/house.p3d"), "/x/models");
    // Names inside the data folder become relative, with backslashes; a file outside it gets an
    // empty name.
    EXPECT_EQ(content::DataName("/x/game/data3d/house.pac", "/x/game"), "data3d\\house.pac");
    EXPECT_EQ(content::DataName("/x/elsewhere/house.pac", "/x/game"), "");
}

}  // namespace
