// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/file_buffer.h"
#include "core/file_path.h"
#include "test_folder.h"

namespace {

// A private temporary directory that is the working directory for the test, as the data
// directory is for the program.
class TempDirTest : public ::testing::Test {
protected:
    // Each test runs inside its own scratch folder, so the relative names it writes and resolves
    // stay there. The old directory is kept so that TearDown can go back to it.
    void SetUp() override {
        ASSERT_TRUE(dir_.Made());
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldCwd_ = cwd;
        ASSERT_EQ(chdir(dir_.Path().c_str()), 0);
    }
    // Going back matters because the working directory belongs to the whole process; later tests
    // would otherwise run inside a folder that TestFolder may remove.
    void TearDown() override { ASSERT_EQ(chdir(oldCwd_.c_str()), 0); }
    // An ASSERT here leaves only this helper, not the test, when the file cannot be opened.
    static void Write(const std::string& path, const std::string& bytes) {
        FILE* f = fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
    const TestFolder dir_{"ostrel-core"};
    std::string oldCwd_;
};

using FileBufferTest = TempDirTest;

// A missing file and a zero-length file are treated alike: `failed` set, no buffer, size 0.
TEST_F(FileBufferTest, MissingAndEmptyFilesFailWithNoData) {
    Write("empty.bin", "");
    for (const char* name : {"missing.bin", "empty.bin"}) {
        FileBuffer b;
        b.Load(name);
        EXPECT_TRUE(b.failed) << name;
        EXPECT_EQ(b.data, nullptr) << name;
        EXPECT_EQ(b.size, 0) << name;
    }
}

// The first four bytes are read little-endian as 0x04030201. The 4-byte read that follows finds
// only 3 bytes, so it must copy nothing (the 0xAA fill stays) and leave the position at 4.
TEST_F(FileBufferTest, ShortReadCopiesNothingAndLeavesPosition) {
    Write("seven.bin", std::string("\x01\x02\x03\x04\x05\x06\x07", 7));
    FileBuffer b;
    b.Load("seven.bin");
    ASSERT_FALSE(b.failed);
    ASSERT_EQ(b.size, 7);
    EXPECT_EQ(b.ReadInt32(), 0x04030201);
    EXPECT_FALSE(b.failed);

    uint8_t out[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    b.Read(out, 4);  // only 3 remain
    EXPECT_TRUE(b.failed);
    EXPECT_EQ(b.position, 4);
    for (uint8_t byte : out) EXPECT_EQ(byte, 0xAA);
    // Failed is sticky but later reads still work within bounds.
    EXPECT_EQ(b.ReadByte(), 5);
    EXPECT_TRUE(b.failed);
}

// ReadByte gives the byte as 0..255, so -1 can mark the end. Reading past the end sets `failed`
// without moving the position.
TEST_F(FileBufferTest, ReadByteAtEndReturnsMinusOne) {
    Write("one.bin", "\xFF");
    FileBuffer b;
    b.Load("one.bin");
    EXPECT_EQ(b.ReadByte(), 255);
    EXPECT_FALSE(b.failed);
    EXPECT_EQ(b.ReadByte(), -1);
    EXPECT_TRUE(b.failed);
    EXPECT_EQ(b.position, 1);
}

// Every case first seeks to 2. An offset outside 0..size (here 5 or -1) fails and keeps that
// position, while 0 and the size itself (4) are accepted.
TEST_F(FileBufferTest, SeekAcceptsZeroToSizeOnly) {
    Write("four.bin", "abcd");
    struct Case {
        int32_t offset;
        bool fails;
        int32_t position;
    } cases[] = {{0, false, 0}, {4, false, 4}, {5, true, 2}, {-1, true, 2}};
    for (const Case& c : cases) {
        FileBuffer b;
        b.Load("four.bin");
        b.Seek(2);
        b.Seek(c.offset);
        EXPECT_EQ(b.failed, c.fails) << c.offset;
        EXPECT_EQ(b.position, c.position) << c.offset;
    }
}

// Free twice on a buffer that never loaded anything must neither crash nor leave stale fields, and
// reading afterwards gives the end marker.
TEST_F(FileBufferTest, FreeOnEmptyBufferIsHarmless) {
    FileBuffer b;
    b.Free();
    b.Free();
    EXPECT_EQ(b.data, nullptr);
    EXPECT_EQ(b.size, 0);
    EXPECT_EQ(b.position, 0);
    EXPECT_EQ(b.ReadByte(), -1);
}

using FilePathTest = TempDirTest;

// Backslashes become slashes and each part of the name is matched without regard to case, giving
// the names as they are on disk. For a missing file the folders that exist take their real case
// and the missing last part keeps the case given.
TEST_F(FilePathTest, BackslashNamesAndCaseInsensitiveLookup) {
    ASSERT_EQ(mkdir("Data3D", 0755), 0);
    Write("Data3D/Cobra 01.P3D", "xyz");
    Write("exact.txt", "e");

    struct Case {
        const char* name;
        const char* resolved;
    } cases[] = {
        {"data3d\\cobra 01.p3d", "Data3D/Cobra 01.P3D"},
        {"DATA3D/COBRA 01.p3d", "Data3D/Cobra 01.P3D"},
        {"exact.txt", "exact.txt"},
        {"data3d\\missing.p3d", "Data3D/missing.p3d"},
    };
    for (const Case& c : cases) EXPECT_EQ(ResolveDataPath(c.name), c.resolved) << c.name;

    FileBuffer b;
    // Load resolves names the same way, so a mixed-case backslash name opens the 3-byte file.
    b.Load("data3d\\COBRA 01.p3d");
    EXPECT_FALSE(b.failed);
    EXPECT_EQ(b.size, 3);
    EXPECT_EQ(OpenDataFile("nothing\\here.bin", "rb"), nullptr);
}

// The data folder holds a matching file, and so does the working directory; the data folder's copy
// wins. A name found in neither is placed in the data folder with the case given.
TEST_F(FilePathTest, DataFolderComesFirstThenTheWorkingDirectory) {
    ASSERT_EQ(mkdir("installed", 0755), 0);
    ASSERT_EQ(mkdir("installed/Data2D", 0755), 0);
    Write("installed/Data2D/Title.pcc", "t");
    ASSERT_EQ(mkdir("data2d", 0755), 0);
    Write("data2d/title.pcc", "here");
    Write("mine.rec", "r");

    SetDataFolder(dir_.File("installed"));
    struct Case {
        const char* name;
        std::string resolved;
    } cases[] = {
        {"data2d\\title.pcc", dir_.File("installed/Data2D/Title.pcc")},
        {"mine.rec", "mine.rec"},                                      // found only here
        {"/etc/hostname", "/etc/hostname"},                            // absolute names stay
        {"data3d\\ship.p3d", dir_.File("installed/data3d/ship.p3d")},  // missing: named in the data folder
    };
    for (const Case& c : cases) EXPECT_EQ(ResolveDataPath(c.name), c.resolved) << c.name;
    // An empty data folder turns the lookup off, so the same name now resolves in the working
    // directory.
    SetDataFolder("");
    EXPECT_EQ(ResolveDataPath("data2d\\title.pcc"), "data2d/title.pcc");

    // An empty name means the working directory, which holds a lower-case data2d folder.
    EXPECT_TRUE(HoldsDataSet(""));
    EXPECT_FALSE(HoldsDataSet("installed"));  // Data2D: the program's folder name is exact
    EXPECT_FALSE(HoldsDataSet("nowhere"));
}

// A world's own folder comes before the data folder and the working directory; what it
// lacks is found there as before.
TEST_F(FilePathTest, TheWorldsOwnFilesComeFirst) {
    for (const char* folder : {"installed", "installed/data3d", "Worlds", "Worlds/Mine", "Worlds/Mine/Data3D"})
        ASSERT_EQ(mkdir(folder, 0755), 0) << folder;
    Write("installed/data3d/house.p3d", "default house");
    Write("installed/data3d/tank.p3d", "default tank");
    Write("Worlds/Mine/Data3D/House.p3d", "the world's house");

    // A `.wrp` ending is dropped whatever its case, and backslashes become slashes. Any other
    // ending gets `.files` added instead.
    EXPECT_EQ(WorldFilesFolderOf("Worlds\\Mine.WRP"), "Worlds/Mine");
    EXPECT_EQ(WorldFilesFolderOf("/home/me/island.wrp"), "/home/me/island");
    EXPECT_EQ(WorldFilesFolderOf("odd.world"), "odd.world.files");

    SetDataFolder(dir_.File("installed"));
    SetWorldFilesFolder(WorldFilesFolderOf(dir_.File("Worlds/Mine.wrp")));
    // House.p3d in the world's own Data3D is found for `data3d\house.p3d` despite the case
    // differences, while the tank, missing there, comes from the data folder.
    EXPECT_EQ(ResolveDataPath("data3d\\house.p3d"), dir_.File("Worlds/Mine/Data3D/House.p3d"));
    EXPECT_EQ(ResolveDataPath("data3d\\tank.p3d"), dir_.File("installed/data3d/tank.p3d"));
    SetWorldFilesFolder("");
    EXPECT_EQ(ResolveDataPath("data3d\\house.p3d"), dir_.File("installed/data3d/house.p3d"));
    // Both folders are global settings, so they are cleared here and cannot leak into later tests.
    SetDataFolder("");
}

}  // namespace
