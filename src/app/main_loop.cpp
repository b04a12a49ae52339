#include <climits>
#include <cmath>
#include <cstdlib>

#include "app/command_line.h"
#include "app/editor_session.h"
#include "app/flight_recorder.h"
#include "app/frame_dump_request.h"
#include "app/input_devices.h"
#include "app/object_log.h"
#include "app/program.h"
#include "app/screenshot.h"
#include "app/user_screenshot.h"
#include "core/app_flags.h"
#include "engine/engine_dd.h"
#include "objects/input_state.h"
#include "platform/platform.h"
#include "world/world.h"

EngineDD* currentEngine = nullptr;
World* currentWorld = nullptr;
EditorSession* currentEditor = nullptr;

namespace {
uint32_t lastFrameTime = 0;
int32_t framesRun = 0;
World* worldShuttingDown = nullptr;

[[noreturn]] void EndProcess(int code) {
    ShutdownAll();
    if (appFlags.cursorHidden && platform::Get().window) platform::Get().window->SetCursorVisible(true);
    platform::Stop();
    std::exit(code);
}

void HandleMessage(const platform::Message& message) {
    if (message.kind == platform::MessageKind::Quit) EndProcess(message.param);
    platform::Get().window->Dispatch(message);
    if (appFlags.modeChangePending) {
        if (currentEngine) currentEngine->SetDisplayMode(commandLine.requestedWidth, commandLine.requestedHeight);
        appFlags.modeChangePending = false;
    }
    if (appFlags.running && currentEngine && appFlags.restorePending) {
        currentEngine->OnRestore();
        appFlags.restorePending = false;
    }
    if (appFlags.running && currentEngine && appFlags.minimizePending) {
        currentEngine->OnMinimize();
        appFlags.minimizePending = false;
    }
}

// A playback hands over the key presses recorded before its next frame first, one a pass,
// as the pump handled them when they were recorded.
bool PlayRecordedKeyDown() {
    int32_t key = 0;
    bool hasKey = false;
    if (!NextRecordedKeyDown(key, hasKey)) return false;
    if (hasKey) HandleMessage({platform::MessageKind::KeyDown, key});
    return true;
}

void SimulateFrame(float dt) {
    totalTime += dt;
    ReadInput();
    if (currentWorld) {
        currentWorld->Simulate(dt);
        // A held button keeps the stroke, drag or lift it started open.
        if (currentEditor)
            currentEditor->EndFrame(inputState.mouseLeft || inputState.mouseRight, currentEngine->FrameClockNow());
        // The log line carries the number of the frame this simulation belongs to, the one
        // -input and -screenshot use.
        objectLog.WriteFrame(MainLoopFrame(), totalTime, *currentWorld);
    }
}

// A frame of the recording being played: its time step, and its input through ReadInput.
bool RunRecordedFrame() {
    RecordingEntry frame;
    if (!TakeRecordedFrame(frame)) return true;
    const int32_t frameNumber = framesRun;
    StartPlayedFrame();
    {
        const SteadyTextureLoads steadyLoads;
        if (frame.simulated) {
            RecordTimeStep(frame.timeStep);
            SimulateFrame(frame.timeStep);
        } else {
            RecordDrawOnlyFrame();
        }
        DrawFrame();
    }
    EndPlayedFrame(frameNumber, framesRun != frameNumber);
    return false;
}
}  // namespace

float TimeStepFromElapsed(uint32_t elapsedMs) {
    const double seconds = double(elapsedMs) * 0.001;
    const double limit = double(0.2f);
    return float(((seconds + limit) - std::fabs(seconds - limit)) / 2);
}

void PumpMessages(bool noIdle) {
    platform::Window& window = *platform::Get().window;
    platform::Message message;
    if (window.Peek(message)) {
        HandleMessage(message);
        return;
    }
    if (appFlags.running && PlaybackActive() && PlayRecordedKeyDown()) return;
    if (!noIdle && RunFrame()) window.Wait();
}

bool RunFrame() {
    if (appFlags.minimized || appFlags.inMenu || !appFlags.running || !appFlags.appActive) return true;
    if (PlaybackActive()) return RunRecordedFrame();
    const SteadyTextureLoads steadyLoads;
    if (commandLine.windowed && !appFlags.mouseAcquired) {
        RecordDrawOnlyFrame();
        DrawFrame();
        return false;
    }
    const uint32_t now = platform::TimeMs();
    const uint32_t elapsed = now - lastFrameTime;
    lastFrameTime = now;
    const float dt = TimeStepFromElapsed(elapsed);
    RecordTimeStep(dt);
    SimulateFrame(dt);
    DrawFrame();
    return false;
}

void DrawFrame() {
    if (!appFlags.running || appFlags.minimized || !currentEngine) return;
    if (currentWorld) currentWorld->UpdateSounds();
    FrameDumpRequest dump(*currentEngine, framesRun);
    currentEngine->BeginFrame();
    if (currentWorld) currentWorld->Draw();
    currentEngine->EndFrame();
    dump.Write();
    for (const CommandLine::Screenshot& shot : commandLine.screenshots)
        if (shot.frame == framesRun) WriteScreenshot(shot.fileName);
    if (appFlags.screenshotRequested) {
        appFlags.screenshotRequested = false;
        currentEngine->ShowNotice(WriteUserScreenshot(), UserScreenshotNoticeMs);
    }
    if (framesRun < INT32_MAX) ++framesRun;
    // -frames=N: quit as if Escape were pressed once N frames are on screen.
    if (commandLine.frameLimit >= 0 && framesRun == commandLine.frameLimit)
        platform::Get().window->Post({platform::MessageKind::KeyDown, platform::VkEscape});
}

int32_t MainLoopFrame() { return framesRun; }

void ShutdownAll() {
    appFlags.running = false;
    if (currentEngine) currentEngine->PrepareShutdown();
    if (currentEditor) currentEditor->FinishAutosaves();
    if (World* world = TakeCurrentWorld()) {
        worldShuttingDown = world;
        world->Shutdown();  // saves the world file in editor mode
        worldShuttingDown = nullptr;
        // Saved: the autosave's edits are in the world file now.
        if (currentEditor && world->editorMode && world->saveWorldAtExit) currentEditor->RemoveAutosave();
        EndEditorSession();
        delete world;
    }
    EndEditorSession();
    delete currentEngine;
    currentEngine = nullptr;
    ReleaseInput();
}

void EndEditorSession() {
    if (currentEngine) currentEngine->drawOverlay = nullptr;
    delete currentEditor;
    currentEditor = nullptr;
}

World* TakeCurrentWorld() {
    World* world = currentWorld;
    currentWorld = nullptr;
    return world;
}

World* WorldShuttingDown() { return worldShuttingDown; }
