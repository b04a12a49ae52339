// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/music_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <system_error>

#include "core/file_mutex.h"
#include "core/file_path.h"
#include "core/report_error.h"
#include "sound/sound_system.h"

namespace {
constexpr uint32_t kInitialGap = 256;                                // the first fill leaves this much of the ring free
constexpr int32_t kPlayVolume = -1200;                               // music plays 12 dB below full
constexpr uint32_t kRoomToSpare = MusicStream::kBytesPerSecond / 4;  // free beyond a chunk before it is added
constexpr uint32_t kQueuedForMutex = 3;                              // seconds free below which the file mutex is awaited
constexpr float kMsPerSecond = 1000.0f;
// How often a wait for the file mutex tries it again.
constexpr std::chrono::milliseconds kMutexRetryInterval{2};

platform::BufferDescription StreamDescription() {
    platform::BufferDescription description;
    description.format.channels = 2;
    description.format.framesPerSecond = 22050;
    description.format.bitsPerSample = 16;
    description.bytes = MusicStream::kBufferSize;
    description.with3D = false;
    description.group = platform::VolumeGroup::Music;
    return description;
}

// Milliseconds for `bytes` of music, rounded to nearest.
int32_t MusicMs(uint32_t bytes) {
    return int32_t(lrintf(float(bytes) / float(MusicStream::kBytesPerSecond) * kMsPerSecond));
}

// A loop end past the file ends at the file's last whole frame, so that a short file plays
// what it holds; a loop start past that end too starts the loop at the file's start.
void FitLoopToFile(int64_t& start, int64_t& end, int64_t fileSize) {
    const int64_t fileEnd = fileSize - fileSize % MusicStream::kFrameBytes;
    if (end <= fileEnd) return;
    end = fileEnd;
    if (start >= end) start = 0;
}

// True when [start, end) in bytes is a non-empty section inside a file of `fileSize` bytes
// that the 32-bit positions can address.
bool LoopInsideFile(int64_t start, int64_t end, int64_t fileSize) {
    return start >= 0 && start < end && end <= fileSize && end <= int64_t(UINT32_MAX);
}
}  // namespace

void MusicStream::Open(SoundSystem* owner, const char* fileName, int32_t loopStartFrame, int32_t loopEndFrame) {
    Release();
    system = owner;
    const int fd = open(ResolveDataPath(fileName).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    int64_t start = int64_t(loopStartFrame) * kFrameBytes;
    int64_t end = int64_t(loopEndFrame) * kFrameBytes;
    struct stat info;
    const bool sized = fstat(fd, &info) == 0;
    if (sized) FitLoopToFile(start, end, int64_t(info.st_size));
    if (!sized || !LoopInsideFile(start, end, int64_t(info.st_size))) {
        Trace("Music %s: loop section not inside the file; the music is silent.", fileName);
        close(fd);
        return;
    }
    file = fd;
    loopStart = uint32_t(start);
    loopEnd = uint32_t(end);
    format = {1, 2, 22050, kBytesPerSecond, uint16_t(kFrameBytes), 16, 0};
    filePosition = 0;
    writePosition = 0;
    bufferSize = kBufferSize;
    buffer = owner->audio.CreateBuffer(StreamDescription());
    if (!buffer) ReportError("Cannot create sound stream");
    Fill(FillMode::Initial);
    ReportThreadError();
    buffer->SetVolume(platform::VolumeMin);
    volume = platform::VolumeMin;
    valid = true;
}

bool MusicStream::Fill(FillMode mode) {
    const bool initial = mode == FillMode::Initial;
    uint32_t chunk = initial ? bufferSize - kInitialGap : kBytesPerSecond;
    if (loopEnd - filePosition < chunk) chunk = loopEnd - filePosition;
    uint32_t play = 0;
    if (!buffer->GetCurrentPosition(&play, nullptr)) return false;
    // Bytes from the write position forward to the play position, around the ring; equal
    // positions mean the whole ring is free.
    const uint32_t freeBytes = play > writePosition ? play - writePosition : play - writePosition + bufferSize;
    if (mode == FillMode::Paced && !WaitForRoom(freeBytes, chunk)) return false;
    if (mode == FillMode::Immediate && freeBytes <= chunk + kRoomToSpare) return false;

    void* part1 = nullptr;
    void* part2 = nullptr;
    uint32_t bytes1 = 0, bytes2 = 0;
    if (!buffer->Lock(writePosition, chunk, &part1, &bytes1, &part2, &bytes2)) return false;
    CopyFromFile(part1, bytes1);
    CopyFromFile(part2, bytes2);
    filePosition += bytes1 + bytes2;
    if (filePosition >= loopEnd) {
        filePosition = loopStart;
        lseek(file, off_t(loopStart), SEEK_SET);
    }
    if (!buffer->Unlock(part1, bytes1, part2, bytes2)) {
        unlockFailed_ = true;
        return false;
    }
    writePosition = (writePosition + bytes1 + bytes2) % bufferSize;
    return true;
}

void MusicStream::FeedAhead() {
    // As full as the thread keeps it: a mix of up to 2.75 seconds hears only fresh music.
    while (Fill(FillMode::Immediate)) {
    }
    ReportThreadError();
}

bool MusicStream::WaitForRoom(uint32_t freeBytes, uint32_t chunk) {
    // More than a second queued: texture decoding goes first, for as long as the surplus lasts.
    const uint32_t mutexLimit = kQueuedForMutex * kBytesPerSecond;
    if (freeBytes < mutexLimit && !WaitForFileMutex(MusicMs(mutexLimit - freeBytes))) return false;
    const uint32_t wanted = chunk + kRoomToSpare;
    if (freeBytes <= wanted) {
        const int32_t ms = MusicMs(wanted - freeBytes);
        if (ms > 0) {
            SleepUnlessStopped(ms);
            return false;
        }
    }
    return true;
}

bool MusicStream::WaitForFileMutex(int32_t ms) {
    // Tried at short intervals rather than with a timed lock, so that a stop ends the wait
    // at once (and ThreadSanitizer sees every lock).
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (fileMutex.try_lock()) {
            fileMutex.unlock();
            return true;
        }
        const Clock::duration left = deadline - Clock::now();
        if (left <= Clock::duration::zero()) return false;
        const Clock::duration pause = left < kMutexRetryInterval ? left : Clock::duration(kMutexRetryInterval);
        if (WaitUnlessStopped(pause)) return false;
    }
}

void MusicStream::SleepUnlessStopped(int32_t ms) { WaitUnlessStopped(std::chrono::milliseconds(ms)); }

bool MusicStream::WaitUnlessStopped(std::chrono::steady_clock::duration time) { return stop_.WaitFor(time); }

void MusicStream::CopyFromFile(void* part, uint32_t bytes) {
    // A short file leaves the older ring contents in the rest of the part.
    auto* at = static_cast<uint8_t*>(part);
    while (at && bytes > 0) {
        const ssize_t got = read(file, at, bytes);
        if (got <= 0) return;
        at += got;
        bytes -= uint32_t(got);
    }
}

void MusicStream::FillLoop() {
    while (!stop_.Requested() && !unlockFailed_) Fill(FillMode::Paced);
}

void MusicStream::Play() {
    ReportThreadError();
    if (!valid || playing) return;
    buffer->Play(true);
    buffer->SetVolume(kPlayVolume);
    volume = kPlayVolume;
    if (system->audio.AddFeeder(this)) {
        fedByMixer_ = true;
        playing = true;
        return;
    }
    stop_.Clear();
    try {
        thread_ = std::thread(&MusicStream::FillLoop, this);
    } catch (const std::system_error&) {
        // No thread, no music: the ring would soon repeat itself.
        Trace("Cannot start the music thread; the music is silent.");
        buffer->Stop();
        return;
    }
    playing = true;
}

void MusicStream::StopThread() {
    stop_.Request();
    if (thread_.joinable()) thread_.join();
}

void MusicStream::StopFilling() {
    if (fedByMixer_) {
        system->audio.RemoveFeeder(this);
        fedByMixer_ = false;
        return;
    }
    StopThread();
}

void MusicStream::Stop() {
    ReportThreadError();
    if (!valid || !playing) return;
    StopFilling();
    buffer->Stop();
    playing = false;
}

void MusicStream::PlayToEnd() {
    ReportThreadError();
    if (!valid || !playing) return;
    // The filling ends first: what is queued plays out, and a later Play starts it afresh.
    StopFilling();
    buffer->Play(false);
    playing = false;
}

void MusicStream::SetVolume(float linearVolume) {
    ReportThreadError();
    if (!valid) return;
    volume = LinearToDecibels(linearVolume);
    buffer->SetVolume(volume);
}

void MusicStream::Release() {
    if (!valid) return;
    if (playing) {
        StopFilling();
        buffer->Stop();
        playing = false;
    }
    buffer.reset();
    close(file);
    file = -1;
    valid = false;
}

void MusicStream::ReportThreadError() {
    if (unlockFailed_) ReportError("Cannot unlock sound buffer");
}
