// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <thread>
#include <vector>

#include <time.h>

#include "raster/band_renderer.h"
#include "raster/triangle.h"
#include "raster_fixture.h"

namespace {

struct ListTriangle {
    PolyVertex v[3];
    const TexelLevel* level;
    int32_t bias;
};

// Random triangles over and past a W x H frame, some with their top or bottom vertex exactly
// on one of `rows` (band edges) or half a row off it, some repeated with other texels at the
// same depth, opaque and keyed levels, depth biases.
std::vector<ListTriangle> RandomList(int w, int h, const std::vector<int>& rows, const TexelLevel& opaque,
                                     const TexelLevel& keyed, uint32_t seed) {
    std::mt19937 rng(seed);
    auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    std::vector<ListTriangle> list;
    for (int i = 0; i < 600; ++i) {
        if (!list.empty() && pick(8) == 0) {
            ListTriangle again = list.back();
            again.level = again.level == &opaque ? &keyed : &opaque;
            list.push_back(again);
            continue;
        }
        ListTriangle t;
        const float extent = pick(2) ? 8.0f : 60.0f;
        const float cx = uni(-10.0f, w + 10.0f), cy = uni(-10.0f, h + 10.0f);
        for (auto& p : t.v)
            p = Vertex(cx + uni(-extent, extent), cy + uni(-extent, extent), uni(-1.0f, -0.05f), uni(-2, 2),
                       uni(-2, 2), uni(0, 1), pick(2) ? uni(0, 1) : 0.0f);
        if (!rows.empty() && pick(2) == 0) {
            const float row = float(rows[size_t(pick(int(rows.size())))]) - (pick(3) == 0 ? 0.5f : 0.0f);
            t.v[pick(3)].sy = row;  // a vertex on the edge: the triangle starts or ends there
        }
        if (Turn(t.v[0], t.v[1], t.v[2]) < 0) std::swap(t.v[1], t.v[2]);
        t.level = pick(4) == 0 ? &keyed : &opaque;
        t.bias = pick(4) == 0 ? 30 : 0;
        list.push_back(t);
    }
    return list;
}

struct BandCase {
    const char* name;
    int threads;
    std::vector<int> fixedEdges;  // empty: edges follow the measured costs
};

class BandsMatchOneThread : public ::testing::TestWithParam<BandCase> {};

// The same list drawn by DrawTriangle in order and by the bands, over a few frames (so that
// free edges move): every frame the same colour and depth in every pixel, the same count, and
// nothing written outside the frame.
TEST_P(BandsMatchOneThread, EveryPixelAndDepth) {
    const BandCase& bc = GetParam();
    const int W = 83, H = 47;
    TestLevel opaque(32, 16, -1, 5), keyed(16, 16, 3, 6);
    std::vector<int> edgeRows = bc.fixedEdges;
    if (edgeRows.empty()) edgeRows = {H / 3, H / 2, 2 * H / 3};
    GuardedFrame expected(W, H), banded(W, H);
    BandRenderer bands(bc.threads);
    if (!bc.fixedEdges.empty()) bands.FixBandEdges(std::vector<int32_t>(bc.fixedEdges.begin(), bc.fixedEdges.end()));
    for (uint32_t frame = 0; frame < 4; ++frame) {
        const auto list = RandomList(W, H, edgeRows, opaque.level, keyed.level, 100 + frame);
        expected.Clear();
        int64_t direct = 0;
        for (const ListTriangle& t : list) direct += DrawTriangle(expected.Buffer(), t.bias, t.v[0], t.v[1], t.v[2], *t.level);
        // From the second frame on the bands clear a frame left over from before themselves,
        // once: the flush in frame 2 must not clear what its first half drew.
        if (frame == 0) {
            banded.Clear();
            bands.Begin(banded.Buffer());
        } else {
            banded.Scribble(frame);
            bands.Begin(banded.Buffer(), GuardedFrame::ClearColour);
        }
        for (size_t i = 0; i < list.size(); ++i) {
            const ListTriangle& t = list[i];
            bands.Add(t.v[0], t.v[1], t.v[2], *t.level, t.bias);
            if (frame == 2 && i == 300) bands.Flush();  // a flush in the middle changes nothing
        }
        const std::vector<int32_t> edges = bands.BandEdges();
        EXPECT_EQ(bands.Finish(), direct) << "frame " << frame;
        ASSERT_EQ(edges.size(), size_t(bc.threads) + 1);
        EXPECT_EQ(edges.front(), 0);
        EXPECT_EQ(edges.back(), H);
        if (!bc.fixedEdges.empty()) {
            EXPECT_EQ(edges, std::vector<int32_t>(bc.fixedEdges.begin(), bc.fixedEdges.end()));
        }
        ASSERT_TRUE(banded.SameAs(expected)) << "frame " << frame;
        ASSERT_TRUE(banded.GuardsIntact());
    }
}

INSTANTIATE_TEST_SUITE_P(Bands, BandsMatchOneThread,
                         ::testing::Values(BandCase{"OneThread", 1, {}}, BandCase{"TwoThreads", 2, {}},
                                           BandCase{"ThreeThreads", 3, {}},
                                           BandCase{"RowBands", 3, {0, 1, 2, 47}},
                                           BandCase{"EdgesOnRows", 2, {0, 20, 47}},
                                           BandCase{"LastRowAlone", 3, {0, 23, 46, 47}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Rows drawn apart add up to the triangle: for each triangle, any split of the frame into
// row ranges gives the pixels of one whole draw, including ranges of one row and ranges
// reaching past the frame.
TEST(DrawTriangleRows, SplitsAddUpToTheWholeTriangle) {
    const int W = 40, H = 30;
    TestLevel tex(16, 16, -1, 9);
    const auto list = RandomList(W, H, {7, 8, 15}, tex.level, tex.level, 42);
    for (size_t i = 0; i < 60; ++i) {
        const ListTriangle& t = list[i];
        GuardedFrame whole(W, H), parts(W, H);
        const int32_t n = DrawTriangle(whole.Buffer(), t.bias, t.v[0], t.v[1], t.v[2], tex.level);
        int32_t sum = 0;
        const int32_t cuts[] = {-5, 7, 8, 15, 16, 40};
        for (size_t k = 0; k + 1 < std::size(cuts); ++k)
            sum += DrawTriangleRows(parts.Buffer(), t.bias, t.v[0], t.v[1], t.v[2], tex.level, cuts[k], cuts[k + 1]);
        EXPECT_EQ(sum, n) << i;
        ASSERT_TRUE(parts.SameAs(whole)) << i;
        EXPECT_EQ(DrawTriangleRows(parts.Buffer(), t.bias, t.v[0], t.v[1], t.v[2], tex.level, 9, 9), 0);
    }
}

struct BalanceCase {
    const char* name;
    std::vector<int32_t> edges;
    std::vector<double> costs;
    int32_t height;
    std::vector<int32_t> expected;
};

TEST(BalancedBandEdges, EqualSharesOfTheMeasuredCost) {
    const BalanceCase cases[] = {
        {"equal costs keep the edges", {0, 50, 100}, {1, 1}, 100, {0, 50, 100}},
        {"a cheap top band grows", {0, 50, 100}, {1, 3}, 100, {0, 67, 100}},
        {"all cost in the last band", {0, 30, 60, 90}, {0, 0, 6}, 90, {0, 70, 80, 90}},
        {"no costs share evenly", {0, 10, 100}, {0, 0}, 100, {0, 50, 100}},
        {"another height shares evenly", {0, 10, 100}, {1, 5}, 60, {0, 30, 60}},
        {"every band keeps a row", {0, 1, 2, 3}, {0, 0, 9}, 3, {0, 1, 2, 3}},
        {"fewer rows than bands", {0, 1, 2}, {1, 1, 1}, 2, {0, 0, 1, 2}},
        {"one band", {0, 80}, {5}, 80, {0, 80}},
    };
    for (const BalanceCase& c : cases) EXPECT_EQ(BalancedBandEdges(c.edges, c.costs, c.height), c.expected) << c.name;
}

TEST(EdgesHalfwayTowards, HalfTheWayAndNeverPastTheTarget) {
    struct Case {
        const char* name;
        std::vector<int32_t> edges, target, expected;
    };
    const Case cases[] = {
        {"half of each step", {0, 40, 60, 100}, {0, 60, 80, 100}, {0, 50, 70, 100}},
        {"odd steps round away from the old edge", {0, 40, 100}, {0, 43, 100}, {0, 42, 100}},
        {"one row is taken whole", {0, 40, 100}, {0, 39, 100}, {0, 39, 100}},
        {"at the target it stays", {0, 30, 60}, {0, 30, 60}, {0, 30, 60}},
        {"another height takes the target", {0, 40, 100}, {0, 30, 60}, {0, 30, 60}},
        {"another band count takes the target", {0, 50, 100}, {0, 33, 66, 100}, {0, 33, 66, 100}},
    };
    for (const Case& c : cases) EXPECT_EQ(EdgesHalfwayTowards(c.edges, c.target), c.expected) << c.name;
    // Repeated, it settles on the target, as the renderer's edges do on a steady frame.
    std::vector<int32_t> edges = {0, 10, 20, 300};
    const std::vector<int32_t> target = {0, 200, 250, 300};
    for (int frame = 0; frame < 10; ++frame) edges = EdgesHalfwayTowards(edges, target);
    EXPECT_EQ(edges, target);
}

// The recording thread draws the last band after recording the frame, so its recording
// counts as its cost: a slow recorder is left a smaller band than the other thread.
TEST(BandRenderer, TheRecordingThreadsBandShrinksByItsRecordingTime) {
    const int W = 64, H = 100;
    TestLevel tex(16, 16, -1, 2);
    GuardedFrame frame(W, H);
    BandRenderer bands(2);
    for (int n = 0; n < 4; ++n) {
        bands.Begin(frame.Buffer(), GuardedFrame::ClearColour);
        for (int y = 0; y < H; y += 4) {
            bands.Add(Vertex(0, float(y)), Vertex(0, float(y + 4)), Vertex(float(W), float(y)), tex.level, 0);
            bands.Add(Vertex(float(W), float(y)), Vertex(0, float(y + 4)), Vertex(float(W), float(y + 4)), tex.level,
                      0);
        }
        // About 20 ms of the processor on this thread, far more than drawing the frame takes.
        timespec start{}, now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
        do clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        while ((now.tv_sec - start.tv_sec) * 1000000000L + (now.tv_nsec - start.tv_nsec) < 20000000L);
        bands.Finish();
    }
    const std::vector<int32_t> edges = bands.BandEdges();
    EXPECT_GT(edges[1], 3 * H / 4) << "the recording thread's band starts at row " << edges[1];
}

// A band renderer without frames starts and stops its threads; Finish and Flush without a
// frame do nothing, and triangles sent outside a frame are not kept.
TEST(BandRenderer, IdleRendererAndTrianglesOutsideAFrame) {
    TestLevel tex(16, 16, -1, 1);
    GuardedFrame frame(20, 10);
    {
        BandRenderer idle(3);
        EXPECT_EQ(idle.ThreadCount(), 3);
        EXPECT_EQ(idle.Finish(), 0);
        idle.Flush();
        idle.Add(Vertex(0, 0), Vertex(0, 10), Vertex(20, 0), tex.level, 0);
        EXPECT_FALSE(idle.FrameOpen());
    }
    BandRenderer bands(2);
    bands.Begin(frame.Buffer());
    EXPECT_EQ(bands.Finish(), 0);
    EXPECT_EQ(BandRenderer(0).ThreadCount(), 1);
    EXPECT_EQ(BandRenderer(99).ThreadCount(), BandRenderer::MaxThreads);
}

// Work between frames: each part once, each on a thread of its own, after the open frame is
// drawn; frames drawn afterwards are whole again.
TEST(BandRenderer, RunsAJobsPartsOnItsThreadsBetweenFrames) {
    TestLevel tex(16, 16, -1, 1);
    for (const int32_t threads : {1, 3}) {
        GuardedFrame frame(20, 12);
        BandRenderer bands(threads);
        bands.Begin(frame.Buffer());
        bands.Add(Vertex(0, 0), Vertex(0, 12), Vertex(20, 0), tex.level, 0);
        std::vector<int32_t> calls(size_t(threads), 0);
        std::vector<std::thread::id> ranOn(static_cast<size_t>(threads));
        std::vector<uint16_t> cornerSeen(size_t(threads), 0);
        bands.RunOnEveryThread([&](int32_t part, int32_t parts) {
            ASSERT_EQ(parts, threads);
            ++calls[size_t(part)];
            ranOn[size_t(part)] = std::this_thread::get_id();
            cornerSeen[size_t(part)] = frame.Colour(1, 1);
        });
        EXPECT_FALSE(bands.FrameOpen());
        EXPECT_EQ(calls, std::vector<int32_t>(size_t(threads), 1)) << threads << " threads";
        EXPECT_EQ(std::set<std::thread::id>(ranOn.begin(), ranOn.end()).size(), size_t(threads));
        for (uint16_t seen : cornerSeen) EXPECT_NE(seen, GuardedFrame::ClearColour) << "the frame was not drawn yet";

        frame.Clear();
        bands.Begin(frame.Buffer());
        bands.Add(Vertex(0, 0), Vertex(0, 12), Vertex(20, 0), tex.level, 0);
        const int64_t written = bands.Finish();
        GuardedFrame alone(20, 12);
        EXPECT_EQ(written, DrawTriangle(alone.Buffer(), 0, Vertex(0, 0), Vertex(0, 12), Vertex(20, 0), tex.level));
        EXPECT_TRUE(frame.SameAs(alone));
    }
}

}  // namespace
