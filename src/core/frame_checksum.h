// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstddef>
#include <cstdint>

// FNV-1a, 64 bits: the checksum of recorded worlds. Chaining is allowed: pass the result of
// one call as `state` of the next to checksum several pieces as one.
constexpr uint64_t Fnv1a64Start = 0xcbf29ce484222325ull;
uint64_t Fnv1a64(const void* bytes, size_t count, uint64_t state = Fnv1a64Start);

// The checksum of a 16-bit frame, built to cost little beside drawing it (a serial byte
// chain took longer than the frame). Each row is read as 64-bit words of four pixels
// (pixel x in bits 16 * (x % 4) of word x / 4; the last word of a row filled up with zero
// pixels; the padding of a row beyond `width` is not included). Word k of a row goes to
// lane k % 4: x = (lane ^ word) * P, lane = x ^ (x >> 29), the four lanes starting from fixed
// values; the row folds its width and then its lanes into one value, and the frame folds its
// rows into `state` in order (FrameRowHash, FoldFrameRows). A run starts from
// Fnv1a64Start; chaining two frames through `state` checksums them as one taller frame.
// Playback and the timedemo print these.
uint64_t FrameChecksum(const uint16_t* pixels, int32_t width, int32_t height, int32_t pitchBytes,
                       uint64_t state = Fnv1a64Start);

// The same checksum in two steps, so that the rows can be hashed on several threads: the
// hash of each row on its own, then the row hashes folded into `state` in order.
uint64_t FrameRowHash(const uint16_t* row, int32_t width);
uint64_t FoldFrameRows(const uint64_t* rowHashes, size_t rowCount, uint64_t state = Fnv1a64Start);
