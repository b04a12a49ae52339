// SPDX-License-Identifier: GPL-3.0-or-later
// A save killed at any moment leaves the world file whole: the old world or the new one.
// OSTREL_KILL_SAVES (kills, default 200), OSTREL_KILL_SHAPES (placed shapes, default 200),
// OSTREL_KILL_SEED and OSTREL_KILL_FOLDER (where the world is saved) set the run; `make soak`
// kills saves of a large world.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "landscape/landscape.h"
#include "landscape/wrp_fixture.h"
#include "shapes/test_engine.h"

namespace {

// A killed process leaves in the files what the kernel already has, whether synced or not, so
// a memory-backed folder (where there is one) shows the same as a disk, only faster.
std::string KillFolder() {
    const char* chosen = getenv("OSTREL_KILL_FOLDER");
    std::error_code error;
    const std::string parent = chosen && *chosen                                  ? chosen
                               : std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm"
                                                                                  : "Worlds";
    return std::filesystem::absolute(parent).string() + "/ostrel-kill-" + std::to_string(getpid());
}

uint64_t EnvOr(const char* name, uint64_t fallback) {
    const char* text = getenv(name);
    return text && *text ? strtoull(text, nullptr, 10) : fallback;
}

std::string SavedBytes(Landscape& land) {
    std::ostringstream out(std::ios::binary);
    EXPECT_EQ(land.WriteWorld(out), 0);
    return out.str();
}

// Rolling hills and `shapes` houses spread over the map; `variant` shifts both, so the two
// worlds differ in every block of the file and in length.
void BuildWorld(Landscape& land, int shapes, int variant) {
    for (int z = 0; z < Landscape::GridSize; ++z)
        for (int x = 0; x < Landscape::GridSize; ++x)
            land.SetHeight(z, x, float((x * 7 + z * 13 + variant * 101) % 900));
    for (int i = 0; i < shapes + variant * 37; ++i) {
        const float x = 25.0f + float((i * 97 + variant * 11) % 6350);
        const float z = 25.0f + float((i * 53 + variant * 29) % 6350);
        land.AddPlacedShape(x, land.GroundHeightAt(x, z), z, float(i % 360), "data3d\\house.p3d");
    }
}

// The fate of one save and the files beside the world it left.
struct SaveOutcome {
    bool killed = false;          // else the save ended before the kill
    bool leftOld = false;         // the world file is still the one the save replaces
    bool leftTemp = false;        // killed between creating "<name>.tmp" and its rename
    bool leftBackupTemp = false;  // the same for the backup copy "<name>.bak.tmp"
};

class WorldSaveKillTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::remove_all(folder_);
        ASSERT_TRUE(std::filesystem::create_directories(folder_));
        const int shapes = int(EnvOr("OSTREL_KILL_SHAPES", 200));
        BuildWorld(worldA_, shapes, 0);
        BuildWorld(worldB_, shapes, 1);
        bytesA_ = SavedBytes(worldA_);
        bytesB_ = SavedBytes(worldB_);
        ASSERT_NE(bytesA_, bytesB_);
        ASSERT_TRUE(worldA_.TrySaveWorld(name_));
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // A child saves `world` and is killed `delay` after it starts, if it has not ended by then.
    SaveOutcome KillSavingChild(Landscape& world, std::chrono::microseconds delay) {
        const pid_t child = fork();
        if (child == 0) _exit(world.TrySaveWorld(name_) ? 0 : 2);
        std::this_thread::sleep_for(delay);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        SaveOutcome outcome;
        outcome.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        EXPECT_TRUE(outcome.killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
            << "the save failed";
        outcome.leftTemp = FileExists(path_ + ".tmp");
        outcome.leftBackupTemp = FileExists(path_ + ".bak.tmp");
        return outcome;
    }

    // The world file is the old world or the new one, whole, and loads; the backup is whole.
    void ExpectWholeWorlds(SaveOutcome& outcome, const std::string& old, const std::string& saved) {
        const std::string file = ReadFileBytes(path_);
        EXPECT_TRUE(file == old || file == saved) << "world file of " << file.size() << " bytes";
        EXPECT_TRUE(outcome.killed || file == saved);
        outcome.leftOld = file == old;
        const std::string backup = ReadFileBytes(path_ + ".bak");
        EXPECT_TRUE(backup == bytesA_ || backup == bytesB_) << "backup of " << backup.size() << " bytes";
        std::ifstream in(path_, std::ios::binary);
        Landscape loaded(&engine_);
        EXPECT_EQ(loaded.ReadWorld(in), 0);
    }

    // Whatever a kill left behind, the next save goes through and cleans up.
    void ExpectSaveSucceeds(Landscape& world, const std::string& bytes) {
        EXPECT_TRUE(world.TrySaveWorld(name_));
        EXPECT_EQ(ReadFileBytes(path_), bytes);
        EXPECT_FALSE(FileExists(path_ + ".tmp"));
        EXPECT_FALSE(FileExists(path_ + ".bak.tmp"));
    }

    // The average time of `steps` runs of `step`, in microseconds.
    template <class Step>
    int64_t AverageUs(int steps, Step step) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < steps; ++i) step(i);
        const auto total = std::chrono::steady_clock::now() - start;
        return std::chrono::duration_cast<std::chrono::microseconds>(total).count() / steps;
    }

    InWorldDirectory directory_;
    RecordingEngine engine_;
    Landscape worldA_{&engine_};
    Landscape worldB_{&engine_};
    std::string bytesA_, bytesB_;
    const std::string folder_ = KillFolder();
    const std::string path_ = folder_ + "/w.wrp";
    const char* name_ = path_.c_str();
};

TEST_F(WorldSaveKillTest, AKilledSaveLeavesTheOldWorldOrTheNewOneAndTheNextSaveWorks) {
    const uint64_t kills = EnvOr("OSTREL_KILL_SAVES", 200);
    const uint64_t seed = EnvOr("OSTREL_KILL_SEED", uint64_t(std::random_device{}()));
    // A save in a fresh child, from the fork to its end: the span the kills are spread over.
    const int64_t saveUs = AverageUs(4, [&](int i) {
        const pid_t child = fork();
        if (child == 0) _exit((i % 2 ? worldA_ : worldB_).TrySaveWorld(name_) ? 0 : 2);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    });
    std::printf(
        "Kill seed %llu (OSTREL_KILL_SEED), %llu kills in %s, worlds of %zu and %zu bytes, "
        "a save takes %lld us\n",
        (unsigned long long)seed, (unsigned long long)kills, folder_.c_str(), bytesA_.size(),
        bytesB_.size(), (long long)saveUs);
    std::mt19937_64 random(seed);
    // The kills fall anywhere in a span that follows how long saves take on this machine now:
    // it shrinks when a save ends before its kill and grows slowly otherwise.
    double spanUs = double(saveUs);
    int finished = 0, leftOld = 0, leftTemp = 0, leftBackupTemp = 0;
    for (uint64_t kill = 0; kill < kills && !HasFailure(); ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill) + ", seed " + std::to_string(seed));
        // The world on disk is A after even kills, B after odd ones; the child saves the other.
        Landscape& next = kill % 2 ? worldA_ : worldB_;
        const std::string& old = kill % 2 ? bytesB_ : bytesA_;
        const std::string& saved = kill % 2 ? bytesA_ : bytesB_;
        const auto delay = std::uniform_int_distribution<int64_t>(0, int64_t(spanUs))(random);
        SaveOutcome outcome = KillSavingChild(next, std::chrono::microseconds(delay));
        spanUs *= outcome.killed ? 1.02 : 0.9;
        ExpectWholeWorlds(outcome, old, saved);
        finished += !outcome.killed;
        leftOld += outcome.leftOld;
        leftTemp += outcome.leftTemp;
        leftBackupTemp += outcome.leftBackupTemp;
        ExpectSaveSucceeds(next, saved);
    }
    std::printf(
        "%llu saves: %d ended before the kill; of the killed, %d left the old world and "
        "%d the new one; %d left a .tmp, %d a .bak.tmp\n",
        (unsigned long long)kills, finished, leftOld, int(kills) - finished - leftOld,
        leftTemp, leftBackupTemp);
    // Kills that all fell before or after the writing would have shown nothing.
    EXPECT_GT(leftTemp + leftBackupTemp, 0);
}

}  // namespace
