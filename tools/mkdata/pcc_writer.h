// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Run-length encodes a 5-5-5 picture in the ".pcc" layout the program reads: width and
// height (u16, low byte first), then runs over the whole picture (a run may cross rows).
// Three or more equal pixels become a repeat run, the rest literal runs; at most 128 pixels
// a run. Width and height must be 1..65535.
std::vector<uint8_t> EncodePcc(const uint16_t* pixels, int width, int height);
bool WritePcc(const std::string& path, const uint16_t* pixels, int width, int height);
