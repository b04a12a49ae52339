// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>

#include "raster/triangle.h"
#include "raster_fixture.h"

namespace {

// Tables whose pixel tells which entry was used, or which texel was read.
void TablesShowIndex(TestLevel& t) {
    // Entry j of each of the 256 tables holds j (32 light entries plus 8 groups of 32), so a pixel
    // shows which shading entry was used.
    for (int i = 0; i < 256; ++i)
        for (int j = 0; j < 288; ++j) t.tableData[size_t(i) * 288 + j] = uint16_t(j);
    // TablesChanged is called after every edit of tableData in these tests.
    t.TablesChanged();
}
// Every entry of table i holds i, so a pixel shows the texel that was read.
void TablesShowTexel(TestLevel& t) {
    for (int i = 0; i < 256; ++i)
        for (int j = 0; j < 288; ++j) t.tableData[size_t(i) * 288 + j] = uint16_t(i);
    t.TablesChanged();
}

// Coverage of a mesh: every triangle is drawn into a cleared frame with the far depth and
// its written pixels are counted.
class Coverage {
public:
    // Every table entry is 1, so a pixel drawn into the frame cleared to 0 always reads 1.
    Coverage(int w, int h) : frame_(w, h), count_(size_t(w) * h, 0), level_(8, 8, -1, 9) {
        for (auto& p : level_.tableData) p = 1;
        level_.TablesChanged();
    }
    // The frame is cleared before each triangle, so depth from earlier triangles cannot hide
    // pixels, and the count covers only this triangle. The returned count must equal the pixels
    // seen.
    void Draw(const PolyVertex& a, const PolyVertex& b, const PolyVertex& c) {
        frame_.Clear(0);
        const int n = DrawTriangle(frame_.Buffer(), 0, a, b, c, level_.level);
        int seen = 0;
        for (int y = 0; y < frame_.height(); ++y)
            for (int x = 0; x < frame_.width(); ++x)
                if (frame_.Colour(x, y) == 1) {
                    ++count_[size_t(y) * frame_.width() + x];
                    ++seen;
                }
        EXPECT_EQ(n, seen);
        ++triangles_;
    }
    // Draws a front-facing triangle whatever order the points come in.
    void DrawFront(PolyVertex a, PolyVertex b, PolyVertex c) {
        // A negative Turn is the winding the rasterizer rejects, so swapping b and c flips it.
        if (Turn(a, b, c) < 0) std::swap(b, c);
        Draw(a, b, c);
    }
    // Fails on any pixel written zero times or more than once, reporting the first five. It also
    // checks the guards and that at least 9 triangles were drawn.
    void ExpectEveryPixelOnce() {
        int wrong = 0;
        for (int y = 0; y < frame_.height(); ++y)
            for (int x = 0; x < frame_.width(); ++x) {
                int n = count_[size_t(y) * frame_.width() + x];
                if (n != 1 && wrong++ < 5) ADD_FAILURE() << "pixel " << x << "," << y << " written " << n << " times";
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_TRUE(frame_.GuardsIntact());
        EXPECT_GE(triangles_, 9);
    }

private:
    GuardedFrame frame_;
    std::vector<int> count_;
    TestLevel level_;
    int triangles_ = 0;
};

TEST(TriangleMeshes, JitteredGridCoversEveryPixelOnce) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        // The 10x10 grid spans 5 pixels past every border, so the mesh covers the whole frame and
        // its edge vertices lie outside it.
        const int W = 70, H = 50, N = 9;
        Coverage cov(W, H);
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> jitter(-1.5f, 1.5f);  // small enough to keep every quad convex
        PolyVertex grid[N + 1][N + 1];
        for (int i = 0; i <= N; ++i)
            for (int j = 0; j <= N; ++j) {
                float x = -5.0f + j * (W + 10.0f) / N, y = -5.0f + i * (H + 10.0f) / N;
                // Only inner vertices move, so the mesh's outer border stays straight and outside
                // the frame.
                if (i > 0 && i < N && j > 0 && j < N) {
                    x += jitter(rng);
                    y += jitter(rng);
                    // Whole-number coordinates put vertices exactly on pixel centres, where the
                    // coverage ties are decided.
                    if (rng() % 4 == 0) x = std::round(x), y = std::round(y);  // on pixel centres
                }
                grid[i][j] = Vertex(x, y);
            }
        for (int i = 0; i < N; ++i)
            for (int j = 0; j < N; ++j) {
                const PolyVertex &a = grid[i][j], &b = grid[i][j + 1], &c = grid[i + 1][j], &d = grid[i + 1][j + 1];
                // Each quad is split along one of its two diagonals at random.
                if (rng() % 2) {
                    cov.DrawFront(a, b, d);
                    cov.DrawFront(a, d, c);
                } else {
                    cov.DrawFront(a, b, c);
                    cov.DrawFront(b, d, c);
                }
            }
        cov.ExpectEveryPixelOnce();
    }
}

TEST(TriangleMeshes, FanAroundInnerPointCoversEveryPixelOnce) {
    const int W = 64, H = 48;
    // The centre sits on a whole, a half and a quarter pixel in turn.
    for (float cx : {20.0f, 31.5f, 40.25f}) {
        Coverage cov(W, H);
        const PolyVertex centre = Vertex(cx, 23.0f);
        const int spokes = 17;
        // Each corner is computed once so neighbouring triangles share bit-identical floats. A
        // radius of 80 puts every corner outside the frame.
        std::vector<PolyVertex> ring;  // shared corners, computed once
        for (int k = 0; k < spokes; ++k) {
            const float a = 6.2831853f * k / spokes;
            ring.push_back(Vertex(cx + 80 * std::cos(a), 23 + 80 * std::sin(a)));
        }
        for (int k = 0; k < spokes; ++k) cov.DrawFront(centre, ring[k], ring[(k + 1) % spokes]);
        cov.ExpectEveryPixelOnce();
    }
}

// A convex polygon drawn as the zig-zag strip the polygon drawing uses.
TEST(TriangleMeshes, ZigZagStripOfConvexPolygonCoversEveryPixelOnce) {
    const int W = 64, H = 48;
    Coverage cov(W, H);
    std::vector<PolyVertex> v;
    const int count = 11;
    for (int k = 0; k < count; ++k) {
        // The 0.37 * k shift keeps vertices off symmetric positions.
        const float a = 6.2831853f * k / count;  // clockwise list: the strip turns it round
        v.push_back(Vertex(32 + 60 * std::cos(a) + 0.37f * k, 24 + 45 * std::sin(a)));
    }
    // Steps from both ends of the list toward each other, each time moving the side whose next
    // vertex is higher. With 11 vertices the gap closes in 9 steps, giving 9 triangles, which
    // matches the minimum ExpectEveryPixelOnce requires.
    int anchor = 0, i = 1, end = count - 1;
    while (end != i) {
        // Drawn with Draw, not DrawFront, so the strip's own vertex order must already face
        // forward.
        cov.Draw(v[anchor], v[end], v[i]);
        if (v[end].sy > v[i].sy) {
            anchor = i;
            i = i + 1 == count ? 0 : i + 1;
        } else {
            anchor = end;
            end = end == 0 ? count - 1 : end - 1;
        }
    }
    cov.ExpectEveryPixelOnce();
}

// The pixels a triangle with exactly representable edges must cover: rows [top, bottom),
// columns [ceil(xl), ceil(xr)).
using RowSpan = std::function<std::pair<float, float>(int)>;
// Checks every pixel of the frame against the rule and stops at the first mismatch.
void ExpectCoverage(GuardedFrame& f, uint16_t background, int top, int bottom, const RowSpan& span) {
    for (int y = 0; y < f.height(); ++y)
        for (int x = 0; x < f.width(); ++x) {
            bool in = false;
            if (y >= top && y < bottom) {
                auto [xl, xr] = span(y);
                in = x >= std::ceil(xl) && x < std::ceil(xr);
            }
            ASSERT_EQ(f.Colour(x, y) != background, in) << x << "," << y;
        }
}

struct EdgeCase {
    const char* name;
    std::function<void()> run;
};

class TriangleEdgeCases : public ::testing::TestWithParam<EdgeCase> {};
// Runs the case's function; failures are reported under the case name.
TEST_P(TriangleEdgeCases, Hold) { GetParam().run(); }

const EdgeCase kEdgeCases[] = {
    {"ClockwiseDrawsNothingCounterClockwiseDraws",
     [] {
         TestLevel t(8, 8, -1, 1);
         GuardedFrame f(32, 32);
         const PolyVertex a = Vertex(2, 2), b = Vertex(3, 20), c = Vertex(25, 10);
         // Confirms the order a, c, b has the winding that must be rejected.
         ASSERT_LT(Turn(a, c, b), 0);
         EXPECT_EQ(DrawTriangle(f.Buffer(), 0, a, c, b, t.level), 0);
         GuardedFrame untouched(32, 32);
         EXPECT_TRUE(f.SameAs(untouched));
         EXPECT_GT(DrawTriangle(f.Buffer(), 0, a, b, c, t.level), 100);
         // Rotating the corners keeps the winding, so b, c, a draws as well.
         EXPECT_GT(DrawTriangle(f.Buffer(), 0, b, c, a, t.level), 100);  // any rotation
     }},
    {"CollinearPointsCoverNothing",
     [] {
         TestLevel t(8, 8, -1, 1);
         GuardedFrame f(32, 32), untouched(32, 32);
         // Three points on a line and three equal points have zero area.
         EXPECT_EQ(DrawTriangle(f.Buffer(), 0, Vertex(1, 1), Vertex(10, 10), Vertex(20, 20), t.level), 0);
         EXPECT_EQ(DrawTriangle(f.Buffer(), 0, Vertex(3, 5), Vertex(3, 5), Vertex(3, 5), t.level), 0);
         EXPECT_TRUE(f.SameAs(untouched));
     }},
    {"VertexOnRowAndColumnStartsItBottomAndRightNot",
     [] {
         TestLevel t(8, 8, -1, 1);
         GuardedFrame f(16, 16);
         f.Clear(0xFFFF);
         // The right edge is x = 10 - (y - 3). Rows 3..10 cover 8, 7, ..., 1 columns from column
         // 2, 36 pixels in all; row 11, which holds a vertex, stays empty, and so does column 10.
         EXPECT_EQ(DrawTriangle(f.Buffer(), 0, Vertex(2, 3), Vertex(2, 11), Vertex(10, 3), t.level), 36);
         ExpectCoverage(f, 0xFFFF, 3, 11, [](int y) { return std::pair<float, float>(2, 10 - (y - 3)); });
     }},
    {"FlatTopStartsWithTheEdgeFromB",
     [] {
         TestLevel t(8, 8, -1, 1);
         GuardedFrame f(24, 24);
         f.Clear(0xFFFF);
         // A and B share the top row; B is the right-hand top vertex seen from the order.
         EXPECT_GT(DrawTriangle(f.Buffer(), 0, Vertex(14, 1), Vertex(4, 1), Vertex(9, 17), t.level), 0);
         // Left edge (4,1)->(9,17) and right edge (14,1)->(9,17) both move 5 columns over 16 rows,
         // 0.3125 per row.
         ExpectCoverage(f, 0xFFFF, 1, 17, [](int y) {
             return std::pair<float, float>(4 + (y - 1) * 0.3125f, 14 - (y - 1) * 0.3125f);
         });
     }},
    {"OffEveryBorderDrawsNothing",
     [] {
         TestLevel t(8, 8, -1, 1);
         GuardedFrame f(20, 20), untouched(20, 20);
         // Offsets put the 14.5 by 14 triangle wholly left of, right of, above and below the 20x20
         // frame.
         const float o[4][2] = {{-40, 5}, {25, 5}, {5, -40}, {5, 25}};
         for (auto& d : o)
             EXPECT_EQ(DrawTriangle(f.Buffer(), 0, Vertex(d[0], d[1]), Vertex(d[0], d[1] + 14),
                                    Vertex(d[0] + 14.5f, d[1] + 3), t.level),
                       0);
         EXPECT_TRUE(f.SameAs(untouched));
         EXPECT_TRUE(f.GuardsIntact());
     }},
    {"NearlyHorizontalEdgeSlopeBeyond32Bits",
     [] {
         // The edge to C climbs 0.02 rows over 2000 pixels: 100000 pixels per row, more
         // than a 32-bit 16.16 slope holds. Row 1 crosses it at x = 1000, row 2 meets the
         // edge C->B at about x = 1005, so both rows run from column 0 to past the border.
         TestLevel t(8, 8, -1, 1);
         GuardedFrame f(64, 8);
         f.Clear(0xFFFF);
         // Rows 1 and 2 (ceil 0.99 to ceil 3) each cover all 64 columns, 128 pixels, despite a
         // slope of about 100000 pixels per row.
         EXPECT_EQ(DrawTriangle(f.Buffer(), 0, Vertex(0, 0.99f), Vertex(0, 3), Vertex(2000, 1.01f), t.level), 128);
         ExpectCoverage(f, 0xFFFF, 1, 3, [](int) { return std::pair<float, float>(0, 64); });
         EXPECT_TRUE(f.GuardsIntact());
     }},
    {"AboveTheTopSameAsATallerFrame",
     [] {
         // The same triangle 16 rows lower in a frame 16 rows taller: the visible rows agree
         // pixel for pixel and depth for depth, because the rows above were walked.
         TestLevel t(16, 16, -1, 2);
         GuardedFrame tall(40, 56), shortFrame(40, 56);
         // A view of shortFrame starting at its row 16 and 40 rows tall; dividing the pitches by 2
         // and 4 turns them into element counts.
         FrameBuffer low = shortFrame.Buffer();
         low.colour += 16 * (low.colourPitch / 2);
         low.depth += 16 * (low.depthPitch / 4);
         low.height = 40;
         PolyVertex a = Vertex(3.3f, -13.7f, -0.9f, 0, 0, 0.2f, 0.1f), b = Vertex(5.1f, 35.2f, -0.2f, 0.1f, 3, 0.9f, 0.6f),
                    c = Vertex(37.8f, 10.4f, -0.6f, 2.5f, 1, 0.5f, 0.0f);
         EXPECT_GT(DrawTriangle(low, 0, a, b, c, t.level), 300);
         // Moving the triangle 16 rows down for the tall frame lines up the same pixels in both
         // frames.
         a.sy += 16, b.sy += 16, c.sy += 16;
         EXPECT_GT(DrawTriangle(tall.Buffer(), 0, a, b, c, t.level), 300);
         for (int y = 16; y < 56; ++y)
             for (int x = 0; x < 40; ++x) {
                 ASSERT_EQ(tall.Colour(x, y), shortFrame.Colour(x, y)) << x << "," << y;
                 ASSERT_EQ(tall.Depth(x, y), shortFrame.Depth(x, y)) << x << "," << y;
             }
     }},
    {"BelowTheFrameStopsAtTheLastRow",
     [] {
         TestLevel t(16, 16, -1, 2);
         // The cut frame is 25 rows tall while the triangle reaches row 38.
         GuardedFrame tall(30, 40), cut(30, 25);
         const PolyVertex a = Vertex(1.5f, 2.5f, -0.3f), b = Vertex(4.2f, 38.2f, -0.8f, 1, 2), c = Vertex(28.1f, 20.6f, -0.5f, 2, 0);
         DrawTriangle(tall.Buffer(), 0, a, b, c, t.level);
         EXPECT_GT(DrawTriangle(cut.Buffer(), 0, a, b, c, t.level), 200);
         EXPECT_TRUE(cut.GuardsIntact());
         for (int y = 0; y < 25; ++y)
             for (int x = 0; x < 30; ++x) ASSERT_EQ(tall.Colour(x, y), cut.Colour(x, y));
     }},
    {"LeftOfColumnZeroIsCutAndStartsFromColumnZeroValues",
     [] {
         // A triangle with constant depth term but changing u: column 0 shows the texel of
         // u at column 0, not of the edge.
         TestLevel t(64, 2, -1, 3);
         // A 64x2 texture where each row holds 0..63, so the pixel value is the texel column.
         for (int i = 0; i < 128; ++i) t.texels[i] = uint8_t(i % 64);
         TablesShowTexel(t);
         GuardedFrame f(40, 10);
         // u = (x + 32) / 64 across the triangle, left edge at x = -32.
         EXPECT_GT(DrawTriangle(f.Buffer(), 0, Vertex(-32, 0, -0.5f, 0, 0), Vertex(-32, 8, -0.5f, 0, 0),
                                Vertex(96, 0, -0.5f, 2, 0), t.level),
                   0);
         // The right edge, x = 96 - 16y, reaches column 0 at y = 6. There u = 32 / 64 reads texel
         // 32, and depth -0.5 becomes -0x08000000.
         for (int y = 0; y < 6; ++y) {  // the right edge passes column 0 at row 6
             EXPECT_NEAR(f.Colour(0, y), 32, 1) << y;
             EXPECT_EQ(f.Depth(0, y), -0x08000000) << y;
         }
         EXPECT_TRUE(f.GuardsIntact());
     }},
    {"EqualDepthDrawsAndBiasWinsByMargin",
     [] {
         // first shows texel values; second fills every entry with 0x7777.
         TestLevel first(8, 8, -1, 4), second(8, 8, -1, 5);
         TablesShowTexel(first);
         for (auto& p : second.tableData) p = 0x7777;
         second.TablesChanged();
         GuardedFrame f(24, 24);
         const PolyVertex a = Vertex(1, 1, -0.31f), b = Vertex(2, 20, -0.77f), c = Vertex(22, 8, -0.5f);
         const int n = DrawTriangle(f.Buffer(), 0, a, b, c, first.level);
         EXPECT_EQ(DrawTriangle(f.Buffer(), 0, a, b, c, second.level), n);  // equal depth: drawn
         EXPECT_EQ(f.Colour(5, 8), 0x7777);
         // Bias 3 brings the same triangle nearer, so it wins. Afterwards, second fails with bias
         // 0 and also with bias 2, which is still less than 3.
         EXPECT_EQ(DrawTriangle(f.Buffer(), 3, a, b, c, first.level), n);  // nearer by bias
         EXPECT_NE(f.Colour(5, 8), 0x7777);
         EXPECT_EQ(DrawTriangle(f.Buffer(), 0, a, b, c, second.level), 0);  // now behind
         EXPECT_EQ(DrawTriangle(f.Buffer(), 2, a, b, c, second.level), 0);
     }},
    {"KeyedTexelsLeaveDepthAndColourAlone",
     [] {
         TestLevel keyed(4, 4, 7, 6), behind(4, 4, -1, 7);
         // Key 7 fills columns 0 and 1 of the 4x4 texture, the left half.
         for (int i = 0; i < 16; ++i) keyed.texels[i] = (i % 4) < 2 ? 7 : 1;  // left half transparent
         for (auto& p : behind.tableData) p = 0x4242;
         behind.TablesChanged();
         GuardedFrame f(16, 16);
         f.Clear(0x1111);
         // u runs 0..1 over columns 0..16: columns 0..7 read transparent texels.
         const PolyVertex a = Vertex(0, 0, -0.9f, 0, 0), b = Vertex(0, 16, -0.9f, 0, 1), c = Vertex(16, 0, -0.9f, 1, 0),
                          d = Vertex(16, 16, -0.9f, 1, 1);
         DrawTriangle(f.Buffer(), 0, a, b, d, keyed.level);
         DrawTriangle(f.Buffer(), 0, a, d, c, keyed.level);
         for (int y = 0; y < 16; ++y) {
             // Keyed pixels keep both the cleared colour and the far depth.
             EXPECT_EQ(f.Colour(2, y), 0x1111);
             EXPECT_EQ(f.Depth(2, y), DepthFar);
             EXPECT_NE(f.Depth(12, y), DepthFar);
         }
         // Something farther drawn afterwards shows through the transparent half only.
         const PolyVertex e = Vertex(0, 0, -0.2f), g = Vertex(0, 16, -0.2f), h = Vertex(16, 16, -0.2f), k = Vertex(16, 0, -0.2f);
         // A farther square fills only where depth was left far, which is the keyed half.
         DrawTriangle(f.Buffer(), 0, e, g, h, behind.level);
         DrawTriangle(f.Buffer(), 0, e, h, k, behind.level);
         for (int y = 0; y < 16; ++y) {
             EXPECT_EQ(f.Colour(2, y), 0x4242);
             EXPECT_NE(f.Colour(12, y), 0x4242);
         }
     }},
    {"NegativeAndLargeTextureCoordinatesWrap",
     [] {
         TestLevel t(16, 8, -1, 8);
         for (int i = 0; i < 128; ++i) t.texels[i] = uint8_t(i);
         TablesShowTexel(t);
         GuardedFrame f(8, 8);
         struct {
             float u, v;
             int texel;
         } probes[] = {{-0.25f, 0.0f, 12}, {0.25f, -0.5f, 4 + 16 * 4}, {-3.75f, 2.125f, 4 + 16 * 1}, {0.5f, 0.5f, 8 + 64}};
         for (auto& p : probes) {
             f.Clear();
             DrawTriangle(f.Buffer(), 0, Vertex(0, 0, -0.5f, p.u, p.v), Vertex(0, 8, -0.5f, p.u, p.v),
                          Vertex(8, 0, -0.5f, p.u, p.v), t.level);
             EXPECT_EQ(f.Colour(1, 1), p.texel) << p.u << "," << p.v;
         }
     }},
    {"ShadingIndexLightLevelsFogGroupsAndClamps",
     [] {
         TestLevel t(4, 4, -1, 9);
         TablesShowIndex(t);
         GuardedFrame f(8, 8);
         struct {
             float light, fog;
             int index;
         } rows[] = {
             // clang-format off
             {0.3f, 0.0f, 9},                 // 19661 >> 11
             {0.0f, 0.0f, 0},   {-2.0f, 0.0f, 0},  {0.002f, 0.0f, 0},  // below 1/256 clamps to 256
             {1.0f, 0.0f, 31},  {7.0f, 0.0f, 31},
             {0.3f, 0.5f, 32 + 32 * 2 + 16},  // light 9 falls in group 2
             {0.2f, 0.5f, 32 + 32 * 1 + 16},  // level 6: group 1
             {0.26f, 0.5f, 32 + 32 * 2 + 16}, // level 8: group 2
             {0.3f, 0.03f, 9},                // fog below one step counts as none
             {0.3f, 5.0f, 32 + 64 + 31},      {0.3f, -1.0f, 9},
             // clang-format on
         };
         // The same entry is expected with no key and with key 250, so both paths of the
         // rasterizer pick the shading entry the same way.
         for (auto& r : rows) {
             for (int key : {-1, 250}) {
                 t.level.transparentIndex = key;
                 f.Clear();
                 DrawTriangle(f.Buffer(), 0, Vertex(0, 0, -0.5f, 0, 0, r.light, r.fog),
                              Vertex(0, 8, -0.5f, 0, 0, r.light, r.fog), Vertex(8, 0, -0.5f, 0, 0, r.light, r.fog),
                              t.level);
                 EXPECT_EQ(f.Colour(1, 1), r.index) << r.light << " " << r.fog << " key " << key;
             }
         }
     }},
};

INSTANTIATE_TEST_SUITE_P(Table, TriangleEdgeCases, ::testing::ValuesIn(kEdgeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Input that cannot be drawn soundly: nothing may be read or written outside the level, the
// tables, the frame or the depth buffer, and no undefined arithmetic may happen.
TEST(TriangleBadInput, NonFiniteAndHugeVerticesDrawNothing) {
    // Sets each of the seven fields of each corner to +inf, -inf and NaN in turn.
    TestLevel t(8, 8, -1, 10);
    GuardedFrame f(32, 32), untouched(32, 32);
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const PolyVertex good[3] = {Vertex(1, 1), Vertex(2, 30), Vertex(30, 15)};
    for (int corner = 0; corner < 3; ++corner)
        for (int field = 0; field < 7; ++field)
            for (float bad : {inf, -inf, nan}) {
                PolyVertex v[3] = {good[0], good[1], good[2]};
                float* fields[7] = {&v[corner].sx, &v[corner].sy, &v[corner].q, &v[corner].c0,
                                    &v[corner].fog, &v[corner].u, &v[corner].v};
                *fields[field] = bad;
                EXPECT_EQ(DrawTriangle(f.Buffer(), 0, v[0], v[1], v[2], t.level), 0);
            }
    // Coordinates far past any drawable range draw nothing either.
    EXPECT_EQ(DrawTriangle(f.Buffer(), 0, Vertex(1e30f, 1), good[1], good[2], t.level), 0);
    EXPECT_EQ(DrawTriangle(f.Buffer(), 0, Vertex(1, -3e6f), good[1], good[2], t.level), 0);
    EXPECT_TRUE(f.SameAs(untouched));
}

// Random mixes of extreme values, with x and y kept within VertexCoordinateLimit and a depth bias
// in -1000..999. The guards must stay intact, and more than 100 triangles must still draw.
TEST(TriangleBadInput, FarVerticesZeroDepthAndWildValuesStayInside) {
    TestLevel t(8, 8, 3, 11);
    GuardedFrame f(40, 30);
    std::mt19937 rng(12);
    auto wild = [&] {
        static const float pool[] = {0, -0.0f, 1e-30f, -1e-38f, 3e38f, -3e38f, 1e6f, -1e6f, 0.5f, -1, 65535.9f, 1e-45f};
        return rng() % 3 ? std::uniform_real_distribution<float>(-200, 200)(rng) : pool[rng() % 12];
    };
    int drawnSome = 0;
    for (int i = 0; i < 4000; ++i) {
        PolyVertex v[3];
        for (auto& p : v) {
            p = Vertex(std::uniform_real_distribution<float>(-1e5f, 1e5f)(rng), wild(), wild(), wild(), wild(),
                       wild(), wild());
            if (rng() % 2) p.sx = wild();
            if (std::fabs(p.sx) > VertexCoordinateLimit) p.sx = 0;
            if (std::fabs(p.sy) > VertexCoordinateLimit) p.sy = 0;
        }
        t.level.transparentIndex = rng() % 2 ? 3 : -1;
        drawnSome += DrawTriangle(f.Buffer(), int(rng() % 2000) - 1000, v[0], v[1], v[2], t.level) > 0;
    }
    EXPECT_TRUE(f.GuardsIntact());
    EXPECT_GT(drawnSome, 100);
}

TEST(TriangleBadInput, BadLevelsSampleInsideOrDrawNothing) {
    GuardedFrame f(16, 16);
    const PolyVertex a = Vertex(0, 0, -0.5f, -3, -2), b = Vertex(0, 16, -0.5f, -3, 5), c = Vertex(16, 0, -0.5f, 7, -2);
    {
        // A width that is not a power of two reads only texels[0], whatever the masks and
        // log2Width say.
        TestLevel t(5, 3, -1, 12);  // width not a power of two: first texel only
        TablesShowTexel(t);
        t.level.uMask = 4;  // even when the masks claim otherwise
        t.level.vMask = 1000;
        t.level.log2Width = 2;
        EXPECT_GT(DrawTriangle(f.Buffer(), 0, a, b, c, t.level), 100);
        for (int y = 0; y < 15; ++y) EXPECT_EQ(f.Colour(0, y), t.texels[0]);
    }
    {
        TestLevel t(4, 4, -1, 13);  // power of two but masks beyond the texels
        TablesShowTexel(t);
        t.level.vMask = 1 << 20;
        f.Clear();
        EXPECT_GT(DrawTriangle(f.Buffer(), 0, a, b, c, t.level), 100);
        EXPECT_EQ(f.Colour(3, 3), t.texels[0]);
    }
    {
        TestLevel t(4, 4, -1, 14);
        // A null texel pointer, null shade rows or a default FrameBuffer each draw nothing.
        TexelLevel empty = t.level;
        empty.data = nullptr;
        EXPECT_EQ(DrawTriangle(f.Buffer(), 0, a, b, c, empty), 0);
        TexelLevel noTables = t.level;
        noTables.shadeRows = nullptr;
        EXPECT_EQ(DrawTriangle(f.Buffer(), 0, a, b, c, noTables), 0);
        FrameBuffer none;
        EXPECT_EQ(DrawTriangle(none, 0, a, b, c, t.level), 0);
    }
    EXPECT_TRUE(f.GuardsIntact());
}

}  // namespace
