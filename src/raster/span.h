// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>

// The five values interpolated across a triangle: the depth term (also the perspective
// divisor), light times q, u times q, v times q, fog in 16.16 (linear in screen space).
// The four floats come first and side by side, so that the compiler can work on them as
// one vector.
struct EdgeValues {
    float q = 0;
    float lq = 0;
    float uq = 0;
    float vq = 0;
    int32_t fog = 0;
};

// What the span routines need of a texture level, checked once per triangle so that no
// texel address can leave the level and no shading index can leave its table.
struct SpanTexture {
    const uint8_t* texels = nullptr;
    float width = 0;  // level size as used by the texture coordinates
    float height = 0;
    bool widthPowerOfTwo = false;
    bool heightPowerOfTwo = false;
    int32_t uMask = 0;
    int32_t vMask = 0;
    int32_t log2Width = 0;
    int32_t key = -1;                     // transparent palette index, -1 = none
    const uint16_t* shadeRows = nullptr;  // ShadeRows: 288 rows of 256 pixels
    // Worked out from the fields above once per triangle (SetLaneFactors), for the span
    // set-up: the factors that take u, v, light and fog (times 1/q) to 16.16 (width and
    // height times 65536, 65536, 0: fog comes in 16.16 already), the shifts that take them
    // to the values the spans step (v to rows of the level), and whether both sizes are
    // powers of two (the set-up's vector form).
    alignas(16) float laneScale[4] = {};
    alignas(16) uint32_t laneShift[4] = {};
    bool sizePowerOfTwo = false;

    void SetLaneFactors() {
        sizePowerOfTwo = widthPowerOfTwo && heightPowerOfTwo;
        laneScale[0] = width * 65536.0f;
        laneScale[1] = height * 65536.0f;
        laneScale[2] = 65536.0f;
        laneShift[1] = uint32_t(log2Width);
    }
};

// Sub-span length 2^s (8 to 64 pixels) for a row from its end values and the per-pixel
// change of the depth term: the faster the perspective divisor changes against its
// magnitude, the shorter the pieces.
int SubSpanShift(const EdgeValues& left, const EdgeValues& right, float gradQ);

// Spans return the number of pixels they wrote to the frame.

// Perspective-correct at the ends of pieces of 2^shift pixels, linear in between.
int32_t DrawSpanPerspective(uint16_t* frame, const EdgeValues& start, const EdgeValues& grad,
                            int32_t* depth, int32_t count, const SpanTexture& texture,
                            int shift);

// Linear from start to end (end is the value at one past the last pixel).
int32_t DrawSpanAffine(uint16_t* frame, const EdgeValues& start, const EdgeValues& end,
                       const EdgeValues& grad, int32_t* depth, int32_t count,
                       const SpanTexture& texture);

// Light and fog in 16.16 are kept to 1/256..255/256 so the shading index stays inside
// its table.
constexpr int32_t ShadeValueMin = 256;
constexpr int32_t ShadeValueMax = 65280;
