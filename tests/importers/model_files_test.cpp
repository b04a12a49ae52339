// SPDX-License-Identifier: GPL-3.0-or-later
// Whole imports and exports on files the test writes, read back by the program's own loader.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "content/model_export.h"
#include "data_dir.h"
#include "engine/null_engine.h"
#include "importers/model_import.h"
#include "shapes/shape.h"
#include "test_folder.h"
#include "textures/texture_bank.h"

namespace {

namespace fs = std::filesystem;

// The stream is a temporary, so the file is closed and flushed before the call returns; a file
// that cannot be opened is not reported here and shows up only when later steps read it.
void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

// Reads the whole file in binary mode, with no line-ending translation, so two results compare
// equal only when the files match byte for byte.
std::vector<char> Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A cube with a textured side and coloured others; the texture 2x2, red and white.
void WriteCubeModel(const fs::path& folder) {
    // OBJ indices count from 1: the "painted" face uses vertices 5 to 8, the side at z = 1, and
    // the five "plain" faces close the cube between y = 0 and y = 2.
    WriteText(folder / "cube.obj",
              "mtllib cube.mtl\n"
              "v -1 0 -1\nv 1 0 -1\nv 1 2 -1\nv -1 2 -1\nv -1 0 1\nv 1 0 1\nv 1 2 1\nv -1 2 1\n"
              "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
              "usemtl painted\n"
              "f 5/1 6/2 7/3 8/4\n"
              "usemtl plain\n"
              "f 2/1 1/2 4/3 3/4\nf 1/1 5/2 8/3 4/4\nf 6/1 2/2 3/3 7/4\nf 8/1 7/2 3/3 4/4\nf 1/1 2/2 6/3 5/4\n");
    // Only "painted" has a map_Kd picture, while "plain" has just a diffuse colour; even so, the
    // import test below expects two texture files from these two materials.
    WriteText(folder / "cube.mtl",
              "newmtl painted\nKd 1 1 1\nmap_Kd paint.png\n"
              "newmtl plain\nKd 0.2 0.5 0.2\n");
    content::RgbaPicture paint(2, 2);
    // RGBA, four bytes a texel, rows top first: red at (0,0) and (1,1), white at (1,0) and (0,1).
    const uint8_t texels[16] = {255, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 255};
    paint.rgba.assign(texels, texels + 16);
    // An ASSERT inside a void helper returns only from this helper, so SetUp goes on after a
    // failed write.
    ASSERT_EQ(content::WritePngRgba((folder / "paint.png").string(), paint), "");
}

// Each test gets a fresh scratch folder holding the cube files and an empty game/data3d folder for
// imports to write into.
class ModelFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch_.Made());
        fs::create_directories(folder_ / "game" / "data3d");
        WriteCubeModel(folder_);
    }

    // Members are initialised in the order they are declared, so scratch_ exists before folder_
    // copies its path; swapping these two lines would read the path from an object not yet built.
    const TestFolder scratch_{"ostrel-model"};
    const fs::path folder_ = scratch_.Path();
};

TEST_F(ModelFilesTest, ImportWritesTexturesBesideTheShapeAndExportGivesItBack) {
    const fs::path game = folder_ / "game";
    const fs::path shapePath = game / "data3d" / "cube.p3d";
    content::ImportedModel imported;
    // The arguments are the source model, the shape to write, default options, the data folder the
    // written names are made relative to, and the result; an empty string means success.
    ASSERT_EQ(content::ImportModel((folder_ / "cube.obj").string(), shapePath.string(), {}, game.string(), imported), "");
    // Both texture files are named after the shape, the second with "-2", and both are written
    // beside it in data3d.
    EXPECT_EQ(imported.textureFiles,
              (std::vector<std::string>{(game / "data3d" / "cube.pac").string(), (game / "data3d" / "cube-2.pac").string()}));
    EXPECT_EQ(imported.shape.faces.size(), 6u);
    EXPECT_EQ(imported.shape.vertices.size(), 8u);

    // The loader takes data-folder names such as "data3d\\cube.p3d", so the game folder has to be
    // the working directory while the shape loads.
    WorkingDirectory inGame(game.c_str());
    ASSERT_TRUE(inGame.Entered());
    {
        TextBankRamp bank(nullptr, PixelFormat{}, size_t(1) << 20);
        NullEngine engine(&bank);
        // The shape is given back with Release rather than delete, and inside this block, so it
        // goes before the bank and engine it loaded through.
        Shape* shape = new Shape;
        shape->Load(&engine, "data3d\\cube.p3d");
        ASSERT_EQ(shape->nFaces, 6);
        EXPECT_STREQ(shape->faces[0].texture->Name(), "data3d\\cube.pac");
        EXPECT_STREQ(shape->faces[1].texture->Name(), "data3d\\cube-2.pac");
        // The highest vertex in the source has y = 2, and with default options y stays up.
        EXPECT_FLOAT_EQ(shape->boundsMax.y, 2.0f);
        // Export does not create folders: asked to write into a missing folder, it fails with a
        // message containing "cannot create" and leaves nothing behind.
        EXPECT_NE(content::ExportModel(*shape, (folder_ / "out" / "cube.obj").string()).find("cannot create"),
                  std::string::npos);
        EXPECT_FALSE(fs::exists(folder_ / "out"));
        fs::create_directories(folder_ / "out");
        ASSERT_EQ(content::ExportModel(*shape, (folder_ / "out" / "cube.obj").string()), "");
        shape->Release();
    }
    // Each exported picture is named after the model and then after the texture it came from.
    for (const char* name : {"cube.obj", "cube.mtl", "cube-cube.png", "cube-cube-2.png"})
        EXPECT_TRUE(fs::exists(folder_ / "out" / name)) << name;

    // Imported again, the exported model makes the same files.
    const fs::path again = folder_ / "again";
    fs::create_directories(again / "data3d");
    content::ImportedModel reimported;
    ASSERT_EQ(content::ImportModel((folder_ / "out" / "cube.obj").string(), (again / "data3d" / "cube.p3d").string(), {},
                                   again.string(), reimported),
              "");
    // The round trip has to be byte-exact: the shape and both textures made from the exported
    // model match those made from the first import.
    for (const char* name : {"cube.p3d", "cube.pac", "cube-2.pac"})
        EXPECT_EQ(Bytes(again / "data3d" / name), Bytes(game / "data3d" / name)) << name;
}

// A glTF file: one triangle moved 5 along z by its node, in a red material without texture.
TEST_F(ModelFilesTest, GltfNodePlacementsAndBaseColoursAreRead) {
    // The accessor's bounds put each z at 0, so a z of 5 can come only from the node translation;
    // the 36 bytes are three VEC3 positions of 4-byte floats.
    WriteText(folder_ / "tri.gltf",
              R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
                  "nodes": [{"mesh": 0, "translation": [0, 0, 5]}],
                  "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "material": 0}]}],
                  "materials": [{"pbrMetallicRoughness": {"baseColorFactor": [1, 0, 0, 1]}}],
                  "buffers": [{"byteLength": 36,
                    "uri": "data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA"}],
                  "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}],
                  "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3",
                                 "min": [0, 0, 0], "max": [1, 1, 0]}]})");
    content::SourceModel model;
    ASSERT_EQ(content::ReadSourceModel((folder_ / "tri.gltf").string(), model), "");
    ASSERT_EQ(model.meshes.size(), 1u);
    ASSERT_EQ(model.meshes[0].faces.size(), 1u);
    // Node placements are applied to the mesh positions while the file is read.
    for (const auto& p : model.meshes[0].positions) EXPECT_EQ(p[2], 5.0f);
    ASSERT_LT(model.meshes[0].material, model.materials.size());
    const content::SourceMaterial& material = model.materials[model.meshes[0].material];
    // The base colour factor becomes 0xRRGGBB, with its alpha dropped.
    EXPECT_EQ(material.colour, 0xFF0000u);
    // A texture width of 0 marks a material that has no picture.
    EXPECT_EQ(material.texture.width, 0);
}

TEST_F(ModelFilesTest, NothingIsWrittenWhenTheImportFails) {
    const fs::path shapePath = folder_ / "game" / "data3d" / "cube.p3d";
    // Each case's prepare step runs on the shared folder before its import, and its changes stay,
    // so paint.png remains removed for every case after the first.
    struct Case {
        const char* name;
        std::string in, out;
        void (*prepare)(const fs::path& folder);
        const char* reason;
    } cases[] = {
        {"missing texture", "cube.obj", shapePath.string(), [](const fs::path& f) { fs::remove(f / "paint.png"); },
         "paint.png"},
        {"not a model", "cube.mtl", shapePath.string(), [](const fs::path&) {}, "cannot read"},
        {"shape name too long", "cube.obj", (folder_ / "game" / "data3d" / (std::string(48, 'n') + ".p3d")).string(),
         [](const fs::path&) {}, "longer than 47"},
    };
    for (const Case& c : cases) {
        c.prepare(folder_);
        content::ImportedModel imported;
        const std::string problem = content::ImportModel((folder_ / c.in).string(), c.out, {},
                                                         (folder_ / "game").string(), imported);
        EXPECT_NE(problem.find(c.reason), std::string::npos) << c.name << ": " << problem;
        // A failed import must leave data3d empty: neither a partial shape nor any texture file.
        EXPECT_TRUE(fs::is_empty(folder_ / "game" / "data3d")) << c.name;
    }
}

}  // namespace
