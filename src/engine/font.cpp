// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/font.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/file_path.h"
#include "core/report_error.h"
#include "textures/texture_heap.h"

namespace {
// Returns the smallest power of two not below v, and 1 for any v up to 1. Example: 300 gives 512.
int32_t PowerOfTwoAtLeast(int32_t v) {
    int32_t p = 1;
    while (p < v) p <<= 1;
    return p;
}

struct FileCloser {
    void operator()(FILE* f) const { fclose(f); }
};
}  // namespace

Font::~Font() { Release(); }

void Font::Release() {
    // The heap may already be gone at shutdown; its memory went with it.
    if (atlas_ && !heapLifetime_.expired()) heap_->Free(atlas_);
    atlas_ = nullptr;
    heap_ = nullptr;
    heapLifetime_.reset();
    widths_.clear();
    xOffsets_.clear();
    glyphCount_ = glyphHeight_ = atlasWidth_ = atlasHeight_ = spaceWidth_ = 0;
}

const uint8_t* Font::Atlas() const { return atlas_ ? atlas_->address : nullptr; }

bool LoadFont(Font& font, const char* fileName, TextureHeap& heap) {
    // Loading again first frees the old atlas and tables.
    font.Release();
    std::unique_ptr<FILE, FileCloser> file(OpenDataFile(fileName, "rb"));
    auto fail = [&]() -> bool {
        font.Release();
        ReportError("Cannot load file '%s'", fileName);
    };
    if (!file) return fail();
    uint8_t header[3];
    if (fread(header, 1, 3, file.get()) != 3) return fail();
    // The header's three bytes are the space width, the glyph height and the glyph count, each
    // from 0 to 255.
    font.spaceWidth_ = header[0];
    font.glyphHeight_ = header[1];
    font.glyphCount_ = header[2];

    std::vector<uint8_t> widths(size_t(font.glyphCount_));
    if (!widths.empty() && fread(widths.data(), 1, widths.size(), file.get()) != widths.size())
        return fail();
    // Each glyph's x offset in the atlas is the sum of the widths before it. Example: widths 3, 5
    // and 4 give offsets 0, 3 and 8 and a total of 12, so the atlas is 16 wide.
    int32_t sum = 0;
    for (uint8_t w : widths) {
        font.xOffsets_.push_back(sum);
        font.widths_.push_back(w);
        sum += w;
    }
    // Nothing to draw: no rows or no columns.
    if (sum == 0 || font.glyphHeight_ == 0) return fail();

    font.atlasWidth_ = PowerOfTwoAtLeast(sum);
    font.atlasHeight_ = PowerOfTwoAtLeast(font.glyphHeight_);
    font.atlas_ = heap.Allocate(font.atlasWidth_ * font.atlasHeight_);
    if (!font.atlas_) return fail();
    font.heap_ = &heap;
    font.heapLifetime_ = heap.Lifetime();
    uint8_t* atlas = font.atlas_->address;
    // Zeroing also covers the power-of-two padding, which Draw reads as no ink.
    memset(atlas, 0, size_t(font.atlasWidth_) * size_t(font.atlasHeight_));
    // The file stores the glyph pixels row by row: for each row, every glyph's width of bytes in
    // glyph order.
    for (int32_t row = 0; row < font.glyphHeight_; ++row) {
        for (int32_t k = 0; k < font.glyphCount_; ++k) {
            const size_t n = size_t(font.widths_[size_t(k)]);
            uint8_t* to = atlas + size_t(row) * size_t(font.atlasWidth_) + size_t(font.xOffsets_[size_t(k)]);
            if (n && fread(to, 1, n, file.get()) != n) return fail();
        }
    }
    return true;
}

int32_t Font::TextWidth(const char* text, int32_t spaceAdvance) const {
    const int32_t space = spaceAdvance < 0 ? spaceWidth_ : spaceAdvance;
    int32_t width = 0;
    for (const char* p = text; p && *p; ++p) {
        // Bytes are read as signed char, so bytes from 128 up count as a space, like control codes
        // and the space itself.
        const int32_t c = static_cast<signed char>(*p);
        if (c < 33) {
            width += space;
            continue;
        }
        const int32_t k = c - 32;
        // Codes whose glyph index reaches the glyph count add nothing.
        if (k < glyphCount_) width += widths_[size_t(k)];
    }
    return width;
}

void Font::DrawText(const char* text, uint16_t* colour, int32_t pitchBytes, int32_t x, int32_t y,
                    int32_t spaceAdvance, int32_t frameWidth, int32_t frameHeight) const {
    FrameBuffer frame;
    frame.colour = colour;
    frame.colourPitch = pitchBytes;
    frame.width = frameWidth;
    frame.height = frameHeight;
    // This is the unscaled, white form of Draw.
    Draw(text, frame, x, y, spaceAdvance, 1, 0xFFFF);
}

void Font::DrawScaledText(const char* text, const FrameBuffer& frame, int32_t x, int32_t y, int32_t scale,
                          uint16_t colour) const {
    // Scales below 1 are drawn at 1.
    Draw(text, frame, x, y, -1, std::max(scale, 1), colour);
}

void Font::Draw(const char* text, const FrameBuffer& frame, int32_t x, int32_t y, int32_t spaceAdvance,
                int32_t scale, uint16_t colour) const {
    // Nothing is drawn for a null text, an unloaded font or a frame without colour memory.
    if (!text || !atlas_ || !frame.colour) return;
    const uint8_t* atlas = atlas_->address;
    const int32_t space = (spaceAdvance < 0 ? spaceWidth_ : spaceAdvance) * scale;
    for (const char* p = text; *p; ++p) {
        const int32_t c = static_cast<signed char>(*p);
        if (c < 33) {
            x += space;
            continue;
        }
        const int32_t k = c - 32;
        if (k >= glyphCount_) continue;
        const int32_t width = widths_[size_t(k)];
        const int32_t offset = xOffsets_[size_t(k)];
        // Covers every atlas row, padding included; padded rows are zero, so ink shows only within
        // the glyph height. Through j / scale, each atlas row is repeated scale times.
        for (int32_t j = 0; j < atlasHeight_ * scale; ++j) {
            const int32_t py = y + j;
            if (py < 0 || py >= frame.height) continue;
            auto* row = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(frame.colour) +
                                                    ptrdiff_t(py) * frame.colourPitch);
            const uint8_t* ink = atlas + size_t(j / scale) * size_t(atlasWidth_) + size_t(offset);
            for (int32_t i = 0; i < width * scale; ++i) {
                const int32_t px = x + i;
                // Clipping is done pixel by pixel: pixels outside the frame are skipped, while x
                // still advances over them.
                if (ink[i / scale] && px >= 0 && px < frame.width) row[px] = colour;
            }
        }
        x += width * scale;
    }
}
