// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The hash behind the generators' noise and scatter: our own and exact, so every run on every
// machine makes the same data.
#include <cstdint>

namespace lattice {

// A well-mixed 32-bit value for the lattice point (x, y) under `seed`.
inline uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x85EBCA6Bu;
    h ^= h >> 16;
    h *= 0xC2B2AE35u;
    h ^= h >> 15;
    return h;
}

// The low 24 bits of a hash as a value in 0..1 (1 excluded).
inline float Unit(uint32_t h) {
    constexpr uint32_t UnitBits = 0xFFFFFF;
    return float(h & UnitBits) / float(UnitBits + 1);
}

}  // namespace lattice
