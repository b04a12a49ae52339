// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/music_loop.h"

#include <gtest/gtest.h>

#include <fstream>

#include "test_folder.h"

namespace {

// A name with no extension in its last part gets ".loop" added, and the dot in "a.b" is left
// alone. The parser rejects an empty text, start ≥ end, a negative start, lines in the other
// order, an end too large and trailing characters; it accepts CRLF line ends.
TEST(MusicLoopFile, NamedBesideTheMusicAndReadBack) {
    EXPECT_EQ(MusicLoopFileName("sound\\music.raw"), "sound\\music.loop");
    EXPECT_EQ(MusicLoopFileName("a.b/music"), "a.b/music.loop");
    MusicLoop loop;
    ASSERT_TRUE(ParseMusicLoop(FormatMusicLoop({858879, 3687167}), loop));
    EXPECT_EQ(loop.startFrame, 858879);
    EXPECT_EQ(loop.endFrame, 3687167);
    EXPECT_TRUE(ParseMusicLoop("Loop Start=1\r\nLoop End=2\r\n", loop));
    for (const char* bad : {"", "Loop Start=5\nLoop End=5\n", "Loop Start=-1\nLoop End=5\n", "Loop End=5\nLoop Start=1\n",
                            "Loop Start=1\nLoop End=99999999999\n", "Loop Start=1x\nLoop End=5\n"})
        EXPECT_FALSE(ParseMusicLoop(bad, loop)) << bad;
}

// When the loop file is missing, or holds start 30 with end 20, ReadMusicLoop returns the given
// loop unchanged.
TEST(MusicLoopFile, TheProgramTakesTheLoopBesideTheMusicElseItsOwn) {
    const TestFolder folder("ostrel-loop");
    ASSERT_TRUE(folder.Made());
    const std::string music = folder.File("music.raw");
    const MusicLoop own{858879, 3687167};
    EXPECT_EQ(ReadMusicLoop(music, own).startFrame, own.startFrame);  // no loop file
    std::ofstream(folder.File("music.loop")) << "Loop Start=10\nLoop End=20\n";
    EXPECT_EQ(ReadMusicLoop(music, own).startFrame, 10);
    EXPECT_EQ(ReadMusicLoop(music, own).endFrame, 20);
    std::ofstream(folder.File("music.loop")) << "Loop Start=30\nLoop End=20\n";
    EXPECT_EQ(ReadMusicLoop(music, own).endFrame, own.endFrame);
}

}  // namespace
