// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Four 32-bit lanes side by side for the span routines and the triangle set-up, and the few
// helpers that need the processor's own instructions. The helpers' SSE2 and plain forms (the
// plain ones are what a processor without SSE2 compiles, and what OSTREL_RASTER_PLAIN
// selects) give the same values for every sound triangle; the routines that call them are the
// same in both builds.
#include <cstdint>

#include "raster/raster_math.h"

namespace raster::detail {

typedef int32_t Int4 __attribute__((vector_size(16)));
typedef uint32_t UInt4 __attribute__((vector_size(16)));
typedef float Float4 __attribute__((vector_size(16)));

inline UInt4 Splat4(uint32_t value) { return UInt4{value, value, value, value}; }

inline UInt4 Ramp4(uint32_t start, uint32_t step) { return Splat4(start) + Splat4(step) * UInt4{0, 1, 2, 3}; }

// Four lanes from or to memory that need not be aligned to 16 bytes.
template <typename Vector, typename Element>
inline Vector Load4(const Element* from) {
    static_assert(sizeof(Vector) == 4 * sizeof(Element));
    Vector lanes;
    __builtin_memcpy(&lanes, from, sizeof lanes);
    return lanes;
}
template <typename Vector, typename Element>
inline void Store4(Element* to, Vector lanes) {
    static_assert(sizeof(Vector) == 4 * sizeof(Element));
    __builtin_memcpy(to, &lanes, sizeof lanes);
}

// Bit i set where lane i is negative (all ones, as the vector comparisons give for true).
inline unsigned SignBits4(Int4 lanes) {
#if defined(OSTREL_RASTER_SSE2)
    return unsigned(_mm_movemask_ps(_mm_castsi128_ps(__m128i(lanes))));
#else
    return unsigned(lanes[0] < 0) | unsigned(lanes[1] < 0) << 1 | unsigned(lanes[2] < 0) << 2 |
           unsigned(lanes[3] < 0) << 3;
#endif
}

// 0, d, 2d and 3d, by shifts and additions: a multiply would delay the first depth test.
inline Int4 DepthRamp4(uint32_t d) {
#if defined(OSTREL_RASTER_SSE2)
    const __m128i dLanes = _mm_and_si128(_mm_set1_epi32(int32_t(d)), _mm_setr_epi32(0, -1, -1, -1));
    return Int4(_mm_add_epi32(dLanes, _mm_add_epi32(_mm_slli_si128(dLanes, 4), _mm_slli_si128(dLanes, 8))));
#else
    return Int4(Ramp4(0, d));
#endif
}

// The four lanes rounded to the nearest integer as RoundToInt rounds one.
inline Int4 RoundToInt4(Float4 x) {
#if defined(OSTREL_RASTER_SSE2)
    return Int4(_mm_cvtps_epi32(__m128(x)));
#else
    return Int4{RoundToInt(x[0]), RoundToInt(x[1]), RoundToInt(x[2]), RoundToInt(x[3])};
#endif
}

// (b - a) * r per lane as StepOver works it out for one value: the difference of two
// integers is exact in double, the product is rounded to single precision and then to an
// integer. Two halves of 128 bits: with the 256-bit form many whole runs came out much
// slower (the processor's clock or register-state costs), without it none did.
inline Int4 StepsOver4(Int4 a, Int4 b, float r) {
#if defined(OSTREL_RASTER_SSE2)
    const __m128d rd = _mm_set1_pd(double(r));
    const __m128i ai = __m128i(a), bi = __m128i(b);
    const __m128d low = _mm_mul_pd(_mm_sub_pd(_mm_cvtepi32_pd(bi), _mm_cvtepi32_pd(ai)), rd);
    const __m128d high = _mm_mul_pd(
        _mm_sub_pd(_mm_cvtepi32_pd(_mm_unpackhi_epi64(bi, bi)), _mm_cvtepi32_pd(_mm_unpackhi_epi64(ai, ai))), rd);
    return Int4(_mm_cvtps_epi32(_mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high))));
#else
    Int4 steps;
    for (int i = 0; i < 4; ++i) steps[i] = RoundViaFloat(double(int64_t(b[i]) - int64_t(a[i])) * double(r));
    return steps;
#endif
}

// The lanes of x in the order (2, 3, 1, 0).
inline Float4 Lanes2310(Float4 x) {
#if defined(OSTREL_RASTER_SSE2)
    return Float4(_mm_shuffle_ps(__m128(x), __m128(x), _MM_SHUFFLE(0, 1, 3, 2)));
#else
    return Float4{x[2], x[3], x[1], x[0]};
#endif
}

inline Int4 Clamp4(Int4 x, Int4 lo, Int4 hi) {
    x = x < lo ? lo : x;
    return x > hi ? hi : x;
}

}  // namespace raster::detail
