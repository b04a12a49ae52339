// SPDX-License-Identifier: GPL-3.0-or-later
// The default world read back by the program's own Landscape, from a data directory made by
// the generators: every height, texture, placed shape and road net arrives as generated.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>

#include "landscape/landscape.h"
#include "mkdata/generator.h"
#include "mkdata/world_generator.h"
#include "mkdata/wrp_writer.h"
#include "shapes/test_engine.h"  // tests/shapes: an engine that draws nothing
#include "test_folder.h"
#include "textures/texture_bank.h"

std::map<std::string, GeneratorFunction>& Generators();

namespace {

// Suite setup generates the textures, the ground textures and the models once into one folder,
// then writes the default world into its Worlds subfolder. Each test then changes into that folder
// and builds a fresh texture bank, engine and Landscape, because the Landscape opens the world by
// a relative path.
class WorldReadBack : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        directory = std::make_unique<TestFolder>("ostrel-world");
        ASSERT_TRUE(directory->Made());
        ASSERT_TRUE(Generators().at("textures")(directory->Path()));
        ASSERT_TRUE(Generators().at("ground-textures")(directory->Path()));
        ASSERT_TRUE(Generators().at("models")(directory->Path()));
        // The generated world is kept in memory so that the tests can compare what the Landscape
        // reads against it.
        world = new wrp::World(worldgen::DefaultWorld());
        ASSERT_TRUE(wrp::WriteWorld(MakeDataSubdir(directory->Path(), "Worlds") + "test.wrp", *world));
    }
    // The world is freed before the folder is released. Both are static, so they live across every
    // test in the suite.
    static void TearDownTestSuite() {
        delete world;
        world = nullptr;
        directory.reset();
    }
    void SetUp() override {
        // getcwd with a null buffer allocates the string, so it is copied and freed right away.
        char* previous = getcwd(nullptr, 0);
        previousDirectory = previous;
        free(previous);
        ASSERT_EQ(chdir(directory->Path().c_str()), 0);
        // The engine is given the bank and the Landscape is given the engine, which is why
        // TearDown resets them in the reverse order.
        bank = std::make_unique<TextBankRamp>(nullptr, PixelFormat{}, size_t(16) << 20);
        engine = std::make_unique<RecordingEngine>(bank.get());
        // The name the program opens by default.
        land = std::make_unique<Landscape>(engine.get(), "Worlds\\test.wrp", false);
    }
    void TearDown() override {
        land.reset();
        engine.reset();
        bank.reset();
        ASSERT_EQ(chdir(previousDirectory.c_str()), 0);
    }

    static std::unique_ptr<TestFolder> directory;
    static wrp::World* world;
    std::string previousDirectory;
    std::unique_ptr<TextBankRamp> bank;
    std::unique_ptr<RecordingEngine> engine;
    std::unique_ptr<Landscape> land;
};

std::unique_ptr<TestFolder> WorldReadBack::directory;
wrp::World* WorldReadBack::world = nullptr;

TEST_F(WorldReadBack, GridAndTextureSlots) {
    for (size_t i = 0; i < world->heights.size(); ++i) {
        ASSERT_EQ(land->heights[i], world->heights[i]) << i;
        ASSERT_EQ(land->textureIndex[i], world->textureIndex[i]) << i;
    }
    for (int32_t slot = 0; slot < wrp::TextureSlots; ++slot) {
        const std::string& name = world->textureNames[slot];
        ASSERT_EQ(land->textures[slot] != nullptr, !name.empty()) << slot;
        if (!name.empty()) {
            EXPECT_STREQ(land->textures[slot]->Name(), name.c_str());
        }
    }
    // The border is sea: outside and along the edge the terrain is water at height 0.
    bool isWater = false;
    // Vertex (0, 64) lies on the edge of the grid, and the test expects it to report water at no
    // more than 5 units.
    EXPECT_EQ(land->SurfaceVertexHeight(0, 64, &isWater) <= 5.0f, true);
    EXPECT_TRUE(isWater);
}

TEST_F(WorldReadBack, PlacedShapesStandOnTheGroundWhereAndHowTheyWerePlaced) {
    // A multimap is used because many shapes share a name, such as trees.
    std::multimap<std::string, const wrp::PlacedShape*> expected;
    for (const wrp::PlacedShape& s : world->shapes) expected.insert({s.name, &s});
    size_t named = 0;
    for (const PlacedList& cell : land->cells)
        for (const auto& d : cell.items) {
            // Shapes with an empty name are the road pieces, which are counted in the road test
            // instead.
            if (d->shape->name[0] == 0) continue;
            ++named;
            const Vector3 at = d->transform.Translation();
            EXPECT_FLOAT_EQ(at.y, land->GroundHeightAt(at.x, at.z));
            // The placed shape of that name at that spot, turned the same way.
            bool found = false;
            const auto [first, last] = expected.equal_range(d->shape->name);
            for (auto it = first; it != last && !found; ++it) {
                const wrp::PlacedShape& s = *it->second;
                // Grid positions are multiplied by 50 to get world units, with a small tolerance
                // for rounding.
                if (std::fabs(s.x * 50 - at.x) > 1e-3f || std::fabs(s.z * 50 - at.z) > 1e-3f) continue;
                // The yaw is read back from the transform, and the degrees are converted to
                // radians for the comparison.
                const float front = std::atan2(-d->transform.m[0][2], d->transform.m[2][2]);
                const float wanted = s.rotationDegrees * 0.017453292f;
                // remainder wraps the difference into -pi..pi, so 359 degrees and -1 degree count
                // as the same turn.
                found = std::fabs(std::remainder(front - wanted, 6.2831853f)) < 1e-4f;
            }
            EXPECT_TRUE(found) << d->shape->name << " at " << at.x << "," << at.z;
        }
    // Together with each shape being found above, equal counts mean every generated shape arrived.
    EXPECT_EQ(named, world->shapes.size());
}

TEST_F(WorldReadBack, RoadNetsAreBuiltIntoPieces) {
    size_t nets = 0, expectedPieces = 0;
    for (const wrp::Net& net : world->nets) {
        const Net* read = land->nets[nets++].get();
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(std::string(read->name), net.name);
        EXPECT_EQ(read->roadType, net.roadType);
        ASSERT_EQ(read->nodes.size(), net.nodes.size());
        for (size_t i = 0; i < net.nodes.size(); ++i) {
            EXPECT_EQ(read->nodes[i].x, net.nodes[i].x);
            EXPECT_EQ(read->nodes[i].z, net.nodes[i].z);
            EXPECT_EQ(read->nodes[i].width, net.nodes[i].width);
        }
        const bool raised = net.roadType == 0 || net.roadType == 1;
        // Each net gives one piece per stretch between nodes, plus two end caps for road types 0
        // and 1. For example, a raised net of 5 nodes makes 4 + 2 = 6 pieces.
        expectedPieces += net.nodes.size() - 1 + (raised ? 2 : 0);
    }
    // The list of nets ends with a null entry just after the last net read.
    EXPECT_EQ(land->nets[nets], nullptr);
    size_t pieces = 0;
    for (const PlacedList& cell : land->cells)
        for (const auto& d : cell.items) pieces += d->shape->name[0] == 0;
    EXPECT_EQ(pieces, expectedPieces);
}

// Saving the untouched default world (as an editor run does) writes the very bytes it read:
// positions, angles and the derived road values are chosen to survive the round trip.
TEST_F(WorldReadBack, SavedUnchangedGivesTheSameBytes) {
    std::ostringstream out(std::ios::binary);
    ASSERT_EQ(land->WriteWorld(out), 0);
    std::vector<uint8_t> generated;
    ASSERT_TRUE(wrp::EncodeWorld(*world, generated));
    const std::string saved = out.str();
    ASSERT_EQ(saved.size(), generated.size());
    size_t firstDifference = saved.size();
    // The loop stops at the first byte that differs, so a failure reports where the two encodings
    // part.
    for (size_t i = 0; i < saved.size() && firstDifference == saved.size(); ++i)
        if (uint8_t(saved[i]) != generated[i]) firstDifference = i;
    EXPECT_EQ(firstDifference, saved.size());
}

}  // namespace
