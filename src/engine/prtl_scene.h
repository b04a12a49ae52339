// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A recorded frame for comparing rasterizers: palettized textures and screen-space
// triangles ("PRTL" files, version 1).
struct PrtlVertex {
    float x, y, q, oow, u, v, intensity, fog;
    bool operator==(const PrtlVertex&) const = default;
};

struct PrtlTriangle {
    uint16_t texture;
    uint8_t level;     // 255: derive from the screen and texture areas
    int8_t depthBias;  // the rasterizer's depth bias for this triangle, 0 = none
    PrtlVertex v[3];
    bool operator==(const PrtlTriangle&) const = default;
};

struct PrtlTexture {
    int width = 0, height = 0;
    uint8_t palette[256][3];  // R, G, B
    std::vector<uint8_t> texels;
};

struct PrtlScene {
    int width = 0, height = 0;
    uint8_t fog[3] = {0, 0, 0};
    // The fog colour the shading tables are built with: the bytes / 255, or the exact colour
    // when the file carries it (a byte cannot hold 0.5, and a table step at exactly half a
    // channel level rounds differently for 127.5 / 255 than for 128 / 255).
    float fogColour[3] = {0, 0, 0};
    std::vector<PrtlTexture> textures;
    std::vector<PrtlTriangle> triangles;
};

// Reads a scene; on failure returns false with a message.
bool ReadPrtl(const std::string& path, PrtlScene& scene, std::string& error);

// The file's bytes: the header (fog bytes rounded from fogColour), the textures, the
// triangles, then the exact fog colour as an optional trailer (the tag "FOGC" and three
// f32) that readers stopping after the triangles never see.
std::vector<uint8_t> EncodePrtl(const PrtlScene& scene);

// Writes EncodePrtl's bytes; on failure returns false with the reason.
bool WritePrtl(const std::string& path, const PrtlScene& scene, std::string& error);
