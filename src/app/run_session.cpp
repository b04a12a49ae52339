// SPDX-License-Identifier: GPL-3.0-or-later
// The run session: the views of what it owns and its recording and playback state; the
// owner's part (taking the engine, the World and the editing session, the orderly end, the
// fatal-error path's recovery); then the recording and playback of the main loop's frames.
#include "app/run_session.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>

#include "app/command_line.h"
#include "app/editor_session.h"
#include "app/flight_recorder.h"
#include "app/input_devices.h"
#include "core/app_flags.h"
#include "core/frame_checksum.h"
#include "core/report_error.h"
#include "engine/engine_dd.h"
#include "platform/platform.h"
#include "world/world.h"

namespace {
using SteadyClock = std::chrono::steady_clock;
// Playback prints the checksum of every frame whose number is a multiple of this.
constexpr int32_t ChecksumPrintInterval = 100;
constexpr double MsPerSecond = 1000.0;
}  // namespace

EngineDD* currentEngine = nullptr;
World* currentWorld = nullptr;

struct RunSession::Recorder {
    RecordingWriter writer;
    float pendingTimeStep = 0;
};

struct RunSession::Playback {
    Recording recording;
    size_t next = 0;                      // the next entry to play
    RecordedInput input;                  // of the frame being played
    std::optional<int32_t> deliveredKey;  // a recorded key-down on its way to the procedure
    bool endPosted = false;
    int32_t frames = 0;
    uint64_t runChecksum = Fnv1a64Start;
    SteadyClock::time_point frameStart;
    std::vector<double> frameSeconds;  // timedemo only
    std::vector<uint64_t> rowHashes;   // of the frame shown last
};

namespace {
RecordingHeader ThisRunHeader() {
    RecordingHeader header;
    std::string problem;
    if (!MakeRunHeader(commandLine.worldFileName, commandLine.editorMode, commandLine.windowed,
                       commandLine.requestedWidth, commandLine.requestedHeight, platform::UseRgb555(), header,
                       problem))
        ReportError("Cannot record or play back: %s.", problem.c_str());
    return header;
}

// FrameRowHash of every row, the rows shared out evenly between the render threads: a
// frame's checksum must not cost as much as drawing it.
void HashFrameRows(Engine& engine, const uint16_t* pixels, int32_t width, int32_t height, int32_t pitchBytes,
                   std::vector<uint64_t>& rowHashes) {
    rowHashes.resize(size_t(std::max(height, 0)));
    const auto* base = reinterpret_cast<const uint8_t*>(pixels);
    engine.RunOnRenderThreads([&](int32_t part, int32_t parts) {
        const int32_t endRow = int32_t(int64_t(height) * (part + 1) / parts);
        for (int32_t y = int32_t(int64_t(height) * part / parts); y < endRow; ++y)
            rowHashes[size_t(y)] =
                FrameRowHash(reinterpret_cast<const uint16_t*>(base + size_t(y) * size_t(pitchBytes)), width);
    });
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
        ReportError(
            "Cannot play back %s: it was made at %dx%d, this run asks for %dx%d (without -x and -y it "
            "plays at its own size).",
            commandLine.playbackFile.c_str(), int(recorded.width), int(recorded.height),
            int(commandLine.requestedWidth), int(commandLine.requestedHeight));
}

void PrintTimedemoLine(int32_t frames, const std::vector<double>& frameSeconds, uint64_t runChecksum) {
    const TimedemoFigures figures = TimedemoFiguresOf(frameSeconds);
    printf(
        "timedemo: frames=%d seconds=%.3f fps_mean=%.2f fps_median=%.2f fps_min=%.2f fps_1pct_low=%.2f "
        "checksum=%s\n",
        int(frames), figures.seconds, figures.fpsMean, figures.fpsMedian, figures.fpsMin,
        figures.fps1PctLow, ChecksumText(runChecksum).c_str());
}
}  // namespace

RunSession::RunSession() = default;
RunSession::~RunSession() {
    // A session that was never shut down (tests): the views must not outlive what they show.
    EndEditorSession();
    if (world_ && currentWorld == world_.get()) currentWorld = nullptr;
    if (engine_ && currentEngine == engine_.get()) currentEngine = nullptr;
}

void RunSession::TakeEngine(std::unique_ptr<EngineDD> engine) {
    engine_ = std::move(engine);
    currentEngine = engine_.get();
}

void RunSession::TakeWorld(std::unique_ptr<World> world) {
    world_ = std::move(world);
    currentWorld = world_.get();
}

void RunSession::TakeEditor(std::unique_ptr<EditorSession> editor) {
    EndEditorSession();
    editor_ = std::move(editor);
    if (!editor_ || !engine_) return;
    EditorSession* session = editor_.get();
    engine_->drawOverlay = [session](EngineDD& engine) { session->DrawText(engine); };
}

void RunSession::EndEditorSession() {
    if (engine_) engine_->drawOverlay = nullptr;
    editor_.reset();
}

void RunSession::Shutdown() {
    appFlags.running = false;
    if (engine_) engine_->PrepareShutdown();
    if (editor_) editor_->FinishAutosaves();
    // Out of the session first: a fatal report during the save finds it only as the World
    // shutting down, and so never shuts it down again.
    if (const std::unique_ptr<World> world = std::move(world_)) {
        currentWorld = nullptr;
        worldShuttingDown_ = world.get();
        world->Shutdown();  // saves the world file in editor mode
        worldShuttingDown_ = nullptr;
        // Saved: the autosave's edits are in the world file now.
        if (editor_ && world->editorMode && world->saveWorldAtExit) editor_->RemoveAutosave();
        EndEditorSession();
    }
    EndEditorSession();
    currentEngine = nullptr;
    engine_.reset();
    ReleaseInput();
}

std::string RunSession::RecoverWorld() {
    // A fatal error while the World saves at the end: its edits are still there.
    const World* edited = world_ ? world_.get() : worldShuttingDown_;
    std::string line;
    if (edited) {
        const std::string recovered = edited->SaveRecovery();
        if (!recovered.empty()) line = "Your edits were saved to '" + recovered + "'.";
    }
    EndEditorSession();
    // Without World::Shutdown: no save. (A World shutting down belongs to the Shutdown under way.)
    currentWorld = nullptr;
    world_.reset();
    return line;
}

void RunSession::StartRecorderAndPlayback() {
    if (commandLine.timedemo && commandLine.playbackFile.empty())
        ReportError("-timedemo plays a recording: give it with -playback=FILE.");
    if (!commandLine.playbackFile.empty()) {
        Recording recording = ReadRecording(commandLine.playbackFile);
        const std::string difference = HeaderDifference(recording.header, ThisRunHeader());
        if (!difference.empty())
            ReportError("Cannot play back %s: %s.", commandLine.playbackFile.c_str(), difference.c_str());
        ApplyRecordedFrameSize(recording.header);
        playback_ = std::make_unique<Playback>();
        playback_->recording = std::move(recording);
    }
    if (!commandLine.recordFile.empty()) {
        recorder_ = std::make_unique<Recorder>();
        if (!recorder_->writer.Open(commandLine.recordFile, ThisRunHeader()))
            ReportError("Cannot create recording %s.", commandLine.recordFile.c_str());
    }
}

void RunSession::RecordTimeStep(float timeStep) {
    recordedClockMs_ += double(timeStep) * MsPerSecond;
    if (recorder_) recorder_->pendingTimeStep = timeStep;
}

void RunSession::RecordDrawOnlyFrame() {
    if (!recorder_) return;
    RecordingEntry entry;
    entry.simulated = false;
    recorder_->writer.Write(entry);
}

void RunSession::RecordFrameInput(const RecordedInput& input) {
    if (!recorder_) return;
    RecordingEntry entry;
    entry.timeStep = recorder_->pendingTimeStep;
    entry.input = input;
    recorder_->writer.Write(entry);
}

bool RunSession::NextRecordedKeyDown(int32_t& key, bool& hasKey) {
    hasKey = false;
    if (!playback_) return false;
    const std::vector<RecordingEntry>& entries = playback_->recording.entries;
    if (playback_->next < entries.size()) {
        const RecordingEntry& entry = entries[playback_->next];
        if (entry.kind != RecordingEntry::Kind::KeyDown) return false;
        ++playback_->next;
        key = entry.key;
        hasKey = true;
        playback_->deliveredKey = key;
        return true;
    }
    // The recording is over: end as if Escape were pressed.
    if (!playback_->endPosted) {
        playback_->endPosted = true;
        platform::Get().window->Post({platform::MessageKind::KeyDown, platform::VkEscape});
    }
    return true;
}

bool RunSession::TakeRecordedFrame(RecordingEntry& frame) {
    if (!playback_) return false;
    const std::vector<RecordingEntry>& entries = playback_->recording.entries;
    if (playback_->next >= entries.size() || entries[playback_->next].kind != RecordingEntry::Kind::Frame)
        return false;
    frame = entries[playback_->next++];
    playback_->input = frame.input;
    return true;
}

const RecordedInput& RunSession::PlaybackInput() const { return playback_->input; }

void RunSession::StartPlayedFrame() {
    if (playback_) playback_->frameStart = SteadyClock::now();
}

void RunSession::EndPlayedFrame(int32_t frameNumber, Engine* shownOn) {
    if (!playback_) return;
    if (commandLine.timedemo) {
        const std::chrono::duration<double> frameTime = SteadyClock::now() - playback_->frameStart;
        playback_->frameSeconds.push_back(frameTime.count());
    }
    if (!shownOn) return;
    platform::Display& display = *platform::Get().display;
    const uint16_t* pixels = display.Colour();
    if (!pixels) return;
    const platform::Size size = display.FrameSize();
    std::vector<uint64_t>& rows = playback_->rowHashes;
    HashFrameRows(*shownOn, pixels, size.width, size.height, display.ColourPitch(), rows);
    playback_->runChecksum = FoldFrameRows(rows.data(), rows.size(), playback_->runChecksum);
    ++playback_->frames;
    if (frameNumber % ChecksumPrintInterval == 0)
        printf("playback: frame=%d checksum=%s\n", int(frameNumber),
               ChecksumText(FoldFrameRows(rows.data(), rows.size())).c_str());
}

bool RunSession::AcceptKeyDown(int32_t key) {
    if (playback_) {
        const bool recorded = playback_->deliveredKey == key;
        playback_->deliveredKey.reset();
        if (!recorded && key != platform::VkEscape) return false;
    }
    if (recorder_) {
        RecordingEntry entry;
        entry.kind = RecordingEntry::Kind::KeyDown;
        entry.key = key;
        recorder_->writer.Write(entry);
    }
    return true;
}

uint32_t RunSession::RecordedClockMs() const { return uint32_t(uint64_t(std::llround(recordedClockMs_))); }

void RunSession::FinishRecorderAndPlayback() {
    if (recorder_ && !recorder_->writer.Close())
        fprintf(stderr, "Cannot write recording %s completely.\n", commandLine.recordFile.c_str());
    if (!playback_) return;
    if (commandLine.timedemo)
        PrintTimedemoLine(playback_->frames, playback_->frameSeconds, playback_->runChecksum);
    else
        printf("playback: frames=%d checksum=%s\n", int(playback_->frames), ChecksumText(playback_->runChecksum).c_str());
    fflush(stdout);
}
