// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's world-building operations over plain values: ground brushes, regions captured,
// turned, mirrored and pasted, and piece files.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <vector>

#include "core/safe_file.h"
#include "landscape/land_region.h"
#include "landscape/landscape.h"
#include "landscape/landscape_edit.h"
#include "landscape/piece_file.h"
#include "landscape/terrain_brush.h"
#include "landscape_fixture.h"
#include "test_folder.h"

namespace {

// Every grid in this file is stored row by row, so vertex (z, x) sits at index z * G + x.
constexpr int32_t G = Landscape::GridSize;

// ---- Brushes on plain grids ----

struct Grids {
    // Starts as flat ground at height 100 with every cell on slot 3. That way any vertex a brush
    // raises, lowers or zeroes, and any cell it repaints to slot 9 or 0, stands out against the
    // untouched rest.
    std::vector<int16_t> heights = std::vector<int16_t>(G * G, 100);
    std::vector<int16_t> slots = std::vector<int16_t>(G * G, 3);
    // The view holds pointers into the two vectors. Take it again after copying or reassigning a
    // Grids, and never keep one across a resize.
    GroundGrid View() { return {heights.data(), slots.data(), G, Landscape::MaxHeight, 0}; }
    int16_t& H(int32_t z, int32_t x) { return heights[size_t(z * G + x)]; }
};

// A jagged slope: a ramp with a checkerboard of bumps on it.
Grids Jagged() {
    // With a ramp of 3 per vertex along x, plus or minus 40 by the parity of x + z: (0, 0) gets
    // 160 and (0, 1) gets 243. Smoothing has to remove the checkerboard but may keep the ramp.
    Grids g;
    for (int32_t z = 0; z < G; ++z)
        for (int32_t x = 0; x < G; ++x) g.H(z, x) = int16_t(200 + 3 * x + ((x + z) % 2 ? 40 : -40));
    return g;
}

// Has no bounds checks, so the square of 2 * radius + 1 vertices must lie inside the grid.
double VarianceOfDeviation(Grids& g, int32_t gz, int32_t gx, int32_t radius) {
    // Against the plain ramp, so that the slope itself does not count as roughness.
    double sum = 0, sum2 = 0;
    int32_t n = 0;
    for (int32_t z = gz - radius; z <= gz + radius; ++z)
        for (int32_t x = gx - radius; x <= gx + radius; ++x) {
            // Jagged ground deviates by exactly plus or minus 40. At (64, 64) with radius 3, there
            // are 25 even cells at -40 and 24 odd ones at +40. The mean is -40 / 49, about -0.82,
            // and the variance is about 1599.3.
            const double d = g.H(z, x) - (200 + 3 * x);
            sum += d;
            sum2 += d * d;
            ++n;
        }
    return sum2 / n - (sum / n) * (sum / n);
}

// Every vertex outside the brush's reach is as before.
void ExpectUnchangedOutside(Grids& after, Grids& before, int32_t gz, int32_t gx, const BrushSettings& b) {
    // Walks the whole grid, so any stray write far from the brush is caught, not just one near it.
    for (int32_t z = 0; z < G; ++z)
        for (int32_t x = 0; x < G; ++x)
            if (b.Weight(z - gz, x - gx) <= 0 && !(std::abs(z - gz) <= b.radius && std::abs(x - gx) <= b.radius &&
                                                   b.kind == BrushKind::LevelToSea)) {
                ASSERT_EQ(after.H(z, x), before.H(z, x)) << z << "," << x;
            }
}

TEST(TerrainBrushTest, DefaultBrushIsTheEditorsOwnBell) {
    // mouseDY 3 lifts by 0.75: the centre gets 1, the four at distance 1 (weight 0.5) nothing.
    Grids g;
    BrushSettings b;
    // Lift 0.75 at weight 1 moves the centre from 100 to 101, so fractional lifts round to the
    // nearest unit rather than truncate.
    ApplyBrush(b, {}, g.View(), 10, 10, 0.75f, 0.1f);
    EXPECT_EQ(g.H(10, 10), 101);
    EXPECT_EQ(g.H(10, 11), 100);
    ApplyBrush(b, {}, g.View(), 10, 10, 40, 0.1f);
    // The centre already stood at 101, so a lift of 40 at weight 1 gives 141.
    EXPECT_EQ(g.H(10, 10), 141);
    EXPECT_EQ(g.H(10, 11), 120);  // weight 0.5
    EXPECT_EQ(g.H(10, 12), 100);  // the rim
    b.radius = 4;
    b.hard = true;
    b.strength = 8;
    ApplyBrush(b, {}, g.View(), 50, 50, 10, 0.1f);
    // With the hard brush, a vertex at distance exactly 4 is still raised by 20, while (53, 53) is
    // not. The reach is therefore a Euclidean distance that includes the radius itself.
    EXPECT_EQ(g.H(50, 54), 120);
    EXPECT_EQ(g.H(53, 53), 100);  // 4.24 from the centre
}

TEST(TerrainBrushTest, SmoothLowersVarianceInsideAndChangesNothingOutside) {
    // Both the soft bell and the hard disc must pass. Each run starts from a fresh jagged copy, so
    // the first pass cannot help the second.
    for (bool hard : {false, true}) {
        Grids g = Jagged(), before = g;
        BrushSettings b{BrushKind::Smooth, 6, 8, hard};
        const double varianceBefore = VarianceOfDeviation(g, 64, 64, 3);
        // Ten frames of a thirtieth of a second with zero lift, so only the smoothing itself
        // changes heights.
        for (int32_t frame = 0; frame < 10; ++frame) ApplyBrush(b, {}, g.View(), 64, 64, 0, 1.0f / 30);
        // Requires the roughness within radius 3 to fall to under a quarter of its value. For
        // jagged ground that is about 1599 to below 400.
        EXPECT_LT(VarianceOfDeviation(g, 64, 64, 3), varianceBefore * 0.25) << hard;
        ExpectUnchangedOutside(g, before, 64, 64, b);
    }
}

TEST(TerrainBrushTest, FlattenLeavesTheBrushAtTheStartHeight) {
    Grids g = Jagged(), before = g;
    BrushSettings b{BrushKind::Flatten, 5, 4, false};
    // The stroke remembers the height under its starting vertex. Later frames flatten towards that
    // height, not towards the ground under the cursor at that frame.
    const BrushStroke stroke = BeginStroke(g.View(), 40, 40, 1);
    EXPECT_EQ(stroke.startHeight, g.H(40, 40));
    // The stroke starts at (40, 40) and drifts a vertex; the target stays the start height.
    for (int32_t frame = 0; frame < 200; ++frame) ApplyBrush(b, stroke, g.View(), 40, 40 + frame / 100, 0, 1.0f / 30);
    for (int32_t z = 36; z <= 44; ++z)
        for (int32_t x = 37; x <= 44; ++x)
            if (b.Weight(z - 40, x - 41) > 0) {
                EXPECT_EQ(g.H(z, x), stroke.startHeight) << z << "," << x;
            }
    // Radius 6 around (40, 40) holds both radius-5 footprints, the one at (40, 40) and the one at
    // (40, 41). Nothing outside that union may change.
    ExpectUnchangedOutside(g, before, 40, 40, {BrushKind::Flatten, 6, 4, false});
}

TEST(TerrainBrushTest, RoughenRepeatsWithItsStrokeAndDiffersBetweenStrokes) {
    BrushSettings b{BrushKind::Roughen, 8, 8, false};
    // Each call builds fresh flat grids, so the only difference between strokes is the stroke
    // number given to BeginStroke.
    auto stroke = [&](uint32_t number) {
        Grids g;
        const BrushStroke s = BeginStroke(g.View(), 64, 64, number);
        for (int32_t frame = 0; frame < 20; ++frame) ApplyBrush(b, s, g.View(), 64, 64, 0, 1.0f / 30);
        return g;
    };
    // Here flat is a default Grids, which is the ground all three strokes started from.
    Grids first = stroke(7), again = stroke(7), other = stroke(8), flat;
    // The same stroke number must reproduce every height, so the roughening depends on the number
    // and not on hidden global state.
    EXPECT_EQ(first.heights, again.heights);
    EXPECT_NE(first.heights, other.heights);
    EXPECT_GT(VarianceOfDeviation(first, 64, 64, 4), 0);
    ExpectUnchangedOutside(first, flat, 64, 64, b);
}

TEST(TerrainBrushTest, LevelToSeaSinksTheCellsAndMakesThemWater) {
    Grids g;
    BrushSettings b{BrushKind::LevelToSea, 2, 4, false};
    // Zero lift is passed, so the sinking does not depend on mouse movement.
    ApplyBrush(b, {}, g.View(), 20, 20, 0, 0.1f);
    for (int32_t z = 17; z < 23; ++z)
        for (int32_t x = 17; x < 23; ++x) {
            const bool covered = b.CoversCell(z - 20, x - 20);
            EXPECT_EQ(g.slots[size_t(z * G + x)], covered ? 0 : 3) << z << "," << x;
            // A covered cell lowers all four of its corners, from (z, x) to (z + 1, x + 1), to
            // height 0.
            for (int32_t k = 0; k < 4 && covered; ++k) EXPECT_EQ(g.H(z + k / 2, x + k % 2), 0);
        }
    // Vertex (17, 20) only touches cells three or four rows above the centre. Those lie outside
    // radius 2, so it keeps 100.
    EXPECT_EQ(g.H(17, 20), 100);
}

TEST(TerrainBrushTest, PaintChangesExactlyTheCellsUnderTheBrush) {
    const struct {
        int32_t radius, gz, gx;
        int32_t cells;
    } cases[] = {{1, 10, 10, 4}, {2, 10, 10, 12}, {16, 64, 64, 812}, {16, 0, 0, 203}, {3, 127, 127, 15}};
    for (const auto& c : cases) {
        Grids g;
        BrushSettings b;
        b.radius = c.radius;
        // PaintCells reports whether any cell changed. A first stroke on slot-3 ground with slot 9
        // must report true.
        EXPECT_TRUE(PaintCells(b, g.View(), c.gz, c.gx, 9));
        int32_t painted = 0;
        for (int32_t z = 0; z < G; ++z)
            for (int32_t x = 0; x < G; ++x) {
                const bool expected = b.CoversCell(z - c.gz, x - c.gx);
                EXPECT_EQ(g.slots[size_t(z * G + x)] == 9, expected) << c.radius << ": " << z << "," << x;
                // Counts the cells CoversCell expects, which checks the table's count against the
                // brush's own cover rule.
                painted += expected;
            }
        EXPECT_EQ(painted, c.cells) << c.radius;
        EXPECT_FALSE(PaintCells(b, g.View(), c.gz, c.gx, 9)) << "painting again changes nothing";
        // Painting touches only cell slots; every height stays at 100.
        EXPECT_EQ(g.heights, Grids().heights);
    }
}

TEST(TerrainBrushTest, LargestBrushAtTheCornersStaysInsideTheGrid) {
    for (BrushKind kind : {BrushKind::RaiseLower, BrushKind::Smooth, BrushKind::Flatten, BrushKind::Roughen,
                           BrushKind::LevelToSea}) {
        // Includes a centre at (-5, 130), outside the grid on both axes. The brush must handle
        // footprints that are only partly on the grid.
        for (auto [gz, gx] : {std::pair{0, 0}, {127, 127}, {-5, 130}}) {
            Grids g = Jagged();
            BrushSettings b{kind, BrushSettings::MaxRadius, BrushSettings::MaxStrength, true};
            // A lift of a million over a whole second at maximum radius and strength drives every
            // kind of brush as hard as it can go.
            ApplyBrush(b, BeginStroke(g.View(), gz, gx, 1), g.View(), gz, gx, 1e6f, 1);
            // Heights must stay clamped to 0 through Landscape::MaxHeight whatever the brush does.
            for (int16_t h : g.heights) ASSERT_TRUE(h >= 0 && h <= Landscape::MaxHeight);
        }
    }
}

// ---- Regions ----

class RegionTest : public LandscapeTest {
protected:
    // A world with a hill, a village of three named shapes on it, and two painted slots.
    std::unique_ptr<Landscape> Village(const char* grassName = "data\\grass1.pac") {
        auto land = std::make_unique<Landscape>(engine.get());
        // Slots 0, 2 and 5 are named; all other slots are left empty. Paste tests use those empty
        // slots as free ones.
        land->SetTexture(0, "data\\water1.pac");
        land->SetTexture(2, grassName);
        land->SetTexture(5, "data\\rock1.pac");
        for (int32_t z = 0; z < G; ++z)
            for (int32_t x = 0; x < G; ++x) {
                // The ramp rises 1 per vertex along x and 2 along z. Any vertex height can be
                // computed as 50 + x + 2z, for example 78 at (10, 8).
                land->heights[z * G + x] = int16_t(50 + x + 2 * z);
                // Cells where (x + z) is a multiple of 3 use rock in slot 5; the rest use the
                // grass slot 2.
                land->textureIndex[z * G + x] = int16_t((x + z) % 3 == 0 ? 5 : 2);
            }
        for (int32_t i = 0; i < 3; ++i) AddShape(*land, i, house[i]);
        // The world coordinates divided by 50 give grid positions. This house sits at x 10.2, z
        // 14.4, lifted 4 above the ground, and is turned by 30.
        land->PlaceShape({510, land->GroundHeightAt(510, 720) + 4, 720}, 30, land->shapeCache[0], nullptr);
        // The barn at x 12.8, z 11.2 has the lowest z of the three. Region captures list shapes z
        // first, so it comes first.
        land->PlaceShape({640, land->GroundHeightAt(640, 560), 560}, -75, land->shapeCache[1], nullptr);
        land->PlaceShape({820, land->GroundHeightAt(820, 810), 810}, 0, land->shapeCache[2], nullptr);
        return land;
    }
    void AddShape(Landscape& land, int32_t slot, const char* name) {
        Ref<Shape> shape = Ref<Shape>::Adopt(new Shape);
        // The name is copied with a size bound, so a name longer than the buffer is cut short, not
        // overrun.
        snprintf(shape->name, sizeof shape->name, "%s", name);
        land.shapeCache[slot] = shape;
    }
    static std::string WorldBytes(Landscape& land) {
        std::ostringstream out;
        // Serializing the whole world allows undo to be checked byte for byte, not field by field.
        land.WriteWorld(out);
        return out.str();
    }
    struct Placed {
        std::string name;
        Vector3 at;
        Matrix4 transform;
    };
    static std::vector<Placed> NamedShapes(const Landscape& land) {
        std::vector<Placed> out;
        for (const PlacedList& cell : land.cells)
            for (const auto& d : cell.items)
                if (d->shape->name[0]) out.push_back({d->shape->name, d->transform.Translation(), d->transform});
        return out;
    }
    // Pastes with the world's history as the editor keeps it: one change, undone after.
    LandscapeChange PasteAsStep(Landscape& land, const LandRegion& region, int32_t z, int32_t x, PasteHeights mode) {
        // The contents are captured before planning, so the diff holds every height, slot, texture
        // name and shape that the paste changes. Passing that change to ApplyChange with true
        // undoes it.
        const LandscapeContents before = CaptureContents(land);
        PastePlan plan;
        std::string problem;
        EXPECT_TRUE(PlanPaste(land, region, plan, problem)) << problem;
        PasteRegion(land, region, plan, z, x, mode);
        return DiffContents(before, CaptureContents(land));
    }
    const char* house[3] = {"data3d\\house.p3d", "data3d\\barn.p3d", "data3d\\well.p3d"};
};

TEST_F(RegionTest, CaptureKeepsHeightsSlotsAndNamedShapes) {
    auto land = Village();
    // The rectangle is given as x from, x to, z from, z to. It spans 10 cells by 7, which is 11 by
    // 8 vertices.
    const LandRegion r = CaptureRegion(*land, {8, 18, 10, 17});  // x 8..18, z 10..17
    ASSERT_EQ(r.width, 10);
    ASSERT_EQ(r.depth, 7);
    // Height takes depth first, then width. (0, 0) is vertex z 10, x 8, so 50 + 8 + 20 = 78. (7,
    // 10) is z 17, x 18, so 102.
    EXPECT_EQ(r.Height(0, 0), 50 + 8 + 20);
    EXPECT_EQ(r.Height(7, 10), 50 + 18 + 34);
    // Cell (2, 0) is cell z 12, x 8, and 20 % 3 is 2, so its slot names grass.
    EXPECT_EQ(r.slotNames[r.CellSlot(2, 0)], (8 + 12) % 3 == 0 ? "data\\rock1.pac" : "data\\grass1.pac");
    ASSERT_EQ(r.shapes.size(), 3u);  // in the order of their cells: z first
    EXPECT_EQ(r.shapes[0].name, house[1]);
    // Shape positions are stored relative to the region in vertex units. The barn's world x 640
    // becomes 12.8 - 8 = 4.8.
    EXPECT_FLOAT_EQ(r.shapes[0].x, 640.0f / 50 - 8);
    EXPECT_NEAR(r.shapes[0].headingDegrees, -75, 1e-3);
    // A rectangle wholly beyond the grid captures nothing.
    EXPECT_TRUE(CaptureRegion(*land, {130, 140, 0, 5}).Empty());
}

TEST_F(RegionTest, TurnsAndMirrorsComeBackToTheRegion) {
    auto land = Village();
    const LandRegion r = CaptureRegion(*land, {5, 20, 9, 17});
    LandRegion turned = r;
    // Four quarter turns must restore heights, cell slots, shape positions and headings to within
    // rounding.
    for (int32_t k = 0; k < 4; ++k) turned = TurnRegion(turned, 1);
    EXPECT_EQ(turned.heights, r.heights);
    EXPECT_EQ(turned.cellSlots, r.cellSlots);
    ASSERT_EQ(turned.shapes.size(), r.shapes.size());
    for (size_t i = 0; i < r.shapes.size(); ++i) {
        EXPECT_NEAR(turned.shapes[i].x, r.shapes[i].x, 1e-4);
        EXPECT_NEAR(turned.shapes[i].headingDegrees, r.shapes[i].headingDegrees, 1e-3);
    }
    // A turn of -1 must equal three turns, so negative counts wrap round rather than fail.
    EXPECT_EQ(TurnRegion(r, -1), TurnRegion(r, 3));
    EXPECT_EQ(MirrorRegion(MirrorRegion(r)), r);
}

TEST_F(RegionTest, PastedQuarterTurnReproducesHeightsTexturesAndShapesTurned) {
    auto land = Village();
    const std::string original = WorldBytes(*land);
    const int32_t w = 10, d = 7, sx = 8, sz = 10, tx = 60, tz = 80;
    // After a quarter turn the 10 by 7 region becomes 7 wide and 10 deep.
    const LandRegion r = TurnRegion(CaptureRegion(*land, {sx, sx + w, sz, sz + d}), 1);
    ASSERT_EQ(r.width, d);
    const LandscapeChange change = PasteAsStep(*land, r, tz, tx, PasteHeights::Absolute);
    // Clockwise from above: the source's north edge (z = d) lies along the target's west edge.
    for (int32_t z = 0; z <= w; ++z)
        for (int32_t x = 0; x <= d; ++x)
            ASSERT_EQ(land->heights[(tz + z) * G + tx + x], land->heights[(sz + x) * G + sx + w - z]) << z << "," << x;
    for (int32_t z = 0; z < w; ++z)
        for (int32_t x = 0; x < d; ++x)
            ASSERT_EQ(land->textureIndex[(tz + z) * G + tx + x], land->textureIndex[(sz + x) * G + sx + w - 1 - z]);

    // Each pasted shape is the source shape carried by the same quarter turn.
    const std::vector<Placed> shapes = NamedShapes(*land);
    int32_t matched = 0;
    for (const Placed& from : shapes) {
        // Only shapes in the source rectangle count as sources. The pasted copies land far beyond
        // it and are skipped here.
        if (from.at.x > (sx + w) * 50 || from.at.z > (sz + d) * 50 || from.at.x < sx * 50 || from.at.z < sz * 50) continue;
        const float lx = from.at.x / 50 - sx, lz = from.at.z / 50 - sz;
        // The barn at local x 4.8, z 1.2 is expected at world x (60 + 1.2) * 50 = 3060 and z (80 +
        // 10 - 4.8) * 50 = 4260.
        const float ex = (tx + lz) * 50, ez = (tz + w - lx) * 50;
        for (const Placed& to : shapes) {
            if (to.name != from.name || std::fabs(to.at.x - ex) > 0.01f || std::fabs(to.at.z - ez) > 0.01f) continue;
            ++matched;
            // Absolute paste keeps each shape's lift above the ground, such as the house's extra
            // 4, and not its world height.
            EXPECT_NEAR(to.at.y - land->GroundHeightAt(ex, ez), from.at.y - land->GroundHeightAt(from.at.x, from.at.z), 1e-3);
            // The shape's own axes turned: x' = z, z' = -x.
            EXPECT_NEAR(to.transform.m[0][2], from.transform.m[2][2], 1e-5);
            EXPECT_NEAR(to.transform.m[2][2], -from.transform.m[0][2], 1e-5);
        }
    }
    // Each of the three village shapes must find exactly one turned copy.
    EXPECT_EQ(matched, 3);

    LandscapeContents mirror = CaptureContents(*land);
    // ApplyChange is given a mirror of the current contents. It is called first with true to undo
    // the change, then with false to redo it.
    ApplyChange(*land, mirror, change, true);
    EXPECT_EQ(WorldBytes(*land), original) << "undo gives the world back byte for byte";
    ApplyChange(*land, mirror, change, false);
    // Redoing restores both the original three shapes and the three pasted ones.
    EXPECT_EQ(NamedShapes(*land).size(), 6u);
}

TEST_F(RegionTest, PasteReplacesTheShapesThereAndIsCutAtTheEdge) {
    auto land = Village();
    LandRegion r = CaptureRegion(*land, {8, 18, 10, 17});
    // The source ramp and the target ramp share the slope x + 2z. After a relative paste, only
    // this bumped corner differs from the ground already there.
    r.heights[0] += 30;  // a bump at its lowest corner: the rest fits the ramp it lands on
    const LandscapeChange change = PasteAsStep(*land, r, 124, 120, PasteHeights::Relative);
    // Because of that shared slope, the change holds exactly one height, the bumped corner at
    // (124, 120).
    ASSERT_EQ(change.heights.size(), 1u);
    EXPECT_EQ(change.heights[0].index, 124 * G + 120);
    // The region runs past row and column 127. Only the part on the grid is written, and nothing
    // wraps to low indices.
    for (const auto& item : change.heights) EXPECT_TRUE(item.index / G >= 124 && item.index % G >= 120);
    for (const Placed& p : NamedShapes(*land)) EXPECT_TRUE(p.at.x < 6400 && p.at.z < 6400);
    // Relative heights: the region's middle vertex lands on the ground that was there.
    const int32_t before = 50 + (120 + 5) + 2 * (124 + 3);
    EXPECT_EQ(land->heights[(124 + 3) * G + 120 + 5], before);

    // Pasted onto its own place, the village replaces itself: no shape doubles.
    auto again = Village();
    // The region is pasted back at z 10, x 8, the place it was captured from, even though it still
    // carries the bump.
    PasteAsStep(*again, r, 10, 8, PasteHeights::Absolute);
    // Shapes already inside the pasted area are removed before the region's own are placed. The
    // count stays 3, not 6.
    EXPECT_EQ(NamedShapes(*again).size(), 3u);
}

TEST_F(RegionTest, SlotsMapByNameTakeFreeSlotsOrRefuse) {
    auto source = Village();
    const LandRegion r = CaptureRegion(*source, {0, 12, 0, 12});
    // The target names meadow in slot 2, so the region's grass has no matching name and needs
    // another slot.
    auto target = Village("data\\meadow1.pac");  // has rock in slot 5, lacks grass
    PastePlan plan;
    std::string problem;
    ASSERT_TRUE(PlanPaste(*target, r, plan, problem)) << problem;
    EXPECT_EQ(plan.slots[0], 0);
    for (size_t i = 1; i < r.slotNames.size(); ++i) {
        // Slot 0 is taken by water. Slot 1 is the lowest empty slot, so grass is assigned there.
        const int16_t expected = r.slotNames[i] == "data\\rock1.pac" ? 5 : 1;  // grass: the first free slot
        EXPECT_EQ(plan.slots[i], expected) << r.slotNames[i];
    }
    const std::string original = WorldBytes(*target);
    const LandscapeChange change = PasteAsStep(*target, r, 30, 30, PasteHeights::Relative);
    EXPECT_EQ(target->textureNames[1], "data\\grass1.pac");
    LandscapeContents mirror = CaptureContents(*target);
    ApplyChange(*target, mirror, change, true);
    // Undo must also clear the texture name that the paste set in slot 1.
    EXPECT_EQ(WorldBytes(*target), original) << "the taken slot is given back too";

    for (int32_t slot = 1; slot < Landscape::TextureSlots; ++slot)
        if (target->textureNames[slot].empty()) target->SetTexture(slot, "data\\sand1.pac");
    const std::string full = WorldBytes(*target);
    // Once every slot is named, planning fails with a message naming the texture. It must leave
    // the world exactly as it was.
    EXPECT_FALSE(PlanPaste(*target, r, plan, problem));
    EXPECT_NE(problem.find("no free texture slot for data\\grass1.pac"), std::string::npos) << problem;
    EXPECT_EQ(WorldBytes(*target), full);
}

TEST_F(RegionTest, AShapeThatCannotBeLoadedIsRefused) {
    auto land = Village();
    LandRegion r = CaptureRegion(*land, {8, 18, 10, 17});
    r.shapes[1].name = "data3d\\no such shape.p3d";
    const std::string original = WorldBytes(*land);
    PastePlan plan;
    std::string problem;
    // An unknown shape name makes the plan fail before any change, so the world bytes stay as they
    // were.
    EXPECT_FALSE(PlanPaste(*land, r, plan, problem));
    EXPECT_NE(problem.find("no such shape"), std::string::npos);
    EXPECT_EQ(WorldBytes(*land), original);
}

// ---- Piece files ----

LandRegion SmallPiece() {
    LandRegion r;
    r.width = 3;
    r.depth = 2;
    // A 3 by 2 piece has 4 * 3 = 12 vertex heights and 6 cells. 1474 is the largest height
    // accepted; 1475 is refused below.
    r.heights = {0, 10, 20, 30, 5, 15, 25, 35, 1474, 0, 7, 9};
    r.slotNames = {"data\\water1.pac", "data\\grass1.pac", ""};
    // Cell slots index into slotNames, so 2 is the largest valid value here.
    r.cellSlots = {0, 1, 1, 2, 1, 0};
    // The barn's x of 3 lies on the piece's far edge and is accepted. An x of 3.5 is refused
    // further down.
    r.shapes = {{"data3d\\house.p3d", 1.5f, 0.25f, 4, 30}, {"data3d\\barn.p3d", 3, 2, -1, -90}};
    return r;
}

TEST(PieceFileTest, RoundTripsEveryValue) {
    const LandRegion piece = SmallPiece();
    LandRegion read;
    std::string problem;
    ASSERT_TRUE(ParsePiece(EncodePiece(piece), read, problem)) << problem;
    // Equality covers every field, so any value the encoding loses fails here.
    EXPECT_EQ(read, piece);
}

TEST(PieceFileTest, RefusesDamagedNewerAndUnsafePieces) {
    const std::vector<uint8_t> good = EncodePiece(SmallPiece());
    auto edited = [&](const std::function<void(std::vector<uint8_t>&)>& f) {
        std::vector<uint8_t> b = good;
        f(b);
        return b;
    };
    auto region = [&](const std::function<void(LandRegion&)>& f) {
        LandRegion r = SmallPiece();
        f(r);
        // Encoding a bad region gives a correct checksum. Parsing therefore gets past the checksum
        // and reaches the value checks that each case targets.
        return EncodePiece(r);  // a valid checksum over invalid values
    };
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* problem;
    } cases[] = {
        {"empty", {}, "not a piece file"},
        {"another magic", edited([](auto& b) { b[0] = 'X'; }), "not a piece file"},
        {"newer", edited([](auto& b) { b[8] = 2; }), "newer version"},
        {"a flipped byte", edited([](auto& b) { b[30] ^= 1; }), "checksum"},
        {"cut short", edited([](auto& b) { b.resize(b.size() - 3); }), "checksum"},
        {"size 0", region([](LandRegion& r) { r.width = 0; r.heights.clear(); r.cellSlots.clear(); }), "size"},
        {"height out of range", region([](LandRegion& r) { r.heights[3] = 1475; }), "height"},
        {"slot index past the names", region([](LandRegion& r) { r.cellSlots[2] = 3; }), "cell's texture"},
        {"texture name climbing out", region([](LandRegion& r) { r.slotNames[1] = "data\\..\\..\\x"; }), "texture name"},
        {"absolute shape name", region([](LandRegion& r) { r.shapes[0].name = "/etc/passwd"; }), "shape's name"},
        {"shape outside the piece", region([](LandRegion& r) { r.shapes[1].x = 3.5f; }), "shape's place"},
        {"shape lift not finite", region([](LandRegion& r) { r.shapes[1].lift = NAN; }), "shape's place"},
        {"empty shape name", region([](LandRegion& r) { r.shapes[1].name.clear(); }), "shape's name"},
        {"no shapes at all", region([](LandRegion& r) { r.shapes.clear(); }), ""},
    };
    for (const auto& c : cases) {
        LandRegion piece;
        std::string problem;
        const bool ok = ParsePiece(c.bytes, piece, problem);
        // An empty expected problem marks a case that must parse successfully.
        if (c.problem[0] == 0) {
            EXPECT_TRUE(ok) << c.what;  // no shapes is a valid piece
            continue;
        }
        EXPECT_FALSE(ok) << c.what;
        EXPECT_NE(problem.find(c.problem), std::string::npos) << c.what << ": " << problem;
        // A failed parse must leave the output region empty, never half filled.
        EXPECT_TRUE(piece.Empty()) << c.what;
    }
}

TEST_F(RegionTest, PieceSavedAndLoadedIntoAnotherWorldPlacesTheSameShapes) {
    const TestFolder folder("ostrel-pieces");
    ASSERT_TRUE(folder.Made());
    auto source = Village();
    const LandRegion village = CaptureRegion(*source, {8, 18, 10, 17});
    // The piece is written into a temporary test folder. The file name ends with the extension the
    // loader expects.
    const std::string path = folder.Path() + "/village" + PieceExtension;
    std::string problem;
    ASSERT_TRUE(SavePieceFile(path, village, problem)) << problem;

    LandRegion loaded;
    ASSERT_TRUE(LoadPieceFile(path, loaded, problem)) << problem;
    // The target world has only water in slot 0 and shapes cached in slots 0 to 2, so every
    // texture other than water must take a free slot.
    auto target = std::make_unique<Landscape>(engine.get());
    target->SetTexture(0, "data\\water1.pac");
    for (int32_t i = 0; i < 3; ++i) AddShape(*target, i, house[i]);
    const std::string original = WorldBytes(*target);
    const LandscapeChange change = PasteAsStep(*target, loaded, 40, 40, PasteHeights::Absolute);
    const std::vector<Placed> placed = NamedShapes(*target);
    ASSERT_EQ(placed.size(), village.shapes.size());
    for (size_t i = 0; i < placed.size(); ++i) {
        // Shapes come out in the region's order, z first, so matching them by index is valid.
        EXPECT_EQ(placed[i].name, village.shapes[i].name);
        EXPECT_NEAR(placed[i].at.x, (40 + village.shapes[i].x) * 50, 1e-3);
        EXPECT_NEAR(placed[i].at.y - target->GroundHeightAt(placed[i].at.x, placed[i].at.z), village.shapes[i].lift, 1e-3);
    }
    LandscapeContents mirror = CaptureContents(*target);
    ApplyChange(*target, mirror, change, true);
    EXPECT_EQ(WorldBytes(*target), original);

    // A damaged file is refused with its name, and nothing is read.
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    // Flipping one bit must break the checksum on loading.
    bytes[40] ^= 0x10;
    ASSERT_TRUE(WriteFileSafely(path, std::vector<uint8_t>(bytes.begin(), bytes.end()), problem));
    EXPECT_FALSE(LoadPieceFile(path, loaded, problem));
    // The message must start with the loading prefix and the file's path.
    EXPECT_EQ(problem.find("Cannot load piece '" + path + "'"), 0u) << problem;
}

}  // namespace
