// SPDX-License-Identifier: GPL-3.0-or-later
// The texture importer after the PNG library has read the picture: any size (powers of two
// or not), any pixels, any options.
#include <cstring>

#include "fuzz_support.h"
#include "importers/texture_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    content::RgbaPicture picture(1 + data[0] % 80, 1 + data[1] % 80);
    content::TextureImportOptions options;
    options.resize = data[2] & 1;
    options.keyColour = data[2] & 2;
    options.maxLevels = data[3] % 10;  // 0 and 9 are refused
    for (size_t i = 0; i < picture.rgba.size() && size > 4; ++i) picture.rgba[i] = data[4 + i % (size - 4)];

    content::ImportedTexture texture;
    if (!content::ImportTexture(picture, options, texture).empty()) return 0;
    // What the texture reader relies on: every index in the palette, at most 256 colours,
    // and levels halving from the top.
    if (texture.palette.empty() || texture.palette.size() > 256 || texture.levels.empty()) abort();
    for (size_t l = 0; l < texture.levels.size(); ++l) {
        const PacImage& level = texture.levels[l];
        if (level.width < 2 || level.height < 2 ||
            level.indices.size() != size_t(level.width) * size_t(level.height))
            abort();
        if (l > 0 && (level.width * 2 != texture.levels[l - 1].width || level.height * 2 != texture.levels[l - 1].height))
            abort();
        for (uint8_t index : level.indices)
            if (index >= texture.palette.size()) abort();
    }
    return 0;
}
