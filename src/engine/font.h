// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "raster/frame_buffer.h"

class TextureHeap;
struct HeapBlock;

// A small bitmap font: the glyphs of codes 32 + k side by side in one 8-bit atlas whose
// memory comes from the texture heap. Text is drawn in white straight into a 16-bit frame.
class Font {
public:
    Font() = default;
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Draws a zero-terminated text with its top-left corner at (x, y). A space advance below
    // 0 means the font's own space width. Pixels outside the frame are not drawn.
    void DrawText(const char* text, uint16_t* colour, int32_t pitchBytes, int32_t x, int32_t y,
                  int32_t spaceAdvance, int32_t frameWidth, int32_t frameHeight) const;
    void DrawText(const char* text, const FrameBuffer& frame, int32_t x, int32_t y,
                  int32_t spaceAdvance) const {
        DrawText(text, frame.colour, frame.colourPitch, x, y, spaceAdvance, frame.width,
                 frame.height);
    }

    // The text enlarged `scale` times, each ink pixel a sharp scale x scale block, in
    // `colour`; for the overlays beyond the frame-rate text.
    void DrawScaledText(const char* text, const FrameBuffer& frame, int32_t x, int32_t y, int32_t scale,
                        uint16_t colour) const;

    // How far DrawText advances over the text, in pixels.
    int32_t TextWidth(const char* text, int32_t spaceAdvance) const;

    bool Loaded() const { return atlas_ != nullptr; }
    int32_t AtlasWidth() const { return atlasWidth_; }
    int32_t AtlasHeight() const { return atlasHeight_; }
    int32_t GlyphCount() const { return glyphCount_; }
    int32_t GlyphHeight() const { return glyphHeight_; }
    int32_t SpaceWidth() const { return spaceWidth_; }
    const std::vector<int32_t>& Widths() const { return widths_; }
    const std::vector<int32_t>& XOffsets() const { return xOffsets_; }
    const uint8_t* Atlas() const;

private:
    friend bool LoadFont(Font& font, const char* fileName, TextureHeap& heap);
    void Release();
    void Draw(const char* text, const FrameBuffer& frame, int32_t x, int32_t y, int32_t spaceAdvance, int32_t scale,
              uint16_t colour) const;

    int32_t atlasWidth_ = 0;
    int32_t atlasHeight_ = 0;
    TextureHeap* heap_ = nullptr;
    std::weak_ptr<const int> heapLifetime_;
    HeapBlock* atlas_ = nullptr;
    int32_t glyphCount_ = 0;
    int32_t glyphHeight_ = 0;
    std::vector<int32_t> widths_;
    std::vector<int32_t> xOffsets_;
    int32_t spaceWidth_ = 0;
};

// Reads a ".pft" font; the atlas is taken from `heap` (no texture level is evicted for it).
// A missing, short or unusable file, or a heap without room, ends the program with
// "Cannot load file '<name>'".
bool LoadFont(Font& font, const char* fileName, TextureHeap& heap);
