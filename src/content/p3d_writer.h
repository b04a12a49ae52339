// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A shape as the .p3d files hold it, with the faces' corners in drawing order (seen from the
// front they run clockwise). The writer turns them into the file's opposite sense; the
// loader turns them back.
struct P3dVertex {
    float x = 0, y = 0, z = 0;
    uint32_t fileFlags = 0;  // low four bits: on, below, above surface, follow terrain
};

struct P3dCorner {
    int32_t vertex = 0;
    int32_t normal = 0;
    float u = 0, v = 0;
};

struct P3dFace {
    std::string texture;  // "" stands for data\default.pac
    int32_t n = 3;
    P3dCorner corners[4];
    uint32_t fileFlags = 0;  // 0x01 full bright, 0x02 no diffuse, 0x04 full light,
                             // 0x08 sun facing, 0x10 no shadow
};

struct P3dNormal {
    float x = 0, y = 0, z = 0;
};

struct P3dModel {
    std::vector<P3dVertex> vertices;
    std::vector<P3dNormal> normals;
    std::vector<P3dFace> faces;
};

enum class P3dVariant {
    Short,    // "SP3D"
    Extended  // "SP3X"
};

// The file bytes; `vertexOffset` places the vertex records in an extended file (28 when
// nothing lies between the header and the vertices; the gap is zero-filled).
std::vector<uint8_t> EncodeP3d(const P3dModel& model, P3dVariant variant = P3dVariant::Extended,
                               int32_t vertexOffset = 28);
bool WriteP3d(const std::string& path, const P3dModel& model,
              P3dVariant variant = P3dVariant::Extended);
