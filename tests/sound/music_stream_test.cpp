// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "core/file_mutex.h"
#include "fake_audio.h"
#include "sound/music_stream.h"
#include "sound/sound_system.h"
#include "sound_bytes.h"

namespace {

constexpr uint32_t kFrames = 60000;
constexpr int32_t kLoopStartFrame = 1000;
constexpr int32_t kLoopEndFrame = 50000;
constexpr uint32_t kLoopStart = kLoopStartFrame * 4;
constexpr uint32_t kLoopEnd = kLoopEndFrame * 4;
constexpr uint32_t kSecond = MusicStream::kBytesPerSecond;
constexpr uint32_t kRing = MusicStream::kBufferSize;
// Once the thread rests, at least this much is queued: it fills while more than a chunk
// and a quarter second are free.
constexpr uint32_t kRestingQueue = kRing - kSecond - kSecond / 4;

// Frame i holds the bytes of i, so every byte tells where in the file it came from.
std::vector<uint8_t> MusicBytes() {
    SoundBytes b;
    for (uint32_t i = 0; i < kFrames; ++i) b.Le32(i);
    return b.bytes;
}

// The byte the stream plays at `offset`: the file up to the loop end, then the loop again and again.
uint8_t ExpectedByte(const std::vector<uint8_t>& music, uint64_t offset, uint32_t loopStart, uint32_t loopEnd) {
    if (offset < loopEnd) return music[offset];
    return music[loopStart + (offset - loopEnd) % (loopEnd - loopStart)];
}

// Polls until `condition` holds; the generous bound only keeps a broken build from hanging.
bool Eventually(const std::function<bool()>& condition) {
    for (int i = 0; i < 6000; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

class MusicStreamTest : public ::testing::Test {
protected:
    void SetUp() override { path_ = dir_.Write("music.raw", music_); }
    std::unique_ptr<SoundStream> Open(int32_t loopStart = kLoopStartFrame, int32_t loopEnd = kLoopEndFrame) {
        std::unique_ptr<SoundStream> stream(system_.CreateStream(path_.c_str(), loopStart, loopEnd));
        ring_ = audio_.last;
        return stream;
    }
    // Moves the play position on and waits until the thread has queued its resting amount.
    void PlayOn(uint64_t bytes) {
        played_ += bytes;
        ring_->playPosition = uint32_t(played_ % kRing);
        ASSERT_TRUE(Eventually([&] { return ring_->unlockedBytes >= played_ + kRestingQueue; }))
            << "queued " << ring_->unlockedBytes - played_ << " after " << played_;
    }
    void ExpectRingHoldsTheLastWrittenMusic(uint32_t loopStart = kLoopStart, uint32_t loopEnd = kLoopEnd) {
        const uint64_t written = ring_->unlockedBytes;
        ASSERT_GE(written, kRing);
        for (uint64_t offset = written - kRing; offset < written; ++offset) {
            ASSERT_EQ(ring_->data[offset % kRing], ExpectedByte(music_, offset, loopStart, loopEnd))
                << "stream byte " << offset;
        }
    }

    ScratchDir dir_;
    std::vector<uint8_t> music_ = MusicBytes();
    std::string path_;
    FakeAudio audio_;
    SoundSystem system_{audio_};
    FakeBuffer* ring_ = nullptr;
    uint64_t played_ = 0;
};

TEST_F(MusicStreamTest, PlaysTheFileThenRepeatsTheLoopAcrossStopsAndRestarts) {
    std::unique_ptr<SoundStream> stream = Open();
    ASSERT_TRUE(ring_);
    EXPECT_EQ(ring_->Size(), kRing);
    EXPECT_FALSE(ring_->description.with3D);
    EXPECT_EQ(ring_->unlockedBytes, kLoopEnd);  // the first fill stops at the loop end
    EXPECT_EQ(ring_->volume, -10000);
    EXPECT_FALSE(ring_->playing);

    stream->Play();
    EXPECT_TRUE(ring_->playing);
    EXPECT_TRUE(ring_->looping);
    EXPECT_EQ(ring_->volume, -1200);
    PlayOn(2 * kSecond);
    PlayOn(2 * kSecond);
    stream->Stop();
    EXPECT_FALSE(ring_->playing);
    stream->Play();  // a new thread goes on from where the last one stopped
    PlayOn(2 * kSecond);
    stream->PlayToEnd();
    EXPECT_TRUE(ring_->playing);
    EXPECT_FALSE(ring_->looping);
    stream->Play();  // after PlayToEnd the thread is gone, so this one is the only one
    EXPECT_TRUE(ring_->looping);
    PlayOn(2 * kSecond);
    PlayOn(kSecond / 2);
    stream->Stop();
    ExpectRingHoldsTheLastWrittenMusic();
    EXPECT_GT(ring_->unlockedBytes, 3 * uint64_t(kLoopEnd));  // several times around the loop
    stream->SetVolume(0.5f);
    EXPECT_EQ(ring_->volume, -602);
    stream.reset();
    EXPECT_EQ(audio_.aliveBuffers, 0);
}

TEST_F(MusicStreamTest, WaitsForTextureDecodingOnlyWhileMoreThanASecondIsQueued) {
    std::unique_ptr<SoundStream> stream = Open();
    {
        // Decoding holds the file mutex: with over a second queued the thread reads nothing.
        std::lock_guard<std::timed_mutex> decoding(fileMutex);
        stream->Play();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(ring_->unlockedBytes, kLoopEnd);
    }
    ASSERT_TRUE(Eventually([&] { return ring_->unlockedBytes > kLoopEnd; }));
    PlayOn(0);
    {
        // Less than a second left: the music goes first even while decoding holds the mutex.
        std::lock_guard<std::timed_mutex> decoding(fileMutex);
        const uint64_t written = ring_->unlockedBytes;
        played_ = written - kSecond / 2;
        ring_->playPosition = uint32_t(played_ % kRing);
        EXPECT_TRUE(Eventually([&] { return ring_->unlockedBytes > written; }));
        stream.reset();  // deleting a playing stream ends its thread, waiting on the mutex or not
    }
    EXPECT_EQ(audio_.aliveBuffers, 0);
}

TEST_F(MusicStreamTest, MissingFileOrLoopOutsideTheFileStaysSilent) {
    struct Case {
        const char* what;
        bool missing;
        int32_t loopStart, loopEnd;
    } cases[] = {
        {"missing file", true, kLoopStartFrame, kLoopEndFrame},
        {"reversed", false, 2000, 1000},
        {"empty loop", false, 0, 0},
        {"negative start", false, -1, 1000},
        {"negative end", false, 0, -4},
    };
    for (const Case& c : cases) {
        const std::string name = c.missing ? dir_.File("nothere.raw") : path_;
        std::unique_ptr<SoundStream> stream(system_.CreateStream(name.c_str(), c.loopStart, c.loopEnd));
        ASSERT_TRUE(stream) << c.what;
        stream->Play();
        stream->SetVolume(1.0f);
        stream->PlayToEnd();
        stream->Stop();
        EXPECT_EQ(audio_.createdBuffers, 0) << c.what;
        EXPECT_FALSE(static_cast<MusicStream*>(stream.get())->valid) << c.what;
    }
    // The whole file as the loop is fine.
    std::unique_ptr<SoundStream> whole = Open(0, int32_t(kFrames));
    EXPECT_TRUE(static_cast<MusicStream*>(whole.get())->valid);
}

TEST_F(MusicStreamTest, AFileShorterThanItsLoopEndLoopsWithinWhatItHolds) {
    // Half a frame at the end is never played.
    music_.push_back(0xAB);
    music_.push_back(0xCD);
    path_ = dir_.Write("short.raw", music_);
    constexpr uint32_t kFileEnd = kFrames * 4;
    struct Case {
        const char* what;
        int32_t loopStart, loopEnd;
        uint32_t playedLoopStart;
    } cases[] = {
        {"loop end past the file", kLoopStartFrame, int32_t(kFrames) + 5000, kLoopStart},
        {"whole loop past the file", int32_t(kFrames) + 10, int32_t(kFrames) + 20, 0},
    };
    for (const Case& c : cases) {
        played_ = 0;
        std::unique_ptr<SoundStream> stream = Open(c.loopStart, c.loopEnd);
        const auto& music = static_cast<const MusicStream&>(*stream);
        ASSERT_TRUE(music.valid) << c.what;
        EXPECT_EQ(ring_->unlockedBytes, kFileEnd) << c.what;  // the first fill stops at the file's end
        stream->Play();
        PlayOn(2 * kSecond);
        PlayOn(2 * kSecond);
        PlayOn(2 * kSecond);
        stream->Stop();
        ExpectRingHoldsTheLastWrittenMusic(c.playedLoopStart, kFileEnd);
        EXPECT_GT(ring_->unlockedBytes, 2 * uint64_t(kFileEnd)) << c.what;
    }
}

TEST_F(MusicStreamTest, UnlockFailureEndsTheProgramFromTheMainThread) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    audio_.failUnlock = true;
    EXPECT_EXIT(Open(), ::testing::ExitedWithCode(1), "Cannot unlock sound buffer");
    audio_.failUnlock = false;
    EXPECT_EXIT(
        {
            std::unique_ptr<SoundStream> stream = Open();
            stream->Play();
            ring_->failUnlock = true;
            ring_->playPosition = kRing / 2;
            Eventually([&] { return ring_->failedUnlocks > 0; });
            stream->Play();
        },
        ::testing::ExitedWithCode(1), "Cannot unlock sound buffer");
}

}  // namespace
