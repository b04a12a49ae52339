// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The span routines: one row of a triangle between its two edges, included by the triangle
// walk (so that they are compiled into it) and by span.cpp (which offers them as plain
// functions). This file sets a span up; span_pixels.h holds the loops over its pixels, and
// span_vectors.h the few helpers with the processor's own vector instructions.
//
// From DrawRow (triangle.cpp) to a pixel:
//
//   DrawRow                      the row's pixel range, start values and gradient
//   ├─ ShiftForRow               piece length 2^shift from how fast the depth term changes
//   ├─ SpanSingle                one pixel, from its own values
//   ├─ SpanAffine                the row in one piece: the four values at both ends
//   │                            (EndLanes, StepsOver4 with 2^n sizes; PieceEnd otherwise)
//   └─ SpanPerspective           pieces of 2^shift pixels: PerspectiveWalk gives each
//      │                         piece's exact ends, SetPiece the steps between them
//      └─ RunInner               the pixels of one call (a piece, or the affine row)
//         ├─ InnerKeyed          levels with a transparent index: pixel by pixel
//         ├─ InnerOpaqueShort    up to ShortCall pixels: DepthPass, then each visible pixel
//         └─ InnerOpaque         DepthPass, then each run of visible pixels:
//            └─ DrawRun          how the run finds its shading rows (RunShading)
//               └─ DrawRunOf     four pixels at a time (DrawFour), the last four again
//                  └─ DrawFour   texel offsets and shading rows of four pixels, then
//                                frame[i] = shadeRows[row][texel]
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>

#include "raster/raster_math.h"
#include "raster/span.h"
#include "raster/span_pixels.h"
#include "raster/span_vectors.h"

// The larger span routines get two builds, one for processors with 256-bit vectors and one
// for any; the program picks one of them once, at load time, and the triangle walk (built for
// any processor) calls that one.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(OSTREL_RASTER_NO_CLONES)
#define OSTREL_RASTER_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define OSTREL_RASTER_CLONES
#endif

namespace raster::detail {

inline int32_t ClampShade(int32_t value) {
    return value < ShadeValueMin ? ShadeValueMin : (value > ShadeValueMax ? ShadeValueMax : value);
}

inline int32_t StepOver(int32_t from, int32_t to, int shift) {
    return int32_t((int64_t(to) - int64_t(from)) >> shift);
}

inline int32_t StepOver(int32_t from, int32_t to, float reciprocal) {
    return RoundViaFloat(double(int64_t(to) - int64_t(from)) * double(reciprocal));
}

// The products below are of two floats and a power of two: worked out in single precision
// they round once, exactly like the same product worked out wider and then rounded to
// single precision.
constexpr float DepthScaleF = 268435456.0f;  // 2^28

// u or v times the level size in 16.16 for a texture coordinate times q and 1/q. With a
// size that is not a power of two the product is worked out wider and rounded once.
inline int32_t ScaledCoordinate(float coordQ, float t, float size, bool powerOfTwo) {
    if (powerOfTwo) return RoundToInt(coordQ * t * (size * 65536.0f));
    return RoundViaFloat(double(coordQ) * t * (double(size) * 65536.0));
}
inline int32_t ScaledU(float uq, float t, const SpanTexture& tx) {
    return ScaledCoordinate(uq, t, tx.width, tx.widthPowerOfTwo);
}
inline int32_t ScaledV(float vq, float t, const SpanTexture& tx) {
    return ScaledCoordinate(vq, t, tx.height, tx.heightPowerOfTwo);
}

// 1/n rounded to single precision, for the pixel counts of short spans and remainders.
struct ReciprocalTable {
    float value[65];
    constexpr ReciprocalTable() : value() {
        for (int n = 1; n <= 64; ++n) value[n] = float(1.0 / double(n));
    }
};
constexpr ReciprocalTable kReciprocal;

inline float Reciprocal(int32_t n) { return n <= 64 ? kReciprocal.value[n] : float(1.0 / double(n)); }

inline int ShiftForRow(const EdgeValues& left, const EdgeValues& right, float gradQ) {
    const float m = (-right.q - left.q - std::fabs(right.q - left.q)) * 0.5f;
    const float g = std::fabs(gradQ);
    if (64.0f * g <= 0.15f * m) return 6;
    const int32_t k = RoundToInt(m / g * 0.15f);
    int s = k < 64 ? 3 : 6;
    // Only degenerate values could ask for more than 64 pixels; they are held there.
    while (s < 6 && (1 << (s + 1)) < k) ++s;
    return s;
}

// A span of one pixel: only the start values matter (a run of one pixel has the same
// shading index whether it counts as constant or not, and no step is ever taken).
inline int32_t SpanSingle(uint16_t* frame, const EdgeValues& s, int32_t* depth, const SpanTexture& tx) {
    const int32_t z = RoundToInt(s.q * DepthScaleF);
    if (z > *depth) return 0;
    const float t0 = 1.0f / s.q;
    const uint32_t u = uint32_t(ScaledU(s.uq, t0, tx));
    const uint32_t v = uint32_t(WrapShl(ScaledV(s.vq, t0, tx), tx.log2Width));
    const uint32_t texel = tx.texels[TexelOffset(u, v, tx.uMask, tx.vMask)];
    if (tx.key >= 0 && texel == uint32_t(tx.key)) return 0;
    const int32_t light = ClampShade(RoundToInt(s.lq * t0 * 65536.0f));
    const int32_t fog = ClampShade(s.fog);
    *depth = z;
    *frame = tx.shadeRows[RowOf(uint32_t(light), uint32_t(fog)) + texel];
    return 1;
}

// The values at both ends of a run of pixels: texture coordinates times the level size,
// light and fog, all 16.16.
struct PieceEnd {
    int32_t u, v, light, fog;
};

inline Int4 Lanes(const PieceEnd& p) { return Int4{p.u, p.v, p.light, p.fog}; }

// The per-pixel steps between the ends, over 2^shift pixels or (as a float) 1/r pixels.
template <typename Over>
inline Int4 StepsOver(const PieceEnd& from, const PieceEnd& to, Over over) {
    return Int4{StepOver(from.u, to.u, over), StepOver(from.v, to.v, over), StepOver(from.light, to.light, over),
                StepOver(from.fog, to.fog, over)};
}

// Sets the values at the first pixel, their steps and light and fog one past the last. From
// here on v is in rows of the level (times its width): a texel's offset is then u + v.
inline void SetValues(SpanState& st, Int4 from, Int4 steps, int32_t lightEnd, int32_t fogEnd,
                      const SpanTexture& tx) {
    const UInt4 shift = Load4<UInt4>(tx.laneShift);
    st.values = UInt4(from) << shift;
    st.steps = UInt4(steps) << shift;
    st.lightEnd = lightEnd;
    st.fogEnd = fogEnd;
}

// The four floats of EdgeValues (depth term, light, u and v, times q) as one vector, to be
// handed over in a register.
inline Float4 FloatLanes(const EdgeValues& x) {
    static_assert(offsetof(EdgeValues, q) == 0 && offsetof(EdgeValues, vq) == 3 * sizeof(float));
    return Load4<Float4>(&x.q);
}

// (u, v, light, fog) at one end of an affine span from its FloatLanes x, fog and 1/q: lane for
// lane the same products, roundings and clamps as ScaledU, ScaledV and ClampShade, for levels
// whose sizes are powers of two.
inline Int4 EndLanes(Float4 x, int32_t fog, float t, const SpanTexture& tx) {
    const Int4 lo = {INT32_MIN, INT32_MIN, ShadeValueMin, ShadeValueMin};
    const Int4 hi = {INT32_MAX, INT32_MAX, ShadeValueMax, ShadeValueMax};
    // u, v and light times q in the first three lanes; the last one is replaced by fog.
    Int4 lanes = RoundToInt4(Lanes2310(x) * Float4{t, t, t, t} * Load4<Float4>(tx.laneScale));
    lanes[LaneFog] = fog;
    return Clamp4(lanes, lo, hi);
}

// The values of the first pixel (s, sFog) and one past the last (e, eFog) come as FloatLanes
// and fog, and of the gradient only the depth term: all in registers.
OSTREL_RASTER_CLONES inline int32_t SpanAffine(uint16_t* frame, Float4 s, int32_t sFog, Float4 e, int32_t eFog,
                                               float gradQ, int32_t* depth, int32_t count, const SpanTexture& tx) {
    const float t0 = 1.0f / s[0];
    const float t1 = 1.0f / e[0];
    SpanState st;
    st.z = RoundToInt(s[0] * DepthScaleF);
    st.dz = RoundToInt(gradQ * DepthScaleF);
    const float r = Reciprocal(count);
    if (tx.sizePowerOfTwo) {
        const Int4 a = EndLanes(s, sFog, t0, tx), b = EndLanes(e, eFog, t1, tx);
        // The steps first, then the end values taken out of b: in the other order the
        // compiler's code for the span took 0.4 % more instructions a frame.
        const Int4 steps = StepsOver4(a, b, r);
        SetValues(st, a, steps, b[LaneLight], b[LaneFog], tx);
    } else {
        const PieceEnd from{ScaledU(s[2], t0, tx), ScaledV(s[3], t0, tx), ClampShade(RoundToInt(s[1] * t0 * 65536.0f)),
                            ClampShade(sFog)};
        const PieceEnd to{ScaledU(e[2], t1, tx), ScaledV(e[3], t1, tx), ClampShade(RoundToInt(e[1] * t1 * 65536.0f)),
                          ClampShade(eFog)};
        SetValues(st, Lanes(from), StepsOver(from, to, r), to.light, to.fog, tx);
    }
    st.depthPtr = depth;
    st.framePtr = frame;
    return RunInner(count, st, tx);
}

// Walks a perspective span piece by piece: the running values (texture coordinates times
// the level size, light, depth term, all times q; fog) and their per-pixel and per-piece
// steps.
struct PerspectiveWalk {
    float pu, pv, pl, pq;              // per pixel
    float stepU, stepV, stepL, stepQ;  // per piece
    int32_t pf, stepF;
    float uw, vh, lq, q;
    int32_t f;

    PerspectiveWalk(const EdgeValues& s, const EdgeValues& g, const SpanTexture& tx, int shift) {
        const float pieceF = float(1 << shift);
        pu = g.uq * tx.width, pv = g.vq * tx.height, pl = g.lq, pq = g.q, pf = g.fog;
        stepU = pieceF * pu, stepV = pieceF * pv, stepL = pieceF * g.lq, stepQ = pieceF * g.q;
        stepF = WrapShl(g.fog, shift);
        uw = s.uq * tx.width, vh = s.vq * tx.height, lq = s.lq, q = s.q, f = s.fog;
    }
    // The values now (at the span's start).
    PieceEnd Start() const {
        const float t = 1.0f / q;
        return PieceEnd{RoundToInt(t * uw * 65536.0f), RoundToInt(t * vh * 65536.0f),
                        ClampShade(RoundToInt(t * lq * 65536.0f)), ClampShade(f)};
    }
    // A full piece advances the running values.
    PieceEnd FullEnd() {
        uw += stepU;
        vh += stepV;
        lq += stepL;
        q += stepQ;
        f = WrapAdd(f, stepF);
        return Start();
    }
    // The last, shorter piece of m pixels reaches past them by m per-pixel steps.
    PieceEnd PartEnd(int32_t m) const {
        const float mf = float(m);
        const float uwEnd = uw + mf * pu, vhEnd = vh + mf * pv, lqEnd = lq + mf * pl;
        const float te = 1.0f / (q + mf * pq);
        return PieceEnd{RoundToInt(te * uwEnd * 65536.0f), RoundToInt(te * vhEnd * 65536.0f),
                        ClampShade(RoundToInt(te * lqEnd * 65536.0f)), ClampShade(WrapAdd(f, WrapMul(m, pf)))};
    }
    PieceEnd NextEnd(int32_t left, int32_t piece) { return left >= piece ? FullEnd() : PartEnd(left); }
};

// Sets the state's values at the start and end of a piece of n pixels (n = 2^shift for a
// full piece) and the steps between them.
inline void SetPiece(SpanState& st, const PieceEnd& from, const PieceEnd& to, int32_t n, int shift,
                     const SpanTexture& tx) {
    const Int4 steps = n == (1 << shift) ? StepsOver(from, to, shift) : StepsOver(from, to, Reciprocal(n));
    SetValues(st, Lanes(from), steps, to.light, to.fog, tx);
}

OSTREL_RASTER_CLONES inline int32_t SpanPerspective(uint16_t* frame, const EdgeValues& s, const EdgeValues& g,
                                                    int32_t* depth, int32_t count, const SpanTexture& tx, int shift) {
    const int32_t piece = 1 << shift;
    PerspectiveWalk walk(s, g, tx, shift);
    SpanState st;
    st.z = RoundToInt(s.q * DepthScaleF);
    st.dz = RoundToInt(g.q * DepthScaleF);
    st.depthPtr = depth;
    st.framePtr = frame;

    int32_t written = 0;
    int32_t left = count;
    // Each piece starts from the exact end values of the one before.
    PieceEnd start = walk.Start();
    PieceEnd end = walk.NextEnd(left, piece);
    while (left > 0) {
        const int32_t n = std::min(left, piece);
        SetPiece(st, start, end, n, shift, tx);
        left -= n;
        start = end;
        // The next piece's ends are worked out before this piece's pixels, so that their
        // division overlaps the drawing instead of waiting for it.
        if (left > 0) end = walk.NextEnd(left, piece);
        written += RunInner(n, st, tx);
    }
    return written;
}

}  // namespace raster::detail
