// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/p3d_writer.h"

#include <cstring>
#include <string>
#include <utility>

#include "core/safe_file.h"

namespace {
// Writes the bytes low first, so the file is little-endian whatever the host's byte order.
void Put32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}
void PutBytes(std::vector<uint8_t>& out, const char* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) out.push_back(uint8_t(bytes[i]));
}
// memcpy reinterprets the float's IEEE bits without breaking aliasing rules.
void PutFloat(std::vector<uint8_t>& out, float value) {
    uint32_t bits;
    memcpy(&bits, &value, 4);
    Put32(out, bits);
}
}  // namespace

std::vector<uint8_t> EncodeP3d(const P3dModel& model, P3dVariant variant, int32_t vertexOffset) {
    const bool extended = variant == P3dVariant::Extended;
    std::vector<uint8_t> out;
    out.reserve(64);
    if (extended) {
        // The extended header is the magic plus six 4-byte words, 28 bytes in all, which is why 28
        // means the vertices follow straight away.
        PutBytes(out, "SP3X", 4);
        Put32(out, uint32_t(vertexOffset));
        Put32(out, 0);
        Put32(out, uint32_t(model.vertices.size()));
        Put32(out, uint32_t(model.normals.size()));
        Put32(out, uint32_t(model.faces.size()));
        Put32(out, 0);
        // A larger offset zero-fills up to it. A smaller one is still written into the header but
        // adds no padding.
        if (vertexOffset > 28) out.resize(size_t(vertexOffset), 0);
    } else {
        PutBytes(out, "SP3D", 4);
        Put32(out, uint32_t(model.vertices.size()));
        Put32(out, uint32_t(model.normals.size()));
        Put32(out, uint32_t(model.faces.size()));
    }
    for (const P3dVertex& v : model.vertices) {
        PutFloat(out, v.x);
        PutFloat(out, v.y);
        PutFloat(out, v.z);
        if (extended) Put32(out, v.fileFlags);
    }
    for (const P3dNormal& n : model.normals) {
        PutFloat(out, n.x);
        PutFloat(out, n.y);
        PutFloat(out, n.z);
    }
    for (const P3dFace& f : model.faces) {
        char name[32] = {};
        // The name field is a fixed 32 bytes. Copying at most 31 characters into a zeroed buffer
        // keeps the last byte 0 and pads the rest with zeros.
        strncpy(name, f.texture.c_str(), 31);
        PutBytes(out, name, 32);
        Put32(out, uint32_t(f.n));
        // All four corners are always written, even for triangles; a triangle's fourth corner is
        // written as stored.
        P3dCorner corners[4] = {f.corners[0], f.corners[1], f.corners[2], f.corners[3]};
        // The file's rotational sense is the opposite of the drawing order.
        if (f.n == 4) {
            // A quad 0, 1, 2, 3 becomes 1, 0, 3, 2, which is the reverse cycle 0, 3, 2, 1 started
            // at corner 1. A triangle becomes 0, 2, 1.
            std::swap(corners[0], corners[1]);
            std::swap(corners[2], corners[3]);
        } else {
            std::swap(corners[1], corners[2]);
        }
        for (const P3dCorner& c : corners) {
            Put32(out, uint32_t(c.vertex));
            Put32(out, uint32_t(c.normal));
            PutFloat(out, c.u);
            PutFloat(out, c.v);
        }
        if (extended) Put32(out, f.fileFlags);
    }
    return out;
}

bool WriteP3d(const std::string& path, const P3dModel& model, P3dVariant variant) {
    std::string problem;
    // The problem text is dropped; callers get only success or failure.
    return WriteFileSafely(path, EncodeP3d(model, variant), problem);
}
