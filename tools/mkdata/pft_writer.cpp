// SPDX-License-Identifier: GPL-3.0-or-later
#include "mkdata/pft_writer.h"

#include <cstdio>

// The header is three single bytes (space width, height, glyph count), so each value keeps only
// its low 8 bits.
std::vector<uint8_t> EncodePft(int spaceWidth, int height, const std::vector<GlyphBitmap>& glyphs) {
    std::vector<uint8_t> out;
    out.push_back(uint8_t(spaceWidth));
    out.push_back(uint8_t(height));
    out.push_back(uint8_t(glyphs.size()));
    // One width byte per glyph, in glyph order, before any pixels.
    for (const GlyphBitmap& g : glyphs) out.push_back(uint8_t(g.width));
    // Rows are interleaved: row 0 of every glyph, then row 1, and so on. Each glyph's pixels must
    // hold width × height bytes.
    for (int row = 0; row < height; ++row)
        for (const GlyphBitmap& g : glyphs)
            out.insert(out.end(), g.pixels.begin() + row * g.width,
                       g.pixels.begin() + (row + 1) * g.width);
    return out;
}

bool WritePft(const std::string& path, int spaceWidth, int height,
              const std::vector<GlyphBitmap>& glyphs) {
    const std::vector<uint8_t> bytes = EncodePft(spaceWidth, height, glyphs);
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // A failed close also returns false, even after a full write.
    return fclose(f) == 0 && ok;
}
