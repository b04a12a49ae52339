// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>

// The C runtime's pseudo-random generator, kept here so that every run repeats exactly:
// state = state * 214013 + 2531011, each result is bits 16..30 of the new state (0..32767),
// and the state starts at 1. One generator for the whole program, main thread only.
void CrtSeed(uint32_t seed);
int32_t CrtRand();
// The current state, so that callers can tell whether numbers were drawn.
uint32_t CrtRandomState();

// A pseudo-random seed for the grid point (a, b) of layer c: the same arguments always give
// the same seed. The table behind it is filled from CrtRand on first use.
uint32_t CellSeed(int32_t a, int32_t b, int32_t c);
