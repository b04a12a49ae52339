#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A recorded frame for comparing rasterizers: palettized textures and screen-space
// triangles ("PRTL" files, version 1).
struct PrtlVertex {
    float x, y, q, oow, u, v, intensity, fog;
};

struct PrtlTriangle {
    uint16_t texture;
    uint8_t level;  // 255: derive from the screen and texture areas
    uint8_t flags;
    PrtlVertex v[3];
};

struct PrtlTexture {
    int width = 0, height = 0;
    uint8_t palette[256][3];  // R, G, B
    std::vector<uint8_t> texels;
};

struct PrtlScene {
    int width = 0, height = 0;
    uint8_t fog[3] = {0, 0, 0};
    std::vector<PrtlTexture> textures;
    std::vector<PrtlTriangle> triangles;
};

// Reads a scene; on failure returns false with a message.
bool ReadPrtl(const std::string& path, PrtlScene& scene, std::string& error);
