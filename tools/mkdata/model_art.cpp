// SPDX-License-Identifier: GPL-3.0-or-later
// Textures that only the default shapes use: the rotor blades.
#include <cmath>

#include "mkdata/generator.h"
#include "mkdata/model_textures.h"
#include "mkdata/texture_image.h"

namespace {

// Two blades crossing at the hub, from edge midpoint to edge midpoint (where the rotor
// disc's tips sit), see-through elsewhere.
RgbaImage RotorBlades() {
    const int size = 64;
    RgbaImage image(size, size);
    const Rgb blade = Hex(0x2A2D2A), tip = Hex(0xC8C060), hub = Hex(0x404040);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float u = (float(x) + 0.5f) / size - 0.5f, v = (float(y) + 0.5f) / size - 0.5f;
            float along = std::max(std::fabs(u), std::fabs(v));
            float across = std::min(std::fabs(u), std::fabs(v));
            bool onBlade = across < 0.028f + 0.01f * (0.5f - along);
            bool onHub = u * u + v * v < 0.05f * 0.05f;
            image.opaque[size_t(y * size + x)] = onBlade || onHub;
            Rgb shade = along > 0.44f ? tip : blade;
            image.At(x, y) = onHub ? hub : Mix(shade, Hex(0x505550), across * 8.0f);
        }
    }
    return image;
}

bool GenerateModelTextures(const std::string& dataDir) {
    std::string dir = MakeDataSubdir(dataDir, "data");
    IndexedTexture rotor = Quantize(MipChain(RotorBlades(), 4));
    return WritePac(dir + "rotor1.pac", rotor.palette, rotor.levels);
}

GeneratorRegistration registration("model textures", GenerateModelTextures);

}  // namespace
