// SPDX-License-Identifier: GPL-3.0-or-later
// Piece files: the parser; a piece it accepts must encode to bytes that read back the same.
#include <cstdlib>
#include <vector>

#include "fuzz_support.h"
#include "landscape/piece_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LandRegion piece;
    std::string problem;
    if (!ParsePiece(std::vector<uint8_t>(data, data + size), piece, problem)) return 0;
    const std::vector<uint8_t> encoded = EncodePiece(piece);
    LandRegion again;
    if (!ParsePiece(encoded, again, problem) || !(again == piece) || EncodePiece(again) != encoded) abort();
    return 0;
}
