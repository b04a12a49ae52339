// SPDX-License-Identifier: GPL-3.0-or-later
// The font (.pft): the reader, then every code drawn into a small frame partly off its edges.
#include <vector>

#include "engine/font.h"
#include "fuzz_support.h"
#include "textures/texture_heap.h"

namespace {
constexpr size_t HeapBytes = 1 << 20;
constexpr int32_t FrameWidth = 64;
constexpr int32_t FrameHeight = 16;

// Codes 1 to 255 are drawn, since a zero would end the text; the first draw starts above and left
// of the 64 by 16 frame, and the second starts inside it, so the text meets the frame's edges.
void DrawEveryCode(const Font& font) {
    char text[256];
    int32_t length = 0;
    for (int32_t code = 1; code < 256; ++code) text[length++] = char(code);
    text[length] = 0;
    std::vector<uint16_t> frame(size_t(FrameWidth) * FrameHeight);
    // The pitch is in bytes: 64 pixels of two bytes each gives 128.
    const int32_t pitch = FrameWidth * int32_t(sizeof(uint16_t));
    font.DrawText(text, frame.data(), pitch, -3, -2, -1, FrameWidth, FrameHeight);
    font.DrawText(text, frame.data(), pitch, 5, 9, 2, FrameWidth, FrameHeight);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TextureHeap heap(HeapBytes);
    const std::string path = WriteScratchFile("input.pft", data, size);
    // A fatal report from a malformed font ends only this input.
    SurviveFatalReport([&] {
        Font font;
        LoadFont(font, path.c_str(), heap);
        DrawEveryCode(font);
    });
    return 0;
}
