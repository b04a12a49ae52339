// SPDX-License-Identifier: GPL-3.0-or-later
#include "landscape/crt_random.h"

namespace {

constexpr uint32_t Multiplier = 214013;
constexpr uint32_t Increment = 2531011;
constexpr int32_t ResultShift = 16;
constexpr uint32_t ResultMask = 0x7FFF;

constexpr int32_t SeedTableSize = 1024;
constexpr int32_t SeedTableMask = SeedTableSize - 1;
constexpr int32_t InterleaveRounds = 15;
constexpr uint32_t InterleaveMask = 0xFFFF;  // the interleaved bits are a 16-bit value
// Each round takes the lowest bit of each of the three table values.
constexpr int32_t BitsPerRound = 3;
// The table index: the low interleaved bits above one more round's three bits.
constexpr uint32_t IndexHighMask = uint32_t(SeedTableMask) >> BitsPerRound;

uint32_t randomState = 1;

// The lowest bits of d, e and f, in that order from high to low.
uint32_t LowBits(int32_t d, int32_t e, int32_t f) {
    return uint32_t((d & 1) << 2 | (e & 1) << 1 | (f & 1));
}

const int32_t* SeedTable() {
    static int32_t table[SeedTableSize];
    static bool filled = false;
    if (!filled) {
        for (int32_t& entry : table) entry = CrtRand();
        filled = true;
    }
    return table;
}

}  // namespace

void CrtSeed(uint32_t seed) { randomState = seed; }

int32_t CrtRand() {
    randomState = randomState * Multiplier + Increment;
    return int32_t((randomState >> ResultShift) & ResultMask);
}

uint32_t CrtRandomState() { return randomState; }

uint32_t CellSeed(int32_t a, int32_t b, int32_t c) {
    const int32_t* table = SeedTable();
    int32_t d = table[a & SeedTableMask];
    int32_t e = table[b & SeedTableMask];
    int32_t f = table[c & SeedTableMask];
    uint32_t bits = 0;
    for (int32_t round = 0; round < InterleaveRounds; ++round) {
        bits = (bits << BitsPerRound | LowBits(d, e, f)) & InterleaveMask;
        d >>= 1;
        e >>= 1;
        f >>= 1;
    }
    return uint32_t(table[(bits & IndexHighMask) << BitsPerRound | LowBits(d, e, f)]);
}
