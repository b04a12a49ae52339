// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "landscape/landscape.h"
#include "landscape/wrp_fixture.h"
#include "shapes/test_engine.h"

namespace {

struct NodeSpec {
    float x, z, width, height;
};

Net MakeNet(int32_t roadType, const std::vector<NodeSpec>& nodes) {
    Net net;
    snprintf(net.name, sizeof net.name, "data\\road.pac");
    net.roadType = roadType;
    net.slopeWidth0 = 1;
    net.slopeWidth1 = 2;
    net.slopeHeight1 = 5;
    net.textureScale = 0.1f;
    for (const NodeSpec& n : nodes) {
        NetNode node;
        node.x = n.x;
        node.z = n.z;
        node.width = n.width;
        node.height = n.height;
        net.nodes.push_back(node);
    }
    return net;
}

// The generated pieces of a net, in cell order (the order of the stretches for a net that
// runs along +z).
std::vector<const ShapeDrawable*> PiecesOf(const Landscape& land, const Net* net) {
    std::vector<const ShapeDrawable*> pieces;
    for (const PlacedList& cell : land.cells)
        for (const auto& d : cell.items)
            if (d->tag == net) pieces.push_back(d.get());
    return pieces;
}

// A net that goes out of scope takes its pieces with it (a rebuild without nodes).
void RemovePieces(Landscape& land, Net& net) {
    net.nodes.clear();
    land.BuildNet(net);
}

bool IsCap(const ShapeDrawable* piece) { return piece->shape->nNormals == 1; }

std::vector<const ShapeDrawable*> Segments(const Landscape& land, const Net* net) {
    std::vector<const ShapeDrawable*> segments;
    for (const ShapeDrawable* d : PiecesOf(land, net))
        if (!IsCap(d)) segments.push_back(d);
    return segments;
}

Vector3 WorldVertex(const ShapeDrawable* piece, int32_t i) {
    const ShapeVertex& v = piece->shape->vertices[i];
    const Vector3 t = piece->transform.Translation();
    return {t.x + v.x, t.y + v.y, t.z + v.z};
}

void ExpectSamePoint(const Vector3& a, const Vector3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-3) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3) << what;
    EXPECT_NEAR(a.z, b.z, 1e-3) << what;
}

std::string WrittenNets(Landscape& land) {
    std::ostringstream out(std::ios::binary);
    EXPECT_EQ(land.WriteNets(out), 0);
    return out.str();
}

// Reads every net of the stream; the last ReadNet result.
int32_t ReadAllNets(Landscape& land, std::istream& in) {
    int32_t result;
    while ((result = land.ReadNet(in)) == 0) {
    }
    return result;
}

class RoadNetTest : public ::testing::Test {
protected:
    RecordingEngine engine_;  // road lift 0.1, no texture bank
    Landscape land_{&engine_};
};

TEST_F(RoadNetTest, OuterWidthFollowsTheSlopeRule) {
    const float nan = std::nanf("");
    struct Case {
        float slopeHeight1, height, outerWidth;
    } cases[] = {
        {10, 0, 3},
        {10, 10, 3},  // up to slopeHeight1: slopeWidth1
        {10, 20, 5},  // twice slopeHeight1: 2 * slopeWidth1 - slopeWidth0
        {10, 15, 4},
        {0, 7, 3},  // no divisor: slopeWidth1
        {nan, 7, 3},
    };
    for (const Case& c : cases) {
        Net net = MakeNet(0, {{10, 10, 1, c.height}, {10, 12, 1, c.height}});
        net.slopeWidth0 = 1;
        net.slopeWidth1 = 3;
        net.slopeHeight1 = c.slopeHeight1;
        land_.BuildNet(net);
        EXPECT_FLOAT_EQ(net.nodes[0].outerWidth, c.outerWidth) << c.slopeHeight1 << " " << c.height;
        for (const ShapeDrawable* piece : PiecesOf(land_, &net))
            for (int32_t i = 0; i < piece->shape->nVertices; ++i)
                EXPECT_TRUE(std::isfinite(piece->shape->vertices[i].x));
        RemovePieces(land_, net);
    }
}

TEST_F(RoadNetTest, TextureVRunsAlongThePathAndStaysSmall) {
    Net net = MakeNet(2, {{10, 0, 1, 0}, {10, 32, 1, 0}, {10, 39, 1, 0}});
    land_.BuildNet(net);
    EXPECT_FLOAT_EQ(net.nodes[1].v, 3.2f);
    EXPECT_FLOAT_EQ(net.nodes[2].v, 3.9f);
    const auto segments = Segments(land_, &net);
    ASSERT_EQ(segments.size(), 2u);
    // Node v 3.2 and 3.9: offset 3 (2.7 rounded), so the faces run from 0.2 to 0.9.
    const Face& second = segments[1]->shape->faces[0];
    EXPECT_NEAR(second.corners[0].v, 0.2f, 1e-5);
    EXPECT_NEAR(second.corners[2].v, 0.9f, 1e-5);
    const Face& first = segments[0]->shape->faces[0];
    EXPECT_FLOAT_EQ(first.corners[0].v, 0);
    EXPECT_FLOAT_EQ(first.corners[2].v, 3.2f);
}

TEST_F(RoadNetTest, StraightNetsBuildPiecesThatShareTheirEdges) {
    struct Case {
        int32_t roadType;
        size_t pieces;  // for three nodes
        int32_t vertices, faces;
        uint32_t flags;
        float surfaceStartU, surfaceEndU;
    } cases[] = {
        {0, 4, 8, 6, 0x2000008, 0.2f, 0.8f},
        {1, 4, 8, 6, 0x2000008, 0.05f, 0.95f},
        {2, 2, 4, 2, 0x2000042, 0, 1},
        {-3, 2, 4, 2, 0x2000042, 0, 1},
    };
    for (int32_t i = 0; i < 128 * 128; ++i) land_.heights[i] = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.roadType);
        Net net = MakeNet(c.roadType, {{20, 10, 1, 2}, {20, 12, 1.5f, 2}, {20, 14, 2, 2}});
        land_.BuildNet(net);
        ASSERT_EQ(PiecesOf(land_, &net).size(), c.pieces);
        const auto segments = Segments(land_, &net);
        ASSERT_EQ(segments.size(), 2u);
        for (const ShapeDrawable* s : segments) {
            EXPECT_EQ(s->shape->nVertices, c.vertices);
            EXPECT_EQ(s->shape->nFaces, c.faces);
            EXPECT_EQ(s->shape->flags, c.flags);
            EXPECT_EQ(s->shape->faces[0].corners[0].u, c.surfaceStartU);
            EXPECT_EQ(s->shape->faces[0].corners[1].u, c.surfaceEndU);
        }
        // Placed at the middle of its stretch; the road edge 25 units to each side of the
        // node (width 1), vertex 0 on the right of a road running along +z.
        ExpectSamePoint(segments[0]->transform.Translation(), {1000, 10, 550}, "origin");
        const bool raised = c.vertices == 8;
        ExpectSamePoint(WorldVertex(segments[0], 0), {1025, raised ? 12.0f : 10.0f, 500}, "edge");
        ExpectSamePoint(WorldVertex(segments[0], 1), {975, raised ? 12.0f : 10.0f, 500}, "edge");
        // The two stretches meet in the same edge (and the same slope feet).
        ExpectSamePoint(WorldVertex(segments[0], 2), WorldVertex(segments[1], 0), "shared");
        ExpectSamePoint(WorldVertex(segments[0], 3), WorldVertex(segments[1], 1), "shared");
        if (raised) {
            // Slope feet at the outer width (slopeWidth1 = 2: 50 units each side), on the ground.
            ExpectSamePoint(WorldVertex(segments[0], 4), {1050, 10, 500}, "foot");
            ExpectSamePoint(WorldVertex(segments[0], 6), WorldVertex(segments[1], 4), "shared");
            ExpectSamePoint(WorldVertex(segments[0], 7), WorldVertex(segments[1], 5), "shared");
        }
        RemovePieces(land_, net);
    }
}

TEST_F(RoadNetTest, AtABendTheSidesAreAveragedSoTheEdgesStillMeet) {
    Net net = MakeNet(0, {{20, 10, 1, 2}, {20, 12, 1, 2}, {22, 14, 1, 2}});
    land_.BuildNet(net);
    const auto segments = Segments(land_, &net);
    ASSERT_EQ(segments.size(), 2u);
    for (auto [end, start] : {std::pair{2, 0}, {3, 1}, {6, 4}, {7, 5}})
        ExpectSamePoint(WorldVertex(segments[0], end), WorldVertex(segments[1], start), "shared");
    // The side at the bend points half-way between the two stretches' sides.
    const Vector3 side = {WorldVertex(segments[0], 3).x - 1000, 0, WorldVertex(segments[0], 3).z - 600};
    EXPECT_NEAR(side.z / side.x, -tanf(float(M_PI) / 8), 1e-4);
    RemovePieces(land_, net);
}

TEST_F(RoadNetTest, RaisedRoadsStayAboveTheGroundAndEndInCaps) {
    // A road 0 units high is lifted by the engine's road lift; its caps close both ends.
    Net net = MakeNet(0, {{20, 10, 1, 0}, {20, 12, 1, 0}});
    land_.BuildNet(net);
    const auto pieces = PiecesOf(land_, &net);
    ASSERT_EQ(pieces.size(), 3u);
    std::vector<const ShapeDrawable*> caps;
    for (const ShapeDrawable* p : pieces)
        if (IsCap(p)) caps.push_back(p);
    ASSERT_EQ(caps.size(), 2u);
    const Vector3 segmentOrigin{1000, 0, 550};
    std::vector<float> capEnds;
    for (const ShapeDrawable* cap : caps) {
        ExpectSamePoint(cap->transform.Translation(), segmentOrigin, "cap origin");
        EXPECT_EQ(cap->shape->flags, 0x2000008u);
        EXPECT_EQ(cap->shape->nFaces, 2);
        EXPECT_NEAR(WorldVertex(cap, 0).y, 0.1f, 1e-6);
        EXPECT_NEAR(WorldVertex(cap, 2).y, 0, 1e-6);
        capEnds.push_back(WorldVertex(cap, 0).z);
        // The cap's normal points from its node along the road.
        EXPECT_FLOAT_EQ(cap->shape->normals[0].z, WorldVertex(cap, 0).z < 550 ? 1.0f : -1.0f);
    }
    std::sort(capEnds.begin(), capEnds.end());
    EXPECT_FLOAT_EQ(capEnds[0], 500);
    EXPECT_FLOAT_EQ(capEnds[1], 600);
}

TEST_F(RoadNetTest, SmallNetsAndRebuilds) {
    Net empty = MakeNet(0, {});
    Net single = MakeNet(0, {{5, 5, 1, 1}});
    Net pair = MakeNet(0, {{5, 5, 1, 1}, {5, 8, 1, 1}});
    Net strip = MakeNet(2, {{5, 5, 1, 0}, {8, 5, 1, 0}});
    for (Net* net : {&empty, &single, &pair, &strip}) land_.BuildNet(*net);
    EXPECT_EQ(PiecesOf(land_, &empty).size(), 0u);
    EXPECT_EQ(PiecesOf(land_, &single).size(), 0u);
    EXPECT_EQ(PiecesOf(land_, &pair).size(), 3u);  // one stretch and both caps
    EXPECT_EQ(PiecesOf(land_, &strip).size(), 1u);
    // A rebuild replaces the net's own pieces and leaves the others alone.
    land_.BuildNet(pair);
    land_.BuildNet(pair);
    EXPECT_EQ(PiecesOf(land_, &pair).size(), 3u);
    EXPECT_EQ(PiecesOf(land_, &strip).size(), 1u);
}

TEST_F(RoadNetTest, NetSectionReadsAndWritesBackTheSameBytes) {
    WrpBytes bytes;
    // Derived fields as the builder makes them: outer width 2 (heights up to 5), v 0.1 per
    // grid unit of path; reserved words kept.
    bytes.NetHeader("data\\road.pac", 1, 2, 1, 5, 0.1f)
        .Node(10, 10, 1, 3, 2, 0, 0xDEADBEEF, 42)
        .Node(10, 20, 1.5f, 5, 2, 1)
        .NodeEnd();
    bytes.NetHeader("EndOfNetsX", 2, 1, 1, 1, 1).NodeEnd();  // only the whole name ends
    bytes.EndOfNets();
    auto in = bytes.Stream();
    EXPECT_EQ(land_.ReadNet(in), 0);
    EXPECT_EQ(land_.ReadNet(in), 0);
    EXPECT_EQ(land_.ReadNet(in), 1);
    ASSERT_NE(land_.nets[1], nullptr);
    EXPECT_STREQ(land_.nets[1]->name, "EndOfNetsX");
    EXPECT_TRUE(land_.nets[1]->nodes.empty());
    EXPECT_EQ(land_.nets[2], nullptr);
    EXPECT_EQ(land_.nets[0]->slopeWidth1, 2);  // header order: type, width 1, width 0
    EXPECT_EQ(land_.nets[0]->slopeWidth0, 1);
    EXPECT_EQ(PiecesOf(land_, land_.nets[0].get()).size(), 3u);
    EXPECT_EQ(WrittenNets(land_), bytes.Str());
}

TEST_F(RoadNetTest, The257thNetIsBuiltButNotKept) {
    WrpBytes bytes, expected;
    for (int i = 0; i < 257; ++i) {
        WrpBytes net;
        // append, not "n" + ...: gcc 12 at -O3 warns falsely about the latter here
        net.NetHeader(std::string("n").append(std::to_string(i)), 2, 1, 1, 1, 0).Node(1, 1, 1, 0, 1).Node(1, 3, 1, 0, 1).NodeEnd();
        bytes.bytes.insert(bytes.bytes.end(), net.bytes.begin(), net.bytes.end());
        if (i < 256) expected.bytes.insert(expected.bytes.end(), net.bytes.begin(), net.bytes.end());
    }
    bytes.EndOfNets();
    expected.EndOfNets();
    auto in = bytes.Stream();
    EXPECT_EQ(ReadAllNets(land_, in), 1);
    EXPECT_STREQ(land_.nets[255]->name, "n255");
    ASSERT_EQ(land_.overflowNets.size(), 1u);
    EXPECT_STREQ(land_.overflowNets[0]->name, "n256");
    EXPECT_EQ(PiecesOf(land_, land_.overflowNets[0].get()).size(), 1u);
    EXPECT_EQ(WrittenNets(land_), expected.Str());
}

TEST_F(RoadNetTest, DamagedNetRecords) {
    {
        // A node list cut short: the nodes read so far stay, unbuilt.
        WrpBytes bytes;
        bytes.NetHeader("n", 2, 1, 1, 1, 1).Node(1, 1, 1, 0).Node(1, 3, 1, 0);
        bytes.bytes.resize(bytes.bytes.size() - 1);
        auto in = bytes.Stream();
        EXPECT_EQ(land_.ReadNet(in), -1);
        ASSERT_NE(land_.nets[0], nullptr);
        EXPECT_EQ(land_.nets[0]->nodes.size(), 1u);
        EXPECT_TRUE(PiecesOf(land_, land_.nets[0].get()).empty());
    }
    {
        // A name without its terminator.
        WrpBytes bytes;
        bytes.NetHeader(std::string(44, 'n'), 2, 1, 1, 1, 1).NodeEnd();
        auto in = bytes.Stream();
        EXPECT_EQ(land_.ReadNet(in), -1);
        EXPECT_EQ(land_.nets[1], nullptr);
    }
}

TEST_F(RoadNetTest, NodesThatAreNotNumbersAreKeptButBuildNothing) {
    const float nan = std::nanf(""), inf = INFINITY;
    WrpBytes bytes;
    bytes.NetHeader("n", 2, 1, 1, 1, 0)
        .Node(10, 10, 1, 0, 1)
        .Node(nan, 12, 1, 0, 1)
        .Node(10, 14, 1, 0, 1)
        .Node(10, 16, 1, 0, 1)
        .Node(10, 18, 1, inf, 1)
        .NodeEnd()
        .EndOfNets();
    auto in = bytes.Stream();
    EXPECT_EQ(ReadAllNets(land_, in), 1);
    ASSERT_EQ(land_.nets[0]->nodes.size(), 5u);
    // Only the stretch between the two good nodes 2 and 3 is built.
    const auto pieces = PiecesOf(land_, land_.nets[0].get());
    ASSERT_EQ(pieces.size(), 1u);
    ExpectSamePoint(pieces[0]->transform.Translation(), {500, 0, 750}, "origin");
    EXPECT_EQ(WrittenNets(land_), bytes.Str());
}

TEST_F(RoadNetTest, MoveNearestNodeMovesOneNodeAndKeepsItOnTheMap) {
    EXPECT_FLOAT_EQ(land_.MoveNearestNode({7, 8, 9}, {50, 0, 0}).x, 7);  // no nets: unchanged

    land_.nets[0] = std::make_unique<Net>(MakeNet(2, {{10, 10, 1, 0}, {10, 12, 1, 0}}));
    land_.nets[1] = std::make_unique<Net>(MakeNet(2, {{100, 100, 1, 0}, {126, 100, 1, 0}}));
    for (int n = 0; n < 2; ++n) land_.BuildNet(*land_.nets[n]);
    land_.Height(100, 127) = 20;

    Vector3 moved = land_.MoveNearestNode({6250, 0, 4990}, {50, 100, -50});
    const NetNode& node = land_.nets[1]->nodes[1];
    EXPECT_FLOAT_EQ(node.x, 127);
    EXPECT_FLOAT_EQ(node.z, 99);
    EXPECT_FLOAT_EQ(node.height, 2);
    ExpectSamePoint(moved, {6350, land_.GroundHeightAt(6350, 4950), 4950}, "moved");
    ExpectSamePoint(Segments(land_, land_.nets[1].get())[0]->transform.Translation(),
                    {(5000 + 6350) / 2.0f, moved.y / 2, (5000 + 4950) / 2.0f}, "rebuilt");
    EXPECT_FLOAT_EQ(land_.nets[0]->nodes[0].x, 10);

    // Dragged past the edge it stops there, still in its net.
    moved = land_.MoveNearestNode(moved, {1e6f, 0, -1e6f});
    EXPECT_FLOAT_EQ(node.x, 128);
    EXPECT_FLOAT_EQ(node.z, 0);
    EXPECT_EQ(land_.nets[1]->nodes.size(), 2u);
    EXPECT_FLOAT_EQ(moved.x, 6400);
    EXPECT_FLOAT_EQ(moved.z, 0);
}

TEST_F(RoadNetTest, RefreshAreaSetsShapesOnTheGroundAndRebuildsTheNetsThere) {
    InWorldDirectory directory;
    land_.AddPlacedShape(1025, 30, 1025, 0, "data3d\\house.p3d");  // 30 above the ground
    land_.AddPlacedShape(5025, 30, 5025, 0, "data3d\\house.p3d");  // outside the area
    land_.nets[0] = std::make_unique<Net>(MakeNet(2, {{19, 20, 1, 0}, {22, 20, 1, 0}}));
    land_.BuildNet(*land_.nets[0]);
    for (int z = 15; z < 26; ++z)
        for (int x = 15; x < 26; ++x) land_.Height(z, x) = 40;

    land_.RefreshArea(1025, 1025, 100);
    std::vector<float> shapeHeights;
    for (const PlacedList& cell : land_.cells)
        for (const auto& d : cell.items)
            if (d->shape->name[0]) shapeHeights.push_back(d->transform.Translation().y);
    EXPECT_EQ(shapeHeights, (std::vector<float>{40, 30}));
    const auto pieces = PiecesOf(land_, land_.nets[0].get());
    ASSERT_EQ(pieces.size(), 1u);
    for (int32_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(WorldVertex(pieces[0], i).y, 40) << i;
}

}  // namespace
