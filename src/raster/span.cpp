#include "raster/span.h"

#include "raster/raster_math.h"

namespace {

using raster::RoundViaFloat;
using raster::WrapAdd;
using raster::WrapMul;
using raster::WrapShl;

// The working record of one span: current values, steps, the values at the end of the
// current piece, depth and the two buffer positions.
struct SpanState {
    int32_t u, v, light, fog;
    int32_t du, dv, dLight, dFog;
    int32_t uEnd, vEnd, lightEnd, fogEnd;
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

inline int32_t TexelOffset(uint32_t u, uint32_t v, const SpanTexture& tx) {
    return ((int32_t(u) >> 16) & tx.uMask) + ((int32_t(v) >> 16) & tx.vMask);
}

// Depth test of up to 64 pixels; passing pixels take their new depth at once. Bit i of the
// result is set when pixel i passed.
inline uint64_t DepthPass(int32_t* depth, int32_t z, int32_t dz, int count) {
    uint64_t mask = 0;
    uint32_t zi = uint32_t(z);
    for (int i = 0; i < count; ++i) {
        const int32_t value = int32_t(zi);
        if (value <= depth[i]) {
            depth[i] = value;
            mask |= uint64_t(1) << i;
        }
        zi += uint32_t(dz);
    }
    return mask;
}

// Draws pixels first..first+length-1 of the current call, all visible.
inline void DrawRun(const SpanState& st, const SpanTexture& tx, int first, int length) {
    uint32_t u = uint32_t(WrapAdd(st.u, WrapMul(st.du, first)));
    uint32_t v = uint32_t(WrapAdd(st.v, WrapMul(st.dv, first)));
    const int32_t light = WrapAdd(st.light, WrapMul(st.dLight, first));
    const int32_t fog = WrapAdd(st.fog, WrapMul(st.dFog, first));
    const uint32_t du = uint32_t(st.du), dv = uint32_t(st.dv);
    const uint8_t* texels = tx.texels;
    const uint16_t* const* tables = tx.shadeTables;
    uint16_t* out = st.framePtr + first;

    const int32_t fogLevel = fog >> 11;
    bool constant = false;
    if (fogLevel == (st.fogEnd >> 11)) {
        constant = fogLevel == 0 ? (light >> 11) == (st.lightEnd >> 11)
                                 : (light >> 13) == (st.lightEnd >> 13);
    }
    if (constant) {
        const int32_t index = ShadeIndex(light, fog);
        for (int i = 0; i < length; ++i) {
            out[i] = tables[texels[TexelOffset(u, v, tx)]][index];
            u += du;
            v += dv;
        }
    } else {
        uint32_t l = uint32_t(light), f = uint32_t(fog);
        const uint32_t dl = uint32_t(st.dLight), df = uint32_t(st.dFog);
        for (int i = 0; i < length; ++i) {
            out[i] = tables[texels[TexelOffset(u, v, tx)]][ShadeIndex(int32_t(l), int32_t(f))];
            u += du;
            v += dv;
            l += dl;
            f += df;
        }
    }
}

// Opaque levels: depth pass first, then every run of visible pixels is drawn.
int32_t InnerOpaque(int count, SpanState& st, const SpanTexture& tx) {
    uint64_t mask = DepthPass(st.depthPtr, st.z, st.dz, count);
    int32_t written = 0;
    while (mask != 0) {
        const int first = __builtin_ctzll(mask);
        const uint64_t rest = ~(mask >> first);
        const int length = rest == 0 ? 64 - first : __builtin_ctzll(rest);
        DrawRun(st, tx, first, length);
        written += length;
        const uint64_t runBits = length == 64 ? ~uint64_t(0) : ((uint64_t(1) << length) - 1) << first;
        mask &= ~runBits;
    }
    st.z = WrapAdd(st.z, WrapMul(st.dz, count));
    st.depthPtr += count;
    st.framePtr += count;
    return written;
}

// Levels with a transparent index: one shading index for the call; transparent texels
// leave depth and colour alone.
int32_t InnerKeyed(int count, SpanState& st, const SpanTexture& tx) {
    const int32_t index = ShadeIndex(st.light, st.fog);
    const uint8_t* texels = tx.texels;
    const uint16_t* const* tables = tx.shadeTables;
    const uint32_t key = uint32_t(tx.key);
    uint32_t u = uint32_t(st.u), v = uint32_t(st.v), z = uint32_t(st.z);
    const uint32_t du = uint32_t(st.du), dv = uint32_t(st.dv), dz = uint32_t(st.dz);
    int32_t* depth = st.depthPtr;
    uint16_t* out = st.framePtr;
    int32_t written = 0;
    for (int i = 0; i < count; ++i) {
        if (int32_t(z) <= depth[i]) {
            const uint8_t texel = texels[TexelOffset(u, v, tx)];
            if (texel != key) {
                depth[i] = int32_t(z);
                out[i] = tables[texel][index];
                ++written;
            }
        }
        z += dz;
        u += du;
        v += dv;
    }
    st.z = int32_t(z);
    st.depthPtr += count;
    st.framePtr += count;
    return written;
}

inline int32_t RunInner(int count, SpanState& st, const SpanTexture& tx) {
    return tx.key < 0 ? InnerOpaque(count, st, tx) : InnerKeyed(count, st, tx);
}

constexpr double DepthScale = 268435456.0;  // 2^28

}  // namespace

int32_t DrawSpanAffine(uint16_t* frame, const EdgeValues& s, const EdgeValues& e,
                       const EdgeValues& g, int32_t* depth, int32_t count,
                       const SpanTexture& tx) {
    const float t0 = 1.0f / s.q;
    const float t1 = 1.0f / e.q;
    const double w = tx.width * 65536.0, h = tx.height * 65536.0;
    SpanState st;
    st.u = RoundViaFloat(double(s.uq) * t0 * w);
    st.v = RoundViaFloat(double(s.vq) * t0 * h);
    st.light = ClampShade(RoundViaFloat(double(s.lq) * t0 * 65536.0));
    st.fog = ClampShade(s.fog);
    st.uEnd = RoundViaFloat(double(e.uq) * t1 * w);
    st.vEnd = RoundViaFloat(double(e.vq) * t1 * h);
    st.lightEnd = ClampShade(RoundViaFloat(double(e.lq) * t1 * 65536.0));
    st.fogEnd = ClampShade(e.fog);
    st.z = RoundViaFloat(double(s.q) * DepthScale);
    st.dz = RoundViaFloat(double(g.q) * DepthScale);
    const float r = float(1.0 / double(count));
    st.du = StepOver(st.u, st.uEnd, r);
    st.dv = StepOver(st.v, st.vEnd, r);
    st.dLight = StepOver(st.light, st.lightEnd, r);
    st.dFog = StepOver(st.fog, st.fogEnd, r);
    st.v = WrapShl(st.v, tx.log2Width);
    st.vEnd = WrapShl(st.vEnd, tx.log2Width);
    st.dv = WrapShl(st.dv, tx.log2Width);
    st.depthPtr = depth;
    st.framePtr = frame;
    return RunInner(count, st, tx);
}

int32_t DrawSpanPerspective(uint16_t* frame, const EdgeValues& s, const EdgeValues& g,
                            int32_t* depth, int32_t count, const SpanTexture& tx, int shift) {
    const int32_t piece = 1 << shift;
    const float pieceF = float(piece);
    // Per-pixel and per-piece steps of the running values.
    const float pu = g.uq * tx.width, pv = g.vq * tx.height;
    const float stepU = pieceF * pu, stepV = pieceF * pv, stepL = pieceF * g.lq, stepQ = pieceF * g.q;
    const int32_t stepF = WrapShl(g.fog, shift);
    float uw = s.uq * tx.width, vh = s.vq * tx.height, lq = s.lq, q = s.q;
    int32_t f = s.fog;

    SpanState st;
    st.z = RoundViaFloat(double(s.q) * DepthScale);
    st.dz = RoundViaFloat(double(g.q) * DepthScale);
    st.depthPtr = depth;
    st.framePtr = frame;
    float t = 1.0f / q;
    st.u = RoundViaFloat(double(t) * uw * 65536.0);
    st.v = RoundViaFloat(double(t) * vh * 65536.0);
    st.light = ClampShade(RoundViaFloat(double(t) * lq * 65536.0));
    st.fog = ClampShade(f);

    int32_t written = 0;
    int32_t left = count;
    while (left >= piece) {
        uw += stepU;
        vh += stepV;
        lq += stepL;
        q += stepQ;
        f = WrapAdd(f, stepF);
        t = 1.0f / q;
        st.uEnd = RoundViaFloat(double(t) * uw * 65536.0);
        st.vEnd = RoundViaFloat(double(t) * vh * 65536.0);
        st.lightEnd = ClampShade(RoundViaFloat(double(t) * lq * 65536.0));
        st.fogEnd = ClampShade(f);
        st.du = StepOver(st.u, st.uEnd, shift);
        st.dv = StepOver(st.v, st.vEnd, shift);
        st.dLight = StepOver(st.light, st.lightEnd, shift);
        st.dFog = StepOver(st.fog, st.fogEnd, shift);
        const int32_t vEnd = st.vEnd;
        st.v = WrapShl(st.v, tx.log2Width);
        st.vEnd = WrapShl(st.vEnd, tx.log2Width);
        st.dv = WrapShl(st.dv, tx.log2Width);
        written += RunInner(piece, st, tx);
        st.u = st.uEnd;
        st.v = vEnd;
        st.light = st.lightEnd;
        st.fog = st.fogEnd;
        left -= piece;
    }
    if (left > 0) {
        const float m = float(left);
        const float uwEnd = uw + m * pu, vhEnd = vh + m * pv, lqEnd = lq + m * g.lq;
        t = 1.0f / (q + m * g.q);
        st.uEnd = RoundViaFloat(double(t) * uwEnd * 65536.0);
        st.vEnd = RoundViaFloat(double(t) * vhEnd * 65536.0);
        st.lightEnd = ClampShade(RoundViaFloat(double(t) * lqEnd * 65536.0));
        st.fogEnd = ClampShade(WrapAdd(f, WrapMul(left, g.fog)));
        const float r = float(1.0 / double(left));
        st.du = StepOver(st.u, st.uEnd, r);
        st.dv = StepOver(st.v, st.vEnd, r);
        st.dLight = StepOver(st.light, st.lightEnd, r);
        st.dFog = StepOver(st.fog, st.fogEnd, r);
        st.v = WrapShl(st.v, tx.log2Width);
        st.vEnd = WrapShl(st.vEnd, tx.log2Width);
        st.dv = WrapShl(st.dv, tx.log2Width);
        written += RunInner(left, st, tx);
    }
    return written;
}
