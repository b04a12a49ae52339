// SPDX-License-Identifier: GPL-3.0-or-later
// The recording file: its round trip, damaged and foreign files, the comparison with a run,
// the checksums and the timedemo's figures.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "app/flight_recorder.h"
#include "core/frame_checksum.h"
#include "input/input_script.h"
#include "input/recording_file.h"

namespace {

// Leaves version and editorMode at their defaults. The round-trip test expects CurrentVersion and
// false back.
RecordingHeader SampleHeader() {
    RecordingHeader header;
    header.worldFileName = "Worlds\\test.wrp";
    header.worldChecksum = 0x0123456789abcdefull;
    header.windowed = true;
    header.width = 320;
    header.height = 240;
    header.settings = {{"Shadows", "1"}, {"Landscape Visibility", "600"}};
    return header;
}

// Covers a simulated frame with input, a key-down event and a draw-only frame. The flying entry
// comes again last, so the truncation test can drop exactly that entry.
std::vector<RecordingEntry> SampleEntries() {
    RecordingEntry flying;
    flying.timeStep = 0.0166666675f;
    flying.input.keys[0xC8] = 0x80;
    flying.input.keys[0x1E] = 0x81;  // any state byte is kept, not only the high bit
    flying.input.mouseDX = -7;
    // 123456 does not fit in 16 bits, so the round trip checks that mouse movement is stored at
    // its full size.
    flying.input.mouseDY = 123456;
    flying.input.button1 = true;
    flying.input.keyboardRead = flying.input.mouseRead = true;
    RecordingEntry drawOnly;
    drawOnly.simulated = false;
    RecordingEntry key;
    key.kind = RecordingEntry::Kind::KeyDown;
    key.key = 0x7B;
    return {flying, key, drawOnly, flying};
}

// The header's bytes are followed by each entry, appended in order to the same buffer.
std::vector<uint8_t> SampleFile() {
    std::vector<uint8_t> bytes = EncodeHeader(SampleHeader());
    for (const RecordingEntry& entry : SampleEntries()) EncodeEntry(entry, bytes);
    return bytes;
}

TEST(RecordingFile, ReadsBackWhatWasWritten) {
    Recording recording;
    std::string problem;
    ASSERT_TRUE(ParseRecording(SampleFile(), recording, problem)) << problem;
    const RecordingHeader expected = SampleHeader();
    EXPECT_EQ(recording.header.version, RecordingHeader::CurrentVersion);
    EXPECT_EQ(recording.header.worldFileName, expected.worldFileName);
    EXPECT_EQ(recording.header.worldChecksum, expected.worldChecksum);
    EXPECT_FALSE(recording.header.editorMode);
    EXPECT_TRUE(recording.header.windowed);
    EXPECT_EQ(recording.header.width, 320);
    EXPECT_EQ(recording.header.height, 240);
    EXPECT_EQ(recording.header.settings, expected.settings);
    EXPECT_EQ(recording.entries, SampleEntries());
    EXPECT_FALSE(recording.truncated);
}

// headerSize is the offset of the first entry. Writing 'X' there makes the parser meet an unknown
// entry kind at exactly that byte.
TEST(RecordingFile, DamagedOrForeignFilesAreRefusedWithTheirProblem) {
    const std::vector<uint8_t> good = SampleFile();
    const size_t headerSize = EncodeHeader(SampleHeader()).size();
    std::vector<uint8_t> otherVersion = good;
    // Byte 8 holds the format version, as the expected problem text "format version 1" shows.
    otherVersion[8] = 1;
    std::vector<uint8_t> unknownEntry = good;
    unknownEntry[headerSize] = 'X';
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string problem;
    } cases[] = {
        {"empty", {}, "it is not a recording"},
        {"other magic", std::vector<uint8_t>(good.size(), 'a'), "it is not a recording"},
        {"other version", otherVersion, "it has format version 1; this program reads version 2 only"},
        {"cut in the header", std::vector<uint8_t>(good.begin(), good.begin() + 20), "its header is damaged"},
        {"unknown entry", unknownEntry, "it has an unknown entry at byte " + std::to_string(headerSize)},
    };
    // Every case must fail and give exactly its problem text. The case name is printed to tell
    // failures apart.
    for (const auto& c : cases) {
        Recording recording;
        std::string problem;
        EXPECT_FALSE(ParseRecording(c.bytes, recording, problem)) << c.name;
        EXPECT_EQ(problem, c.problem) << c.name;
    }
}

// Dropping the last 3 bytes cuts into the fourth entry. The parse still succeeds, marks the
// recording truncated and keeps the first three entries.
TEST(RecordingFile, AFileCutInsideAnEntryPlaysUpToIt) {
    std::vector<uint8_t> bytes = SampleFile();
    bytes.resize(bytes.size() - 3);
    Recording recording;
    std::string problem;
    ASSERT_TRUE(ParseRecording(bytes, recording, problem)) << problem;
    EXPECT_TRUE(recording.truncated);
    const std::vector<RecordingEntry> all = SampleEntries();
    EXPECT_EQ(recording.entries, std::vector<RecordingEntry>(all.begin(), all.end() - 1));
}

TEST(RecordingFile, TheFirstDifferenceFromTheRunIsNamed) {
    RecordingHeader recorded = SampleHeader();
    recorded.windowed = false;
    // Each copy of recorded differs in one thing only. The cases below hold references, so these
    // headers must outlive the cases array.
    RecordingHeader otherWorld = recorded, editor = recorded, window = recorded, setting = recorded,
                    missing = recorded, extra = recorded, otherSize = recorded;
    otherWorld.worldFileName = "Worlds\\other.wrp";
    otherWorld.worldChecksum = 0xfedcba9876543210ull;
    editor.editorMode = true;
    window.windowed = true;
    setting.settings[1].second = "1000";
    missing.settings.pop_back();
    extra.settings.push_back({"Sky", "0"});
    otherSize.width = 640;
    const struct {
        const RecordingHeader& run;
        std::string difference;
    } cases[] = {
        {recorded, ""},
        {otherSize, ""},  // the frame size is the playback's own business
        {otherWorld,
         "it was made against another world: Worlds\\test.wrp (checksum 0123456789abcdef), not "
         "Worlds\\other.wrp (checksum fedcba9876543210)"},
        {editor, "it was made in play mode, full screen, this run is in the editor, full screen"},
        {window, "it was made in play mode, full screen, this run is in play mode in a window"},
        {setting, "the setting Landscape Visibility was 600 when it was made, now 1000"},
        {missing, "the setting Landscape Visibility was 600 when it was made, now (unknown to this program)"},
        {extra, "it does not say which Sky it was made with"},
    };
    // The recording's header comes first and the run's second. An empty string means the run may
    // replay it; a differing width is still empty.
    for (const auto& c : cases) EXPECT_EQ(HeaderDifference(recorded, c.run), c.difference);
}

TEST(RecordingFile, AScriptGivesEveryFrameItsInputAndTheFixedStep) {
    InputScript script;
    int32_t badLine = 0;
    std::string problem;
    // The script line covers frames 1 and 2, so frames 0 and 3 must come out with no input. Each
    // frame is compared with script.Frame(i).
    ASSERT_TRUE(script.Parse("1-2 key=Up mouse=3,-4 button=left\n", badLine, problem)) << problem;
    // Asks for 4 frames at a fixed step of 0.25 s. Every entry must be simulated and carry that
    // step.
    const std::vector<RecordingEntry> entries = RecordingFromScript(script, 4, 0.25f);
    ASSERT_EQ(entries.size(), 4u);
    for (size_t i = 0; i < entries.size(); ++i) {
        const ScriptedInput scripted = script.Frame(int64_t(i));
        const RecordedInput& input = entries[i].input;
        EXPECT_TRUE(entries[i].simulated && input.keyboardRead && input.mouseRead);
        EXPECT_EQ(entries[i].timeStep, 0.25f);
        EXPECT_EQ(memcmp(input.keys, scripted.keys, sizeof input.keys), 0) << i;
        EXPECT_EQ(input.mouseDX, scripted.mouseDX);
        EXPECT_EQ(input.mouseDY, scripted.mouseDY);
        EXPECT_EQ(input.button0, scripted.leftButton);
    }
    // Frame 1 is inside the scripted range, so it carries the scripted mouse movement -4.
    EXPECT_EQ(entries[1].input.mouseDY, -4);
}

TEST(Fnv1a64, GivesThePublishedValues) {
    // 0xcbf29ce484222325 is the standard FNV-1a 64-bit offset basis, so hashing nothing must
    // return it unchanged.
    EXPECT_EQ(Fnv1a64("", 0), 0xcbf29ce484222325ull);
    EXPECT_EQ(Fnv1a64("a", 1), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(Fnv1a64("foobar", 6), 0x85944171f73967e8ull);
}

// A frame 21 pixels wide (one round of four lanes plus a row end of five pixels) in rows of
// 24 pixels, the padding filled with noise.
struct ChecksumFrame {
    // Each row holds 21 visible pixels and 3 padding pixels, giving 72 words over the 3 rows.
    static constexpr int32_t Width = 21, Pitch = 24, Height = 3;
    std::vector<uint16_t> pixels = std::vector<uint16_t>(size_t(Pitch * Height));
    ChecksumFrame() {
        // The fill is i * 0x9e37 + 0x1234, cut to 16 bits. Word 0 is 0x1234, word 1 is 0xB06B, and
        // every word is nonzero noise, padding included.
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint16_t(i * 0x9e37u + 0x1234u);
    }
    // The pitch is given in bytes, two per pixel. state lets a frame continue the hash of an
    // earlier one.
    uint64_t Checksum(uint64_t state = Fnv1a64Start) const {
        return FrameChecksum(pixels.data(), Width, Height, Pitch * 2, state);
    }
};

TEST(FrameChecksum, KeepsItsValueSoPrintedChecksumsStayComparable) {
    // Changing this value changes every checksum a playback prints: raise the recording
    // format's version with it.
    EXPECT_EQ(ChecksumFrame().Checksum(), 0x7d793008c47d4ed3ull);
}

// Flips each bit of every word and restores it each time. In the visible part, every flip must
// give a checksum not seen before. In the padding, the checksum must stay the original.
TEST(FrameChecksum, EveryPixelBitCountsAndRowPaddingDoesNot) {
    ChecksumFrame frame;
    const uint64_t original = frame.Checksum();
    std::set<uint64_t> seen{original};
    for (int32_t y = 0; y < frame.Height; ++y) {
        for (int32_t x = 0; x < frame.Pitch; ++x) {
            uint16_t& pixel = frame.pixels[size_t(y * frame.Pitch + x)];
            for (int32_t bit = 0; bit < 16; ++bit) {
                pixel ^= uint16_t(1u << bit);
                const uint64_t changed = frame.Checksum();
                pixel ^= uint16_t(1u << bit);
                if (x < frame.Width)
                    EXPECT_TRUE(seen.insert(changed).second) << "pixel " << x << "," << y << " bit " << bit;
                else
                    EXPECT_EQ(changed, original) << "padding " << x << "," << y;
            }
        }
    }
    // The same top bit in two words of one lane does not cancel out.
    frame.pixels[3] ^= 0x8000;
    // Words 3 and 19 are both in row 0, 16 words apart and below the width of 21.
    frame.pixels[3 + 16] ^= 0x8000;
    EXPECT_NE(frame.Checksum(), original);
}

// Hashing row 0 alone and passing the result as the state for rows 1 and 2 must equal hashing all
// three rows at once.
TEST(FrameChecksum, ChainedFramesCountAsOneTallerFrameAndWidthCounts) {
    const ChecksumFrame frame;
    const uint16_t* rows = frame.pixels.data();
    const int32_t pitchBytes = frame.Pitch * 2;
    const uint64_t top = FrameChecksum(rows, frame.Width, 1, pitchBytes);
    EXPECT_EQ(FrameChecksum(rows + frame.Pitch, frame.Width, 2, pitchBytes, top), frame.Checksum());
    // Row by row, as the render threads hash a frame.
    uint64_t rowHashes[frame.Height];
    // Row hashes folded with the same starting state must equal the whole-frame checksum, with or
    // without a chained state.
    for (int32_t y = 0; y < frame.Height; ++y) rowHashes[y] = FrameRowHash(rows + y * frame.Pitch, frame.Width);
    EXPECT_EQ(FoldFrameRows(rowHashes, frame.Height, top), frame.Checksum(top));
    EXPECT_EQ(FoldFrameRows(rowHashes, frame.Height), frame.Checksum());
    // A zero pixel at a row's end is not the filling of its last word.
    const uint16_t zeros[8] = {};
    // Each pair holds the same zero words in a different shape. Five or six pixels in one row, or
    // eight pixels as one row or two rows of four, must all hash differently.
    EXPECT_NE(FrameChecksum(zeros, 5, 1, 16), FrameChecksum(zeros, 6, 1, 16));
    EXPECT_NE(FrameChecksum(zeros, 8, 1, 16), FrameChecksum(zeros, 4, 2, 8));
}

TEST(Timedemo, FiguresComeFromTheFrameTimes) {
    // 98 frames of 0.01 s plus 0.05 s and 0.1 s make 1.13 s over 100 frames. That gives a mean of
    // 100 / 1.13, about 88.5 fps, a median of 100 fps and a minimum of 10 fps.
    std::vector<double> times(98, 0.01);
    times.push_back(0.05);
    times.push_back(0.1);
    const TimedemoFigures figures = TimedemoFiguresOf(times);
    EXPECT_NEAR(figures.seconds, 1.13, 1e-9);
    EXPECT_NEAR(figures.fpsMean, 100 / 1.13, 1e-9);
    EXPECT_NEAR(figures.fpsMedian, 100, 1e-9);
    EXPECT_NEAR(figures.fpsMin, 10, 1e-9);
    EXPECT_NEAR(figures.fps1PctLow, 20, 1e-9);  // the 99th of 100 sorted times: 0.05 s
    const TimedemoFigures even = TimedemoFiguresOf({0.02, 0.01, 0.04, 0.03});
    EXPECT_NEAR(even.fpsMedian, 40, 1e-9);  // between 0.02 and 0.03 s
    // With no frame times, the mean is 0 and no division by zero takes place.
    EXPECT_EQ(TimedemoFiguresOf({}).fpsMean, 0);
}

}  // namespace
