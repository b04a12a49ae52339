// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <string>

// Writes 8-bit pixels with 3 (RGB) or 4 (RGBA) channels, row-major, as a PNG file. The desktop
// build encodes with libpng, the browser build (which has no libpng) with stored blocks.
bool EncodePng(const std::string& path, int width, int height, const uint8_t* pixels, int channels);
// The encoder without a compression library, in both builds (the desktop one tests it).
bool EncodeStoredPng(const std::string& path, int width, int height, const uint8_t* pixels, int channels);
