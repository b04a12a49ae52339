// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/triangle.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include "raster/raster_math.h"
#include "raster/span.h"
#include "raster/span_inline.h"

namespace {

using namespace raster::detail;
using raster::RoundToInt;
using raster::RoundToInt64;
using raster::TruncToInt;
using raster::WrapAdd;

struct EdgeVertex {
    EdgeValues values;
    int64_t x16;
    int64_t y16;
};

// A gradient: change of the five values per row (edges) or per pixel (rows).
using Gradient = EdgeValues;

constexpr float Fixed = 65536.0f;

inline Float4 Magnitude4(Float4 x) { return Float4(UInt4(x) & 0x7FFFFFFFu); }

// The lanes of a vertex that are drawable: the screen position within VertexCoordinateLimit
// and the depth term, light, fog and texture coordinates finite, tested side by side (a
// magnitude compared with a limit is false for NaN, and the largest float keeps out only
// the infinities). All ones where drawable.
inline Int4 DrawableLanes(const PolyVertex& p) {
    constexpr float position = VertexCoordinateLimit, finite = std::numeric_limits<float>::max();
    return (Magnitude4(Float4{p.sx, p.sy, p.q, p.c0}) <= Float4{position, position, finite, finite}) &
           (Magnitude4(Float4{p.fog, p.u, p.v, 0.0f}) <= Float4{finite, finite, finite, finite});
}

bool Drawable(const PolyVertex& a, const PolyVertex& b, const PolyVertex& c) {
    return SignBits4(DrawableLanes(a) & DrawableLanes(b) & DrawableLanes(c)) == 0xF;
}

EdgeVertex MakeEdgeVertex(const PolyVertex& p, float c) {
    EdgeVertex e;
    e.values.q = p.q * c;
    e.values.lq = p.c0 * p.q;
    e.values.uq = p.u * p.q;
    e.values.vq = p.v * p.q;
    e.values.fog = RoundToInt(p.fog * Fixed);
    e.x16 = RoundToInt64(p.sx * Fixed);
    e.y16 = RoundToInt64(p.sy * Fixed);
    return e;
}

// Added as unsigned: a vertex out of all range (rounded to the int64 limit) wraps instead of
// overflowing, and the triangle is then refused by its row range as before.
inline int32_t CeilRow(int64_t v16) { return int32_t(int64_t(uint64_t(v16) + 0xFFFF) >> 16); }

int64_t Slope(const EdgeVertex& p, const EdgeVertex& q) {
    if (p.y16 == q.y16) return 0;
    const float dx = float(q.x16 - p.x16) / Fixed;
    const float dy = float(q.y16 - p.y16) / Fixed;
    return RoundToInt64(dx / dy * Fixed);
}

// 1/(d/65536) for a 16.16 distance d > 0, with one division: scaling by a power of two is
// exact, so 65536/d rounds to the same float.
inline float InverseDistance(int64_t d) { return Fixed / float(d); }

// The four floats of `v` set from one vector.
inline void SetFloatLanes(EdgeValues& v, Float4 lanes) {
    __builtin_memcpy(static_cast<void*>(&v), &lanes, sizeof lanes);
}

inline Float4 Splat(float x) { return Float4{x, x, x, x}; }

// Change of the values from p to q over a distance whose InverseDistance is k. (The floats
// are written as one vector, lane for lane the same operations: left to the compiler, it
// sometimes worked them out one by one.)
inline Gradient GradientWith(const EdgeValues& p, const EdgeValues& q, float k) {
    Gradient g;
    SetFloatLanes(g, (FloatLanes(q) - FloatLanes(p)) * Splat(k));
    g.fog = RoundToInt(float(int64_t(q.fog) - int64_t(p.fog)) * k);
    return g;
}

// Change of the values from p to q over a 16.16 distance d.
Gradient GradientOver(const EdgeValues& p, const EdgeValues& q, int64_t d) {
    if (d == 0) return Gradient();
    return GradientWith(p, q, InverseDistance(d));
}

inline void Prestep(EdgeValues& v, const Gradient& g, float f) {
    SetFloatLanes(v, FloatLanes(v) + FloatLanes(g) * Splat(f));
    v.fog = WrapAdd(v.fog, TruncToInt(float(g.fog) * f));
}

inline void Advance(EdgeValues& v, const Gradient& g) {
    SetFloatLanes(v, FloatLanes(v) + FloatLanes(g));
    v.fog = WrapAdd(v.fog, g.fog);
}

// One edge being walked: its current x (16.16), values, slope and gradient per row.
struct Edge {
    int64_t x = 0;
    EdgeValues values;
    int64_t slope = 0;
    Gradient gradient;

    // Starts the edge from p towards q at row `row`.
    void Start(const EdgeVertex& p, const EdgeVertex& q, int32_t row) {
        slope = Slope(p, q);
        gradient = GradientOver(p.values, q.values, q.y16 - p.y16);
        const float prestep = float((int64_t(row) << 16) - p.y16) / Fixed;
        x = p.x16 + RoundToInt64(float(slope) * prestep);
        values = p.values;
        Prestep(values, gradient, prestep);
    }
    void Step() {
        x += slope;
        Advance(values, gradient);
    }
};

inline SpanTexture PrepareTexture(const TexelLevel& level) {
    SpanTexture tx;
    tx.texels = level.data;
    tx.width = float(level.width);
    tx.height = float(level.height);
    tx.key = level.transparentIndex >= 0 && level.transparentIndex <= 255 ? level.transparentIndex : -1;
    tx.shadeRows = level.shadeRows;
    const int64_t w = level.width, h = level.height;
    const bool powerOfTwo = w > 0 && (w & (w - 1)) == 0;
    tx.widthPowerOfTwo = powerOfTwo;
    tx.heightPowerOfTwo = h > 0 && (h & (h - 1)) == 0;
    if (powerOfTwo && level.log2Width >= 0 && level.log2Width <= 16 &&
        (int64_t(1) << level.log2Width) == w && level.uMask >= 0 && level.uMask < w &&
        level.vMask >= 0 && int64_t(level.uMask) + level.vMask < w * h) {
        tx.uMask = level.uMask;
        tx.vMask = level.vMask;
        tx.log2Width = level.log2Width;
    }
    tx.SetLaneFactors();
    return tx;
}

// Where a triangle's rows go: the buffers as byte addresses with their pitches (kept in
// locals of the walk: the pixel stores could otherwise alias the frame record and force
// reloads), the frame width and the texture.
struct RowTarget {
    uint8_t* colourBase;
    uint8_t* depthBase;
    int64_t colourPitch;
    int64_t depthPitch;
    int32_t width;
    bool prefetchRows;  // see PrefetchRowStart
    SpanTexture texture;
};

// Buffers of more bytes (colour and depth rows together) than this do not stay in the
// processors' caches between the clear and the drawing, and the walk fetches each row ahead;
// smaller ones do stay, and there the fetches would only cost time (measured at 1920x1080
// and 640x480).
constexpr int64_t PrefetchFrameBytes = int64_t(4) << 20;

// Draws row y between the two edges; k is the InverseDistance of the row's width (0 when
// it has none).
inline int32_t DrawRow(const RowTarget& t, int32_t y, const Edge& left, const Edge& right, float k) {
    int64_t xs = (left.x + 0xFFFF) >> 16;
    int64_t xe = (right.x + 0xFFFF) >> 16;
    if (xe <= xs) return 0;
    xs = std::max<int64_t>(xs, 0);
    xe = std::min<int64_t>(xe, t.width);
    if (xe <= xs) return 0;
    const Gradient g = GradientWith(left.values, right.values, k);
    EdgeValues s = left.values;
    Prestep(s, g, float((xs << 16) - left.x) / Fixed);
    const int32_t count = int32_t(xe - xs);
    // Pieces are at least 8 pixels, so shorter rows are linear anyway.
    const int shift = count <= 8 ? 3 : ShiftForRow(left.values, right.values, g.q);
    uint16_t* pixels = reinterpret_cast<uint16_t*>(t.colourBase + int64_t(y) * t.colourPitch) + xs;
    int32_t* depth = reinterpret_cast<int32_t*>(t.depthBase + int64_t(y) * t.depthPitch) + xs;
    if (count == 1) return SpanSingle(pixels, s, depth, t.texture);
    if ((1 << shift) < count) return SpanPerspective(pixels, s, g, depth, count, t.texture, shift);
    EdgeValues e = right.values;
    Prestep(e, g, float((xe << 16) - right.x) / Fixed);
    return SpanAffine(pixels, FloatLanes(s), s.fog, FloatLanes(e), e.fog, g.q, depth, count, t.texture);
}

inline float InverseWidth(const Edge& left, const Edge& right) {
    return right.x > left.x ? InverseDistance(right.x - left.x) : 0.0f;
}

// Asks for the lines where row y's span will start in both buffers (x16: the left edge,
// 16.16), a row ahead of drawing it. The rows of small triangles are about twenty pixels
// and each starts on lines of its own: without this the span's first depth test waits for
// memory (a large frame does not stay in the caches), and the rest of a longer row the
// processor fetches by itself. (Inlined by force: a function of prefetches alone counts as
// one without effects to the compiler, and its calls would be dropped.)
__attribute__((always_inline)) inline void PrefetchRowStart(const RowTarget& t, int32_t y, int64_t x16) {
    const int64_t last = t.width - 1;
    const int64_t x = std::clamp<int64_t>((x16 + 0xFFFF) >> 16, 0, last);
    const uint8_t* depthRow = t.depthBase + int64_t(y) * t.depthPitch;
    __builtin_prefetch(depthRow + x * 4, 1);
    __builtin_prefetch(depthRow + std::min(x + 16, last) * 4, 1);  // the next line, inside the row
    __builtin_prefetch(t.colourBase + int64_t(y) * t.colourPitch + x * 2, 1);
}

// Walks n rows from row y down, drawing those from `firstRow` on. Rows above `firstRow`
// are stepped over first, the same way, so that the edges reach it with the same values. The
// row gradient's division is worked out one row ahead (the edges advance by plain additions),
// so that it overlaps the drawing of the row before instead of waiting for it; so is the
// fetch of the next row's buffer lines.
template <bool PrefetchRows>
inline int32_t WalkRows(const RowTarget& t, Edge& left, Edge& right, int32_t& y, int32_t n, int32_t firstRow) {
    for (; n > 0 && y < firstRow; --n, ++y) {
        left.Step();
        right.Step();
    }
    int32_t written = 0;
    float inverseWidth = InverseWidth(left, right);
    for (int32_t i = 0; i < n; ++i) {
        const float k = inverseWidth;
        const int64_t nextWidth = (right.x + right.slope) - (left.x + left.slope);
        inverseWidth = nextWidth > 0 ? InverseDistance(nextWidth) : 0.0f;
        if (PrefetchRows && i + 1 < n) PrefetchRowStart(t, y + 1, left.x + left.slope);
        written += DrawRow(t, y, left, right, k);
        ++y;
        left.Step();
        right.Step();
    }
    return written;
}

// Walks the rows of a triangle from its top vertex A, with B before C counter-clockwise,
// drawing rows firstRow..endRow-1.
int32_t WalkTriangle(const RowTarget& t, const EdgeVertex& A, const EdgeVertex& B, const EdgeVertex& C,
                     int32_t firstRow, int32_t endRow) {
    const int32_t yA = CeilRow(A.y16), yB = CeilRow(B.y16), yC = CeilRow(C.y16);
    if (std::max(yB, yC) <= firstRow) return 0;
    Edge left, right;
    if (yC > yA) right.Start(A, C, yA);
    if (yB > yA) left.Start(A, B, yA);

    int32_t toB = yB - yA, toC = yC - yA, toBottom = endRow - yA;
    int32_t n = std::max(0, std::min({toB, toC, toBottom}));
    int32_t y = yA;
    int32_t written = 0;
    for (;;) {
        written += t.prefetchRows ? WalkRows<true>(t, left, right, y, n, firstRow)
                                  : WalkRows<false>(t, left, right, y, n, firstRow);
        toB -= n;
        toC -= n;
        toBottom -= n;
        if (y >= yB && y >= yC) break;
        if (toBottom <= 0) break;
        if (toB == 0) {
            left.Start(B, C, y);
            toB = INT32_MAX;
            n = std::min(toC, toBottom);
        }
        if (toC == 0) {
            right.Start(C, B, y);
            toC = INT32_MAX;
            n = std::min(toB, toBottom);
        }
    }
    return written;
}

bool FrameUsable(const FrameBuffer& frame) {
    return frame.colour != nullptr && frame.depth != nullptr && frame.width > 0 && frame.height > 0 &&
           frame.colourPitch >= 2 * int64_t(frame.width) && frame.depthPitch >= 4 * int64_t(frame.width);
}

bool LevelUsable(const TexelLevel& level) {
    return level.data != nullptr && level.shadeRows != nullptr && level.width > 0 && level.height > 0;
}

}  // namespace

// Compiled twice, for processors with and without the 256-bit integer instructions (the
// wider encodings and shifts shorten the span loops); the loader picks one at start-up.
// Both produce the same pixels: no contraction, no other rounding. (OSTREL_RASTER_NO_CLONES
// builds only the plain one, to check it on processors that would pick the other.)
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(OSTREL_RASTER_NO_CLONES)
__attribute__((target_clones("avx2", "default")))
#endif
int32_t
DrawTriangleRows(const FrameBuffer& frame, int32_t depthBias, const PolyVertex& va, const PolyVertex& vb,
                 const PolyVertex& vc, const TexelLevel& level, int32_t firstRow, int32_t endRow) {
    firstRow = std::max(firstRow, 0);
    endRow = std::min(endRow, frame.height);
    // Triangles wholly above or below the rows go first, before any set-up.
    if (TriangleMissesRows(va.sy, vb.sy, vc.sy, firstRow, endRow)) return 0;
    if (!Drawable(va, vb, vc)) return 0;
    if (!FrameUsable(frame) || !LevelUsable(level)) return 0;

    // Counter-clockwise on the screen (y down) is the front.
    const float turn = (vb.sy - va.sy) * (vc.sx - va.sx) - (vc.sy - va.sy) * (vb.sx - va.sx);
    if (turn < 0) return 0;

    // Rotate (never swap) so that A is the topmost vertex.
    const PolyVertex* pa = &va;
    const PolyVertex* pb = &vb;
    const PolyVertex* pc = &vc;
    if (va.sy > vb.sy && vc.sy > vb.sy) {
        pa = &vb, pb = &vc, pc = &va;
    } else if (va.sy > vc.sy) {
        pa = &vc, pb = &va, pc = &vb;
    }

    const float c = float(1.0 - double(depthBias) * -0.001);
    const bool prefetchRows = int64_t(frame.height) * (int64_t(frame.colourPitch) + frame.depthPitch) > PrefetchFrameBytes;
    const RowTarget target{reinterpret_cast<uint8_t*>(frame.colour),
                           reinterpret_cast<uint8_t*>(frame.depth),
                           frame.colourPitch,
                           frame.depthPitch,
                           frame.width,
                           prefetchRows,
                           PrepareTexture(level)};
    return WalkTriangle(target, MakeEdgeVertex(*pa, c), MakeEdgeVertex(*pb, c), MakeEdgeVertex(*pc, c), firstRow,
                        endRow);
}

// The walk would find the same rows (and anything that is not drawable draws nothing anyway).
bool TriangleMissesRows(float ya, float yb, float yc, int32_t firstRow, int32_t endRow) {
    const float top = std::min({ya, yb, yc}), bottom = std::max({ya, yb, yc});
    return endRow <= firstRow || CeilRow(RoundToInt64(bottom * Fixed)) <= firstRow ||
           CeilRow(RoundToInt64(top * Fixed)) >= endRow;
}

int32_t DrawTriangle(const FrameBuffer& frame, int32_t depthBias, const PolyVertex& a, const PolyVertex& b,
                     const PolyVertex& c, const TexelLevel& level) {
    return DrawTriangleRows(frame, depthBias, a, b, c, level, 0, frame.height);
}
