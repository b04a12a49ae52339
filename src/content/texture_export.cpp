// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/texture_export.h"

#include "core/file_buffer.h"
#include "textures/pac_level.h"
#include "textures/texture_bank.h"
#include "textures/texture_palette.h"

namespace content {

// Loads a texture file the way the program's bank does. It reads the palette first. A first pass
// then scans level headers until ScanHeader reports an end or a side is below 2. A second pass,
// from the first level, decodes each scanned level into palette indices. LevelPicture then turns
// one level into RGBA through the palette.
std::string ReadTextureFile(const std::string& path, TextureFile& texture) {
    FileBuffer file;
    file.Load(path.c_str());
    if (file.failed) return "cannot read " + path;
    const std::string damaged = path + " is not a texture file the program can read";
    TexturePalette palette;
    if (ReadPalette(file, palette) != 0) return damaged;
    const int32_t firstLevel = file.position;

    // The sizes first, as the bank scans them; then each level decoded in turn.
    TextureFile result;
    for (int32_t i = 0; i < Texture::MaxLevels; ++i) {
        PacLevel level;
        const int scan = level.ScanHeader(file, 0);
        if (scan < 0) return damaged;
        if (scan == 1 || level.width < 2 || level.height < 2) break;
        result.levels.push_back({level.width, level.height, {}});
    }
    if (result.levels.empty()) return damaged;
    // Clears whatever failed state the header scan left before rewinding for the decode pass.
    file.failed = false;
    file.Seek(firstLevel);
    for (PacImage& level : result.levels) {
        level.indices.resize(size_t(level.width) * size_t(level.height));
        if (DecodePacLevel(file, level.indices.data(), level.width, level.height) != 0) return damaged;
    }
    for (int32_t i = 0; i < palette.count; ++i) result.palette.push_back(palette.colours[i]);
    result.transparentIndex = palette.transparentIndex;
    // The texture is written only on success, so after any error the caller's value is unchanged.
    texture = std::move(result);
    return "";
}

RgbaPicture LevelPicture(const TextureFile& texture, int level) {
    const PacImage& image = texture.levels[size_t(level)];
    RgbaPicture picture(image.width, image.height);
    for (size_t i = 0; i < image.indices.size(); ++i) {
        const int index = image.indices[i];
        // An index past the palette has no colour of its own: it is written black.
        const uint32_t rgb = index < int(texture.palette.size()) ? texture.palette[size_t(index)] : 0;
        uint8_t* p = &picture.rgba[i * 4];
        // Palette entries are 0x00RRGGBB, so these shifts take red, green and blue in turn.
        p[0] = uint8_t(rgb >> 16);
        p[1] = uint8_t(rgb >> 8);
        p[2] = uint8_t(rgb);
        p[3] = index == texture.transparentIndex ? 0 : 255;
    }
    return picture;
}

}  // namespace content
