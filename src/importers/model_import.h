// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Models of other programs (OBJ, glTF, GLB and whatever else Assimp reads) made into shapes
// of the program: triangles and quads, texture coordinates, normals for the lighting, and a
// texture per material.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "content/p3d_writer.h"
#include "content/picture_file.h"

namespace content {

// A model as the library hands it over, in the source's own axes (right-handed).
struct SourceMesh {
    std::vector<std::array<float, 3>> positions;
    std::vector<std::array<float, 3>> normals;  // empty, or one per position
    std::vector<std::array<float, 2>> uvs;      // empty, or one per position; v runs down
    std::vector<std::vector<uint32_t>> faces;   // corners as position indices, front seen anticlockwise
    uint32_t material = 0;
};

struct SourceMaterial {
    std::string name;
    RgbaPicture texture;         // the base-colour texture; empty (0x0) when there is none
    uint32_t colour = 0xFFFFFF;  // the base colour, 0x00RRGGBB, for faces without a texture
};

struct SourceModel {
    std::vector<SourceMesh> meshes;
    std::vector<SourceMaterial> materials;
};

// Reads the file through Assimp, node placements applied, texture pictures read (PNG,
// beside the file or embedded). The problem in words, or "".
std::string ReadSourceModel(const std::string& path, SourceModel& model);

struct ModelImportOptions {
    float scale = 1.0f;
    bool zUp = false;  // the source's up axis is z (else y)
};

// Limits of the shape file and the program's names.
constexpr int ShapeTextureNameMax = 31;  // a face's texture name (32 bytes with the end)
constexpr int ShapeFileNameMax = 47;     // a shape's name as a world file places it
constexpr int64_t ShapeFileBytesMax = 0x7FFFFFFF;

// The shape: source faces of three corners, and of four when flat and convex, become faces
// as they are; larger polygons (taken to be convex) and other quads become triangles. Each
// face names the texture of its material (`materialTextures`, one name a material). The
// problem in words, or "".
std::string ConvertModel(const SourceModel& source, const ModelImportOptions& options,
                         const std::vector<std::string>& materialTextures, P3dModel& shape);

// The data folder a shape file belongs to: the folder above the "data3d" folder holding it,
// else the folder holding it. The names in shapes and worlds are relative to it.
std::string DataFolderOf(const std::string& shapePath);
// `path` as the program names it from the data folder ("data3d\\house.p3d"), or "" when it
// lies outside that folder.
std::string DataName(const std::string& path, const std::string& dataFolder);

struct ImportedModel {
    P3dModel shape;
    std::vector<std::string> textureFiles;  // written beside the shape, one a material used
};

// The whole import: reads `in`, converts each used material's texture (or its colour, as a
// small flat texture) to "<shape name>.pac", "<shape name>-2.pac", ... beside `out`, and
// writes the shape. Nothing is written when anything fails. The problem in words, or "".
std::string ImportModel(const std::string& in, const std::string& out, const ModelImportOptions& options,
                        const std::string& dataFolder, ImportedModel& imported);

}  // namespace content
