// SPDX-License-Identifier: GPL-3.0-or-later
// Editor runs that end badly, each in its own copy of the data set: killed after an autosave
// (the next run restores it with R), and stopped by SIGTERM (the edits are saved, as at
// Escape). Also -new.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "landscape/landscape.h"
#include "program_run.h"
#include "textures/texture_bank.h"
#include "world/world.h"

namespace fs = std::filesystem;

namespace {

std::string ReadSaved(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Raises the land under the cursor's start in frames 2 to 4.
constexpr const char* RaiseLand = "0-0 key=F3\n2-4 button=left mouse=0,40\n";

class EditorSessionTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = FreshTestDirectory("ostrel-editor-", true);
        world_ = dir_ / "Worlds" / "test.wrp";
        autosave_ = dir_ / "Worlds" / "test.wrp.autosave";
        std::ofstream(dir_ / "ostrel.conf") << "Autosave Seconds=1\n";
        std::ofstream(dir_ / "edit.txt") << RaiseLand;
        setenv("OSTREL_SETTINGS", (dir_ / "ostrel.conf").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("OSTREL_SETTINGS");
        fs::remove_all(dir_);
    }

    // The program in a child process of its own, running until it is stopped.
    pid_t Start(std::vector<std::string> args) {
        const pid_t pid = fork();
        if (pid == 0) RunProgramIn(dir_, std::move(args));
        return pid;
    }

    // Waits (up to a minute) for the file to appear.
    static bool AppearsSoon(const fs::path& path) {
        for (int i = 0; i < 600 && !fs::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return fs::exists(path);
    }

    // The child's exit code, or -signal when a signal ended it.
    static int Wait(pid_t pid) {
        int status = 0;
        if (waitpid(pid, &status, 0) != pid) return -1000;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }

    fs::path dir_, world_, autosave_;
};

// A run killed outright after its edits were autosaved loses nothing: the next run offers
// them, R restores them, and its save at the end is the autosaved world.
TEST_F(EditorSessionTest, KilledRunIsRestoredWithR) {
    const std::string original = ReadSaved(world_);
    const pid_t pid = Start({"-headless", "-editor", "-input=edit.txt"});
    ASSERT_TRUE(AppearsSoon(autosave_));
    kill(pid, SIGKILL);
    EXPECT_EQ(Wait(pid), -SIGKILL);
    const std::string autosaved = ReadSaved(autosave_);
    ASSERT_NE(autosaved, original);
    EXPECT_EQ(ReadSaved(world_), original);

    std::ofstream(dir_ / "restore.txt") << "3-3 key=R\n";
    EXPECT_EXIT(RunProgramIn(dir_, {"-headless", "-editor", "-frames=8", "-input=restore.txt"}),
                testing::ExitedWithCode(0),
                "Unsaved edits from [0-9][0-9]:[0-9][0-9] found: press R to restore them");
    EXPECT_TRUE(ReadSaved(world_) == autosaved);
    EXPECT_FALSE(fs::exists(autosave_)) << "the normal save removes the autosave";
}

// A texture file that vanishes while the program runs, found gone by the loading thread,
// ends the run on the main thread's orderly path: its message, the edits of the stroke in
// frames 2 to 4 in "<world>.recover", and the world file as it was. The run records, so that
// the level queued after frame 8 is loaded before frame 9.
TEST_F(EditorSessionTest, TextureGoneBeforeItsQueuedLevelEndsTheRunWithTheEditsRecovered) {
    const std::string original = ReadSaved(world_);
    const FrameWatch removeATexture = [](const FrameSeen& seen) {
        if (seen.number != 8 || !seen.world) return;
        for (Texture* texture : seen.world->landscape->textures) {
            for (int32_t level = 0; texture && level < texture->LevelCount(); ++level) {
                if (texture->Level(level).block || texture->IsRequested(level)) continue;
                std::string file = texture->Name();
                std::replace(file.begin(), file.end(), '\\', '/');
                fs::remove(file);
                texture->RequestLevel(level);
                return;
            }
        }
    };
    EXPECT_EXIT(RunProgramIn(dir_, {"-headless", "-editor", "-frames=30", "-input=edit.txt", "-record=run.rec"},
                             removeATexture),
                testing::ExitedWithCode(1),
                "Cannot load texture data\\\\[^.]+\\.pac\\.\n(.|\n)*Your edits were saved to '[^']*test\\.wrp\\.recover'");
    EXPECT_EQ(ReadSaved(world_), original);
    const std::string recovered = ReadSaved(dir_ / "Worlds" / "test.wrp.recover");
    EXPECT_FALSE(recovered.empty());
    EXPECT_NE(recovered, original) << "the raised land";
}

// Without R the offer is only an offer: the edits stay in the autosave and the world file as
// it was, until a run saves normally.
TEST_F(EditorSessionTest, PlayRunLeavesTheAutosaveAlone) {
    std::ofstream(autosave_) << "not a world";
    EXPECT_EXIT(RunProgramIn(dir_, {"-headless", "-frames=3"}), testing::ExitedWithCode(0), "");
    EXPECT_EQ(ReadSaved(autosave_), "not a world");
}

// SIGTERM, SIGINT and SIGHUP end an editor run as closing the window does: the edits are
// saved and the run exits 0; a play run exits 0 without touching the world.
TEST_F(EditorSessionTest, StopSignalsSaveTheEditsAndExitZero) {
    const std::string original = ReadSaved(world_);
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        fs::remove(autosave_);
        const pid_t pid = Start({"-headless", "-editor", "-input=edit.txt"});
        ASSERT_TRUE(AppearsSoon(autosave_));
        const std::string autosaved = ReadSaved(autosave_);
        kill(pid, signalNumber);
        EXPECT_EQ(Wait(pid), 0);
        EXPECT_TRUE(ReadSaved(world_) == autosaved);
        EXPECT_FALSE(fs::exists(autosave_));
        std::ofstream(world_, std::ios::binary) << original;
    }
    const pid_t pid = Start({"-headless"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(pid, SIGTERM);
    EXPECT_EQ(Wait(pid), 0);
    EXPECT_TRUE(ReadSaved(world_) == original);
}

// -new makes a world the editor opens and saves; it never replaces a file.
TEST_F(EditorSessionTest, NewWorldIsMadeButNeverOverAFile) {
    EXPECT_EXIT(RunProgramIn(dir_, {"-headless", "-editor", "-new=25", "Worlds\\mine.wrp", "-frames=2"}),
                testing::ExitedWithCode(0), "");
    const std::string made = ReadSaved(dir_ / "Worlds" / "mine.wrp");
    ASSERT_FALSE(made.empty());
    EXPECT_EXIT(RunProgramIn(dir_, {"-headless", "-editor", "-new", "Worlds\\mine.wrp", "-frames=2"}),
                testing::ExitedWithCode(1), "Cannot make the new world 'Worlds.mine.wrp': a file of that name is there already");
    EXPECT_TRUE(ReadSaved(dir_ / "Worlds" / "mine.wrp") == made);
}

}  // namespace
