// SPDX-License-Identifier: GPL-3.0-or-later
// Runs fed by -input scripts and pictures written by -screenshot, on the headless backend in
// this process (in a forked child, since a run ends the process).
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/program.h"
#include "core/app_flags.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "program_run.h"

namespace fs = std::filesystem;

namespace {

// A picture as packed 8-bit RGB; the defaulted equality compares width, height and every byte, so
// an unreadable file gives the empty 0x0 image and differs from any frame that has pixels.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    bool operator==(const Image&) const = default;
};

// libpng's simplified API does the decoding, and any failure returns the empty Image instead of
// stopping the test. On success the rows are packed at three bytes a pixel, since a stride of 0
// means width times 3.
Image ReadPng(const std::string& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    Image image;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return image;
    // The format is set between begin and finish so that libpng converts whatever the file stores
    // (palette, grey, alpha) into plain 8-bit RGB.
    png.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) return image;
    image.width = int(png.width);
    image.height = int(png.height);
    image.rgb = std::move(rgb);
    return image;
}

// A presented frame in 8-bit RGB, worked out here independently of the program's decoder.
Image Decoded(const platform::PresentedFrame& frame, bool rgb555) {
    // Each 5- or 6-bit channel is widened by repeating its top bits in the new low bits. Full
    // 5-bit red 31 gives 248|7 = 255, full 6-bit green 63 gives 252|3 = 255, and a 5-bit 16 gives
    // 128|4 = 132. The flag picks red at bit 10 with 5-bit green, or red at bit 11 with 6-bit
    // green.
    Image image{frame.width, frame.height, {}};
    for (uint16_t p : frame.pixels) {
        const uint32_t r = rgb555 ? p >> 10 & 31 : p >> 11 & 31;
        const uint32_t g = rgb555 ? p >> 5 & 31 : p >> 5 & 63;
        const uint32_t b = p & 31;
        image.rgb.push_back(uint8_t(r << 3 | r >> 2));
        image.rgb.push_back(uint8_t(rgb555 ? g << 3 | g >> 2 : g << 2 | g >> 4));
        image.rgb.push_back(uint8_t(b << 3 | b >> 2));
    }
    return image;
}

class ScriptedRunTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = FreshTestDirectory("ostrel-input-", false);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    std::string Script(const std::string& name, const std::string& text) const {
        std::ofstream(Path(name)) << text;
        return Path(name);
    }

    // Runs the program on the generated data (call inside EXPECT_EXIT). At the end, stderr
    // gets how many frames of the main loop were presented and, for each screenshot listed in
    // `shots` (frame -> file), whether the file holds that frame as it was presented.
    static void Run(std::vector<std::string> args, std::map<int, std::string> shots = {}, bool rgb555 = false) {
        // The callbacks below are captureless lambdas, so the run's state lives in statics that
        // are reset on every call. Each call runs in the death test's child, so the environment
        // variable set here ends with that child.
        if (rgb555) setenv("OSTREL_PIXEL_FORMAT", "rgb555", 1);
        static std::map<int, Image> presented;
        static std::map<int, std::string> files;
        static int frames = 0;
        static bool format555 = false;
        files = std::move(shots);
        format555 = rgb555;
        platform::Headless().onPresent = [](const platform::PresentedFrame&) {
            if (appFlags.running) ++frames;  // not a title or the final picture
        };
        // The report is registered with atexit because the run ends the process. The map keeps the
        // shots in ascending frame order, which is the order the expected output lists them.
        atexit([] {
            fprintf(stderr, "frames: %d\n", frames);
            for (const auto& [frame, file] : files)
                fprintf(stderr, "shot %d: %s\n", frame, ReadPng(file) == presented[frame] ? "as presented" : "differs");
        });
        // Only the listed frame numbers are decoded, each from the frame just presented and in the
        // format chosen above.
        RunProgramIn(OSTREL_DATA_DIR, std::move(args), [](const FrameSeen& seen) {
            if (files.count(seen.number)) presented[seen.number] = Decoded(platform::Headless().lastFrame, format555);
        });
    }

    fs::path dir_;
};

// Whether any pixel in the rectangle of x < right, y < bottom (or outside it) differs.
bool DiffersWithin(const Image& a, const Image& b, int right, int bottom, bool inside) {
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            if ((x < right && y < bottom) != inside) continue;
            const size_t i = (size_t(y) * size_t(a.width) + size_t(x)) * 3;
            if (a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2]) return true;
        }
    return false;
}

// Looks for a pure white pixel (255,255,255) in the top-left rectangle; right must not exceed the
// image's width.
bool HasWhite(const Image& image, int right, int bottom) {
    for (int y = 0; y < bottom; ++y)
        for (int x = 0; x < right; ++x) {
            const size_t i = (size_t(y) * size_t(image.width) + size_t(x)) * 3;
            if (image.rgb[i] == 255 && image.rgb[i + 1] == 255 && image.rgb[i + 2] == 255) return true;
        }
    return false;
}

TEST_F(ScriptedRunTest, ScreenshotsHoldThePresentedFramesInEitherPixelFormat) {
    // The same file names serve both formats, and each run overwrites the previous run's files.
    for (bool rgb555 : {false, true}) {
        const std::string first = Path("first.png"), last = Path("last.png");
        // The option is given once in lower case and once in capitals, and both screenshots are
        // expected, so either case must be accepted.
        EXPECT_EXIT(Run({"-headless", "-frames=3", "-screenshot=0:" + first, "-SCREENSHOT=2:" + last},
                        {{0, first}, {2, last}}, rgb555),
                    testing::ExitedWithCode(0), "frames: 3\nshot 0: as presented\nshot 2: as presented\n")
            << (rgb555 ? "RGB555" : "RGB565");
        // Without -x or -y the run uses 320x200.
        const Image image = ReadPng(last);
        EXPECT_EQ(image.width, 320);
        EXPECT_EQ(image.height, 200);
    }
}

TEST_F(ScriptedRunTest, ScriptedMouseMovesTheViewAndScriptedFShowsTheFrameRate) {
    const std::string script = Script("move.txt", "0-3 mouse=40,0  # the cursor moves right\n2-2 key=F\n");
    const std::string scripted = Path("scripted.png"), plain = Path("plain.png");
    EXPECT_EXIT(Run({"-headless", "-frames=5", "-input=" + script, "-screenshot=4:" + scripted}, {{4, scripted}}),
                testing::ExitedWithCode(0), "frames: 5\nshot 4: as presented\n");
    // The same run with no script gives the reference frame 4 to compare with.
    EXPECT_EXIT(Run({"-headless", "-frames=5", "-screenshot=4:" + plain}), testing::ExitedWithCode(0), "frames: 5\n");
    const Image a = ReadPng(scripted), b = ReadPng(plain);
    // 320*200*3 = 192000 bytes: both files were read at full size before the indexing below.
    ASSERT_EQ(a.rgb.size(), 320u * 200u * 3u);
    ASSERT_EQ(b.rgb.size(), a.rgb.size());
    // The frame rate is written in white near the top left corner.
    constexpr int TextRight = 48, TextBottom = 20;
    EXPECT_TRUE(DiffersWithin(a, b, TextRight, TextBottom, false)) << "the view did not move";
    EXPECT_TRUE(HasWhite(a, TextRight, TextBottom));
    EXPECT_FALSE(HasWhite(b, TextRight, TextBottom));
}

TEST_F(ScriptedRunTest, ScriptedEscapeEndsTheRunOnTheFrameItGoesDown) {
    // Escape goes down on frame 3, so frames 0 to 3 are presented: four in all, not ten.
    const std::string script = Script("quit.txt", "3-9 key=Escape\n");
    EXPECT_EXIT(Run({"-headless", "-frames=10", "-input=" + script}), testing::ExitedWithCode(0), "frames: 4\n");
}

TEST_F(ScriptedRunTest, ABadScriptEndsTheProgramNamingFileAndLine) {
    const std::string bad = Script("bad.txt", "0-5 key=Up\n6-8 key=Upp\n");
    EXPECT_EXIT(Run({"-headless", "-input=" + bad}), testing::ExitedWithCode(1),
                "Input script .*bad.txt, line 2: unknown key \"Upp\"\\.");
    EXPECT_EXIT(Run({"-headless", "-input=" + Path("missing.txt")}), testing::ExitedWithCode(1),
                "Cannot read input script .*missing.txt\\.");
}

TEST_F(ScriptedRunTest, AScreenshotThatCannotBeWrittenIsToldAndTheRunGoesOn) {
    const std::string unwritable = Path("no-such-folder/shot.png");
    // The malformed -screenshot=x.png is reported and ignored before the run starts. The
    // unwritable path is reported at frame 0, and both frames still run.
    EXPECT_EXIT(Run({"-headless", "-frames=2", "-screenshot=0:" + unwritable, "-screenshot=x.png"}),
                testing::ExitedWithCode(0),
                "Ignoring -screenshot=x.png: expected -screenshot=N:FILE.png\\.\n(.|\n)*"
                "Cannot write screenshot .*no-such-folder/shot.png: No such file or directory\\.\n(.|\n)*frames: 2\n");
}

}  // namespace
