// SPDX-License-Identifier: GPL-3.0-or-later
#include "reference_raster.h"

#include <cmath>
#include <cstdlib>

namespace {

struct Values {
    float q, lq;
    int32_t fog;
    float uq, vq;
};

struct Vtx {
    Values v;
    int64_t x, y;  // 16.16
};

// Rounds with std::lrint, so halves follow the current rounding mode (round-half-to-even by
// default: 2.5 -> 2, 3.5 -> 4).
int32_t Nearest(float x) { return int32_t(std::lrint(x)); }
// Keeps only the low 32 bits and reads them as signed, so sums wrap the way 32-bit integer
// arithmetic does; for example 0x100000005 gives 5 and 0x80000000 gives INT32_MIN.
int32_t Wrap(int64_t x) { return int32_t(uint32_t(uint64_t(x))); }
// Limits a 16.16 light or fog value to [256, 65280], that is 1/256 to 255/256, so that value >> 11
// always lands in 0..31 (256 >> 11 = 0, 65280 >> 11 = 31).
int32_t Clamp(int32_t x) { return x < 256 ? 256 : (x > 65280 ? 65280 : x); }
// Narrows to float before rounding, so a double product is first reduced to float precision.
int32_t Rnd(double x) { return Nearest(float(x)); }

// Gradient of every value per whole unit of a 16.16 distance; for example d16 = 131072 (2.0) with
// q going from 1 to 3 gives 1 per unit. A zero distance gives an all-zero gradient, so flat edges
// and empty spans never divide by zero. The fog difference is taken in 64 bits before scaling and
// is then rounded.
Values Grad(const Values& p, const Values& q, int64_t d16) {
    if (d16 == 0) return Values{0, 0, 0, 0, 0};
    float k = 1.0f / (float(d16) / 65536.0f);
    return Values{(q.q - p.q) * k, (q.lq - p.lq) * k, Nearest(float(int64_t(q.fog) - p.fog) * k),
                  (q.uq - p.uq) * k, (q.vq - p.vq) * k};
}

// Moves the values a fraction f of one gradient step. The fog step is truncated toward zero by the
// int32_t conversion rather than rounded, and the sum wraps to 32 bits.
Values Pre(Values v, const Values& g, float f) {
    v.q += g.q * f;
    v.lq += g.lq * f;
    v.fog = Wrap(int64_t(v.fog) + int32_t(float(g.fog) * f));
    v.uq += g.uq * f;
    v.vq += g.vq * f;
    return v;
}

// An edge walked from its first row: x by the closed form, values row by row.
struct RefEdge {
    // x0 is the 16.16 x on firstRow and slope is the 16.16 x change per row; the 64-bit width lets
    // a nearly horizontal edge hold slopes past 32 bits.
    int64_t x0 = 0, slope = 0;
    int firstRow = 0;
    Values values{}, grad{};
    int row = 0;
    // Starts the edge p->q at row r. pre is the distance in rows from p.y down to row r; for
    // example p.y = 0.5 and r = 1 gives 0.5. Both x0 and the values are advanced by pre. When p.y
    // == q.y the slope stays 0.
    void Begin(const Vtx& p, const Vtx& q, int r) {
        slope = 0;
        if (p.y != q.y)
            slope = std::llrint((float(q.x - p.x) / 65536.0f) / (float(q.y - p.y) / 65536.0f) * 65536.0f);
        grad = Grad(p.v, q.v, q.y - p.y);
        float pre = float((int64_t(r) << 16) - p.y) / 65536.0f;
        x0 = p.x + std::llrint(float(slope) * pre);
        values = Pre(p.v, grad, pre);
        firstRow = row = r;
    }
    // x comes from the closed form, so it gathers no per-row error, while the values gather one
    // gradient per NextRow.
    int64_t XAt(int r) const { return x0 + slope * (r - firstRow); }
    // Called for every row walked, including rows above the frame. Because of this, the first
    // visible row starts from the same values a taller frame would reach.
    void NextRow() {
        values.q += grad.q;
        values.lq += grad.lq;
        values.fog = Wrap(int64_t(values.fog) + grad.fog);
        values.uq += grad.uq;
        values.vq += grad.vq;
        ++row;
    }
};

// Ceiling of a 16.16 value as an integer. 0x18000 (1.5) gives 2, 0x10000 gives exactly 1, and
// -0x8000 (-0.5) gives 0 through the arithmetic right shift.
int64_t Ceil16(int64_t v) { return (v + 0xFFFF) >> 16; }

// Maps light and fog to table entries 0..287. With fog level 0 the entry is the plain light level
// 0..31. Otherwise it is group l/4 (0..7) of 32 entries after the first 32, offset by the fog
// level; for example l = 9 and f = 16 give 32 + 64 + 16 = 112.
int ShadeEntry(int32_t light, int32_t fog) {
    int l = light >> 11, f = fog >> 11;
    return f == 0 ? l : 32 + 32 * (l / 4) + f;
}

// The four shading/texture values at the ends of one call of the inner loop and their
// per-pixel steps; pixel i of the call has start + i*step.
struct Call {
    // first is the offset of the call's first pixel from the span start.
    int first = 0, count = 0;  // pixels of the span
    int32_t u = 0, v = 0, l = 0, f = 0;
    int32_t du = 0, dv = 0, dl = 0, df = 0;
    // The light and fog at the call's end, used only to decide whether the shading entry can stay
    // constant.
    int32_t lEnd = 0, fEnd = 0;
};

// Draws pixels first..first+count-1 of the span that starts at column xs of row. Depth advances
// from z0 by the span pixel index p, while texture and shading advance by the call-local index i.
// A pixel passes when z <= the stored depth, so equal depth draws. written counts each colour
// write.
void DrawCall(const RefFrame& frame, int row, int xs, const Call& call, int32_t z0, int32_t dz,
              const RefTexture& t, int& written) {
    // Strides are in elements, so plain pointer arithmetic reaches column xs of the row.
    uint16_t* colour = frame.colour + row * frame.colourStride + xs;
    int32_t* depth = frame.depth + row * frame.depthStride + xs;
    // u and v wrap to 32 bits. v is shifted by log2Width so its integer part becomes a row offset,
    // and both parts are masked before being added into a texel index.
    auto texelAt = [&](int i) {
        int32_t u = Wrap(int64_t(call.u) + int64_t(call.du) * i);
        int32_t v = Wrap(int64_t(call.v) + int64_t(call.dv) * i);
        int32_t vs = Wrap(int64_t(uint32_t(v)) << t.log2Width);
        int idx = ((u >> 16) & t.uMask) + ((vs >> 16) & t.vMask);
        return t.texels[idx];
    };
    // The shifted v of the loop: (v + i*dv) << log2Width == (v << s) + i*(dv << s) modulo 2^32.
    if (t.key >= 0) {
        // Keyed textures take one shading entry from the call start for all of its pixels. A keyed
        // texel skips both the depth write and the colour write, so later geometry can show
        // through it.
        int entry = ShadeEntry(call.l, call.f);
        for (int i = 0; i < call.count; ++i) {
            int p = call.first + i;
            int32_t z = Wrap(int64_t(z0) + int64_t(dz) * p);
            if (z > depth[p]) continue;
            uint8_t texel = texelAt(i);
            if (texel == t.key) continue;
            depth[p] = z;
            colour[p] = t.tables[texel][entry];
            ++written;
        }
        return;
    }
    // Unkeyed textures first depth-test and store depth for the whole call, then write colour for
    // every pixel that passed.
    std::vector<bool> visible(call.count);
    for (int i = 0; i < call.count; ++i) {
        int p = call.first + i;
        int32_t z = Wrap(int64_t(z0) + int64_t(dz) * p);
        visible[i] = z <= depth[p];
        if (visible[i]) depth[p] = z;
    }
    for (int i = 0; i < call.count; ++i) {
        if (!visible[i]) continue;
        // Walks back to the start of the run of visible pixels containing i. The shading entry
        // stays constant when the run start and the call end share the fog level and, without fog,
        // the light level or, with fog, the light group (>> 13 being level / 4). Otherwise each
        // pixel gets its own entry.
        int start = i;
        while (start > 0 && visible[start - 1]) --start;
        int32_t ls = Wrap(int64_t(call.l) + int64_t(call.dl) * start);
        int32_t fs = Wrap(int64_t(call.f) + int64_t(call.df) * start);
        bool constant = (fs >> 11) == (call.fEnd >> 11) &&
                        ((fs >> 11) == 0 ? (ls >> 11) == (call.lEnd >> 11) : (ls >> 13) == (call.lEnd >> 13));
        int entry;
        if (constant) {
            entry = ShadeEntry(ls, fs);
        } else {
            entry = ShadeEntry(Wrap(int64_t(call.l) + int64_t(call.dl) * i),
                               Wrap(int64_t(call.f) + int64_t(call.df) * i));
        }
        colour[call.first + i] = t.tables[texelAt(i)][entry];
        ++written;
    }
}

}  // namespace

// Draws one triangle the slow way and returns the number of colour writes, with the same result as
// the real rasterizer.
int RefDrawTriangle(const RefFrame& frame, int depthBias, const PolyVertex& a0, const PolyVertex& b0,
                    const PolyVertex& c0, const RefTexture& t) {
    // A negative cross product means the winding faces away, so nothing is drawn.
    if ((b0.sy - a0.sy) * (c0.sx - a0.sx) - (c0.sy - a0.sy) * (b0.sx - a0.sx) < 0) return 0;
    // Rotates the corners so that a is the topmost while keeping their cyclic order, and with it
    // the winding. On a tied top, a stays first, as the flat-top case needs.
    const PolyVertex *a = &a0, *b = &b0, *c = &c0;
    if (a0.sy > b0.sy && c0.sy > b0.sy) {
        a = &b0;
        b = &c0;
        c = &a0;
    } else if (a0.sy > c0.sy) {
        a = &c0;
        b = &a0;
        c = &b0;
    }
    // bias = 1 + 0.001 * depthBias (depthBias 3 gives 1.003), and it scales only the depth term q.
    const float bias = float(1.0 - double(depthBias) * -0.001);
    // Converts a vertex: x and y to rounded 16.16, light and texture coordinates multiplied by q,
    // and fog to 16.16 without q.
    auto make = [&](const PolyVertex& p) {
        return Vtx{Values{p.q * bias, p.c0 * p.q, Nearest(p.fog * 65536.0f), p.u * p.q, p.v * p.q},
                   std::llrint(p.sx * 65536.0f), std::llrint(p.sy * 65536.0f)};
    };
    const Vtx A = make(*a), B = make(*b), C = make(*c);
    // Ceiling rows: a vertex exactly on a row starts that row, and a vertex at a fraction starts
    // on the next row.
    const int yA = int(Ceil16(A.y)), yB = int(Ceil16(B.y)), yC = int(Ceil16(C.y));
    // yEnd is exclusive, so the row of the lowest vertex itself is never drawn, and rows never go
    // past the frame.
    const int yEnd = std::max(yB, yC) < frame.height ? std::max(yB, yC) : frame.height;
    const double W = t.width, H = t.height;
    int written = 0;

    RefEdge left, right;
    // Starts at yA even when yA is negative; rows above the frame are walked but not drawn.
    for (int y = yA; y < yEnd; ++y) {
        // Left runs A->B then B->C; right runs A->C then C->B.
        if (y == yA && yB > yA) left.Begin(A, B, y);
        // For a flat top (yB == yA) the first Begin is skipped, and the left edge starts directly
        // as B->C on the first row. The right edge does the same with C.
        if (y == yB) left.Begin(B, C, y);
        if (y == yA && yC > yA) right.Begin(A, C, y);
        if (y == yC) right.Begin(C, B, y);
        if (y >= 0) {
            int64_t xl = left.XAt(y), xr = right.XAt(y);
            // Covers columns [ceil(xl), ceil(xr)). Clamping only happens for a non-empty span, so
            // an inverted span stays empty.
            int64_t xs = Ceil16(xl), xe = Ceil16(xr);
            if (xe > xs) {
                if (xs < 0) xs = 0;
                if (xe > frame.width) xe = frame.width;
            }
            if (xe > xs) {
                // The span gradient uses the exact 16.16 width. s is taken at column xs after
                // clamping, so a span cut at column 0 starts from the values at column 0 rather
                // than at the edge.
                Values g = Grad(left.values, right.values, xr - xl);
                Values s = Pre(left.values, g, float((xs << 16) - xl) / 65536.0f);
                int n = int(xe - xs);
                // m equals minus the larger of the two end depth terms: (-r - l - |r - l|) / 2 =
                // -max(r, l).
                float m = (-right.values.q - left.values.q - std::fabs(right.values.q - left.values.q)) * 0.5f;
                float gq = std::fabs(g.q);
                int shift;
                // Picks the piece length P = 2^shift. When the depth gradient is small, P is 64.
                // Otherwise k = round(0.15 m / |g.q|) gives shift 3 if k < 64, grown while
                // 2^(shift+1) < k: k = 20 gives P = 16, k = 100 gives 64, k = 1000 gives 512.
                if (64.0f * gq <= 0.15f * m) {
                    shift = 6;
                } else {
                    int k = Nearest(m / gq * 0.15f);
                    shift = k < 64 ? 3 : 6;
                    while ((1 << (shift + 1)) < k) ++shift;
                }
                // Depth in units of 2^-28; q = -0.5 gives -0x08000000.
                int32_t z0 = Rnd(double(s.q) * 268435456.0);
                int32_t dz = Rnd(double(g.q) * 268435456.0);
                int P = 1 << shift;
                // Spans longer than P are drawn in pieces of P pixels, with perspective-correct
                // ends and a shorter tail piece. Spans of at most P pixels are drawn as one call
                // between the span's two ends.
                if (P < n) {
                    // Running float sums of u*q and v*q in texel units, light times q, and q, kept
                    // at piece boundaries.
                    float uw = s.uq * float(W), vh = s.vq * float(H), lq = s.lq, q = s.q;
                    int32_t f = s.fog;
                    float pu = g.uq * float(W), pv = g.vq * float(H);
                    float tq = 1.0f / q;
                    Call call;
                    call.u = Rnd(double(tq) * uw * 65536.0);
                    call.v = Rnd(double(tq) * vh * 65536.0);
                    call.l = Clamp(Rnd(double(tq) * lq * 65536.0));
                    call.f = Clamp(f);
                    int done = 0;
                    // Each full piece advances the sums by P pixels and divides by q at its end.
                    // The steps use an arithmetic shift, which divides by P rounding down; for
                    // example u going 0 -> 0x40000 over P = 16 gives du = 0x4000.
                    while (n - done >= P) {
                        uw += float(P) * pu;
                        vh += float(P) * pv;
                        lq += float(P) * g.lq;
                        q += float(P) * g.q;
                        // Fog is not divided by q, so it advances linearly by g.fog * P.
                        f = Wrap(int64_t(f) + (int64_t(g.fog) << shift));
                        tq = 1.0f / q;
                        int32_t ue = Rnd(double(tq) * uw * 65536.0), ve = Rnd(double(tq) * vh * 65536.0);
                        call.lEnd = Clamp(Rnd(double(tq) * lq * 65536.0));
                        call.fEnd = Clamp(f);
                        // The difference is taken in 64 bits so that two far-apart 32-bit ends
                        // cannot overflow.
                        call.du = int32_t((int64_t(ue) - call.u) >> shift);
                        call.dv = int32_t((int64_t(ve) - call.v) >> shift);
                        call.dl = (call.lEnd - call.l) >> shift;
                        call.df = (call.fEnd - call.f) >> shift;
                        call.first = done;
                        call.count = P;
                        // Inside the loop dv is shifted by log2Width as v is.
                        Call shifted = call;
                        DrawCall(frame, y, int(xs), shifted, z0, dz, t, written);
                        // The next piece starts exactly at this piece's end values, so pieces meet
                        // without a seam.
                        call.u = ue;
                        call.v = ve;
                        call.l = call.lEnd;
                        call.f = call.fEnd;
                        done += P;
                    }
                    // The tail of fewer than P pixels gets its ends at done + rest and steps by
                    // rounded division, not by a shift; for example rest = 3 divides each
                    // difference by 3.
                    if (n > done) {
                        int rest = n - done;
                        float mm = float(rest);
                        tq = 1.0f / (q + mm * g.q);
                        int32_t ue = Rnd(double(tq) * (uw + mm * pu) * 65536.0);
                        int32_t ve = Rnd(double(tq) * (vh + mm * pv) * 65536.0);
                        call.lEnd = Clamp(Rnd(double(tq) * (lq + mm * g.lq) * 65536.0));
                        call.fEnd = Clamp(Wrap(int64_t(f) + int64_t(rest) * g.fog));
                        float r = float(1.0 / rest);
                        call.du = Rnd(double(int64_t(ue) - call.u) * r);
                        call.dv = Rnd(double(int64_t(ve) - call.v) * r);
                        call.dl = Rnd(double(call.lEnd - call.l) * r);
                        call.df = Rnd(double(call.fEnd - call.f) * r);
                        call.first = done;
                        call.count = rest;
                        DrawCall(frame, y, int(xs), call, z0, dz, t, written);
                    }
                } else {
                    // End values at column xe, one past the last pixel, reached from the right
                    // edge. After clamping to the frame width, the distance xe - xr can be far
                    // negative.
                    Values e = Pre(right.values, g, float((xe << 16) - xr) / 65536.0f);
                    float t0 = 1.0f / s.q, t1 = 1.0f / e.q;
                    Call call;
                    call.u = Rnd(double(s.uq) * t0 * W * 65536.0);
                    call.v = Rnd(double(s.vq) * t0 * H * 65536.0);
                    call.l = Clamp(Rnd(double(s.lq) * t0 * 65536.0));
                    call.f = Clamp(s.fog);
                    int32_t ue = Rnd(double(e.uq) * t1 * W * 65536.0);
                    int32_t ve = Rnd(double(e.vq) * t1 * H * 65536.0);
                    call.lEnd = Clamp(Rnd(double(e.lq) * t1 * 65536.0));
                    call.fEnd = Clamp(e.fog);
                    // n is at least 1 here because xe > xs.
                    float r = float(1.0 / n);
                    call.du = Rnd(double(int64_t(ue) - call.u) * r);
                    call.dv = Rnd(double(int64_t(ve) - call.v) * r);
                    call.dl = Rnd(double(call.lEnd - call.l) * r);
                    call.df = Rnd(double(call.fEnd - call.f) * r);
                    call.first = 0;
                    call.count = n;
                    DrawCall(frame, y, int(xs), call, z0, dz, t, written);
                }
            }
        }
        left.NextRow();
        right.NextRow();
    }
    return written;
}
