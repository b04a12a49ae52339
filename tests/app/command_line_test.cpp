// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/command_line.h"

namespace {

// Feeds a whole string to ParseArgument as one token, given by begin and end pointers, as one argv
// element would be.
void Parse(const std::string& token) { ParseArgument(token.data(), token.data() + token.size()); }

class CommandLineTest : public ::testing::Test {
protected:
    // commandLine is global state that parsing writes into. Resetting it keeps switches set by one
    // test out of the next.
    void SetUp() override { commandLine = CommandLine{}; }
};

TEST_F(CommandLineTest, DefaultsWithoutArguments) {
    // Empty text gives the defaults: the test world, a 320×200 size, every flag off and a
    // frameLimit below zero.
    ParseCommandLineText("");
    EXPECT_STREQ(commandLine.worldFileName, "Worlds\\test.wrp");
    EXPECT_EQ(commandLine.requestedWidth, 320);
    EXPECT_EQ(commandLine.requestedHeight, 200);
    EXPECT_FALSE(commandLine.editorMode);
    EXPECT_FALSE(commandLine.windowed);
    EXPECT_FALSE(commandLine.headless);
    EXPECT_LT(commandLine.frameLimit, 0);
    EXPECT_FALSE(commandLine.help);
    EXPECT_FALSE(commandLine.version);
}

// Each row parses one token from the defaults. The rows show that '-' and '/' both start a switch
// and names ignore case. A name must match whole, so -editors, -edit, -win and -windowed are
// ignored. A size reads digits until a non-digit: "800x600" gives 800, an empty value gives 0,
// leading space and sign are taken, and overflow clamps to INT32_MAX. A negative or missing
// -frames value leaves the limit at -1.
TEST_F(CommandLineTest, SwitchTable) {
    struct Row {
        const char* token;
        int32_t width, height;
        bool editor, window, headless;
        int32_t frames;
        bool help, version;
    };
    const Row rows[] = {
        {"-X=1024", 1024, 200, false, false, false, -1, false, false},
        {"/y=768", 320, 768, false, false, false, -1, false, false},
        {"-x=", 0, 200, false, false, false, -1, false, false},
        {"-x=800x600", 800, 200, false, false, false, -1, false, false},
        {"-x= -5", -5, 200, false, false, false, -1, false, false},
        {"-x=99999999999999", INT32_MAX, 200, false, false, false, -1, false, false},
        {"-editor", 320, 200, true, false, false, -1, false, false},
        {"/EDITOR", 320, 200, true, false, false, -1, false, false},
        {"/WINDOW", 320, 200, false, true, false, -1, false, false},
        {"-editors", 320, 200, false, false, false, -1, false, false},
        {"-edit", 320, 200, false, false, false, -1, false, false},
        {"-win", 320, 200, false, false, false, -1, false, false},
        {"-windowed", 320, 200, false, false, false, -1, false, false},
        {"-", 320, 200, false, false, false, -1, false, false},
        {"/", 320, 200, false, false, false, -1, false, false},
        {"-Headless", 320, 200, false, false, true, -1, false, false},
        {"-frames=25", 320, 200, false, false, false, 25, false, false},
        {"-frames=0", 320, 200, false, false, false, 0, false, false},
        {"-frames=-3", 320, 200, false, false, false, -1, false, false},
        {"-frames", 320, 200, false, false, false, -1, false, false},
        {"-help", 320, 200, false, false, false, -1, true, false},
        {"--help", 320, 200, false, false, false, -1, true, false},
        {"/version", 320, 200, false, false, false, -1, false, true},
        {"--version", 320, 200, false, false, false, -1, false, true},
    };
    for (const Row& row : rows) {
        // The rows share the global, so each starts from a fresh CommandLine.
        commandLine = CommandLine{};
        Parse(row.token);
        SCOPED_TRACE(row.token);
        EXPECT_EQ(commandLine.requestedWidth, row.width);
        EXPECT_EQ(commandLine.requestedHeight, row.height);
        EXPECT_EQ(commandLine.editorMode, row.editor);
        EXPECT_EQ(commandLine.windowed, row.window);
        EXPECT_EQ(commandLine.headless, row.headless);
        EXPECT_EQ(commandLine.frameLimit, row.frames);
        EXPECT_EQ(commandLine.help, row.help);
        EXPECT_EQ(commandLine.version, row.version);
        // No switch touches the world name; only bare tokens do.
        EXPECT_STREQ(commandLine.worldFileName, "Worlds\\test.wrp");
    }
}

// Later sizes replace earlier ones, and of two bare tokens the last becomes the world name.
TEST_F(CommandLineTest, SizesFromTextAndLaterValuesReplaceEarlierOnes) {
    ParseCommandLineText("-X=1024 /y=768 first.wrp -x=640 second.wrp");
    EXPECT_EQ(commandLine.requestedWidth, 640);
    EXPECT_EQ(commandLine.requestedHeight, 768);
    EXPECT_STREQ(commandLine.worldFileName, "second.wrp");
}

// Quotes keep the space and backslash of the name in one token, and the switch after it is still
// read.
TEST_F(CommandLineTest, QuotedWorldNameWithSpaceThenWindow) {
    ParseCommandLineText("\"Worlds\\my world.wrp\" -window");
    EXPECT_STREQ(commandLine.worldFileName, "Worlds\\my world.wrp");
    EXPECT_TRUE(commandLine.windowed);
}

// An empty range (begin equal to end) changes nothing, even though the text behind the pointer is
// not empty.
TEST_F(CommandLineTest, EmptyTokenIgnored) {
    const char* text = "abc";
    ParseArgument(text, text);
    EXPECT_STREQ(commandLine.worldFileName, "Worlds\\test.wrp");
}

// A 511-character name is accepted, while 512 or more characters are refused outright rather than
// cut short.
TEST_F(CommandLineTest, LongWorldNames) {
    std::string longest(511, 'w');
    Parse(longest);
    EXPECT_EQ(std::string(commandLine.worldFileName), longest);

    // Too long for the buffer: rejected whole, the earlier name stays.
    Parse(std::string(512, 'a'));
    EXPECT_EQ(std::string(commandLine.worldFileName), longest);
    Parse(std::string(600, 'b'));
    EXPECT_EQ(std::string(commandLine.worldFileName), longest);

    // The same through the tokenizer, quoted and bare.
    commandLine = CommandLine{};
    // The over-long quoted name is refused, yet parsing goes on: the -window after it still
    // applies.
    ParseCommandLineText(("\"" + std::string(600, 'c') + " d\" -window").c_str());
    EXPECT_STREQ(commandLine.worldFileName, "Worlds\\test.wrp");
    EXPECT_TRUE(commandLine.windowed);
}

// ParseCommandLine skips argv[0] and treats each further element as one token, spaces included.
TEST_F(CommandLineTest, ArgvElementsAreWholeTokens) {
    std::string a0 = "ostrel", a1 = "Worlds/two words.wrp", a2 = "-EDITOR", a3 = "-x=512";
    char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};
    ParseCommandLine(4, argv);
    EXPECT_STREQ(commandLine.worldFileName, "Worlds/two words.wrp");
    EXPECT_TRUE(commandLine.editorMode);
    EXPECT_EQ(commandLine.requestedWidth, 512);
}

// With only the program name, the default world stays.
TEST_F(CommandLineTest, ProgramNameIsNotAWorldName) {
    std::string a0 = "ostrel";
    char* argv[] = {a0.data(), nullptr};
    ParseCommandLine(1, argv);
    EXPECT_STREQ(commandLine.worldFileName, "Worlds\\test.wrp");
}

// Collects every token TokenizeCommandLine reports, copied out of its begin/end pointers.
std::vector<std::string> Tokens(const char* text) {
    std::vector<std::string> tokens;
    TokenizeCommandLine(text, [&](const char* b, const char* e) { tokens.emplace_back(b, e); });
    return tokens;
}

// The name is taken after '=' as written, spaces and all, and the switch name ignores case.
// Without '=', the token is not this switch and the earlier file stays.
TEST_F(CommandLineTest, AudioOutNamesTheWavFile) {
    Parse("/AUDIO-OUT=run 1.wav");
    EXPECT_EQ(commandLine.audioOutFile, "run 1.wav");
    Parse("-audio-out");  // no '=': not this switch
    EXPECT_EQ(commandLine.audioOutFile, "run 1.wav");
}

TEST_F(CommandLineTest, RecordPlaybackAndTimedemo) {
    Parse("-record=run 1.rec");
    Parse("/PLAYBACK=demo.rec");
    Parse("-record");  // no '=': not this switch
    EXPECT_EQ(commandLine.recordFile, "run 1.rec");
    EXPECT_EQ(commandLine.playbackFile, "demo.rec");
    EXPECT_FALSE(commandLine.timedemo);
    // Only -x or -y sets frameSizeGiven; the record and playback switches leave it false.
    EXPECT_FALSE(commandLine.frameSizeGiven);  // a playback then takes the recorded size
    Parse("-TimeDemo");
    Parse("-y=480");
    EXPECT_TRUE(commandLine.timedemo);
    EXPECT_TRUE(commandLine.frameSizeGiven);
}

// Each space ends a token, so even empty text yields one empty token. Doubled or trailing spaces
// give empty tokens, as does the space right after a closing quote.
TEST(TokenizeCommandLine, Table) {
    using V = std::vector<std::string>;
    EXPECT_EQ(Tokens(""), V({""}));
    EXPECT_EQ(Tokens("a b"), V({"a", "b"}));
    EXPECT_EQ(Tokens("a  b "), V({"a", "", "b", ""}));
    EXPECT_EQ(Tokens("\"a b\" -w"), V({"a b", "", "-w"}));
    // What the token held before a quote is dropped; the quoted text is a token of its own.
    EXPECT_EQ(Tokens("xy\"a b\"cd e"), V({"a b", "cd", "e"}));
    // An unclosed quote runs to the end of the text.
    EXPECT_EQ(Tokens("-x=1 \"open name"), V({"-x=1", "open name", ""}));
    // The quoted empty token, then the empty rest after the closing quote.
    EXPECT_EQ(Tokens("\"\""), V({"", ""}));
    // Tabs are not separators.
    EXPECT_EQ(Tokens("a\tb"), V({"a\tb"}));
}

// The help text must contain each switch spelling, and the version text the OSTREL_VERSION string.
TEST(CommandLineHelp, ListsEverySwitch) {
    std::string help = CommandLineHelp();
    for (const char* sw : {"world file", "-x=", "-y=", "-editor", "-window", "-headless",
                           "-frames=N", "-audio-out=FILE.wav", "-dump-frame=N:FILE.prtl", "-help", "-version",
                           "-record=FILE", "-playback=FILE", "-timedemo"})
        EXPECT_NE(help.find(sw), std::string::npos) << sw;
    EXPECT_NE(std::string(VersionText()).find(OSTREL_VERSION), std::string::npos);
}

// The desktop hands a world bundle over by its absolute path: that is no switch, while any
// other unknown token starting with '/' still is one (and ignored).
TEST_F(CommandLineTest, AnAbsoluteBundlePathIsTheWorld) {
    // Absolute paths ending in ".ostrel", in any case, are taken as the world. A path ending in
    // ".wrp" is treated as an unknown '/' switch, so the default world remains.
    struct Row {
        const char* token;
        const char* world;
    };
    for (const Row& row : {Row{"/home/me/Downloads/island.ostrel", "/home/me/Downloads/island.ostrel"},
                           Row{"/tmp/A.OSTREL", "/tmp/A.OSTREL"}, Row{"/home/me/island.wrp", "Worlds\\test.wrp"}}) {
        // Each row starts from the defaults so an earlier row's world cannot pass for this one's.
        commandLine = CommandLine{};
        Parse(row.token);
        EXPECT_STREQ(commandLine.worldFileName, row.world) << row.token;
    }
}

}  // namespace
