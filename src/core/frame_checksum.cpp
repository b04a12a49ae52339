// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/frame_checksum.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {
constexpr uint64_t Fnv1a64Prime = 0x100000001b3ull;

static_assert(std::endian::native == std::endian::little, "a frame word holds its pixels low one first");
constexpr int32_t PixelsPerWord = 4;
constexpr int32_t Lanes = 4;
constexpr int32_t LaneShift = 29;
constexpr uint64_t LanePrime = 0x9e3779b97f4a7c15ull;
constexpr uint64_t LaneStart[Lanes] = {0x243f6a8885a308d3ull, 0x13198a2e03707344ull, 0xa4093822299f31d0ull,
                                       0x082efa98ec4e6c89ull};

// The shift brings the top bits down: a difference the multiply left in one top bit would
// otherwise pass on as that one bit, and a one-bit change of a later word could cancel it.
uint64_t LaneStep(uint64_t lane, uint64_t word) {
    const uint64_t product = (lane ^ word) * LanePrime;
    return product ^ (product >> LaneShift);
}

// Spreads every bit of `x` over the whole value.
uint64_t Avalanche(uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ull;
    x ^= x >> 33;
    return x;
}

uint64_t LoadWord(const uint16_t* pixels) {
    uint64_t word;
    std::memcpy(&word, pixels, sizeof word);
    return word;
}

}  // namespace

// Four independent lanes, so the multiplies overlap instead of waiting on each other.
uint64_t FrameRowHash(const uint16_t* row, int32_t width) {
    uint64_t lane[Lanes] = {LaneStart[0], LaneStart[1], LaneStart[2], LaneStart[3]};
    constexpr int32_t PixelsPerRound = PixelsPerWord * Lanes;
    int32_t x = 0;
    for (; x + PixelsPerRound <= width; x += PixelsPerRound)
        for (int32_t i = 0; i < Lanes; ++i) lane[i] = LaneStep(lane[i], LoadWord(row + x + i * PixelsPerWord));
    // The rest: whole words, then the last word filled up with zero pixels.
    for (int32_t i = 0; x < width; ++i, x += PixelsPerWord) {
        uint16_t word[PixelsPerWord] = {};
        std::memcpy(word, row + x, size_t(std::min(PixelsPerWord, width - x)) * sizeof(uint16_t));
        lane[i] = LaneStep(lane[i], LoadWord(word));
    }
    uint64_t folded = LaneStep(LaneStart[0], uint64_t(width));
    for (uint64_t value : lane) folded = LaneStep(folded, value);
    return folded;
}

uint64_t Fnv1a64(const void* bytes, size_t count, uint64_t state) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < count; ++i) {
        state ^= p[i];
        state *= Fnv1a64Prime;
    }
    return state;
}

uint64_t FrameChecksum(const uint16_t* pixels, int32_t width, int32_t height, int32_t pitchBytes,
                       uint64_t state) {
    const auto* base = reinterpret_cast<const uint8_t*>(pixels);
    for (int32_t y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint16_t*>(base + size_t(y) * size_t(pitchBytes));
        state = Avalanche(state ^ FrameRowHash(row, width));
    }
    return state;
}

uint64_t FoldFrameRows(const uint64_t* rowHashes, size_t rowCount, uint64_t state) {
    for (size_t y = 0; y < rowCount; ++y) state = Avalanche(state ^ rowHashes[y]);
    return state;
}
