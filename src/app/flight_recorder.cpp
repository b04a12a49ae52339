#include "app/flight_recorder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>

#include "app/command_line.h"
#include "app/program.h"
#include "core/frame_checksum.h"
#include "core/report_error.h"
#include "engine/engine_dd.h"
#include "platform/platform.h"
#include "textures/texture_bank.h"

namespace {
using SteadyClock = std::chrono::steady_clock;
// Playback prints the checksum of every frame whose number is a multiple of this.
constexpr int32_t ChecksumPrintInterval = 100;
constexpr double MsPerSecond = 1000.0;

struct Recorder {
    RecordingWriter writer;
    float pendingTimeStep = 0;
};

struct Playback {
    Recording recording;
    size_t next = 0;  // the next entry to play
    RecordedInput input;  // of the frame being played
    std::optional<int32_t> deliveredKey;  // a recorded key-down on its way to the procedure
    bool endPosted = false;
    int32_t frames = 0;
    uint64_t runChecksum = Fnv1a64Start;
    SteadyClock::time_point frameStart;
    std::vector<double> frameSeconds;  // timedemo only
};

std::optional<Recorder> recorder;
std::optional<Playback> playback;
double recordedClockMs = 0;  // the recorded (or played) time steps added up

RecordingHeader ThisRunHeader() {
    RecordingHeader header;
    std::string problem;
    if (!MakeRunHeader(commandLine.worldFileName, commandLine.editorMode, commandLine.windowed,
                       commandLine.requestedWidth, commandLine.requestedHeight, platform::UseRgb555(), header,
                       problem))
        ReportError("Cannot record or play back: %s.", problem.c_str());
    return header;
}

Recording ReadRecording(const std::string& fileName) {
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(fileName, bytes)) ReportError("Cannot read recording %s.", fileName.c_str());
    Recording recording;
    std::string problem;
    if (!ParseRecording(bytes, recording, problem))
        ReportError("Cannot play back %s: %s.", fileName.c_str(), problem.c_str());
    if (recording.truncated) fprintf(stderr, "Recording %s ends inside a frame; played up to it.\n", fileName.c_str());
    return recording;
}

// Takes the recorded frame size unless one was asked for; a timedemo may time another size.
void ApplyRecordedFrameSize(const RecordingHeader& recorded) {
    if (!commandLine.frameSizeGiven) {
        commandLine.requestedWidth = recorded.width;
        commandLine.requestedHeight = recorded.height;
        return;
    }
    if (commandLine.timedemo) return;
    if (recorded.width != commandLine.requestedWidth || recorded.height != commandLine.requestedHeight)
        ReportError("Cannot play back %s: it was made at %dx%d, this run asks for %dx%d (without -x and -y it "
                    "plays at its own size).",
                    commandLine.playbackFile.c_str(), int(recorded.width), int(recorded.height),
                    int(commandLine.requestedWidth), int(commandLine.requestedHeight));
}

void StartPlayback() {
    Recording recording = ReadRecording(commandLine.playbackFile);
    const std::string difference = HeaderDifference(recording.header, ThisRunHeader());
    if (!difference.empty())
        ReportError("Cannot play back %s: %s.", commandLine.playbackFile.c_str(), difference.c_str());
    ApplyRecordedFrameSize(recording.header);
    playback.emplace();
    playback->recording = std::move(recording);
}

void StartRecording() {
    recorder.emplace();
    if (!recorder->writer.Open(commandLine.recordFile, ThisRunHeader()))
        ReportError("Cannot create recording %s.", commandLine.recordFile.c_str());
}

void PrintTimedemoLine() {
    const TimedemoFigures figures = TimedemoFiguresOf(playback->frameSeconds);
    printf("timedemo: frames=%d seconds=%.3f fps_mean=%.2f fps_median=%.2f fps_min=%.2f fps_1pct_low=%.2f "
           "checksum=%s\n",
           int(playback->frames), figures.seconds, figures.fpsMean, figures.fpsMedian, figures.fpsMin,
           figures.fps1PctLow, ChecksumText(playback->runChecksum).c_str());
}
}  // namespace

void StartRecorderAndPlayback() {
    if (commandLine.timedemo && commandLine.playbackFile.empty())
        ReportError("-timedemo plays a recording: give it with -playback=FILE.");
    if (!commandLine.playbackFile.empty()) StartPlayback();
    if (!commandLine.recordFile.empty()) StartRecording();
}

bool PlaybackActive() { return playback.has_value(); }
bool RecorderActive() { return recorder.has_value() || playback.has_value(); }

void RecordTimeStep(float timeStep) {
    recordedClockMs += double(timeStep) * MsPerSecond;
    if (recorder) recorder->pendingTimeStep = timeStep;
}

void RecordDrawOnlyFrame() {
    if (!recorder) return;
    RecordingEntry entry;
    entry.simulated = false;
    recorder->writer.Write(entry);
}

void RecordFrameInput(const RecordedInput& input) {
    if (!recorder) return;
    RecordingEntry entry;
    entry.timeStep = recorder->pendingTimeStep;
    entry.input = input;
    recorder->writer.Write(entry);
}

bool NextRecordedKeyDown(int32_t& key, bool& hasKey) {
    hasKey = false;
    if (!playback) return false;
    const std::vector<RecordingEntry>& entries = playback->recording.entries;
    if (playback->next < entries.size()) {
        const RecordingEntry& entry = entries[playback->next];
        if (entry.kind != RecordingEntry::Kind::KeyDown) return false;
        ++playback->next;
        key = entry.key;
        hasKey = true;
        playback->deliveredKey = key;
        return true;
    }
    // The recording is over: end as if Escape were pressed.
    if (!playback->endPosted) {
        playback->endPosted = true;
        platform::Get().window->Post({platform::MessageKind::KeyDown, platform::VkEscape});
    }
    return true;
}

bool TakeRecordedFrame(RecordingEntry& frame) {
    if (!playback) return false;
    const std::vector<RecordingEntry>& entries = playback->recording.entries;
    if (playback->next >= entries.size() || entries[playback->next].kind != RecordingEntry::Kind::Frame)
        return false;
    frame = entries[playback->next++];
    playback->input = frame.input;
    return true;
}

const RecordedInput& PlaybackInput() { return playback->input; }

void StartPlayedFrame() {
    if (playback) playback->frameStart = SteadyClock::now();
}

void EndPlayedFrame(int32_t frameNumber, bool shown) {
    if (!playback) return;
    if (commandLine.timedemo) {
        const std::chrono::duration<double> frameTime = SteadyClock::now() - playback->frameStart;
        playback->frameSeconds.push_back(frameTime.count());
    }
    if (!shown) return;
    platform::Display& display = *platform::Get().display;
    const uint16_t* pixels = display.Colour();
    if (!pixels) return;
    const platform::Size size = display.FrameSize();
    const int32_t pitch = display.ColourPitch();
    playback->runChecksum = FrameChecksum(pixels, size.width, size.height, pitch, playback->runChecksum);
    ++playback->frames;
    if (frameNumber % ChecksumPrintInterval == 0)
        printf("playback: frame=%d checksum=%s\n", int(frameNumber),
               ChecksumText(FrameChecksum(pixels, size.width, size.height, pitch)).c_str());
}

bool AcceptKeyDown(int32_t key) {
    if (playback) {
        const bool recorded = playback->deliveredKey == key;
        playback->deliveredKey.reset();
        if (!recorded && key != platform::VkEscape) return false;
    }
    if (recorder) {
        RecordingEntry entry;
        entry.kind = RecordingEntry::Kind::KeyDown;
        entry.key = key;
        recorder->writer.Write(entry);
    }
    return true;
}

uint32_t RecordedClockMs() { return uint32_t(uint64_t(std::llround(recordedClockMs))); }

SteadyTextureLoads::SteadyTextureLoads() {
    TextBankRamp* bank = RecorderActive() && currentEngine ? currentEngine->GetTextureBank() : nullptr;
    if (!bank) return;
    bank->Loader().WaitUntilIdle();
    bank->Loader().Lock();
    held_ = true;
}

SteadyTextureLoads::~SteadyTextureLoads() {
    if (held_ && currentEngine && currentEngine->GetTextureBank()) currentEngine->GetTextureBank()->Loader().Unlock();
}

void FinishRecorderAndPlayback() {
    if (recorder && !recorder->writer.Close())
        fprintf(stderr, "Cannot write recording %s completely.\n", commandLine.recordFile.c_str());
    if (!playback) return;
    if (commandLine.timedemo)
        PrintTimedemoLine();
    else
        printf("playback: frames=%d checksum=%s\n", int(playback->frames), ChecksumText(playback->runChecksum).c_str());
    fflush(stdout);
}

TimedemoFigures TimedemoFiguresOf(std::vector<double> frameSeconds) {
    TimedemoFigures figures;
    if (frameSeconds.empty()) return figures;
    std::sort(frameSeconds.begin(), frameSeconds.end());
    for (double seconds : frameSeconds) figures.seconds += seconds;
    const size_t count = frameSeconds.size();
    const auto rate = [](double seconds) { return seconds > 0 ? 1.0 / seconds : 0.0; };
    figures.fpsMean = figures.seconds > 0 ? double(count) / figures.seconds : 0.0;
    const double medianSeconds = count % 2 ? frameSeconds[count / 2]
                                           : (frameSeconds[count / 2 - 1] + frameSeconds[count / 2]) / 2;
    figures.fpsMedian = rate(medianSeconds);
    figures.fpsMin = rate(frameSeconds.back());
    // The 99th percentile of the frame times, nearest rank.
    const size_t rank = size_t(std::ceil(double(count) * 0.99));
    figures.fps1PctLow = rate(frameSeconds[std::max<size_t>(rank, 1) - 1]);
    return figures;
}
