// Average colours of terrain textures, read with the program's own texture file code.
#include <vector>

#include "core/file_buffer.h"
#include "textures/pac_level.h"
#include "textures/texture_palette.h"
#include "world_map.h"

bool AverageTextureColour(const std::string& dataDir, const std::string& name, uint32_t& rgb) {
    FileBuffer file;
    file.Load((dataDir + "/" + PacFileName(name)).c_str());
    TexturePalette palette;
    // A failed load or a bad palette gives no colour. The palette is read first because the level
    // follows it in the file.
    if (file.failed || ReadPalette(file, palette) != 0) return false;
    const int32_t levelStart = file.position;
    PacLevel level;
    if (level.ScanHeader(file, 0) != 0) return false;
    // ScanHeader moves the position and may set failed, so both are put back before the decoder
    // reads the level from its start.
    file.position = levelStart;
    file.failed = false;
    std::vector<uint8_t> texels(size_t(level.width) * size_t(level.height));
    if (DecodePacLevel(file, texels.data(), level.width, level.height) < 0) return false;
    uint64_t sum[3] = {0, 0, 0}, count = 0;
    for (uint8_t index : texels) {
        // Transparent texels and indices beyond the palette's colours are left out of the average.
        if (int32_t(index) == palette.transparentIndex || int32_t(index) >= palette.count) continue;
        const uint32_t c = palette.colours[index];
        sum[0] += (c >> 16) & 0xFF;
        sum[1] += (c >> 8) & 0xFF;
        sum[2] += c & 0xFF;
        ++count;
    }
    if (count == 0) return false;
    // Each channel's mean is truncated, and the three are packed as 0xRRGGBB. A texture with no
    // counted texel returned false above.
    rgb = uint32_t(sum[0] / count) << 16 | uint32_t(sum[1] / count) << 8 | uint32_t(sum[2] / count);
    return true;
}
