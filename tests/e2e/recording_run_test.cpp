// SPDX-License-Identifier: GPL-3.0-or-later
// Recorded runs played back: the same frames, the timedemo's line, recordings that do not
// fit the run, and the shipped demo's checksum. Runs go in-process on the headless backend
// (in a forked child, since a run ends the process); what a run prints to stdout goes to a
// file that the test reads afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/program.h"
#include "core/app_flags.h"
#include "core/frame_checksum.h"
#include "platform/headless/headless.h"
#include "program_run.h"
#include "test_folder.h"

namespace fs = std::filesystem;

namespace {

// The checksum of the shipped demo's first half (build/data/demo.rec played at its own size
// with -frames=1800: the village, the road, the fields and the forest on the ridge), kept
// short for sanitizer runs.
constexpr const char* ShippedDemoChecksum = "7ebf76ad05cb8a42";
constexpr int ShippedDemoChecksumLine = __LINE__ - 1;

using Environment = std::vector<std::pair<std::string, std::string>>;

std::string ReadRunText(const fs::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string LastLine(const std::string& text) {
    const size_t end = text.find_last_not_of('\n');
    if (end == std::string::npos) return "";
    const size_t newline = text.rfind('\n', end);
    const size_t start = newline == std::string::npos ? 0 : newline + 1;
    return text.substr(start, end + 1 - start);
}

// Whether `text` has the line "playback: frame=N checksum=" and 16 hexadecimal digits.
bool HasFrameChecksumLine(const std::string& text, int frame) {
    const std::string start = "playback: frame=" + std::to_string(frame) + " checksum=";
    for (size_t at = text.find(start); at != std::string::npos; at = text.find(start, at + 1)) {
        const std::string rest = text.substr(at + start.size());
        const size_t digits = rest.find_first_not_of("0123456789abcdef");
        if ((at == 0 || text[at - 1] == '\n') && digits == 16 && rest[digits] == '\n') return true;
    }
    return false;
}

// The timedemo's line written again from the values read out of it: the same text when it has
// the documented format.
std::string TimedemoLineRewritten(const std::string& line) {
    int frames = 0;
    double seconds = 0, mean = 0, median = 0, min = 0, low = 0;
    char checksum[17] = {};
    if (sscanf(line.c_str(),
               "timedemo: frames=%d seconds=%lf fps_mean=%lf fps_median=%lf fps_min=%lf fps_1pct_low=%lf "
               "checksum=%16[0-9a-f]",
               &frames, &seconds, &mean, &median, &min, &low, checksum) != 7)
        return "";
    char text[256];
    snprintf(text, sizeof text,
             "timedemo: frames=%d seconds=%.3f fps_mean=%.2f fps_median=%.2f fps_min=%.2f fps_1pct_low=%.2f "
             "checksum=%s",
             frames, seconds, mean, median, min, low, checksum);
    return text;
}

class RecordingRunTest : public testing::Test {
protected:
    void SetUp() override { dir_ = FreshTestDirectory("ostrel-record-", false); }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    // Runs the program on the generated data (call inside EXPECT_EXIT): stdout goes to
    // `output`, and `presented`, when given, gets "frames=N checksum=HEX" of the frames of the
    // main loop as the display presented them.
    static void Run(std::vector<std::string> args, const std::string& output, const Environment& environment = {},
                    const std::string& presented = "") {
        for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
        if (!freopen(output.c_str(), "w", stdout)) _exit(4);
        static std::string presentedFile;
        static int frames = 0;
        static uint64_t checksum = Fnv1a64Start;
        presentedFile = presented;
        platform::Headless().onPresent = [](const platform::PresentedFrame& frame) {
            if (!appFlags.running) return;  // a title or the final picture
            ++frames;
            checksum = FrameChecksum(frame.pixels.data(), frame.width, frame.height, frame.width * 2, checksum);
        };
        atexit([] {
            if (presentedFile.empty()) return;
            char text[64];
            snprintf(text, sizeof text, "frames=%d checksum=%016llx", frames,
                     static_cast<unsigned long long>(checksum));
            std::ofstream(presentedFile) << text;
        });
        RunProgramIn(OSTREL_DATA_DIR, std::move(args));
    }

    // Records a short scripted run that flies, turns, shows the frame rate and steps the mode.
    std::string RecordScriptedRun(const std::string& recording) {
        const std::string script = Path("flight.txt");
        std::ofstream(script) << "0-150 key=Up\n20-90 mouse=3,-2\n40-60 button=right\n70-100 key=A\n"
                                 "30-30 key=F\n100-100 key=F12\n";
        EXPECT_EXIT(Run({"-headless", "-frames=160", "-x=320", "-y=240", "-input=" + script, "-record=" + recording},
                        Path("record.out"), {}, Path("presented.txt")),
                    testing::ExitedWithCode(0), "");
        return ReadRunText(Path("presented.txt"));
    }

    fs::path dir_;
};

TEST_F(RecordingRunTest, ARecordedRunPlaysBackToTheSameFramesAndTimesThem) {
    const std::string recording = Path("flight.rec");
    const std::string presented = RecordScriptedRun(recording);
    ASSERT_EQ(presented.substr(0, 20), "frames=160 checksum=");

    // Played back at the recorded size, with neither the script nor -x/-y.
    EXPECT_EXIT(Run({"-headless", "-playback=" + recording}, Path("playback.out"), {}, Path("played.txt")),
                testing::ExitedWithCode(0), "");
    const std::string playback = ReadRunText(Path("playback.out"));
    EXPECT_EQ(ReadRunText(Path("played.txt")), presented) << "the frames differ from the recorded run's";
    EXPECT_EQ(LastLine(playback), "playback: " + presented);
    EXPECT_TRUE(HasFrameChecksumLine(playback, 0) && HasFrameChecksumLine(playback, 100)) << playback;

    EXPECT_EXIT(Run({"-headless", "-playback=" + recording, "-timedemo"}, Path("timedemo.out")),
                testing::ExitedWithCode(0), "");
    const std::string timedemo = LastLine(ReadRunText(Path("timedemo.out")));
    EXPECT_EQ(TimedemoLineRewritten(timedemo), timedemo);
    EXPECT_EQ(timedemo.substr(0, 26), "timedemo: frames=160 secon");
    EXPECT_EQ(timedemo.substr(timedemo.find(" checksum=")), " " + presented.substr(11));
}

TEST_F(RecordingRunTest, AMisfitIsRefusedNamingTheDifference) {
    const std::string recording = Path("short.rec");
    EXPECT_EXIT(Run({"-headless", "-frames=2", "-x=320", "-y=240", "-record=" + recording}, Path("record.out")),
                testing::ExitedWithCode(0), "");
    // Another world: the default one with one byte more, named relative to the data folder
    // (and in a folder of a short name, so that the whole message fits in a fatal report).
    const TestFolder otherWorldDir("ostrel-w");
    const fs::path otherWorld = otherWorldDir.File("other.wrp");
    fs::copy_file(fs::path(OSTREL_DATA_DIR) / "Worlds" / "test.wrp", otherWorld, fs::copy_options::overwrite_existing);
    std::ofstream(otherWorld, std::ios::app) << '\0';
    const std::string otherWorldName = fs::relative(otherWorld, OSTREL_DATA_DIR).string();
    std::string version3 = ReadRunText(recording);
    version3[8] = 3;
    std::ofstream(Path("version3.rec")) << version3;
    std::ofstream(Path("settings.conf")) << "Shadows=0\n";

    const struct {
        std::vector<std::string> args;
        Environment environment;
        std::string message;
    } cases[] = {
        // clang-format off
        {{otherWorldName}, {},
         "it was made against another world: Worlds\\\\test.wrp \\(checksum [0-9a-f]{16}\\), not " +
             std::string(".*other.wrp \\(checksum [0-9a-f]{16}\\)")},
        // clang-format on
        {{"-editor"}, {}, "it was made in play mode, full screen, this run is in the editor, full screen"},
        {{"-window"}, {}, "it was made in play mode, full screen, this run is in play mode in a window"},
        {{"-x=640", "-y=480"}, {}, "it was made at 320x240, this run asks for 640x480"},
        {{}, {{"OSTREL_SETTINGS", Path("settings.conf")}}, "the setting Shadows was 1 when it was made, now 0"},
        {{}, {{"OSTREL_PIXEL_FORMAT", "rgb555"}}, "the setting Pixel Format was rgb565 when it was made, now rgb555"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"-headless", "-playback=" + recording};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_EXIT(Run(args, Path("refused.out"), c.environment), testing::ExitedWithCode(1),
                    "Cannot play back .*short.rec: " + c.message);
    }
    EXPECT_EXIT(Run({"-headless", "-playback=" + Path("version3.rec")}, Path("refused.out")),
                testing::ExitedWithCode(1),
                "Cannot play back .*version3.rec: it has format version 3; this program reads version 2 only\\.");
    EXPECT_EXIT(Run({"-headless", "-record=" + Path("no-such-folder/x.rec")}, Path("refused.out")),
                testing::ExitedWithCode(1), "Cannot create recording .*no-such-folder/x.rec\\.");
    EXPECT_EXIT(Run({"-headless", "-timedemo"}, Path("refused.out")), testing::ExitedWithCode(1),
                "-timedemo plays a recording: give it with -playback=FILE\\.");
}

TEST_F(RecordingRunTest, TheShippedDemoPlaysToItsKnownChecksum) {
    EXPECT_EXIT(Run({"-headless", "-playback=demo.rec", "-frames=1800"}, Path("demo.out")), testing::ExitedWithCode(0),
                "");
    const std::string last = LastLine(ReadRunText(Path("demo.out")));
    EXPECT_EQ(last, "playback: frames=1800 checksum=" + std::string(ShippedDemoChecksum))
        << "If the picture changed on purpose, put the new checksum (after checksum= above) in " << __FILE__ << ":"
        << ShippedDemoChecksumLine;
}

}  // namespace
