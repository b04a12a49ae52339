#pragma once
// The span routines and their inner loops, included by the triangle walk (so that they are
// compiled into it) and by span.cpp (which offers them as plain functions).
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cmath>

#include "raster/raster_math.h"
#include "raster/shade_tables.h"
#include "raster/span.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

// The larger span routines get two builds, one for processors with 256-bit vectors and one
// for any; the program picks one of them once, at load time, and the triangle walk (built for
// any processor) calls that one.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(OSTREL_RASTER_NO_CLONES)
#define OSTREL_RASTER_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define OSTREL_RASTER_CLONES
#endif

namespace {

using raster::RoundToInt;
using raster::RoundViaFloat;
using raster::WrapAdd;
using raster::WrapMul;
using raster::WrapShl;

typedef int32_t Int4 __attribute__((vector_size(16)));
typedef uint32_t UInt4 __attribute__((vector_size(16)));
typedef float Float4 __attribute__((vector_size(16)));

// The lanes of the four values a span interpolates side by side: texture coordinates times
// the level size (v in rows of the level, times its width), light and fog, all 16.16.
enum Lane { LaneU, LaneV, LaneLight, LaneFog };

// The working record of one span: the four values at the current call's first pixel and
// their steps per pixel, light and fog one past the current piece, depth and the two
// buffer positions.
struct SpanState {
    UInt4 values;
    UInt4 steps;
    int32_t lightEnd, fogEnd;
    int32_t z, dz;
    int32_t* depthPtr;
    uint16_t* framePtr;
};

inline int32_t ClampShade(int32_t value) {
    return value < ShadeValueMin ? ShadeValueMin : (value > ShadeValueMax ? ShadeValueMax : value);
}

inline int32_t StepOver(int32_t from, int32_t to, int shift) {
    return int32_t((int64_t(to) - int64_t(from)) >> shift);
}

inline int32_t StepOver(int32_t from, int32_t to, float reciprocal) {
    return RoundViaFloat(double(int64_t(to) - int64_t(from)) * double(reciprocal));
}

// Texture coordinates are 16.16 fixed point.
constexpr int TexelCoordinateShift = 16;

// Texel offsets and shading indices are never negative (the masks are not): kept unsigned,
// they serve as 64-bit addresses without a sign extension.
inline uint32_t TexelOffset(uint32_t u, uint32_t v, int32_t uMask, int32_t vMask) {
    return (uint32_t(int32_t(u) >> TexelCoordinateShift) & uint32_t(uMask)) +
           (uint32_t(int32_t(v) >> TexelCoordinateShift) & uint32_t(vMask));
}

// 16.16 light and fog values (0..1) to their 32 levels; fogged pixels take the light in
// groups of four levels.
constexpr int ShadeLevelCount = 32;
constexpr uint32_t ShadeLevelMask = ShadeLevelCount - 1;
constexpr int LightLevelShift = 11;
constexpr int FogLevelShift = 11;
constexpr int LightGroupShift = LightLevelShift + 2;
constexpr uint32_t LightGroupMask = ShadeLevelMask >> 2;

// Shading indices are rows of the palette's ShadeRows: a pixel is row[index][texel].
constexpr int ShadeRowShift = 8;
static_assert(ShadeRowLength == 1 << ShadeRowShift);

// Where the row of a shading index starts, by light and fog level, looked up instead of
// computed per pixel. The masks keep the lookup inside the table whatever the values.
struct RowTable {
    uint32_t entry[ShadeLevelCount * ShadeLevelCount];
    constexpr RowTable() : entry() {
        for (int f = 0; f < ShadeLevelCount; ++f)
            for (int l = 0; l < ShadeLevelCount; ++l)
                entry[f * ShadeLevelCount + l] =
                    uint32_t(f == 0 ? l : ShadeLevelCount * (1 + (l >> 2)) + f) << ShadeRowShift;
    }
};
constexpr RowTable kRowTable;

inline uint32_t RowOf(uint32_t light, uint32_t fog) {
    const uint32_t fogLevel = (fog >> FogLevelShift) & ShadeLevelMask;
    return kRowTable.entry[fogLevel * ShadeLevelCount + ((light >> LightLevelShift) & ShadeLevelMask)];
}

// Whether light and fog moving linearly from the first pair to the second keep one shading
// index: the same fog level, and the same light level (no fog) or light group (fog).
inline bool SameShadingIndex(int32_t light, int32_t fog, int32_t lightEnd, int32_t fogEnd) {
    const int32_t fogLevel = fog >> FogLevelShift;
    if (fogLevel != (fogEnd >> FogLevelShift)) return false;
    return fogLevel == 0 ? (light >> LightLevelShift) == (lightEnd >> LightLevelShift)
                         : (light >> LightGroupShift) == (lightEnd >> LightGroupShift);
}

// Depth test of up to 64 pixels; passing pixels take their new depth at once. Bit i of the
// result is set when pixel i passed.
inline uint64_t DepthPass(int32_t* depth, int32_t z, int32_t dz, int count) {
    uint64_t mask = 0;
    int i = 0;
    uint32_t zi = uint32_t(z);
#if defined(__SSE2__)
    const uint32_t d = uint32_t(dz);
    // 0, d, 2d, 3d by shifts and additions: a multiply would delay the first depth test.
    const __m128i dLanes = _mm_and_si128(_mm_set1_epi32(int32_t(d)), _mm_setr_epi32(0, -1, -1, -1));
    const __m128i ramp = _mm_add_epi32(dLanes, _mm_add_epi32(_mm_slli_si128(dLanes, 4), _mm_slli_si128(dLanes, 8)));
    __m128i zv = _mm_add_epi32(_mm_set1_epi32(int32_t(zi)), ramp);
    const __m128i step = _mm_set1_epi32(int32_t(4 * d));
    if (count >= 4) {
        // Bits of the pixels that failed; the result is their complement.
        uint64_t failed = 0;
        // The last four pixels (see below) are read before any store of the loop: read after
        // it, they would wait for the stores they overlap instead of being served at once. A
        // pixel read early holds the same value the loop found there, so it passes or fails
        // and keeps the smaller depth exactly as it does in the loop.
        const int tailAt = count - 4;
        const __m128i tailStored = _mm_loadu_si128(reinterpret_cast<const __m128i*>(depth + tailAt));
        auto group = [&](int at, __m128i zAt, __m128i stored) {
            const __m128i fail = _mm_cmpgt_epi32(zAt, stored);
            // What the buffer keeps is the smaller of the two (written as a vector expression,
            // one instruction where the processor has a signed minimum).
            const Int4 z4 = Int4(zAt), stored4 = Int4(stored);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(depth + at), __m128i(z4 < stored4 ? z4 : stored4));
            failed |= uint64_t(unsigned(_mm_movemask_ps(_mm_castsi128_ps(fail)))) << at;
        };
        for (; i + 4 <= count; i += 4) {
            group(i, zv, _mm_loadu_si128(reinterpret_cast<const __m128i*>(depth + i)));
            zv = _mm_add_epi32(zv, step);
        }
        if (i != count) {
            // The last four pixels instead of a tail loop. Testing a pixel again is harmless:
            // it meets the depth it met in the loop, and stores the same smaller value.
            const uint32_t za = zi + uint32_t(tailAt) * d;
            group(tailAt, _mm_add_epi32(_mm_set1_epi32(int32_t(za)), ramp), tailStored);
        }
        return ~failed & (count == 64 ? ~uint64_t(0) : (uint64_t(1) << count) - 1);
    }
    zi += uint32_t(i) * d;
#endif
    for (; i < count; ++i) {
        const int32_t value = int32_t(zi);
        if (value <= depth[i]) {
            depth[i] = value;
            mask |= uint64_t(1) << i;
        }
        zi += uint32_t(dz);
    }
    return mask;
}

inline UInt4 Splat4(uint32_t value) { return UInt4{value, value, value, value}; }

inline UInt4 Ramp4(uint32_t start, uint32_t step) { return Splat4(start) + Splat4(step) * UInt4{0, 1, 2, 3}; }

// TexelOffset of four pixels.
inline UInt4 Offsets4(UInt4 u, UInt4 v, UInt4 uMask, UInt4 vMask) {
    return (UInt4(Int4(u) >> TexelCoordinateShift) & uMask) + (UInt4(Int4(v) >> TexelCoordinateShift) & vMask);
}

// The shading rows of four pixels, as RowOf finds them for one: each level is shifted
// straight to its place in the row offset (index << ShadeRowShift) and masked there.
inline UInt4 Row4(UInt4 light, UInt4 fog) {
    constexpr uint32_t levelMask = ShadeLevelMask << ShadeRowShift;
    constexpr uint32_t groupMask = LightGroupMask << (ShadeRowShift + 5);  // the group times 32 rows
    static_assert(ShadeLevelCount == 1 << 5);
    const UInt4 l = (light >> (LightLevelShift - ShadeRowShift)) & levelMask;
    const UInt4 f = (fog >> (FogLevelShift - ShadeRowShift)) & levelMask;
    const UInt4 fogged = ((light >> (LightGroupShift - ShadeRowShift - 5)) & groupMask) + f +
                         (uint32_t(ShadeLevelCount) << ShadeRowShift);
    return f == 0 ? l : fogged;
}

// The start values of a run of pixels and their steps per pixel.
struct RunValues {
    uint32_t u, v, light, fog;
    uint32_t du, dv, dLight, dFog;
};

// How a run finds the shading rows of its pixels: one row for the whole run; rows from the
// light alone (the fog level is the same on every pixel of the run); rows from both.
enum class RunShading { OneRow, FromLight, FromBoth };

// Where a run whose pixels all share one fog level reads its shading rows: from `base` on,
// at (light >> shift) & mask (RowOf with that fog level).
struct LightRows {
    const uint16_t* base;
    int shift;
    uint32_t mask;
};

// LightRows for fog level fogLevel: without fog the light level picks the row, with fog the
// light group picks one of the rows that follow the fog level's.
inline LightRows LightRowsFor(const uint16_t* shade, uint32_t fogLevel) {
    static_assert(LightGroupShift == ShadeRowShift + 5);
    if (fogLevel == 0) return {shade, LightLevelShift - ShadeRowShift, ShadeLevelMask << ShadeRowShift};
    return {shade + ((ShadeLevelCount + fogLevel) << ShadeRowShift), 0, LightGroupMask << LightGroupShift};
}

// Whether fog moving from `fog` by `dFog` per pixel keeps its level on all `length` pixels:
// the first and last pixel's fog, worked out without wrapping, fall in one level.
inline bool OneFogLevel(uint32_t fog, uint32_t dFog, int length) {
    const int64_t first = fog;
    const int64_t last = first + int64_t(length - 1) * int32_t(dFog);
    return (first >> FogLevelShift) == (last >> FogLevelShift);
}

// Four pixels from the run's values in four lanes. Texel offsets and shading rows are
// worked out side by side, the texel and row reads stay one by one.
template <RunShading Shading>
inline void DrawFour(uint16_t* at, const SpanTexture& tx, UInt4 u, UInt4 v, UInt4 light, UInt4 fog,
                     const uint16_t* row, const LightRows& lightRows) {
    alignas(16) uint32_t offsets[4];
    const UInt4 offsets4 = Offsets4(u, v, Splat4(uint32_t(tx.uMask)), Splat4(uint32_t(tx.vMask)));
    __builtin_memcpy(offsets, &offsets4, sizeof offsets);
    const uint8_t* const texels = tx.texels;
    if constexpr (Shading == RunShading::OneRow) {
        at[0] = row[texels[offsets[0]]];
        at[1] = row[texels[offsets[1]]];
        at[2] = row[texels[offsets[2]]];
        at[3] = row[texels[offsets[3]]];
    } else {
        alignas(16) uint32_t rows[4];
        const uint16_t* const shade = Shading == RunShading::FromLight ? lightRows.base : tx.shadeRows;
        const UInt4 rows4 = Shading == RunShading::FromLight ? (light >> lightRows.shift) & lightRows.mask
                                                             : Row4(light, fog);
        __builtin_memcpy(rows, &rows4, sizeof rows);
        // Row start plus texel as an address, not as a sum of two 32-bit indices (which the
        // compiler would have to widen).
        at[0] = (shade + rows[0])[texels[offsets[0]]];
        at[1] = (shade + rows[1])[texels[offsets[1]]];
        at[2] = (shade + rows[2])[texels[offsets[2]]];
        at[3] = (shade + rows[3])[texels[offsets[3]]];
    }
}

// Draws `length` visible pixels from `out` on: four at a time, and the last four of the run
// again instead of a tail loop (the few drawn twice get the same pixel again); runs of
// fewer than four pixels one by one.
template <RunShading Shading>
inline void DrawRunOf(const RunValues& r, const SpanTexture& tx, uint16_t* out, int length,
                      const LightRows& lightRows = {}) {
    constexpr bool oneRow = Shading == RunShading::OneRow;
    const uint16_t* const row = tx.shadeRows + (oneRow ? RowOf(r.light, r.fog) : 0);
    uint16_t* const end = out + length;
    if (length < 4) {
        uint32_t u = r.u, v = r.v, light = r.light, fog = r.fog;
        for (; out != end; ++out) {
            *out = row[(oneRow ? 0 : RowOf(light, fog)) + tx.texels[TexelOffset(u, v, tx.uMask, tx.vMask)]];
            u += r.du;
            v += r.dv;
            light += r.dLight;
            fog += r.dFog;
        }
        return;
    }
    UInt4 u4 = Ramp4(r.u, r.du), v4 = Ramp4(r.v, r.dv), l4 = Ramp4(r.light, r.dLight), f4 = Ramp4(r.fog, r.dFog);
    const UInt4 du4 = Splat4(4 * r.du), dv4 = Splat4(4 * r.dv), dl4 = Splat4(4 * r.dLight), df4 = Splat4(4 * r.dFog);
    for (int groups = length >> 2; groups > 0; --groups, out += 4) {
        DrawFour<Shading>(out, tx, u4, v4, l4, f4, row, lightRows);
        u4 += du4;
        v4 += dv4;
        l4 += dl4;
        f4 += df4;
    }
    if (out != end) {
        // The lanes stand at pixel length - length % 4 now; the last four start 4 - length % 4
        // pixels before (the same wrapping sums as starting afresh from the run's values).
        const uint32_t back = uint32_t((length & 3) - 4);
        DrawFour<Shading>(end - 4, tx, u4 + Splat4(back * r.du), v4 + Splat4(back * r.dv),
                          l4 + Splat4(back * r.dLight), f4 + Splat4(back * r.dFog), row, lightRows);
    }
}

// Draws pixels first..first+length-1 of the current call, all visible. Inlined by force
// into the span routines' own builds: as a call of its own, the call and the span state it
// kept in memory cost more than the larger code.
__attribute__((always_inline)) inline void DrawRun(const SpanState& st, const SpanTexture& tx, int first, int length) {
    const UInt4 at = st.values + st.steps * Splat4(uint32_t(first));
    const RunValues r{at[LaneU],       at[LaneV],       at[LaneLight],       at[LaneFog],
                      st.steps[LaneU], st.steps[LaneV], st.steps[LaneLight], st.steps[LaneFog]};
    uint16_t* const out = st.framePtr + first;
    if (SameShadingIndex(int32_t(r.light), int32_t(r.fog), st.lightEnd, st.fogEnd)) {
        DrawRunOf<RunShading::OneRow>(r, tx, out, length);
    } else if (OneFogLevel(r.fog, r.dFog, length)) {
        DrawRunOf<RunShading::FromLight>(r, tx, out, length,
                                         LightRowsFor(tx.shadeRows, (r.fog >> FogLevelShift) & ShadeLevelMask));
    } else {
        DrawRunOf<RunShading::FromBoth>(r, tx, out, length);
    }
}

// Opaque levels, short calls: the depth test as for long calls, then each visible pixel
// on its own, its values worked out from the start values (with so few pixels this costs
// less than drawing runs four at a time). The pixels are the same: a run starts at a
// visible pixel after a hidden one (or at the first pixel) and decides once whether its
// shading index is constant.
inline int32_t InnerOpaqueShort(int count, SpanState& st, const SpanTexture& tx) {
    const uint64_t visible = DepthPass(st.depthPtr, st.z, st.dz, count);
    st.z = WrapAdd(st.z, WrapMul(st.dz, count));
    st.depthPtr += count;
    const uint64_t runStarts = visible & ~(visible << 1);
    // The four values of a pixel are cut to texel column and row, light and fog level.
    const Int4 shift = {TexelCoordinateShift, TexelCoordinateShift, LightLevelShift, FogLevelShift};
    const UInt4 mask = {uint32_t(tx.uMask), uint32_t(tx.vMask), ShadeLevelMask, ShadeLevelMask};
    const uint8_t* const texels = tx.texels;
    const uint16_t* const shade = tx.shadeRows;
    uint16_t* const out = st.framePtr;
    bool constant = false;
    uint32_t runRow = 0;
    for (uint64_t left = visible; left != 0; left &= left - 1) {
        const int i = __builtin_ctzll(left);
        const UInt4 values = st.values + st.steps * Splat4(uint32_t(i));
        const UInt4 cut = UInt4(Int4(values) >> shift) & mask;
        const uint32_t row = kRowTable.entry[cut[LaneFog] * ShadeLevelCount + cut[LaneLight]];
        if ((runStarts >> i) & 1) {
            constant = SameShadingIndex(int32_t(values[LaneLight]), int32_t(values[LaneFog]), st.lightEnd, st.fogEnd);
            runRow = row;
        }
        out[i] = (shade + (constant ? runRow : row))[(texels + cut[LaneU])[cut[LaneV]]];
    }
    st.framePtr += count;
    return __builtin_popcountll(visible);
}

// Calls up to this many pixels take the short path above.
constexpr int ShortCall = 3;

// Opaque levels: depth pass first, then every run of visible pixels is drawn. (Inlined by
// force, as RunInner is: with three kinds of run the compiler would keep it as a function of
// its own, built for any processor only, and the span routines would lose their own build.)
__attribute__((always_inline)) inline int32_t InnerOpaque(int count, SpanState& st, const SpanTexture& tx) {
    uint64_t mask = DepthPass(st.depthPtr, st.z, st.dz, count);
    st.z = WrapAdd(st.z, WrapMul(st.dz, count));
    st.depthPtr += count;
    const uint64_t all = count == 64 ? ~uint64_t(0) : (uint64_t(1) << count) - 1;
    int32_t written = 0;
    if (mask == all) {
        DrawRun(st, tx, 0, count);
        written = count;
    } else {
        while (mask != 0) {
            const int first = __builtin_ctzll(mask);
            const uint64_t rest = ~(mask >> first);
            const int length = rest == 0 ? 64 - first : __builtin_ctzll(rest);
            DrawRun(st, tx, first, length);
            written += length;
            mask &= ~((length == 64 ? ~uint64_t(0) : (uint64_t(1) << length) - 1) << first);
        }
    }
    st.framePtr += count;
    return written;
}

// Levels with a transparent index: one shading index for the call; transparent texels
// leave depth and colour alone.
inline int32_t InnerKeyed(int count, SpanState& st, const SpanTexture& tx) {
    const uint16_t* const row = tx.shadeRows + RowOf(st.values[LaneLight], st.values[LaneFog]);
    const uint8_t* const texels = tx.texels;
    const int32_t uMask = tx.uMask, vMask = tx.vMask;
    const uint32_t key = uint32_t(tx.key);
    uint32_t u = st.values[LaneU], v = st.values[LaneV], z = uint32_t(st.z);
    const uint32_t du = st.steps[LaneU], dv = st.steps[LaneV], dz = uint32_t(st.dz);
    int32_t* depth = st.depthPtr;
    uint16_t* out = st.framePtr;
    int32_t written = 0;
    // Without branches: the texel decides about as often as the depth test, and neither
    // is predictable. Pixels that are not drawn get their old depth and colour back.
    for (int i = 0; i < count; ++i) {
        const uint32_t texel = texels[TexelOffset(u, v, uMask, vMask)];
        const int32_t stored = depth[i];
        const bool draw = (int32_t(z) <= stored) & (texel != key);
        const uint16_t pixel = row[texel];
        depth[i] = draw ? int32_t(z) : stored;
        out[i] = draw ? pixel : out[i];
        written += draw;
        z += dz;
        u += du;
        v += dv;
    }
    st.z = int32_t(z);
    st.depthPtr += count;
    st.framePtr += count;
    return written;
}

__attribute__((always_inline)) inline int32_t RunInner(int count, SpanState& st, const SpanTexture& tx) {
    if (tx.key >= 0) return InnerKeyed(count, st, tx);
    return count <= ShortCall ? InnerOpaqueShort(count, st, tx) : InnerOpaque(count, st, tx);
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
    UInt4 shift;
    __builtin_memcpy(&shift, tx.laneShift, sizeof shift);
    st.values = UInt4(from) << shift;
    st.steps = UInt4(steps) << shift;
    st.lightEnd = lightEnd;
    st.fogEnd = fogEnd;
}

// The four floats of EdgeValues (depth term, light, u and v, times q) as one vector, to be
// handed over in a register.
inline Float4 FloatLanes(const EdgeValues& x) {
    static_assert(offsetof(EdgeValues, q) == 0 && offsetof(EdgeValues, vq) == 3 * sizeof(float));
    Float4 lanes;
    __builtin_memcpy(&lanes, &x, sizeof lanes);
    return lanes;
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
#if defined(__SSE2__)
    if (tx.sizePowerOfTwo) {
        // (u, v, light, fog) at both ends and their steps, lane for lane the same products,
        // roundings and clamps as the one-by-one forms below.
        Float4 scale;
        __builtin_memcpy(&scale, tx.laneScale, sizeof scale);
        const Int4 lo = {INT32_MIN, INT32_MIN, ShadeValueMin, ShadeValueMin};
        const Int4 hi = {INT32_MAX, INT32_MAX, ShadeValueMax, ShadeValueMax};
        auto ends = [&](Float4 x, int32_t fog, float t) {
            // u, v and light times q in the first three lanes; the last one is replaced by fog.
            const Float4 values = Float4(_mm_shuffle_ps(__m128(x), __m128(x), _MM_SHUFFLE(0, 1, 3, 2)));
            Int4 a = Int4(_mm_cvtps_epi32(__m128(values * Float4{t, t, t, t} * scale)));
            a[3] = fog;
            a = a < lo ? lo : a;
            return a > hi ? hi : a;
        };
        const Int4 a = ends(s, sFog, t0), b = ends(e, eFog, t1);
        // StepOver for four values: the difference of two integers is exact in double. Two
        // halves of 128 bits: with the 256-bit form many whole runs came out much slower
        // (the processor's clock or register-state costs), without it none did.
        const __m128d rd = _mm_set1_pd(double(r));
        const __m128i ai = __m128i(a), bi = __m128i(b);
        const __m128d low = _mm_mul_pd(_mm_sub_pd(_mm_cvtepi32_pd(bi), _mm_cvtepi32_pd(ai)), rd);
        const __m128d high = _mm_mul_pd(
            _mm_sub_pd(_mm_cvtepi32_pd(_mm_unpackhi_epi64(bi, bi)), _mm_cvtepi32_pd(_mm_unpackhi_epi64(ai, ai))), rd);
        const Int4 steps = Int4(_mm_cvtps_epi32(_mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high))));
        SetValues(st, a, steps, b[LaneLight], b[LaneFog], tx);
    } else
#endif
    {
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

}  // namespace
