// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "sound/sound_files.h"
#include "sound_bytes.h"

namespace {

// Each test case owns one Parsed, so the sample is released through its own Release when the
// case's scope ends, even when a failed ASSERT returns early. fault starts as None, so a parser
// that never writes it reads as having no fault.
struct Parsed {
    Sample* sample = nullptr;
    SoundFileFault fault = SoundFileFault::None;
    ~Parsed() {
        if (sample) sample->Release();
    }
};

// The parser gets the bytes with their length and writes its fault through the reference. Its
// returned sample, or null, lands beside that fault in the same Parsed.
void ParseWaveInto(const std::vector<uint8_t>& bytes, Parsed& out) {
    out.sample = ParseWave(bytes.data(), bytes.size(), out.fault);
}
void ParseSssInto(const std::vector<uint8_t>& bytes, Parsed& out) {
    out.sample = ParseSss(bytes.data(), bytes.size(), out.fault);
}

// Exchanges each byte pair, which turns the big-endian 16-bit samples of a .sss file into the
// order the loader is expected to hand back. A trailing odd byte stays put: {1,2,3,4,5} gives
// {2,1,4,3,5}.
std::vector<uint8_t> Swapped16(std::vector<uint8_t> v) {
    for (size_t i = 0; i + 1 < v.size(); i += 2) std::swap(v[i], v[i + 1]);
    return v;
}

// Every case stores the same 8 ramp bytes and only the layout around them differs, so data and
// size must always come back as those 8 bytes. The format fields follow each case's own fmt body.
// The 18-byte fmt still expects extraSize 0 because WaveFormatBody writes its extra bytes as
// zeros.
TEST(WaveFile, LoadsPcmWhateverTheChunkOrderAndPadding) {
    const std::vector<uint8_t> data = Ramp(8);
    WaveFormatFields stereo;
    stereo.channels = 2;
    stereo.blockAlign = 4;
    stereo.rate = 11025;
    WaveFormatFields withExtra;
    withExtra.extraBytes = 2;
    const std::vector<uint8_t> odd = {1, 2, 3};
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        WaveFormatFields format;
    } cases[] = {
        {"fmt then data", SimpleWave(stereo, data), stereo},
        {"18-byte fmt", SimpleWave(withExtra, data), withExtra},
        {"data before fmt",
         RiffWave(SoundBytes().Chunk("data", data).Chunk("fmt ", WaveFormatBody({})).bytes),
         {}},
        {"odd chunk with its pad byte first",
         RiffWave(SoundBytes().Chunk("LIST", odd).Chunk("fmt ", WaveFormatBody({})).Chunk("data", data).bytes),
         {}},
        {"bytes after the RIFF chunk", SoundBytes().Append(SimpleWave({}, data)).Text("junk").bytes, {}},
    };
    // Cases built with {} use the default fields, mono 16-bit at 22050, which is exactly what
    // WaveFormatBody({}) wrote into their fmt chunk.
    for (const Case& c : cases) {
        Parsed p;
        ParseWaveInto(c.bytes, p);
        ASSERT_TRUE(p.sample) << c.what;
        EXPECT_EQ(p.sample->data, data) << c.what;
        // 8 bytes is two whole stereo frames of 4 bytes or four mono frames of 2, so no case has a
        // part frame to cut.
        EXPECT_EQ(p.sample->size, 8) << c.what;
        const WaveFormat& f = p.sample->format;
        EXPECT_EQ(f.formatTag, 1) << c.what;
        EXPECT_EQ(f.channels, c.format.channels) << c.what;
        EXPECT_EQ(f.samplesPerSecond, c.format.rate) << c.what;
        EXPECT_EQ(f.blockAlign, c.format.blockAlign) << c.what;
        EXPECT_EQ(f.bitsPerSample, c.format.bits) << c.what;
        EXPECT_EQ(f.extraSize, 0) << c.what;
    }
}

// Ramp(11) with block align 4 holds two whole frames and three spare bytes. The loader keeps 8
// bytes and reports no fault, so a trailing part frame is cut rather than refused.
TEST(WaveFile, DropsAPartialLastFrame) {
    WaveFormatFields stereo;
    stereo.channels = 2;
    stereo.blockAlign = 4;
    const std::vector<uint8_t> data = Ramp(11);  // two frames of four bytes and three more
    Parsed p;
    ParseWaveInto(SimpleWave(stereo, data), p);
    ASSERT_TRUE(p.sample);
    EXPECT_EQ(int(p.fault), int(SoundFileFault::None));
    EXPECT_EQ(p.sample->data, std::vector<uint8_t>(data.begin(), data.begin() + 8));
    EXPECT_EQ(p.sample->size, 8);
}

// Every case must give a null sample and one specific fault. A broken RIFF header or an unusable
// fmt chunk gives WaveFile, while a good format whose data is absent, overlong, empty, shorter
// than a frame or unreachable gives WaveData.
TEST(WaveFile, RefusesDamagedFilesWithTheirMessage) {
    const std::vector<uint8_t> data = Ramp(8);
    // Starts from the default mono 16-bit fields, lets the case change some of them, then wraps
    // the result with the same 8 data bytes, so only the format is at fault.
    auto withFormat = [&](auto change) {
        WaveFormatFields f;
        change(f);
        return SimpleWave(f, data);
    };
    // Byte 4 is the low byte of the little-endian RIFF size. Here that size is 44: 4 for "WAVE",
    // 24 for the fmt chunk (8 + 16) and 16 for the data chunk (8 + 8). The increment makes it 45
    // without carrying into byte 5.
    std::vector<uint8_t> riffTooLong = SimpleWave({}, data);
    riffTooLong[4] += 1;  // one byte more than the file holds
    // A declared RIFF size of 3 cannot even hold the 4-byte "WAVE" form type that follows it.
    std::vector<uint8_t> riffFormOnly = SoundBytes().Text("RIFF").Le32(3).Text("WAVE").bytes;
    const std::vector<uint8_t> odd = {1, 2, 3};
    using F = SoundFileFault;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        SoundFileFault fault;
    } cases[] = {
        {"empty", {}, F::WaveFile},
        {"short header", SoundBytes().Text("RIFF").Le32(4).bytes, F::WaveFile},
        {"not RIFF", SoundBytes().Text("RIFX").Le32(4).Text("WAVE").bytes, F::WaveFile},
        {"not WAVE", SoundBytes().Text("RIFF").Le32(4).Text("AVI ").bytes, F::WaveFile},
        {"RIFF size past the file", riffTooLong, F::WaveFile},
        {"RIFF size smaller than its form type", riffFormOnly, F::WaveFile},
        {"no fmt", RiffWave(SoundBytes().Chunk("data", data).bytes), F::WaveFile},
        {"fmt of 14 bytes", RiffWave(SoundBytes().Chunk("fmt ", Ramp(14)).Chunk("data", data).bytes), F::WaveFile},
        {"fmt past its parent",
         RiffWave(SoundBytes().Chunk("fmt ", WaveFormatBody({}), 400).Chunk("data", data).bytes), F::WaveFile},
        {"compressed", withFormat([](auto& f) { f.tag = 2; }), F::WaveFile},
        {"no channels", withFormat([](auto& f) { f.channels = 0; f.blockAlign = 0; }), F::WaveFile},
        {"3 channels", withFormat([](auto& f) { f.channels = 3; f.blockAlign = 6; }), F::WaveFile},
        {"12 bits", withFormat([](auto& f) { f.bits = 12; }), F::WaveFile},
        {"24 bits", withFormat([](auto& f) { f.bits = 24; f.blockAlign = 3; }), F::WaveFile},
        {"block align 4 for mono 16", withFormat([](auto& f) { f.blockAlign = 4; }), F::WaveFile},
        {"block align 0", withFormat([](auto& f) { f.blockAlign = 0; }), F::WaveFile},
        {"rate 99", withFormat([](auto& f) { f.rate = 99; }), F::WaveFile},
        {"rate 100001", withFormat([](auto& f) { f.rate = 100001; }), F::WaveFile},
        {"no data", RiffWave(SoundBytes().Chunk("fmt ", WaveFormatBody({})).bytes), F::WaveData},
        {"data past the RIFF chunk",
         RiffWave(SoundBytes().Chunk("fmt ", WaveFormatBody({})).Chunk("data", data, 10).bytes), F::WaveData},
        {"empty data", SimpleWave({}, {}), F::WaveData},
        {"half a frame only", SimpleWave({}, Ramp(1)), F::WaveData},
        {"odd chunk without its pad byte",
         RiffWave(SoundBytes().Chunk("fmt ", WaveFormatBody({})).Text("LIST").Le32(3).Append(odd).Chunk("data", data).bytes), F::WaveData},
    };
    // The "odd chunk without its pad byte" case declares LIST as 3 bytes with no pad. A reader
    // that skips the pad lands one byte into the "data" id and finds no data chunk, hence WaveData
    // rather than WaveFile.
    for (const Case& c : cases) {
        Parsed p;
        ParseWaveInto(c.bytes, p);
        EXPECT_EQ(p.sample, nullptr) << c.what;
        EXPECT_EQ(int(p.fault), int(c.fault)) << c.what;
    }
}

// A non-zero stereo byte of any value gives two channels. Frame size is channels × bits / 8, so
// "stereo flag any non-zero, 8 bits" has 2-byte frames.
TEST(SssFile, ReadsBigEndianHeaderAndSwapsSamples) {
    struct Case {
        const char* what;
        SssHeader header;
        size_t frameBytes;
        uint16_t channels;
    } cases[] = {
        {"mono 16", {0, 16, 0, 22050, 1000}, 2, 1},
        {"stereo 16", {1, 16, 0, 22050, 1000}, 4, 2},
        {"stereo flag any non-zero, 8 bits", {7, 8, 0, 11025, 1000}, 2, 2},
        {"rate word with a top byte", {0, 16, 0, 0x01000000 | 22050, 1000}, 2, 1},
    };
    for (const Case& c : cases) {
        // Frames from the header times the frame size: 1000 × 2 = 2000 or 1000 × 4 = 4000 stored
        // bytes, exactly what the header promises.
        const std::vector<uint8_t> stored = Ramp(c.header.frames * c.frameBytes);
        Parsed p;
        ParseSssInto(SssFile(c.header, stored), p);
        ASSERT_TRUE(p.sample) << c.what;
        EXPECT_EQ(p.sample->size, int32_t(stored.size())) << c.what;
        // 16-bit data comes back byte-swapped out of its big-endian storage, while 8-bit bytes
        // compare as stored.
        EXPECT_EQ(p.sample->data, c.header.bits == 16 ? Swapped16(stored) : stored) << c.what;
        const WaveFormat& f = p.sample->format;
        EXPECT_EQ(f.formatTag, 1) << c.what;
        EXPECT_EQ(f.channels, c.channels) << c.what;
        // Only the low 24 bits of the rate word are the rate, so 0x01000000 | 22050 still reads as
        // 22050.
        EXPECT_EQ(f.samplesPerSecond, c.header.rateWord & 0xFFFFFFu) << c.what;
        EXPECT_EQ(f.blockAlign, c.frameBytes) << c.what;
        // For example, stereo 16 at 22050 gives 22050 × 4 = 88200 bytes per second.
        EXPECT_EQ(f.bytesPerSecond, f.samplesPerSecond * c.frameBytes) << c.what;
        EXPECT_EQ(f.bitsPerSample, c.header.bits) << c.what;
    }
}

// With the loop flag set and a section inside the 1000 frames, start < end <= 1000, only frames
// start to end - 1 are kept. Any other section keeps the whole sample. For example, 200..800 keeps
// 600 frames, which is bytes 400 to 1599. 0xFFFFFFF0 counts as a start past the sample, not as a
// negative one.
TEST(SssFile, CutsOnlyALoopSectionInsideTheSample) {
    struct Case {
        const char* what;
        uint8_t loop;
        uint32_t start, end;
        uint32_t keptFrom, keptFrames;
    } cases[] = {
        {"loop 200..800", 1, 200, 800, 200, 600},
        {"loop to the last frame", 1, 999, 1000, 999, 1},
        {"loop covering it all", 1, 0, 1000, 0, 1000},
        {"loop flag off", 0, 200, 800, 0, 1000},
        {"end past the sample", 1, 200, 1001, 0, 1000},
        {"start past the sample", 1, 5000, 6000, 0, 1000},
        {"reversed", 1, 800, 200, 0, 1000},
        {"empty section", 1, 300, 300, 0, 1000},
        {"negative start", 1, 0xFFFFFFF0, 800, 0, 1000},
    };
    for (const Case& c : cases) {
        SssHeader h;
        h.frames = 1000;
        h.loop = c.loop;
        h.loopStart = c.start;
        h.loopEnd = c.end;
        // The default header is mono 16-bit, so 2000 bytes are the 1000 frames set just above.
        const std::vector<uint8_t> stored = Ramp(2000);
        Parsed p;
        ParseSssInto(SssFile(h, stored), p);
        ASSERT_TRUE(p.sample) << c.what;
        // Two bytes per mono 16-bit frame. The kept bytes are swapped before comparing, because
        // the loader swaps what it keeps.
        const std::vector<uint8_t> kept(stored.begin() + 2 * c.keptFrom,
                                        stored.begin() + 2 * (c.keptFrom + c.keptFrames));
        EXPECT_EQ(p.sample->data, Swapped16(kept)) << c.what;
        EXPECT_EQ(p.sample->size, int32_t(2 * c.keptFrames)) << c.what;
    }
}

// The header is 20 bytes: four single bytes and four big-endian words. A shorter file, or data
// shorter than frames × frame size, gives SssFile. A full file with unusable bits, rate or frame
// count gives SssFormat.
TEST(SssFile, RefusesDamagedFilesWithTheirMessage) {
    // The default header is 4 mono 16-bit frames, which needs 8 data bytes, so dataBytes 8 is
    // complete and 7 is one byte short.
    auto file = [](auto change, size_t dataBytes) {
        SssHeader h;
        change(h);
        return SssFile(h, Ramp(dataBytes));
    };
    using F = SoundFileFault;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        SoundFileFault fault;
    } cases[] = {
        {"short header", std::vector<uint8_t>(19, 0), F::SssFile},
        {"12 bits", file([](auto& h) { h.bits = 12; }, 8), F::SssFormat},
        {"rate 0", file([](auto& h) { h.rateWord = 0xFF000000; }, 8), F::SssFormat},
        {"rate 200000", file([](auto& h) { h.rateWord = 200000; }, 8), F::SssFormat},
        {"no frames", file([](auto& h) { h.frames = 0; }, 8), F::SssFormat},
        {"one byte short", file([](auto& h) { (void)h; }, 7), F::SssFile},
        {"frame count overflowing 32 bits",
         file([](auto& h) { h.stereo = 1; h.frames = 0x40000001; }, 8), F::SssFile},
        {"largest frame count", file([](auto& h) { h.frames = 0xFFFFFFFF; }, 8), F::SssFile},
    };
    for (const Case& c : cases) {
        Parsed p;
        ParseSssInto(c.bytes, p);
        EXPECT_EQ(p.sample, nullptr) << c.what;
        EXPECT_EQ(int(p.fault), int(c.fault)) << c.what;
    }
}

// Only a final ".sss", in any letter case, picks the loader. A .sss folder, a later ".wav", or a
// longer or shorter suffix does not.
TEST(SoundFileName, OnlyALastSssExtensionPicksTheSssLoader) {
    struct Case {
        const char* name;
        bool sss;
    } cases[] = {
        // clang-format off
        {"sound\\engine.sss", true}, {"sound\\ENGINE.SSS", true}, {"a.Sss", true},
        {"sound\\engine.sss.wav", false}, {"sound\\engine", false}, {"sound\\engine.wav", false},
        {"sound.sss\\engine", false}, {"engine.ssss", false}, {"engine.ss", false},
        // clang-format on
    };
    for (const Case& c : cases) EXPECT_EQ(HasSssExtension(c.name), c.sss) << c.name;
}

class SoundFileLoad : public ::testing::Test {
protected:
    // Stops each test before any write when the temporary folder could not be made.
    void SetUp() override { ASSERT_TRUE(dir_.Made()); }
    ScratchDir dir_;
};

// Good files load. A failure ends the process with exit code 1 and prints a message that
// EXPECT_EXIT matches, so each failing load runs in its own child process.
TEST_F(SoundFileLoad, LoadsFromDiskAndEndsWithTheFilesMessage) {
    const std::string wave = dir_.Write("good.wav", SimpleWave({}, Ramp(8)));
    Sample* sample = LoadWave(wave.c_str());
    EXPECT_EQ(sample->size, 8);
    sample->Release();
    const std::string sss = dir_.Write("good.sss", SssFile({}, Ramp(8)));
    sample = LoadSss(sss.c_str());
    EXPECT_EQ(sample->size, 8);
    sample->Release();

    const std::string missing = dir_.File("missing.wav");
    // {2} sets only the format tag, which makes a compressed wave. {0, 12} below is mono with 12
    // bits.
    const std::string compressed = dir_.Write("adpcm.wav", SimpleWave({2}, Ramp(8)));
    const std::string noData = dir_.Write("nodata.wav", RiffWave(SoundBytes().Chunk("fmt ", WaveFormatBody({})).bytes));
    const std::string badBits = dir_.Write("bad.sss", SssFile({0, 12}, Ramp(8)));
    const std::string shortSss = dir_.Write("short.sss", SssFile({}, Ramp(7)));
    struct Case {
        std::string path;
        bool sss;
        std::string message;
    } cases[] = {
        {missing, false, "Error loading file " + missing},
        {compressed, false, "Error loading file " + compressed},
        {noData, false, "Error loading file Wave data"},
        {dir_.File("missing.sss"), true, "Error loading " + dir_.File("missing.sss")},
        {badBits, true, "Bad sound file format " + badBits},
        {shortSss, true, "Error loading " + shortSss},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(c.sss ? LoadSss(c.path.c_str()) : LoadWave(c.path.c_str()), ::testing::ExitedWithCode(1),
                    c.message)
            << c.path;
    }
}

}  // namespace
