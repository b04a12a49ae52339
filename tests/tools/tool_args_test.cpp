// SPDX-License-Identifier: GPL-3.0-or-later
// The tools' shared command line: words and options apart, typed values within their bounds,
// and every wrong command line ending with a message and exit code 1.
#include "common/tool_args.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Passed to every ToolArgs as its usage text; the FailUsage case below matches its start, "usage:
// tool COMMAND".
constexpr const char* Help = "usage: tool COMMAND FILE [-level=N]\n";

// A ToolArgs over the given arguments (the program name comes first, as in argv).
tools::ToolArgs Parse(std::initializer_list<const char*> arguments) {
    // The program name "tool" fills argv[0]; the pointers in argv point into texts, so texts must
    // stay alive through the ToolArgs constructor call.
    std::vector<std::string> texts{"tool"};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // std::string::data() gives a non-const char*, which is the argv element type the constructor
    // takes.
    for (std::string& text : texts) argv.push_back(text.data());
    return tools::ToolArgs(int(argv.size()), argv.data(), Help);
}

// Options may come before, between and after the words, and a lone "-" counts as a word rather
// than an option; Words() keeps the words in command-line order.
TEST(ToolArgs, WordsKeepTheirOrderAndOptionsTheirValues) {
    const tools::ToolArgs args = Parse({"-data=d", "import", "in.png", "-key", "out.pac", "-", "-levels=3"});
    EXPECT_EQ(args.Words(), (std::vector<std::string>{"import", "in.png", "out.pac", "-"}));
    args.Allow({"data", "key", "levels"});
    EXPECT_EQ(args.Text("data"), "d");
    EXPECT_TRUE(args.Switch("key"));
    EXPECT_FALSE(args.Switch("resize"));
    // Whole returns nullopt when the option is absent; "level" does not match the given
    // "-levels=3", so names are compared whole, not as prefixes.
    EXPECT_EQ(args.Whole("levels", 1, 8, "a number of levels"), 3);
    EXPECT_EQ(args.Whole("level", 0, 7, "a level"), std::nullopt);
    EXPECT_EQ(Parse({"-out="}).Text("out"), "");  // an empty value is a value
}

// The bounds are inclusive (0 and 1474 both pass); "-angle=-90" shows that a value starting with
// '-' belongs to its option; "1e2" is read in exponent form as 100.
TEST(ToolArgs, TypedValuesWithinTheirBounds) {
    const tools::ToolArgs args = Parse({"-low=0", "-high=1474", "-scale=0.25", "-angle=-90", "-from=1e2"});
    EXPECT_EQ(args.Whole("low", 0, 1474, "a height"), 0);
    EXPECT_EQ(args.Whole("high", 0, 1474, "a height"), 1474);
    EXPECT_EQ(args.PositiveNumber("scale", "a scale"), 0.25);
    EXPECT_EQ(args.Number("angle", -HUGE_VAL, HUGE_VAL, "an angle"), -90);
    EXPECT_EQ(args.Number("from", 0, HUGE_VAL, "a time"), 100);
}

// Each wrong command line: the message on standard error and exit code 1.
TEST(ToolArgsDeathTest, WrongCommandLinesFailWithTheirMessage) {
    // arguments is the command line, use is the call that must end the process, and message is a
    // regular expression matched against standard error, which is why the parentheses in "(see
    // -help)" are escaped.
    struct Case {
        std::initializer_list<const char*> arguments;
        void (*use)(const tools::ToolArgs&);
        const char* message;
    };
    // clang-format off
    const Case cases[] = {
        {{"-height=1475"}, [](const tools::ToolArgs& a) { a.Whole("height", 0, 1474, "a height"); },
         "-height=1475: a height is a whole number from 0 to 1474"},
        {{"-height=-1"}, [](const tools::ToolArgs& a) { a.Whole("height", 0, 1474, "a height"); }, "from 0 to 1474"},
        {{"-height=12m"}, [](const tools::ToolArgs& a) { a.Whole("height", 0, 1474, "a height"); }, "-height=12m:"},
        {{"-height=99999999999999999999"}, [](const tools::ToolArgs& a) { a.Whole("height", 0, 1474, "a height"); },
         "a whole number"},
        {{"-height="}, [](const tools::ToolArgs& a) { a.Whole("height", 0, 1474, "a height"); }, "-height=:"},
        {{"-scale=0"}, [](const tools::ToolArgs& a) { a.PositiveNumber("scale", "a scale"); },
         "-scale=0: a scale is a number above 0"},
        {{"-seconds=nan"}, [](const tools::ToolArgs& a) { a.Number("seconds", 0, HUGE_VAL, "a time"); },
         "-seconds=nan: a time is a number from 0"},
        {{"-top=inf"}, [](const tools::ToolArgs& a) { a.PositiveNumber("top", "a frequency"); }, "-top=inf:"},
        {{"-rules"}, [](const tools::ToolArgs& a) { a.Text("rules"); }, "-rules needs a value"},
        {{"-levels"}, [](const tools::ToolArgs& a) { a.Whole("levels", 1, 8, "a number"); }, "-levels needs a value"},
        {{"-mono=yes"}, [](const tools::ToolArgs& a) { a.Switch("mono"); }, "-mono takes no value"},
        {{"-hieght=3"}, [](const tools::ToolArgs& a) { a.Allow({"height", "data"}, "new"); },
         "unknown option -hieght for new"},
        {{"-x"}, [](const tools::ToolArgs& a) { a.Allow({}); }, "unknown option -x \\(see -help\\)"},
        {{"a"}, [](const tools::ToolArgs& a) { a.FailUsage(); }, "usage: tool COMMAND"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Parsing runs outside EXPECT_EXIT, so these command lines must parse without exiting;
        // only c.use runs in the death-test child.
        const tools::ToolArgs args = Parse(c.arguments);
        // The first argument is streamed out so that a failing case can be identified.
        EXPECT_EXIT(c.use(args), testing::ExitedWithCode(tools::FailureExitCode), c.message) << *c.arguments.begin();
    }
}

// Help wins even with the unknown option "-bad" present and no Allow call, so parsing alone exits
// with 0; standard output is captured only to keep it out of the test log, and "" matches any
// standard error.
TEST(ToolArgsDeathTest, HelpAnywherePrintsTheHelpAndSucceeds) {
    for (const char* help : {"-help", "--help", "-h"}) {
        testing::internal::CaptureStdout();
        EXPECT_EXIT(Parse({"new", "-bad", help}), testing::ExitedWithCode(0), "") << help;
        testing::internal::GetCapturedStdout();
    }
}

// ParseWholeList needs exactly the given count of items, each a whole number within the inclusive
// bounds: too few, too many, 129, an empty item, 1.5 and a trailing comma all fail.
TEST(ToolArgs, ListsAndSizes) {
    std::vector<int64_t> whole;
    EXPECT_TRUE(tools::ParseWholeList("0,5,128,7", 4, 0, 128, whole));
    EXPECT_EQ(whole, (std::vector<int64_t>{0, 5, 128, 7}));
    for (const char* bad : {"0,5,128", "0,5,128,7,1", "0,5,129,7", "0,,1,2", "0,5,1.5,7", "0,5,1,7,"})
        EXPECT_FALSE(tools::ParseWholeList(bad, 4, 0, 128, whole)) << bad;
    std::vector<double> place;
    EXPECT_TRUE(tools::ParseNumberList("10.5,-3", 2, place));
    EXPECT_EQ(place, (std::vector<double>{10.5, -3}));
    // Only commas separate the items, so "10.5;3" is rejected.
    EXPECT_FALSE(tools::ParseNumberList("10.5;3", 2, place));
    int32_t width = 0, height = 0;
    EXPECT_TRUE(tools::ParseSize("640x480", 1, 16384, width, height));
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    // ParseSize takes a lowercase 'x' between exactly two sides, each from 1 to 16384; "0x480",
    // "640X480" and a third part all fail.
    for (const char* bad : {"640", "640x", "x480", "0x480", "640x16385", "640X480", "640x480x2"})
        EXPECT_FALSE(tools::ParseSize(bad, 1, 16384, width, height)) << bad;
}

// An absolute path comes back unchanged; a relative one gets the current folder in front, which
// varies from run to run, so only the leading '/' and the suffix are checked.
TEST(ToolArgs, AbsolutePathsStartAtTheCurrentFolder) {
    EXPECT_EQ(tools::AbsolutePath("/a/b.wrp"), "/a/b.wrp");
    const std::string relative = tools::AbsolutePath("Worlds/x.wrp");
    EXPECT_EQ(relative.front(), '/');
    EXPECT_TRUE(relative.ends_with("/Worlds/x.wrp")) << relative;
}

}  // namespace
