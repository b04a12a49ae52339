// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Piece files: a LandRegion saved for use in any world. Binary, little-endian:
//
//   0   8  magic "OSTPIECE"
//   8   4  uint32 format version (PieceFormatVersion)
//   12  4  uint32 width in cells, 1 .. 128
//   16  4  uint32 depth in cells, 1 .. 128
//   20     (width + 1) x (depth + 1) int16 vertex heights, row by row, 0 .. the world's highest
//          uint32 slot count, 1 .. 256; per slot: uint8 length (0 .. 31), the texture name
//          (the first slot is the water)
//          width x depth uint8 cell slots, row by row, each below the slot count
//          uint32 shape count; per shape: float32 x, z (grid units from the piece's lowest
//          corner, inside it), lift above the ground, heading in degrees; uint8 length
//          (1 .. 47), the shape's file name
//   end 8  uint64 FNV-1a of every byte before it
//
// Names are relative data names without "..": a piece never reaches outside the data set.
#include <cstdint>
#include <string>
#include <vector>

#include "landscape/land_region.h"

constexpr uint32_t PieceFormatVersion = 1;
// Where the editor keeps pieces, beside the worlds in the user's data folder.
constexpr const char* PieceFolderName = "Pieces";
constexpr const char* PieceExtension = ".piece";

std::vector<uint8_t> EncodePiece(const LandRegion& piece);
// False with the problem (a sentence about the file, without its name) for bytes that are not
// a piece, a piece of a newer format, or a damaged one.
bool ParsePiece(const std::vector<uint8_t>& bytes, LandRegion& piece, std::string& problem);

// The file as a whole, written safely; false with a problem that names the file.
bool SavePieceFile(const std::string& path, const LandRegion& piece, std::string& problem);
bool LoadPieceFile(const std::string& path, LandRegion& piece, std::string& problem);
