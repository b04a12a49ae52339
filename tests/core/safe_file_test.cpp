// SPDX-License-Identifier: GPL-3.0-or-later
// Durable files: whatever fails, the old file stays whole, no temporary file is left, and
// the problem names the file.
#include "core/safe_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "test_folder.h"

namespace {

class SafeFileTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.Made());
        std::string problem;
        ASSERT_TRUE(WriteFileSafely(path_, "old", problem)) << problem;
    }
    std::string Read(const std::string& path) const {
        std::string bytes;
        EXPECT_TRUE(ReadWholeFile(path, bytes)) << path;
        return bytes;
    }
    void ExpectOldFileKept() const {
        EXPECT_EQ(Read(path_), "old");
        EXPECT_FALSE(FileExists(path_ + ".tmp"));
        EXPECT_FALSE(FileExists(path_ + ".bak.tmp"));
    }

    TestFolder folder_{"ostrel-safe-file"};
    const std::string path_ = folder_.File("a.txt");
};

TEST_F(SafeFileTest, ReplacesTheFileAndKeepsABackupWhereAsked) {
    std::string problem;
    ASSERT_TRUE(WriteFileSafely(path_, "new", problem)) << problem;
    EXPECT_EQ(Read(path_), "new");
    EXPECT_FALSE(FileExists(path_ + ".bak"));

    ASSERT_TRUE(WriteFileSafely(path_, "newer", problem, OldFile::KeepBackup)) << problem;
    EXPECT_EQ(Read(path_), "newer");
    EXPECT_EQ(Read(path_ + ".bak"), "new");
    ASSERT_TRUE(WriteFileSafely(path_, "newest", problem, OldFile::KeepBackup)) << problem;
    EXPECT_EQ(Read(path_ + ".bak"), "newer");  // the older backup is replaced

    // The first write of a file has nothing to keep.
    ASSERT_TRUE(WriteFileSafely(folder_.File("b.txt"), "b", problem, OldFile::KeepBackup)) << problem;
    EXPECT_FALSE(FileExists(folder_.File("b.txt.bak")));
    EXPECT_FALSE(FileExists(folder_.File("b.txt.tmp")));
}

TEST_F(SafeFileTest, AFailedWriteLeavesTheOldFile) {
    std::string problem;
    // The content cannot be made.
    EXPECT_FALSE(WriteFileSafely(path_, problem, [](FILE* file) { return fputs("half", file) >= 0 && false; }));
    EXPECT_NE(problem.find("cannot write " + path_), std::string::npos) << problem;
    ExpectOldFileKept();

    // The backup cannot be put in place (a folder holds its name): the file is not replaced.
    std::filesystem::create_directories(path_ + ".bak/full");
    EXPECT_FALSE(WriteFileSafely(path_, "new", problem, OldFile::KeepBackup));
    ExpectOldFileKept();
    std::filesystem::remove_all(path_ + ".bak");

    // The file's name is a folder's.
    std::filesystem::create_directories(folder_.File("folder/inside"));
    EXPECT_FALSE(WriteFileSafely(folder_.File("folder"), "new", problem));
    EXPECT_NE(problem.find("cannot write " + folder_.File("folder")), std::string::npos) << problem;
    EXPECT_FALSE(FileExists(folder_.File("folder.tmp")));

    // A folder that does not exist.
    EXPECT_FALSE(WriteFileSafely(folder_.File("none/a.txt"), "new", problem));
    EXPECT_NE(problem.find(folder_.File("none/a.txt.tmp")), std::string::npos) << problem;
}

// Writes with files limited to `limitBytes`, as on a full disk; ends the process with 1 and
// the problem on failure.
void WriteOnAFullDisk(const std::string& path, const std::string& bytes, rlim_t limitBytes) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{limitBytes, limitBytes};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string problem;
    const bool written = WriteFileSafely(path, bytes, problem);
    fprintf(stderr, "%s", problem.c_str());
    exit(written ? 0 : 1);
}

TEST_F(SafeFileTest, AFullDiskLeavesTheOldFile) {
    EXPECT_EXIT(WriteOnAFullDisk(path_, std::string(4096, 'x'), 1024), testing::ExitedWithCode(1),
                "cannot write .*a.txt: File too large");
    ExpectOldFileKept();
}

TEST_F(SafeFileTest, CreatingNeverReplacesAFile) {
    std::string problem;
    EXPECT_FALSE(CreateFileSafely(path_, "new", problem));
    EXPECT_EQ(problem, "a file of that name is there already");
    ExpectOldFileKept();

    ASSERT_TRUE(CreateFileSafely(folder_.File("b.txt"), "b", problem)) << problem;
    EXPECT_EQ(Read(folder_.File("b.txt")), "b");
    EXPECT_FALSE(FileExists(folder_.File("b.txt.tmp")));
}

TEST_F(SafeFileTest, FilesThatBelongTogetherAreAllWrittenOrNone) {
    const std::string loop = folder_.File("a.loop");
    std::string problem;
    EXPECT_FALSE(WriteFilesSafely({{path_, {'n'}}, {folder_.File("none/a.loop"), {'l'}}}, problem));
    ExpectOldFileKept();

    ASSERT_TRUE(WriteFilesSafely({{path_, {'n'}}, {loop, {'l'}}}, problem)) << problem;
    EXPECT_EQ(Read(path_), "n");
    EXPECT_EQ(Read(loop), "l");
}

TEST_F(SafeFileTest, ReadingAWholeFile) {
    std::string bytes = "unchanged";
    EXPECT_FALSE(ReadWholeFile(folder_.File("none.txt"), bytes));
    EXPECT_FALSE(ReadWholeFile(folder_.Path(), bytes));  // a folder
    EXPECT_EQ(bytes, "unchanged");
    std::string problem;
    ASSERT_TRUE(WriteFileSafely(path_, std::string(100000, 'x') + "end", problem)) << problem;
    ASSERT_TRUE(ReadWholeFile(path_, bytes));
    EXPECT_EQ(bytes.size(), 100003u);
    EXPECT_TRUE(bytes.ends_with("end"));
    ASSERT_TRUE(ReadWholeFile(path_, bytes, 70000));  // only the start
    EXPECT_EQ(bytes, std::string(70000, 'x'));
}

}  // namespace
