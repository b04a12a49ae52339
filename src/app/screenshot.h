// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "raster/frame_buffer.h"

// The 8-bit value of a channel of `bits` bits: the top bits repeated into the low ones, so
// that 0 stays 0 and the maximum becomes 255.
uint8_t ExpandChannel(uint32_t value, int32_t bits);

// A 16-bit frame (pitch in bytes) as 8-bit RGB, three bytes a pixel, row by row.
std::vector<uint8_t> DecodeFrameRgb(const uint16_t* pixels, int32_t width, int32_t height,
                                    int32_t pitchBytes, const PixelFormat& format);

// Writes the frame the display presented last to a PNG file, at the mode size. A failure is
// told on stderr and returns false; the run goes on.
bool WriteScreenshot(const std::string& fileName);
