// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cmath>
#include <cstdint>

// The rasterizer's SSE2 forms, unless OSTREL_RASTER_PLAIN asks for the plain forms that a
// processor without SSE2 compiles (the raster tests run a build of each).
#if defined(__SSE2__) && !defined(OSTREL_RASTER_PLAIN)
#define OSTREL_RASTER_SSE2 1
#include <immintrin.h>
#endif

// Float-to-integer conversions of the rasterizer. Values that do not fit (a degenerate
// triangle, a depth term of 0, bad input) give a fixed result instead of an undefined one:
// on x86 the processor's "integer indefinite" (the lowest integer), elsewhere saturation
// with NaN as 0. Every value a sound triangle produces converts exactly as a plain
// round-to-nearest (or truncation) would.
namespace raster {

#if defined(OSTREL_RASTER_SSE2)
inline int32_t RoundToInt(float x) { return _mm_cvtss_si32(_mm_set_ss(x)); }
inline int64_t RoundToInt64(float x) { return _mm_cvtss_si64(_mm_set_ss(x)); }
inline int32_t TruncToInt(float x) { return _mm_cvttss_si32(_mm_set_ss(x)); }
#else
inline int32_t RoundToInt(float x) {
    if (x >= -2147483648.0f && x < 2147483648.0f) {
        return int32_t(lrintf(x));
    }
    if (x >= 2147483648.0f) return INT32_MAX;
    if (x < 0.0f) return INT32_MIN;
    return 0;
}

inline int64_t RoundToInt64(float x) {
    if (x >= -9223372036854775808.0f && x < 9223372036854775808.0f) {
        return int64_t(llrintf(x));
    }
    if (x >= 9223372036854775808.0f) return INT64_MAX;
    if (x < 0.0f) return INT64_MIN;
    return 0;
}

inline int32_t TruncToInt(float x) {
    if (x > -2147483649.0f && x < 2147483648.0f) return int32_t(x);
    if (x >= 2147483648.0f) return INT32_MAX;
    if (x < 0.0f) return INT32_MIN;
    return 0;
}
#endif

// A product worked out in double and then rounded to single precision before the
// conversion to an integer (the rnd() of the span set-up).
inline int32_t RoundViaFloat(double x) { return RoundToInt(float(x)); }

// Additions that wrap like the machine's registers instead of overflowing.
inline int32_t WrapAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
inline int32_t WrapMul(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }
inline int32_t WrapShl(int32_t a, int s) { return int32_t(uint32_t(a) << s); }

}  // namespace raster
