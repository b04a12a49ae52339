// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pixel loops of the span routines (span_inline.h sets them up): the depth test, then the
// texels and shading rows of the visible pixels, written to the frame. What a call draws comes
// in a SpanState, whose values step linearly from its first pixel.
#include <cstdint>

#include "raster/raster_math.h"
#include "raster/shade_tables.h"
#include "raster/span.h"
#include "raster/span_vectors.h"

namespace raster::detail {

// The lanes of the four values a span interpolates side by side: texture coordinates times
// the level size (v in rows of the level, times its width), light and fog, all 16.16.
enum Lane {
    LaneU,
    LaneV,
    LaneLight,
    LaneFog
};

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
    const uint32_t d = uint32_t(dz);
    if (count >= 4) {
        const Int4 ramp = DepthRamp4(d);
        Int4 zv = Int4(Splat4(uint32_t(z))) + ramp;
        const Int4 step = Int4(Splat4(4 * d));
        // Bits of the pixels that failed; the result is their complement.
        uint64_t failed = 0;
        // The last four pixels (see below) are read before any store of the loop: read after
        // it, they would wait for the stores they overlap instead of being served at once. A
        // pixel read early holds the same value the loop found there, so it passes or fails
        // and keeps the smaller depth exactly as it does in the loop.
        const int tailAt = count - 4;
        const Int4 tailStored = Load4<Int4>(depth + tailAt);
        auto group = [&](int at, Int4 zAt, Int4 stored) {
            // What the buffer keeps is the smaller of the two (one instruction where the
            // processor has a signed minimum).
            Store4(depth + at, zAt < stored ? zAt : stored);
            failed |= uint64_t(SignBits4(zAt > stored)) << at;
        };
        int i = 0;
        for (; i + 4 <= count; i += 4) {
            group(i, zv, Load4<Int4>(depth + i));
            zv += step;
        }
        if (i != count) {
            // The last four pixels instead of a tail loop. Testing a pixel again is harmless:
            // it meets the depth it met in the loop, and stores the same smaller value.
            const uint32_t za = uint32_t(z) + uint32_t(tailAt) * d;
            group(tailAt, Int4(Splat4(za)) + ramp, tailStored);
        }
        return ~failed & (count == 64 ? ~uint64_t(0) : (uint64_t(1) << count) - 1);
    }
    uint64_t mask = 0;
    uint32_t zi = uint32_t(z);
    for (int i = 0; i < count; ++i) {
        const int32_t value = int32_t(zi);
        if (value <= depth[i]) {
            depth[i] = value;
            mask |= uint64_t(1) << i;
        }
        zi += d;
    }
    return mask;
}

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
enum class RunShading {
    OneRow,
    FromLight,
    FromBoth
};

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
    Store4(offsets, Offsets4(u, v, Splat4(uint32_t(tx.uMask)), Splat4(uint32_t(tx.vMask))));
    const uint8_t* const texels = tx.texels;
    if constexpr (Shading == RunShading::OneRow) {
        at[0] = row[texels[offsets[0]]];
        at[1] = row[texels[offsets[1]]];
        at[2] = row[texels[offsets[2]]];
        at[3] = row[texels[offsets[3]]];
    } else {
        alignas(16) uint32_t rows[4];
        const uint16_t* const shade = Shading == RunShading::FromLight ? lightRows.base : tx.shadeRows;
        Store4(rows, Shading == RunShading::FromLight ? (light >> lightRows.shift) & lightRows.mask : Row4(light, fog));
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
    const RunValues r{at[LaneU], at[LaneV], at[LaneLight], at[LaneFog],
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

}  // namespace raster::detail
