// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writes texture files: palette, then the mip levels largest first as run-length packets,
// then the terminator. The inverse of the program's texture reader.
#include <cstdint>
#include <string>
#include <vector>

struct PacImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> indices;  // width*height palette indices, rows top to bottom
};

// Run-length packets for n texels: runs of 2..128 equal values become (0x80 | n-1, value),
// everything else literals of 1..128 (n-1, values). Packets may cross rows.
std::vector<uint8_t> PackTexels(const uint8_t* texels, int n);

// The whole file. palette: 0x00RRGGBB, at most 256 entries.
std::vector<uint8_t> EncodePac(const std::vector<uint32_t>& palette,
                               const std::vector<PacImage>& levels);
bool WritePac(const std::string& path, const std::vector<uint32_t>& palette,
              const std::vector<PacImage>& levels);
