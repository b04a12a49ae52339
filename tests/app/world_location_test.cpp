// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/world_location.h"
#include "test_folder.h"

namespace {
namespace fs = std::filesystem;

// A data folder, a user folder and a working directory of their own, with the working
// directory entered for the test.
class WorldLocationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.Made());
        fs::create_directories(work_);
        oldCwd_ = fs::current_path();
        fs::current_path(work_);
    }
    void TearDown() override { fs::current_path(oldCwd_); }
    static void Write(const std::string& path, const std::string& bytes) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    const TestFolder root_{"ostrel-world-location"};
    const std::string data_ = root_.File("data"), user_ = root_.File("user/Ostrel");
    const std::string work_ = root_.File("work");
    fs::path oldCwd_;
};

TEST_F(WorldLocationTest, UserFolderThenDataFolderAndEditedInstalledWorldsAreCopies) {
    Write(data_ + "/Worlds/test.wrp", "installed");
    Write(data_ + "/Worlds/hills.wrp", "installed hills");
    Write(user_ + "/Worlds/Hills.wrp", "mine");
    Write(work_ + "/here.wrp", "here");
    struct Case {
        std::string name;
        std::string dataFolder;
        bool editing;
        std::string path;
        std::string copyFrom;
    } cases[] = {
        // Inside a data set nothing moves, whatever exists elsewhere.
        {"Worlds\\test.wrp", "", true, "Worlds\\test.wrp", ""},
        {"Worlds\\test.wrp", data_, false, data_ + "/Worlds/test.wrp", ""},
        {"Worlds\\test.wrp", data_, true, user_ + "/Worlds/test.wrp", data_ + "/Worlds/test.wrp"},
        // The user's own copy wins, found without regard to case.
        {"worlds\\hills.wrp", data_, true, user_ + "/Worlds/Hills.wrp", ""},
        {"Worlds/hills.wrp", data_, false, user_ + "/Worlds/Hills.wrp", ""},
        {"here.wrp", data_, true, "here.wrp", ""},
        {"/abs/other.wrp", data_, true, "/abs/other.wrp", ""},
        // The data set's world named by its full path is still edited as a copy.
        {data_ + "/Worlds/test.wrp", data_, true, user_ + "/Worlds/test.wrp", data_ + "/Worlds/test.wrp"},
        // Found nowhere: the user's folder, where the load reports it missing.
        {"Worlds\\none.wrp", data_, true, user_ + "/Worlds/none.wrp", ""},
    };
    for (const Case& c : cases) {
        const WorldLocation where = LocateWorld(c.name, c.dataFolder, user_, c.editing);
        EXPECT_EQ(where.path, c.path) << c.name << " editing=" << c.editing;
        EXPECT_EQ(where.copyFrom, c.copyFrom) << c.name << " editing=" << c.editing;
    }

    // Started inside the installed data set, its worlds are still never edited in place.
    fs::current_path(data_);
    const WorldLocation inside = LocateWorld("Worlds\\test.wrp", data_, user_, true);
    EXPECT_EQ(inside.path, user_ + "/Worlds/test.wrp");
    EXPECT_EQ(inside.copyFrom, fs::weakly_canonical(data_ + "/Worlds/test.wrp").string());
}

TEST_F(WorldLocationTest, CopyMakesTheFoldersAndLeavesTheInstalledWorldAlone) {
    Write(data_ + "/Worlds/test.wrp", "installed");
    chmod((data_ + "/Worlds/test.wrp").c_str(), 0444);
    const WorldLocation where = LocateWorld("Worlds\\test.wrp", data_, user_, true);
    ASSERT_EQ(CopyInstalledWorld(where), "");
    EXPECT_EQ(Read(user_ + "/Worlds/test.wrp"), "installed");
    EXPECT_FALSE(fs::exists(user_ + "/Worlds/test.wrp.tmp"));
    const fs::perms copied = fs::status(user_ + "/Worlds/test.wrp").permissions();
    EXPECT_NE(copied & fs::perms::owner_write, fs::perms::none);  // the editor can save it
    // The next run finds the copy first.
    EXPECT_EQ(LocateWorld("Worlds\\test.wrp", data_, user_, true).copyFrom, "");

    // A user folder that cannot be made is a problem told, with nothing left behind.
    Write(root_.File("blocked"), "a file where a folder should be");
    const std::string problem = CopyInstalledWorld({root_.File("blocked/Worlds/test.wrp"), data_ + "/Worlds/test.wrp"});
    EXPECT_NE(problem, "");
    EXPECT_EQ(Read(data_ + "/Worlds/test.wrp"), "installed");
}

TEST(UserWorldFolderTest, ComesFromXdgDataHomeElseHome) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* folder;
    } cases[] = {
        {"/srv/data", "/home/u", "/srv/data/Ostrel"},
        {"", "/home/u", "/home/u/.local/share/Ostrel"},
        {nullptr, "/home/u", "/home/u/.local/share/Ostrel"},
    };
    const std::string oldXdg = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
    const std::string oldHome = getenv("HOME") ? getenv("HOME") : "";
    for (const Case& c : cases) {
        if (c.xdg)
            setenv("XDG_DATA_HOME", c.xdg, 1);
        else
            unsetenv("XDG_DATA_HOME");
        setenv("HOME", c.home, 1);
        EXPECT_EQ(UserWorldFolder(), c.folder);
    }
    if (oldXdg.empty())
        unsetenv("XDG_DATA_HOME");
    else
        setenv("XDG_DATA_HOME", oldXdg.c_str(), 1);
    setenv("HOME", oldHome.c_str(), 1);
}

}  // namespace
