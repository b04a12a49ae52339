// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <string>

// Writes 8-bit RGB pixels (row-major, 3 bytes a pixel) as a PNG file. False on failure.
bool WritePngRgb(const std::string& path, int width, int height, const uint8_t* rgb);
// The same for 8-bit RGBA pixels (4 bytes a pixel, straight alpha).
bool WritePngRgba(const std::string& path, int width, int height, const uint8_t* rgba);
// Writes a 16-bit frame (pitch in bytes) in the given layout as a PNG file.
bool WritePng16(const std::string& path, int width, int height, const uint16_t* pixels,
                int pitchBytes, int redShift, int greenShift, int blueShift, int redBits,
                int greenBits, int blueBits);
