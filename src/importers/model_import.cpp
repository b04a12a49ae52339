// SPDX-License-Identifier: GPL-3.0-or-later
#include "importers/model_import.h"

#include "core/safe_file.h"
#include "importers/texture_import.h"

#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <assimp/Importer.hpp>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>

namespace content {
namespace {

using Vec3 = std::array<float, 3>;

Vec3 Sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
float Dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
bool IsFinite(const Vec3& v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

// ---- Reading through Assimp ----

uint8_t SrgbByteOfLinear(float linear) {
    // Clamping first keeps the result inside one byte. The sRGB curve then maps 0.5, for example,
    // to about 0.735, and 0.735 × 255 rounds to 188.
    const float l = std::clamp(linear, 0.0f, 1.0f);
    const float c = l <= 0.0031308f ? l * 12.92f : 1.055f * std::pow(l, 1.0f / 2.4f) - 0.055f;
    return uint8_t(lrintf(c * 255.0f));
}

// Assimp marks a compressed picture file by setting mHeight to 0, and then mWidth holds its byte
// count. Otherwise pcData holds mWidth × mHeight raw texels. Those are copied into RGBA bytes by
// field name, so the texel struct's memory order does not matter. Returns "" or the reader's
// problem.
std::string ReadEmbeddedTexture(const aiTexture& embedded, const std::string& name, RgbaPicture& picture) {
    if (embedded.mHeight == 0)  // a whole picture file in memory
        return ReadPngRgba(reinterpret_cast<const uint8_t*>(embedded.pcData), embedded.mWidth, name, picture);
    RgbaPicture result(int(embedded.mWidth), int(embedded.mHeight));
    for (size_t i = 0; i < size_t(embedded.mWidth) * embedded.mHeight; ++i) {
        const aiTexel& t = embedded.pcData[i];
        uint8_t* p = &result.rgba[i * 4];
        p[0] = t.r;
        p[1] = t.g;
        p[2] = t.b;
        p[3] = t.a;
    }
    picture = std::move(result);
    return "";
}

// The material's base-colour texture: embedded, or a PNG file named relative to the model.
std::string ReadMaterialTexture(const aiScene& scene, const aiMaterial& material,
                                const std::filesystem::path& folder, RgbaPicture& picture) {
    // Base colour is tried before diffuse, so both kinds of material find their texture. A
    // material with neither leaves the picture empty and is not a problem.
    aiString path;
    if (material.GetTexture(aiTextureType_BASE_COLOR, 0, &path) != AI_SUCCESS &&
        material.GetTexture(aiTextureType_DIFFUSE, 0, &path) != AI_SUCCESS)
        return "";
    std::string name = path.C_Str();
    // Names Assimp resolves to an embedded texture are handled here and never reach the file
    // system.
    if (const aiTexture* embedded = scene.GetEmbeddedTexture(path.C_Str()))
        return ReadEmbeddedTexture(*embedded, "the embedded texture " + name, picture);
    // Backslash separators in the stored name become slashes so the join below works on any
    // platform.
    std::replace(name.begin(), name.end(), '\\', '/');
    const std::filesystem::path file = folder / name;
    std::string problem = ReadPngRgba(file.string(), picture);
    if (!problem.empty()) problem += "; textures are read as PNG pictures";
    return problem;
}

// The colour starts white and diffuse starts white too. A material with neither colour therefore
// comes out 0xFFFFFF. Alpha is dropped.
SourceMaterial ReadMaterial(const aiMaterial& material) {
    SourceMaterial out;
    aiString name;
    if (material.Get(AI_MATKEY_NAME, name) == AI_SUCCESS) out.name = name.C_Str();
    aiColor4D colour(1, 1, 1, 1);
    if (material.Get(AI_MATKEY_BASE_COLOR, colour) != AI_SUCCESS) {
        aiColor3D diffuse(1, 1, 1);
        material.Get(AI_MATKEY_COLOR_DIFFUSE, diffuse);
        colour = aiColor4D(diffuse.r, diffuse.g, diffuse.b, 1);
    }
    // Colour factors are linear light.
    out.colour = uint32_t(SrgbByteOfLinear(colour.r)) << 16 | uint32_t(SrgbByteOfLinear(colour.g)) << 8 |
                 SrgbByteOfLinear(colour.b);
    return out;
}

// Normals and texture coordinates are pushed only when the mesh has them. That keeps each list
// either empty or one per position, which is the rule AddMesh checks. Only the first
// texture-coordinate set is read, and faces with fewer than three corners are skipped.
SourceMesh ReadMesh(const aiMesh& mesh) {
    SourceMesh out;
    out.material = mesh.mMaterialIndex;
    for (unsigned i = 0; i < mesh.mNumVertices; ++i) {
        const aiVector3D& p = mesh.mVertices[i];
        out.positions.push_back({p.x, p.y, p.z});
        if (mesh.HasNormals()) out.normals.push_back({mesh.mNormals[i].x, mesh.mNormals[i].y, mesh.mNormals[i].z});
        if (mesh.HasTextureCoords(0))
            out.uvs.push_back({mesh.mTextureCoords[0][i].x, mesh.mTextureCoords[0][i].y});
    }
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
        const aiFace& face = mesh.mFaces[f];
        if (face.mNumIndices >= 3) out.faces.emplace_back(face.mIndices, face.mIndices + face.mNumIndices);
    }
    return out;
}

// ---- Conversion to a shape ----

// Source axes to the program's (left-handed, y up): a mirror, so faces turn round too.
struct AxisChange {
    // Applies to positions only; Direction leaves directions unscaled because AddFace normalises
    // them anyway.
    float scale;
    bool zUp;
    // Both branches are mirrors: zUp swaps y and z, otherwise z is negated. With scale 2, source
    // (1, 2, 3) becomes (2, 6, 4) when zUp and (2, 4, -6) otherwise.
    Vec3 Point(const std::array<float, 3>& p) const {
        return zUp ? Vec3{p[0] * scale, p[2] * scale, p[1] * scale} : Vec3{p[0] * scale, p[1] * scale, -p[2] * scale};
    }
    Vec3 Direction(const std::array<float, 3>& d) const {
        return zUp ? Vec3{d[0], d[2], d[1]} : Vec3{d[0], d[1], -d[2]};
    }
};

// Equal values share one table entry.
class Table {
public:
    // Returns the index of v in values and appends v only the first time it is seen. Every call
    // must pass the same values vector, since the map stores indices into it. Equality is exact,
    // component by component, through std::array's ordering.
    int32_t Index(const Vec3& v, std::vector<Vec3>& values) {
        auto [at, added] = indices_.try_emplace(v, int32_t(values.size()));
        if (added) values.push_back(v);
        return at->second;
    }

private:
    std::map<Vec3, int32_t> indices_;
};

bool FlatAndConvex(const Vec3 (&p)[4]) {
    // The normal is the cross product of the two diagonals; zero length means the quad has
    // collapsed. For the unit square (0,0,0), (1,0,0), (1,1,0), (0,1,0) it is (0,0,2), so size2 is
    // 4.
    const Vec3 normal = Cross(Sub(p[2], p[0]), Sub(p[3], p[1]));
    const float size2 = Dot(normal, normal);
    if (size2 <= 0) return false;
    for (int i = 0; i < 4; ++i) {
        // Each corner's turn, the cross of its incoming and outgoing edges, must point the same
        // way as the normal. A reflex or collinear corner, or a bow-tie, gives a non-positive dot
        // and fails the test.
        const Vec3 turn = Cross(Sub(p[i], p[(i + 3) % 4]), Sub(p[(i + 1) % 4], p[i]));
        if (Dot(turn, normal) <= 0) return false;
    }
    // Out of plane by less than a thousandth of the quad's size.
    const float offPlane = Dot(Sub(p[3], p[0]), normal);
    // The distance of p[3] from the plane through p[0] is offPlane / |normal|. Both sides are
    // squared to avoid square roots, and the tolerance is measured against the diagonal p[2] -
    // p[0].
    return offPlane * offPlane <= 1e-6f * size2 * Dot(Sub(p[2], p[0]), Sub(p[2], p[0]));
}

// The faces a source polygon becomes, as lists of its corner numbers in source order.
std::vector<std::vector<size_t>> SplitPolygon(const std::vector<Vec3>& corners) {
    if (corners.size() == 3) return {{0, 1, 2}};
    if (corners.size() == 4) {
        const Vec3 quad[4] = {corners[0], corners[1], corners[2], corners[3]};
        // A quad stays one face only when flat and convex; otherwise it falls through to the fan
        // like any larger polygon.
        if (FlatAndConvex(quad)) return {{0, 1, 2, 3}};
    }
    std::vector<std::vector<size_t>> fan;
    // The fan starts at corner 0: a pentagon gives {0,1,2}, {0,2,3}, {0,3,4}, and a bent quad
    // gives two triangles.
    for (size_t i = 1; i + 1 < corners.size(); ++i) fan.push_back({0, i, i + 1});
    return fan;
}

// Collects the faces of every mesh into one model, sharing equal positions and normals across
// meshes through the two tables. Call AddMesh for each mesh, then Finish once; Finish moves the
// model out.
class ShapeBuilder {
public:
    ShapeBuilder(const ModelImportOptions& options) : axes_{options.scale, options.zUp} {}

    // Sizes are checked before any face is added. Corners are checked face by face, so a problem
    // on a later face leaves that mesh's earlier faces in the builder; ConvertModel then abandons
    // the builder.
    std::string AddMesh(const SourceMesh& mesh, const std::string& texture) {
        if ((!mesh.normals.empty() && mesh.normals.size() != mesh.positions.size()) ||
            (!mesh.uvs.empty() && mesh.uvs.size() != mesh.positions.size()))
            return "a mesh has normals or texture coordinates for only some of its vertices";
        for (const auto& face : mesh.faces) {
            std::vector<Vec3> corners;
            for (uint32_t index : face) {
                if (index >= mesh.positions.size()) return "a face refers to a vertex the mesh does not have";
                corners.push_back(axes_.Point(mesh.positions[index]));
                if (!IsFinite(corners.back())) return "a vertex position is not a finite number";
            }
            // Every corner of the face has already been checked, so AddFace only sees valid
            // indices and finite positions.
            for (const auto& part : SplitPolygon(corners)) AddFace(mesh, face, corners, part, texture);
        }
        return "";
    }

    P3dModel Finish() {
        // Positions and normals are copied only here, in table order, so the indices AddFace
        // recorded match the final lists.
        for (const Vec3& v : positions_) model_.vertices.push_back({v[0], v[1], v[2], 0});
        for (const Vec3& n : normals_) model_.normals.push_back({n[0], n[1], n[2]});
        return std::move(model_);
    }

    size_t FaceCount() const { return model_.faces.size(); }
    // A byte count built from fixed per-position, per-normal and per-face amounts. ConvertModel
    // compares it with ShapeFileBytesMax after each mesh. The int64_t arithmetic keeps large
    // counts from overflowing.
    int64_t FileBytes() const {
        return 28 + 16 * int64_t(positions_.size()) + 12 * int64_t(normals_.size()) + 104 * int64_t(model_.faces.size());
    }

private:
    // One face in drawing order: the mirror of the axes turns the source's order round.
    void AddFace(const SourceMesh& mesh, const std::vector<uint32_t>& face, const std::vector<Vec3>& corners,
                 std::vector<size_t> part, const std::string& texture) {
        // Keeping the first corner and reversing the rest flips the winding: {0,1,2,3} becomes
        // {0,3,2,1}, and {0,2,3} becomes {0,3,2}.
        std::reverse(part.begin() + 1, part.end());
        // For a quad the two halves' cross products are summed, so the face normal reflects both
        // triangles.
        Vec3 front = Cross(Sub(corners[part[1]], corners[part[0]]), Sub(corners[part[2]], corners[part[0]]));
        if (part.size() == 4) {
            const Vec3 second = Cross(Sub(corners[part[2]], corners[part[0]]), Sub(corners[part[3]], corners[part[0]]));
            front = {front[0] + second[0], front[1] + second[1], front[2] + second[2]};
        }
        const float length = std::sqrt(Dot(front, front));
        // The negated test also catches NaN. Such faces are dropped without a problem, so
        // FaceCount can end below the number of source faces.
        if (!(length > 0) || !std::isfinite(length)) return;  // no area: nothing to draw
        // The format's normals point into the surface, as the lighting expects.
        const Vec3 flatInward{-front[0] / length, -front[1] / length, -front[2] / length};
        P3dFace out;
        out.texture = texture;
        out.n = int32_t(part.size());
        for (size_t k = 0; k < part.size(); ++k) {
            // part holds corner numbers within this polygon; face maps them back to mesh vertex
            // indices for the normal and texture-coordinate lookups.
            const uint32_t source = face[part[k]];
            Vec3 inward = flatInward;
            if (!mesh.normals.empty()) {
                const Vec3 n = axes_.Direction(mesh.normals[source]);
                const float n2 = Dot(n, n);
                // A zero or non-finite source normal keeps the flat inward normal. Otherwise the
                // normal is flipped and made unit length, so (0, 2, 0) becomes (0, -1, 0).
                if (n2 > 0 && std::isfinite(n2)) {
                    const float s = -1.0f / std::sqrt(n2);
                    inward = {n[0] * s, n[1] * s, n[2] * s};
                }
            }
            P3dCorner& corner = out.corners[k];
            corner.vertex = vertexTable_.Index(corners[part[k]], positions_);
            corner.normal = normalTable_.Index(inward, normals_);
            if (!mesh.uvs.empty()) {
                // A non-finite texture coordinate becomes 0.
                corner.u = std::isfinite(mesh.uvs[source][0]) ? mesh.uvs[source][0] : 0.0f;
                corner.v = std::isfinite(mesh.uvs[source][1]) ? mesh.uvs[source][1] : 0.0f;
            }
        }
        model_.faces.push_back(out);
    }

    AxisChange axes_;
    P3dModel model_;
    std::vector<Vec3> positions_, normals_;
    Table vertexTable_, normalTable_;
};

// The picture a material's faces are drawn with: its texture, else its colour.
RgbaPicture MaterialPicture(const SourceMaterial& material) {
    if (material.texture.width > 0) return material.texture;
    // A material without a texture gets a 4×4 picture of its colour; 0x336699 fills every texel
    // with 0x33, 0x66, 0x99 and alpha 255.
    RgbaPicture flat(4, 4);
    for (size_t i = 0; i < flat.rgba.size(); i += 4) {
        flat.rgba[i] = uint8_t(material.colour >> 16);
        flat.rgba[i + 1] = uint8_t(material.colour >> 8);
        flat.rgba[i + 2] = uint8_t(material.colour);
        flat.rgba[i + 3] = 255;
    }
    return flat;
}

// Size and every byte are compared, so materials with identical colours or identical textures end
// up sharing one texture file.
bool SamePicture(const RgbaPicture& a, const RgbaPicture& b) {
    return a.width == b.width && a.height == b.height && a.rgba == b.rgba;
}

struct TextureOutput {
    std::string path;
    std::vector<uint8_t> bytes;
};

}  // namespace

std::string DataFolderOf(const std::string& shapePath) {
    namespace fs = std::filesystem;
    // Made absolute and normalised first, so "." and ".." parts cannot hide a data3d folder. For
    // /games/x/data3d/cars/car.p3d the walk visits cars, then data3d, and returns /games/x.
    const fs::path folder = fs::absolute(shapePath).lexically_normal().parent_path();
    // has_relative_path becomes false at the root, which ends the walk there.
    for (fs::path at = folder; at.has_relative_path(); at = at.parent_path())
        if (at.filename() == "data3d") return at.parent_path().string();
    return folder.string();
}

std::string DataName(const std::string& path, const std::string& dataFolder) {
    namespace fs = std::filesystem;
    const fs::path relative = fs::absolute(path).lexically_normal().lexically_relative(
        fs::absolute(dataFolder).lexically_normal());
    const std::string name = relative.generic_string();
    // An empty relative path or one starting with ".." is treated as outside the folder. For
    // example, /games/x/data3d/house.p3d against /games/x gives data3d\house.p3d.
    if (relative.empty() || name.rfind("..", 0) == 0) return "";
    std::string program = name;
    std::replace(program.begin(), program.end(), '/', '\\');
    return program;
}

std::string ImportModel(const std::string& in, const std::string& out, const ModelImportOptions& options,
                        const std::string& dataFolder, ImportedModel& imported) {
    const std::string shapeName = DataName(out, dataFolder);
    // The shape's own name is checked before anything is read.
    if (shapeName.empty()) return out + " is not inside the data folder " + dataFolder;
    if (shapeName.size() > size_t(ShapeFileNameMax))
        return "the shape name " + shapeName + " is longer than " + std::to_string(ShapeFileNameMax) + " characters";
    SourceModel source;
    std::string problem = ReadSourceModel(in, source);
    // A model without materials gets one default material (white, no texture), so material index 0
    // still resolves.
    if (problem.empty() && source.materials.empty()) source.materials.push_back({});

    // One texture file for each different picture of the materials the meshes use, numbered
    // in the order of the materials.
    const std::string stem = std::filesystem::path(out).replace_extension().string();
    // Only materials used by a mesh with faces get a texture file; the others keep an empty name
    // in materialTextures.
    std::vector<bool> used(source.materials.size(), false);
    for (const SourceMesh& mesh : source.meshes)
        if (mesh.material < used.size() && !mesh.faces.empty()) used[mesh.material] = true;
    std::vector<std::string> materialTextures(source.materials.size());
    std::vector<RgbaPicture> pictures;
    std::vector<TextureOutput> textures;
    for (size_t m = 0; m < source.materials.size() && problem.empty(); ++m) {
        if (!used[m]) continue;
        const RgbaPicture picture = MaterialPicture(source.materials[m]);
        // A linear search for an equal earlier picture. For a new picture, same ends equal to
        // pictures.size(), which is also its file number: the first file is stem.pac, the second
        // stem-2.pac.
        size_t same = 0;
        while (same < pictures.size() && !SamePicture(pictures[same], picture)) ++same;
        if (same == pictures.size()) {
            const std::string path = stem + (same ? "-" + std::to_string(same + 1) : "") + ".pac";
            TextureImportOptions textureOptions;
            // With resize set, a picture whose sides are not texture sides is resized rather than
            // refused.
            textureOptions.resize = true;
            ImportedTexture texture;
            problem = ImportTexture(picture, textureOptions, texture);
            if (!problem.empty()) problem = "the texture of material " + source.materials[m].name + ": " + problem;
            // Once ImportTexture sets a problem, the loop condition stops the loop and the
            // function returns before anything is written.
            pictures.push_back(picture);
            textures.push_back({path, EncodePac(texture.palette, texture.levels)});
        }
        // Every material sharing a picture names the same file, as the program names it from the
        // data folder.
        materialTextures[m] = DataName(textures[same].path, dataFolder);
    }
    ImportedModel result;
    if (problem.empty()) problem = ConvertModel(source, options, materialTextures, result.shape);
    if (!problem.empty()) return problem;

    // The textures first, the shape last; what was written is taken back on a failure.
    for (const TextureOutput& texture : textures) {
        // Writing stops at the first failure. Only files that were written are listed in
        // textureFiles, and only those are removed below.
        if (!WriteFileSafely(texture.path, texture.bytes, problem)) break;
        result.textureFiles.push_back(texture.path);
    }
    // The shape goes last, so when it is written every texture it names is already on disk.
    if (problem.empty()) WriteFileSafely(out, EncodeP3d(result.shape), problem);
    if (!problem.empty()) {
        for (const std::string& path : result.textureFiles) remove(path.c_str());
        return problem;
    }
    imported = std::move(result);
    return "";
}

std::string ReadSourceModel(const std::string& path, SourceModel& model) {
    Assimp::Importer importer;
    // Lines and points are dropped; node placements are applied to the vertices; texture
    // coordinates come with v running down the picture, as the program's do.
    importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE, aiPrimitiveType_POINT | aiPrimitiveType_LINE);
    const aiScene* scene = importer.ReadFile(
        path, aiProcess_PreTransformVertices | aiProcess_JoinIdenticalVertices | aiProcess_FlipUVs |
                  aiProcess_SortByPType | aiProcess_ValidateDataStructure);
    // A null scene, an incomplete scene or a missing root node is reported as a failed read with
    // Assimp's message.
    if (!scene || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE) || !scene->mRootNode)
        return "cannot read " + path + ": " + importer.GetErrorString();
    SourceModel result;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // Materials keep Assimp's order, so each mesh's mMaterialIndex indexes result.materials
    // directly. One unreadable texture ends the whole read.
    for (unsigned i = 0; i < scene->mNumMaterials; ++i) {
        result.materials.push_back(ReadMaterial(*scene->mMaterials[i]));
        const std::string problem = ReadMaterialTexture(*scene, *scene->mMaterials[i], folder,
                                                        result.materials.back().texture);
        if (!problem.empty()) return "material " + result.materials.back().name + ": " + problem;
    }
    for (unsigned i = 0; i < scene->mNumMeshes; ++i) result.meshes.push_back(ReadMesh(*scene->mMeshes[i]));
    // model is assigned only on success, so on failure the caller's model is left as it was.
    model = std::move(result);
    return "";
}

std::string ConvertModel(const SourceModel& source, const ModelImportOptions& options,
                         const std::vector<std::string>& materialTextures, P3dModel& shape) {
    // Written as a negated comparison so that NaN is refused too.
    if (!(options.scale > 0) || !std::isfinite(options.scale)) return "the scale must be a positive number";
    for (const std::string& name : materialTextures)
        if (name.size() > size_t(ShapeTextureNameMax))
            return "the texture name " + name + " is longer than " + std::to_string(ShapeTextureNameMax) +
                   " characters";
    ShapeBuilder builder(options);
    for (const SourceMesh& mesh : source.meshes) {
        // materialTextures comes from the caller and may have fewer entries than the model has
        // materials.
        if (mesh.material >= materialTextures.size()) return "a mesh refers to a material the model does not have";
        const std::string problem = builder.AddMesh(mesh, materialTextures[mesh.material]);
        if (!problem.empty()) return problem;
        // Checked after each mesh, so an oversized model fails before the remaining meshes are
        // converted.
        if (builder.FileBytes() > ShapeFileBytesMax) return "the model is too large for a shape file (2 GB)";
    }
    // Also reached when every face was dropped for having no area.
    if (builder.FaceCount() == 0) return "the model has no faces";
    shape = builder.Finish();
    return "";
}

}  // namespace content
