// SPDX-License-Identifier: GPL-3.0-or-later
// The model importer after Assimp has read the file: meshes of any positions (not-a-number
// and infinities included), normals, texture coordinates, polygons of any corner count with
// any indices, material numbers and texture names, scale and up axis.
#include <cstring>

#include "fuzz_support.h"
#include "importers/model_import.h"

namespace {

class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Done() const { return at_ >= size_; }
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    float Float() {
        uint8_t raw[4] = {Byte(), Byte(), Byte(), Byte()};
        float value;
        memcpy(&value, raw, 4);
        return value;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

content::SourceMesh ReadMesh(Bytes& in) {
    content::SourceMesh mesh;
    const uint8_t flags = in.Byte();
    const int positions = in.Byte() % 32;
    for (int i = 0; i < positions; ++i) {
        mesh.positions.push_back({in.Float(), in.Float(), in.Float()});
        if (flags & 1) mesh.normals.push_back({in.Float(), in.Float(), in.Float()});
        if (flags & 2) mesh.uvs.push_back({in.Float(), in.Float()});
    }
    if (flags & 4 && !mesh.normals.empty()) mesh.normals.pop_back();  // only some normals
    const int faces = in.Byte() % 32;
    for (int f = 0; f < faces && !in.Done(); ++f) {
        std::vector<uint32_t> corners(size_t(in.Byte() % 8));
        for (uint32_t& corner : corners) corner = in.Byte() % 40;
        mesh.faces.push_back(corners);
    }
    mesh.material = in.Byte() % 4;
    return mesh;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes in(data, size);
    content::ModelImportOptions options;
    options.scale = in.Byte() & 1 ? in.Float() : 1.0f;
    options.zUp = in.Byte() & 1;
    content::SourceModel model;
    std::vector<std::string> textures(size_t(in.Byte() % 4));
    for (std::string& name : textures) name.assign(size_t(in.Byte() % 40), 't');
    model.materials.resize(textures.size());
    while (!in.Done() && model.meshes.size() < 8) model.meshes.push_back(ReadMesh(in));

    P3dModel shape;
    if (!content::ConvertModel(model, options, textures, shape).empty()) return 0;
    // What the shape loader checks: faces of three or four corners, indices in their tables.
    for (const P3dFace& face : shape.faces) {
        if (face.n < 3 || face.n > 4) abort();
        for (int k = 0; k < face.n; ++k)
            if (face.corners[k].vertex < 0 || size_t(face.corners[k].vertex) >= shape.vertices.size() ||
                face.corners[k].normal < 0 || size_t(face.corners[k].normal) >= shape.normals.size())
                abort();
    }
    return 0;
}
