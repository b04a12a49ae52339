// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "raster/frame_buffer.h"

class Font;

// Text laid over the finished frame, readable over any scene: lines wrapped to the frame's
// width on a darkened band.

// The words of `text` in lines no wider than `width` pixels; a word wider than that is cut
// at the character that no longer fits.
std::vector<std::string> WrapText(const Font& font, const std::string& text, int32_t width);

// The pieces joined by `separator` in lines no wider than `width`, a piece split only when it
// is wider than a line by itself.
std::vector<std::string> WrapPieces(const Font& font, const std::vector<std::string>& pieces,
                                    const std::string& separator, int32_t width);

// The whole factor the overlays' text is enlarged by: `setting` (1 to 8) or, for 0 (auto), the
// factor that keeps the text as tall on screen as at 640x480 (2 at 1280x720, 3 at 1920x1080);
// never so large that fewer than about eight lines fit in the frame's height.
int32_t UiScaleFor(int32_t setting, int32_t frameHeight);

// Halves every channel of the pixels of rows y0 <= y < y1 (clipped to the frame).
void DarkenRows(const FrameBuffer& frame, const PixelFormat& format, int32_t y0, int32_t y1);
