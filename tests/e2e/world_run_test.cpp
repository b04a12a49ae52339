// SPDX-License-Identifier: GPL-3.0-or-later
// Whole runs with the World on the generated data, each in its own copy of the data set (an
// editor run writes the world file): what the first frame shows, the world file after an
// editor run, the object log, and what a fatal error leaves behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/program.h"
#include "core/app_flags.h"
#include "core/report_error.h"
#include "engine/engine_dd.h"
#include "engine/soft_engine.h"
#include "landscape/landscape.h"
#include "platform/headless/headless.h"
#include "platform/key_codes.h"
#include "program_run.h"
#include "world/world.h"

namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class WorldRunTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = FreshTestDirectory("ostrel-world-", true);
        world_ = dir_ / "Worlds" / "test.wrp";
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the program in this process (call inside EXPECT_EXIT: a run ends the process) in
    // the copy; `afterFrame` is called as each frame of the main loop is presented, with its
    // number (from 0, as -input and -screenshot count).
    void Run(std::vector<std::string> args, std::function<void(int, const platform::PresentedFrame&)> afterFrame = {}) {
        if (!afterFrame) RunProgramIn(dir_, std::move(args));
        // The presented frame is kept for the watch, which comes after the present.
        platform::Headless().keepLastFrame = true;
        RunProgramIn(dir_, std::move(args), [afterFrame = std::move(afterFrame)](const FrameSeen& seen) {
            afterFrame(seen.number, platform::Headless().lastFrame);
        });
    }

    fs::path dir_;
    fs::path world_;
};

// Writes the frame as raw 16-bit pixels for the test to look at after the run.
void SaveFrame(const platform::PresentedFrame& frame, const fs::path& path) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(frame.pixels.data()), std::streamsize(frame.pixels.size() * 2));
}

TEST_F(WorldRunTest, LevelViewShowsTerrainBelowTheHorizonAndSkyAbove) {
    // The run starts looking down by 0.5 rad, with the horizon above the frame: Page Up
    // raises the view, by 0.2 in the first step (0.2 s) and 0.016 in each 16 ms frame after
    // it, so the 20th frame (frame 19) looks level.
    const fs::path shot = dir_ / "frame.raw";
    EXPECT_EXIT(
        {
            platform::Headless().keys[KeyPageUp] = 0x80;
            Run({"-headless", "-frames=20"}, [&](int n, const platform::PresentedFrame& f) {
                if (n == 19) SaveFrame(f, shot);
            });
        },
        testing::ExitedWithCode(0), "");
    const std::string bytes = ReadBytes(shot);
    ASSERT_EQ(bytes.size(), 320u * 200 * 2);
    const auto* pixels = reinterpret_cast<const uint16_t*>(bytes.data());
    const uint16_t sky = EngineDD::ClearColour(PixelFormat::Rgb565());
    // Share of sky-coloured pixels and number of distinct colours in a band of rows.
    auto band = [&](int y0, int y1, double& skyShare, size_t& colours) {
        std::set<uint16_t> seen;
        int skyCount = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < 320; ++x) {
                const uint16_t p = pixels[y * 320 + x];
                skyCount += p == sky;
                seen.insert(p);
            }
        skyShare = double(skyCount) / ((y1 - y0) * 320);
        colours = seen.size();
    };
    double topSky = 0, bottomSky = 0;
    size_t topColours = 0, bottomColours = 0;
    band(0, 6, topSky, topColours);
    band(100, 200, bottomSky, bottomColours);
    EXPECT_GT(topSky, 0.9) << "the top rows are sky";
    EXPECT_LT(bottomSky, 0.01) << "the lower half is ground";
    EXPECT_GT(bottomColours, 30u) << "textured and lit, not flat";
}

TEST_F(WorldRunTest, EditorRunSavesTheWorldAndLogsTheCursor) {
    const std::string generated = ReadBytes(world_);
    // The script glides the cursor 10 units along +x in frame 1 (1/6 unit a mouse count).
    { std::ofstream(dir_ / "glide.txt") << "1-1 mouse=60,0\n"; }
    EXPECT_EXIT(Run({"-headless", "-editor", "-frames=3", "-log=run.csv", "-input=glide.txt"}),
                testing::ExitedWithCode(0), "");
    // Saved through a new file: the old world is kept beside it.
    ASSERT_TRUE(fs::exists(dir_ / "Worlds" / "test.wrp.bak"));
    EXPECT_TRUE(ReadBytes(dir_ / "Worlds" / "test.wrp.bak") == generated);
    EXPECT_FALSE(fs::exists(dir_ / "Worlds" / "test.wrp.tmp"));
    ASSERT_FALSE(ReadBytes(world_).empty());

    // The object log: the header, then the cursor once per simulated frame, numbered as the
    // script numbers it: at its start point in frame 0, 10 further along x from frame 1 on,
    // yaw 0 and pitch 0.5, at rest.
    std::ifstream log(dir_ / "run.csv");
    std::string line;
    std::getline(log, line);
    EXPECT_EQ(line, "frame,time,object,x,y,z,heading,pitch,bank,vx,vy,vz");
    int lines = 0;
    while (std::getline(log, line)) {
        ++lines;
        int frame = 0, object = -1;
        float time, x, y, z, heading, pitch, bank, vx, vy, vz;
        ASSERT_EQ(sscanf(line.c_str(), "%d,%f,%d,%f,%f,%f,%f,%f,%f,%f,%f,%f", &frame, &time, &object, &x, &y, &z,
                         &heading, &pitch, &bank, &vx, &vy, &vz),
                  12)
            << line;
        EXPECT_EQ(frame, lines - 1);
        EXPECT_EQ(object, 0);
        EXPECT_EQ(x, frame == 0 ? 2525 : 2535) << line;
        EXPECT_EQ(z, 2925);
        EXPECT_EQ(pitch, 0.5f);
        EXPECT_EQ(vx, 0);
    }
    EXPECT_EQ(lines, 3);
}

TEST_F(WorldRunTest, SecondEditorRunWithoutEditsChangesNoByte) {
    EXPECT_EXIT(Run({"-headless", "-editor", "-frames=3"}), testing::ExitedWithCode(0), "");
    const std::string saved = ReadBytes(world_);
    ASSERT_FALSE(saved.empty());
    EXPECT_EXIT(Run({"-headless", "-editor", "-frames=3"}), testing::ExitedWithCode(0), "");
    EXPECT_TRUE(ReadBytes(world_) == saved);
}

// Playing back an editor recording replays its edits but leaves the world file alone: the
// user's world stays, and so does the recording's match with it.
TEST_F(WorldRunTest, PlayedBackEditorRunDoesNotSaveTheWorld) {
    const std::string generated = ReadBytes(world_);
    { std::ofstream(dir_ / "edit.txt") << "0-0 key=F3\n2-2 button=left mouse=0,40\n"; }  // raises the land
    EXPECT_EXIT(Run({"-headless", "-editor", "-frames=6", "-input=edit.txt", "-record=edit.rec"}),
                testing::ExitedWithCode(0), "");
    ASSERT_FALSE(ReadBytes(world_) == generated) << "the recorded run should have saved an edited world";
    // The world as the recording was made against it, with no backup beside it.
    fs::rename(dir_ / "Worlds" / "test.wrp.bak", world_);
    EXPECT_EXIT(Run({"-headless", "-editor", "-playback=edit.rec"}), testing::ExitedWithCode(0), "");
    EXPECT_TRUE(ReadBytes(world_) == generated);
    EXPECT_FALSE(fs::exists(dir_ / "Worlds" / "test.wrp.bak"));
}

// The save at the end of an editor run fails (the new file cannot be made): the old world
// stays, the run's world goes to the .recover file, and the message says so.
TEST_F(WorldRunTest, FailedSaveAtTheEndLeavesTheWorldAndRecoversTheEdits) {
    const std::string generated = ReadBytes(world_);
    fs::create_directory(dir_ / "Worlds" / "test.wrp.tmp");
    EXPECT_EXIT(Run({"-headless", "-editor", "-frames=2"}), testing::ExitedWithCode(1),
                "Cannot save world 'Worlds\\\\test\\.wrp'\nYour edits were saved to 'Worlds\\\\test\\.wrp\\.recover'\\.");
    EXPECT_TRUE(ReadBytes(world_) == generated);
    EXPECT_FALSE(ReadBytes(dir_ / "Worlds" / "test.wrp.recover").empty());
}

TEST_F(WorldRunTest, PlayRunNeverWritesTheWorldFile) {
    const auto before = fs::last_write_time(world_);
    EXPECT_EXIT(Run({"-headless", "-frames=2"}), testing::ExitedWithCode(0), "");
    EXPECT_EQ(fs::last_write_time(world_), before);
    EXPECT_FALSE(fs::exists(dir_ / "Worlds" / "test.wrp.bak"));
}

// A fatal error in an editor run after one height was raised: on the main thread the edit
// goes to the .recover file and the message names it; on another thread nothing is written.
// Either way the world file keeps its bytes.
TEST_F(WorldRunTest, FatalErrorKeepsTheWorldFileAndRecoversTheEditsOnTheMainThread) {
    const std::string generated = ReadBytes(world_);
    constexpr int32_t X = 40, Z = 70;
    for (bool mainThread : {true, false}) {
        fs::remove(dir_ / "Worlds" / "test.wrp.recover");
        EXPECT_EXIT(Run({"-headless", "-editor"},
                        [&](int n, const platform::PresentedFrame&) {
                            if (n != 1) return;
                            currentWorld->landscape->Height(Z, X) += 100;
                            if (mainThread) ReportError("Test failure.");
                            std::thread([] { ReportError("Test failure."); }).join();
                        }),
                    testing::ExitedWithCode(1),
                    mainThread ? "Test failure\\.\nYour edits were saved to 'Worlds\\\\test\\.wrp\\.recover'\\."
                               : "Test failure\\.");
        EXPECT_TRUE(ReadBytes(world_) == generated);
        EXPECT_FALSE(fs::exists(dir_ / "Worlds" / "test.wrp.bak"));
        EXPECT_EQ(fs::exists(dir_ / "Worlds" / "test.wrp.recover"), mainThread);
        if (!mainThread) continue;
        // The raised vertex in the grid block (a 12-byte header, then 128 x 128 int16 file
        // values; a height is the value times 0.045, cut to an integer).
        const std::string recovered = ReadBytes(dir_ / "Worlds" / "test.wrp.recover");
        auto height = [&](const std::string& file) {
            int16_t value;
            memcpy(&value, file.data() + 12 + 2 * (Z * 128 + X), 2);
            return int(truncf(float(value) * 0.045f));
        };
        ASSERT_GT(recovered.size(), 12u + 2 * 128 * 128);
        EXPECT_EQ(height(recovered), height(generated) + 100);
    }
}

// A world as the program reads it: heights, named placed shapes and road nodes.
struct WorldSummary {
    struct Placed {
        std::string name;
        Vector3 at;
        float angle;  // degrees, as the file keeps it
    };
    std::vector<int16_t> heights;
    std::vector<Placed> placed;
    std::vector<std::vector<NetNode>> nets;
};

// Reads `fileName` (relative to `dir`) through the program's own Landscape, with an engine
// that lives only for the read (no thread is left for the forked runs).
WorldSummary ReadWorldSummary(const fs::path& dir, const char* fileName) {
    char cwd[4096];
    EXPECT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(chdir(dir.c_str()), 0);
    WorldSummary summary;
    platform::Start(true);
    {
        SoftEngineWindow engine(320, 200);
        Landscape land(&engine, fileName, true);
        summary.heights.assign(land.heights, land.heights + Landscape::GridSize * Landscape::GridSize);
        for (const PlacedList& cell : land.cells)
            for (const auto& d : cell.items) {
                if (!d->shape || d->shape->name[0] == 0) continue;
                const Matrix4& m = d->transform;
                summary.placed.push_back({d->shape->name, m.Translation(),
                                          float(atan2(m.m[0][2], m.m[2][2]) * -57.29577791868204)});
            }
        for (const auto& net : land.nets)
            if (net) summary.nets.push_back(net->nodes);
    }
    platform::Stop();
    EXPECT_EQ(chdir(cwd), 0);
    return summary;
}

float Distance2D(const Vector3& a, float x, float z) { return std::hypot(a.x - x, a.z - z); }

// The placed shape nearest to (x, z) with no other named shape within `clear` of it and none
// of the `avoid` points within `keepAway`.
const WorldSummary::Placed* IsolatedShapeNear(const WorldSummary& w, float x, float z, float clear,
                                              const std::vector<Vector3>& avoid, float keepAway) {
    const WorldSummary::Placed* best = nullptr;
    for (const auto& p : w.placed) {
        bool ok = true;
        for (const auto& q : w.placed)
            if (&q != &p && Distance2D(q.at, p.at.x, p.at.z) < clear) ok = false;
        for (const Vector3& a : avoid)
            if (Distance2D(a, p.at.x, p.at.z) < keepAway) ok = false;
        if (ok && (!best || Distance2D(p.at, x, z) < Distance2D(best->at, x, z))) best = &p;
    }
    return best;
}

// The road node nearest to `near` with no other node within `clear` of it and none of the
// `avoid` points within `keepAway`.
const NetNode* IsolatedNodeNear(const WorldSummary& w, const Vector3& near, float clear,
                                const std::vector<Vector3>& avoid, float keepAway) {
    auto distance = [](const NetNode& n, const Vector3& p) { return Distance2D(p, 50 * n.x, 50 * n.z); };
    const NetNode* best = nullptr;
    for (const auto& nodes : w.nets)
        for (const NetNode& n : nodes) {
            bool ok = true;
            for (const Vector3& a : avoid)
                if (distance(n, a) <= keepAway) ok = false;
            for (const auto& others : w.nets)
                for (const NetNode& o : others)
                    if (&o != &n && std::hypot(50 * (o.x - n.x), 50 * (o.z - n.z)) < clear) ok = false;
            if (ok && (!best || distance(n, near) < distance(*best, near))) best = &n;
        }
    return best;
}

// The road nodes of `after` are those of `before`, with `moved` (a node of `before`) moved
// by dx grid units along x.
void ExpectOnlyNodeMovedAlongX(const WorldSummary& before, const WorldSummary& after, const NetNode* moved,
                               float dx) {
    ASSERT_EQ(after.nets.size(), before.nets.size());
    int movedNodes = 0;
    for (size_t n = 0; n < before.nets.size(); ++n) {
        ASSERT_EQ(after.nets[n].size(), before.nets[n].size());
        for (size_t k = 0; k < before.nets[n].size(); ++k) {
            const NetNode& a = before.nets[n][k];
            const NetNode& b = after.nets[n][k];
            const bool isMoved = &a == moved;
            movedNodes += isMoved;
            EXPECT_NEAR(b.x, a.x + (isMoved ? dx : 0.0f), 1e-3f) << n << " " << k;
            EXPECT_EQ(b.z, a.z) << n << " " << k;
            EXPECT_EQ(b.width, a.width);
            EXPECT_EQ(b.height, a.height);
        }
    }
    EXPECT_EQ(movedNodes, 1);
}

// The mouse motion that glides the cursor (yaw 0, view distance 50: 1/6 unit a count) by
// (dx, dz).
std::string Glide(float dx, float dz) {
    return "mouse=" + std::to_string(lrintf(dx * 6)) + "," + std::to_string(lrintf(-dz * 6));
}

// The user's whole editing session from a script: raise the terrain under the cursor, move a
// shape and copy it, delete another, move a road node, quit. The saved world, read back by
// the program, shows exactly those changes; the old world is the .bak.
TEST_F(WorldRunTest, ScriptedEditsAreSavedAndNothingElse) {
    const std::string generated = ReadBytes(world_);
    const WorldSummary before = ReadWorldSummary(dir_, "Worlds\\test.wrp");
    // The cursor starts at (2525, 2925); the raised vertex is the nearest grid point.
    const int32_t gx = 50, gz = 58;
    const Vector3 vertex{50.0f * gx, 0, 50.0f * gz};
    const auto* moved = IsolatedShapeNear(before, vertex.x, vertex.z, 150, {vertex}, 250);
    ASSERT_NE(moved, nullptr);
    const Vector3 movedTo{moved->at.x + 10, 0, moved->at.z};
    const Vector3 copyAt{movedTo.x + 30, 0, movedTo.z};
    const auto* deleted = IsolatedShapeNear(before, moved->at.x, moved->at.z, 150, {vertex, moved->at, copyAt}, 300);
    ASSERT_NE(deleted, nullptr);
    // A road node with no other node within 60 and away from the other edits.
    const NetNode* node = IsolatedNodeNear(before, deleted->at, 60, {vertex, moved->at, deleted->at}, 300);
    ASSERT_NE(node, nullptr);
    const Vector3 nodeAt{50 * node->x, 0, 50 * node->z};

    // The cursor is at `cursor` before each glide; every action gets a frame of its own.
    Vector3 cursor = vertex;  // where the land edit snaps it
    std::ostringstream script;
    script << "0-0 key=F3\n"
           << "2-2 button=left mouse=0,40\n";  // +10 at the vertex
    script << "4-4 key=F1\n"
           << "5-5 " << Glide(moved->at.x - cursor.x, moved->at.z - cursor.z) << "\n"
           << "7-7 button=left mouse=60,0\n"  // the shape 10 units along +x
           << "9-9 mouse=180,0\n"             // the cursor 30 further
           << "11-11 key=KP0\n";
    cursor = copyAt;
    script << "13-13 " << Glide(deleted->at.x - cursor.x, deleted->at.z - cursor.z) << "\n"
           << "15-15 key=KPPeriod\n";
    cursor = deleted->at;
    script << "17-17 key=F2\n"
           << "18-18 " << Glide(nodeAt.x - cursor.x, nodeAt.z - cursor.z) << "\n"
           << "20-20 button=left mouse=60,0\n";  // the node 10 units along +x
    { std::ofstream(dir_ / "edits.txt") << script.str(); }
    EXPECT_EXIT(Run({"-headless", "-editor", "-frames=23", "-input=edits.txt"}), testing::ExitedWithCode(0), "");

    EXPECT_TRUE(ReadBytes(dir_ / "Worlds" / "test.wrp.bak") == generated);
    const WorldSummary after = ReadWorldSummary(dir_, "Worlds\\test.wrp");

    // Heights: the one vertex, 10 higher.
    ASSERT_EQ(after.heights.size(), before.heights.size());
    for (size_t i = 0; i < after.heights.size(); ++i) {
        const int expected = before.heights[i] + (i == size_t(gz * 128 + gx) ? 10 : 0);
        EXPECT_EQ(after.heights[i], expected) << "vertex " << i % 128 << ", " << i / 128;
    }

    // Placed shapes: one moved, one copy added, one deleted; the rest where they were.
    auto sameSpot = [](const WorldSummary::Placed& p, const std::string& name, float x, float z, float tolerance) {
        return p.name == name && std::fabs(p.at.x - x) <= tolerance && std::fabs(p.at.z - z) <= tolerance;
    };
    std::vector<WorldSummary::Placed> rest = after.placed;
    auto take = [&](const std::string& name, float x, float z, float tolerance) {
        auto it = std::find_if(rest.begin(), rest.end(), [&](const auto& p) { return sameSpot(p, name, x, z, tolerance); });
        if (it == rest.end()) return false;
        rest.erase(it);
        return true;
    };
    EXPECT_TRUE(take(moved->name, movedTo.x, movedTo.z, 0.05f)) << "moved " << moved->name;
    EXPECT_TRUE(take(moved->name, copyAt.x, copyAt.z, 0.5f)) << "copy of " << moved->name;
    ASSERT_EQ(rest.size(), before.placed.size() - 2);
    for (const auto& p : before.placed) {
        if (&p == moved || &p == deleted) continue;
        EXPECT_TRUE(take(p.name, p.at.x, p.at.z, 0)) << p.name << " at " << p.at.x << ", " << p.at.z;
    }
    EXPECT_TRUE(rest.empty());

    // Road nodes: one moved 10 units (0.2 grid units) along +x.
    ExpectOnlyNodeMovedAlongX(before, after, node, 0.2f);
}

}  // namespace
