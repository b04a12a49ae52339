// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/picture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A scratch file that disappears with the test.
class TempFile {
public:
    explicit TempFile(const Bytes& bytes) {
        path = (std::filesystem::temp_directory_path() /
                ("ostrel_picture_" + std::to_string(getpid()) + "_" + std::to_string(counter++) + ".pcc"))
                   .string();
        FILE* file = fopen(path.c_str(), "wb");
        if (file) {
            if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), file);
            fclose(file);
        }
    }
    ~TempFile() { std::remove(path.c_str()); }
    std::string path;

private:
    static inline int counter = 0;
};

Bytes Header(int width, int height) {
    return {uint8_t(width), uint8_t(width >> 8), uint8_t(height), uint8_t(height >> 8)};
}
void Put(Bytes& b, uint16_t value) {
    b.push_back(uint8_t(value));
    b.push_back(uint8_t(value >> 8));
}
void Repeat(Bytes& b, int count, uint16_t value) {
    b.push_back(uint8_t(0x80 | (count - 1)));
    Put(b, value);
}
void Literal(Bytes& b, const std::vector<uint16_t>& values) {
    b.push_back(uint8_t(values.size() - 1));
    for (uint16_t v : values) Put(b, v);
}

std::vector<uint16_t> Decoded(const Picture& picture) {
    if (!picture.Pixels()) return {};
    return std::vector<uint16_t>(picture.Pixels(),
                                 picture.Pixels() + size_t(picture.Width()) * size_t(picture.Height()));
}

TEST(Picture, OneColourScreenIs2400FullRepeatRuns) {
    Bytes b = Header(640, 480);
    for (int i = 0; i < 2400; ++i) Repeat(b, 128, 0x1234);
    TempFile file(b);
    Picture picture(file.path);
    ASSERT_EQ(picture.Status(), PictureStatus::Loaded);
    EXPECT_EQ(picture.Width(), 640);
    EXPECT_EQ(picture.Height(), 480);
    EXPECT_EQ(Decoded(picture), std::vector<uint16_t>(640 * 480, 0x1234));
}

TEST(Picture, RunsDecode) {
    struct Case {
        const char* name;
        int width, height;
        Bytes runs;
        std::vector<uint16_t> expected;
    };
    std::vector<Case> cases;
    {
        // Control byte 0x00 carries exactly one pixel; the next byte is a control byte again.
        Bytes b;
        Literal(b, {0x0001});
        Literal(b, {0x7FFF});
        Repeat(b, 1, 0x0203);
        cases.push_back({"single-pixel runs", 3, 1, b, {0x0001, 0x7FFF, 0x0203}});
    }
    {
        // A repeat run continues from the end of row 0 into row 1, then a literal run.
        Bytes b;
        Repeat(b, 4, 0x1111);
        Literal(b, {0x2222, 0x3333});
        cases.push_back({"run across rows", 3, 2, b, {0x1111, 0x1111, 0x1111, 0x1111, 0x2222, 0x3333}});
    }
    {
        // Literal run across rows; bit 15 of a value is kept as read.
        Bytes b;
        Literal(b, {1, 2, 3, 0x8004});
        cases.push_back({"literal across rows", 2, 2, b, {1, 2, 3, 0x8004}});
    }
    {
        // The last run claims 128 pixels where one is missing: cut, the rest ignored.
        Bytes b;
        Repeat(b, 3, 0x0A0A);
        Repeat(b, 128, 0x0B0B);
        b.insert(b.end(), {0xDE, 0xAD, 0xBE, 0xEF});
        cases.push_back({"long repeat cut", 2, 2, b, {0x0A0A, 0x0A0A, 0x0A0A, 0x0B0B}});
    }
    {
        // A literal run longer than the missing pixels: only the needed values are read,
        // so a file ending right after them is complete.
        Bytes b;
        b.push_back(0x7F);
        Put(b, 0x0C0C);
        Put(b, 0x0D0D);
        cases.push_back({"long literal cut", 2, 1, b, {0x0C0C, 0x0D0D}});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b = Header(c.width, c.height);
        b.insert(b.end(), c.runs.begin(), c.runs.end());
        TempFile file(b);
        Picture picture(file.path);
        ASSERT_EQ(picture.Status(), PictureStatus::Loaded);
        EXPECT_EQ(picture.Width(), c.width);
        EXPECT_EQ(picture.Height(), c.height);
        EXPECT_EQ(Decoded(picture), c.expected);
    }
}

TEST(Picture, DamagedFilesAreNotLoaded) {
    struct Case {
        const char* name;
        Bytes bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty file", {}});
    cases.push_back({"header cut short", {0x02, 0x00, 0x02}});
    cases.push_back({"header only", Header(2, 2)});
    {
        Bytes b = Header(2, 2);
        Repeat(b, 3, 7);
        cases.push_back({"pixels end early", b});
    }
    {
        Bytes b = Header(2, 2);
        Repeat(b, 3, 7);
        b.push_back(0x80);
        cases.push_back({"repeat value missing", b});
    }
    {
        Bytes b = Header(2, 1);
        b.insert(b.end(), {0x01, 0x05, 0x00, 0x06});
        cases.push_back({"literal value cut in half", b});
    }
    {
        Bytes b = Header(0, 4);
        Repeat(b, 4, 1);
        cases.push_back({"zero width", b});
    }
    {
        Bytes b = Header(4, 0);
        Repeat(b, 4, 1);
        cases.push_back({"zero height", b});
    }
    {
        // 4 billion pixels claimed by a file of a few bytes: refused without allocating.
        Bytes b = Header(65535, 65535);
        for (int i = 0; i < 10; ++i) Repeat(b, 128, 1);
        cases.push_back({"impossible size", b});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFile file(c.bytes);
        Picture picture(file.path);
        EXPECT_EQ(picture.Status(), PictureStatus::NotLoaded);
        EXPECT_EQ(picture.Pixels(), nullptr);
    }
}

TEST(Picture, MissingFileCannotBeOpened) {
    Picture picture((std::filesystem::temp_directory_path() / "ostrel_no_such_picture.pcc").string());
    EXPECT_EQ(picture.Status(), PictureStatus::CannotOpen);
    EXPECT_EQ(picture.Pixels(), nullptr);
}

// A locked frame with a wider pitch than its width, so writes past a row's end show up.
struct TestFrame {
    static constexpr uint16_t Guard = 0xABCD;
    TestFrame(int width, int height) : pitchPixels(width + 3), pixels(size_t(pitchPixels) * height, Guard) {
        frame.colour = pixels.data();
        frame.width = width;
        frame.height = height;
        frame.colourPitch = pitchPixels * 2;
    }
    uint16_t At(int x, int y) const { return pixels[size_t(y) * pitchPixels + x]; }
    bool GuardsIntact() const {
        for (int y = 0; y < frame.height; ++y)
            for (int x = frame.width; x < pitchPixels; ++x)
                if (At(x, y) != Guard) return false;
        return true;
    }
    int pitchPixels;
    std::vector<uint16_t> pixels;
    FrameBuffer frame;
};

TEST(ConvertPicture555, ChannelsMoveToTheDisplayLayout) {
    struct Case {
        const char* name;
        PixelFormat format;
        uint16_t in, out;
    };
    const Case cases[] = {
        // 5-bit green fills the top of the 6-bit channel; its low bit stays 0.
        {"565 white", PixelFormat::Rgb565(), 0x7FFF, 0xFFDF},
        {"565 red", PixelFormat::Rgb565(), 31 << 10, 0xF800},
        {"565 green 1", PixelFormat::Rgb565(), 1 << 5, 1 << 6},
        {"565 blue", PixelFormat::Rgb565(), 0x0013, 0x0013},
        {"565 mixed", PixelFormat::Rgb565(), (17 << 10) | (9 << 5) | 4, (17 << 11) | (18 << 5) | 4},
        {"555 unchanged", PixelFormat::Rgb555(), (17 << 10) | (9 << 5) | 4, (17 << 10) | (9 << 5) | 4},
        {"555 drops bit 15", PixelFormat::Rgb555(), 0xFFFF, 0x7FFF},
        {"565 drops bit 15", PixelFormat::Rgb565(), 0x8000, 0x0000},
        // Blue in the high bits, red in the low ones.
        {"bgr565", PixelFormat::FromMasks(0x001F, 0x07E0, 0xF800), (3 << 10) | (31 << 5) | 5,
         (5 << 11) | (62 << 5) | 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFrame t(3, 2);
        std::vector<uint16_t> src(6, c.in);
        ConvertPicture555(src.data(), 3, 2, t.frame, c.format);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) EXPECT_EQ(t.At(x, y), c.out);
        EXPECT_TRUE(t.GuardsIntact());
    }
}

TEST(ConvertPicture555, SizeMismatchIsCentredCutAndPadded) {
    // Source values are 1 + index, all within 5-5-5 so 555 keeps them as they are.
    auto source = [](int w, int h) {
        std::vector<uint16_t> s(size_t(w) * h);
        for (size_t i = 0; i < s.size(); ++i) s[i] = uint16_t(i + 1);
        return s;
    };
    struct Case {
        const char* name;
        int srcW, srcH, frameW, frameH;
        std::vector<uint16_t> expected;  // frame rows, 0 = black padding
    };
    const std::vector<Case> cases = {
        {"same size", 2, 2, 2, 2, {1, 2, 3, 4}},
        // 4x2 into 2x4: columns 1..2 of the picture, one black row above and below.
        {"wider and lower", 4, 2, 2, 4, {0, 0, 2, 3, 6, 7, 0, 0}},
        // 2x1 into 5x3: left offset 1, top offset 1.
        {"smaller", 2, 1, 5, 3, {0, 0, 0, 0, 0, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0}},
        // 5x5 into 2x2: offset -1 (rounded toward zero) in both directions.
        {"larger", 5, 5, 2, 2, {7, 8, 12, 13}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint16_t> src = source(c.srcW, c.srcH);
        TestFrame t(c.frameW, c.frameH);
        ConvertPicture555(src.data(), c.srcW, c.srcH, t.frame, PixelFormat::Rgb555());
        std::vector<uint16_t> got;
        for (int y = 0; y < c.frameH; ++y)
            for (int x = 0; x < c.frameW; ++x) got.push_back(t.At(x, y));
        EXPECT_EQ(got, c.expected);
        EXPECT_TRUE(t.GuardsIntact());
    }
}

TEST(ConvertPicture555, NoPictureGivesBlackFrame) {
    TestFrame t(4, 3);
    ConvertPicture555(nullptr, 640, 480, t.frame, PixelFormat::Rgb565());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(t.At(x, y), 0);
    EXPECT_TRUE(t.GuardsIntact());
}

}  // namespace
