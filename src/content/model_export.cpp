// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/model_export.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <map>
#include <utility>
#include <vector>

#include "content/picture_file.h"
#include "content/texture_export.h"
#include "core/safe_file.h"
#include "shapes/shape.h"
#include "textures/texture_bank.h"

namespace content {
namespace {

// The attribute lets the compiler check Append's arguments against the format string.
void Append(std::vector<uint8_t>& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::vector<uint8_t>& out, const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    // vsnprintf returns the full length it would have written, so the min keeps a longer line to
    // the 255 characters that fit in the buffer.
    const int n = vsnprintf(line, sizeof line, format, args);
    va_end(args);
    out.insert(out.end(), line, line + std::min(n, int(sizeof line) - 1));
}

// "data3d\house.pac" -> "house": a material name without spaces.
std::string MaterialName(const std::string& textureName) {
    // When there is no separator, find_last_of gives npos, and npos + 1 wraps round to 0, so the
    // whole name is kept. The cut at the first dot turns "roof.old.pac" into "roof".
    std::string name = textureName.substr(textureName.find_last_of("\\/") + 1);
    name = name.substr(0, name.find('.'));
    for (char& c : name)
        if (c == ' ' || c == '\t') c = '_';
    return name.empty() ? "texture" : name;
}

struct Material {
    const Texture* texture = nullptr;
    std::string name;
    std::string pictureFile;  // file name beside the OBJ
    RgbaPicture picture;
};

using Materials = std::vector<Material>;

// Dereferences the result without a check. CollectMaterials makes an entry for every face texture,
// including null, so a match always exists for faces of the same shape.
const Material& MaterialOf(const Materials& materials, const Texture* texture) {
    return *std::find_if(materials.begin(), materials.end(), [&](const Material& m) { return m.texture == texture; });
}

// One material for each texture the faces name, in the order the faces first use them (an
// import numbers the textures in that order), with its level 0 as a picture.
std::string CollectMaterials(const Shape& shape, const std::string& stem, Materials& materials) {
    // Materials are matched by texture pointer, so a null texture gets a single "untextured"
    // material without a picture.
    for (int32_t i = 0; i < shape.nFaces; ++i) {
        const Texture* texture = shape.faces[i].texture;
        if (std::any_of(materials.begin(), materials.end(), [&](const Material& m) { return m.texture == texture; }))
            continue;
        Material material;
        material.texture = texture;
        material.name = texture ? MaterialName(texture->Name()) : "untextured";
        for (const Material& known : materials)
            if (known.name == material.name) material.name.append("_").append(std::to_string(materials.size()));
        if (texture) {
            TextureFile file;
            const std::string problem = ReadTextureFile(texture->Name(), file);
            // A texture that cannot be read stops the export before any file is written.
            if (!problem.empty()) return problem;
            material.picture = LevelPicture(file, 0);
            // The picture is named after the OBJ's stem: stem "out/hut" with material "house"
            // gives "hut-house.png".
            material.pictureFile = std::filesystem::path(stem).filename().string() + "-" + material.name + ".png";
        }
        materials.push_back(std::move(material));
    }
    return "";
}

// The program's axes are left-handed: z turns round, and with it the faces' sense.
std::vector<uint8_t> ObjText(const Shape& shape, const std::string& mtlName, const Materials& materials) {
    std::vector<uint8_t> obj;
    Append(obj, "# Written by ostrel-model\nmtllib %s\n", mtlName.c_str());
    for (int32_t i = 0; i < shape.nVertices; ++i) {
        const ShapeVertex& v = shape.vertices[i];
        Append(obj, "v %.9g %.9g %.9g\n", v.x, v.y, -v.z);
    }
    // The stored normals point into the surface; model files' point out of it.
    for (int32_t i = 0; i < shape.nNormals; ++i) {
        const Vector3& n = shape.normals[i];
        // Pointing the normal out of the surface negates all three components, and the z flip
        // negates z again, so only x and y change sign.
        Append(obj, "vn %.9g %.9g %.9g\n", -n.x, -n.y, n.z);
    }
    // UVs are shared by their exact float pair and numbered from 1 in the order they are first
    // used. v is flipped because OBJ texture space runs upward.
    std::map<std::pair<float, float>, int> uvIndex;
    for (int32_t i = 0; i < shape.nFaces; ++i)
        for (int32_t k = 0; k < shape.faces[i].n; ++k) {
            const FaceVertex& c = shape.faces[i].corners[k];
            if (uvIndex.try_emplace({c.u, c.v}, int(uvIndex.size()) + 1).second)
                Append(obj, "vt %.9g %.9g\n", c.u, 1.0f - c.v);
        }
    const Texture* current = nullptr;
    for (int32_t i = 0; i < shape.nFaces; ++i) {
        const Face& face = shape.faces[i];
        // usemtl is written before the first face and again only when the texture changes from the
        // previous face.
        if (i == 0 || face.texture != current) {
            current = face.texture;
            Append(obj, "usemtl %s\n", MaterialOf(materials, current).name.c_str());
        }
        Append(obj, "f");
        for (int32_t k = 0; k < face.n; ++k) {
            // Keeping corner 0 and then taking the rest backwards reverses the winding: a quad is
            // written 0, 3, 2, 1.
            const FaceVertex& c = face.corners[k == 0 ? 0 : face.n - k];
            Append(obj, " %d/%d/%d", c.vertex + 1, uvIndex.at({c.u, c.v}), c.normal + 1);
        }
        Append(obj, "\n");
    }
    return obj;
}

std::vector<uint8_t> MtlText(const Materials& materials) {
    std::vector<uint8_t> mtl;
    Append(mtl, "# Written by ostrel-model\n");
    for (const Material& material : materials) {
        // A white diffuse colour leaves the texture's colours unchanged. map_Kd is written only
        // for materials that have a picture.
        Append(mtl, "\nnewmtl %s\nKd 1 1 1\n", material.name.c_str());
        if (!material.pictureFile.empty()) Append(mtl, "map_Kd %s\n", material.pictureFile.c_str());
    }
    return mtl;
}

}  // namespace

std::string ExportModel(const Shape& shape, const std::string& objPath) {
    if (shape.nFaces == 0) return "the shape has no faces";
    // replace_extension() with no argument drops the extension, so "models/hut.obj" gives
    // "models/hut" for the .mtl and picture names.
    const std::string stem = std::filesystem::path(objPath).replace_extension().string();
    Materials materials;
    const std::string collected = CollectMaterials(shape, stem, materials);
    if (!collected.empty()) return collected;
    const std::string mtlPath = stem + ".mtl";
    // The pictures, the material file, then the model; what was written is taken back when
    // a later file fails.
    std::vector<std::string> written;
    std::string problem;
    for (const Material& material : materials) {
        if (material.pictureFile.empty()) continue;
        // Pictures go in the OBJ's own folder, which matches the bare file names written in the
        // material file.
        const std::string path = (std::filesystem::path(objPath).parent_path() / material.pictureFile).string();
        problem = WritePngRgba(path, material.picture);
        if (!problem.empty()) break;
        written.push_back(path);
    }
    // The material file is tried only when every picture was written.
    if (problem.empty() && WriteFileSafely(mtlPath, MtlText(materials), problem)) written.push_back(mtlPath);
    const std::string mtlName = std::filesystem::path(mtlPath).filename().string();
    if (problem.empty() && WriteFileSafely(objPath, ObjText(shape, mtlName, materials), problem)) return "";
    // Reached on any failure. It removes the pictures and the material file already written;
    // objPath is not in that list.
    for (const std::string& path : written) remove(path.c_str());
    return problem;
}

}  // namespace content
