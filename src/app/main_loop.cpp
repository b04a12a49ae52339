// SPDX-License-Identifier: GPL-3.0-or-later
#include <climits>
#include <cstdlib>

#include "app/command_line.h"
#include "app/editor_session.h"
#include "app/flight_recorder.h"
#include "app/frame_dump_request.h"
#include "app/input_devices.h"
#include "app/options_keys.h"
#include "app/options_menu.h"
#include "app/program.h"
#include "app/run_session.h"
#include "app/screenshot.h"
#include "app/time_step.h"
#include "app/user_screenshot.h"
#include "core/app_flags.h"
#include "core/settings.h"
#include "engine/engine_dd.h"
#include "platform/platform.h"
#include "world/world.h"

namespace {

[[noreturn]] void EndProcess(RunSession& session, int code) {
    session.Shutdown();
    if (appFlags.cursorHidden && platform::Get().window) platform::Get().window->SetCursorVisible(true);
    platform::Stop();
    std::exit(code);
}

void HandleMessage(RunSession& session, const platform::Message& message) {
    if (message.kind == platform::MessageKind::Quit) EndProcess(session, message.param);
    platform::Get().window->Dispatch(message);
    EngineDD* engine = session.GetEngine();
    if (appFlags.modeChangePending) {
        if (engine) engine->SetDisplayMode(commandLine.requestedWidth, commandLine.requestedHeight);
        appFlags.modeChangePending = false;
        KeepDisplayMode(session);
    }
    if (appFlags.running && engine && appFlags.restorePending) {
        engine->OnRestore();
        appFlags.restorePending = false;
    }
    if (appFlags.running && engine && appFlags.minimizePending) {
        engine->OnMinimize();
        appFlags.minimizePending = false;
    }
}

// A playback hands over the key presses recorded before its next frame first, one a pass,
// as the pump handled them when they were recorded.
bool PlayRecordedKeyDown(RunSession& session) {
    int32_t key = 0;
    bool hasKey = false;
    if (!session.NextRecordedKeyDown(key, hasKey)) return false;
    if (hasKey) HandleMessage(session, {platform::MessageKind::KeyDown, key});
    return true;
}

void SimulateFrame(RunSession& session, float dt) {
    FrameValues& frame = session.frameValues;
    frame.timeSeconds += dt;
    const ObjectInput input = ReadInput(session, session.framesRun);
    if (World* world = session.GetWorld()) {
        frame = world->Simulate(frame, dt, input);
        // A held button keeps the stroke, drag or lift it started open.
        if (EditorSession* editor = session.GetEditor())
            editor->EndFrame(input.state.mouseLeft || input.state.mouseRight, session.GetEngine()->FrameClockNow());
        // The log line carries the number of the frame this simulation belongs to, the one
        // -input and -screenshot use.
        session.objectLog.WriteFrame(session.framesRun, frame.timeSeconds, *world);
    }
}

// A frame of the recording being played: its time step, and its input through ReadInput.
bool RunRecordedFrame(RunSession& session) {
    RecordingEntry frame;
    if (!session.TakeRecordedFrame(frame)) return true;
    const int32_t frameNumber = session.framesRun;
    session.StartPlayedFrame();
    {
        const SteadyTextureLoads steadyLoads(session);
        if (frame.simulated) {
            session.RecordTimeStep(frame.timeStep);
            SimulateFrame(session, frame.timeStep);
        } else {
            session.RecordDrawOnlyFrame();
        }
        DrawFrame(session);
    }
    session.EndPlayedFrame(frameNumber, session.framesRun != frameNumber ? session.GetEngine() : nullptr);
    return false;
}

// The options screen over the paused world: nothing is simulated, the frame is drawn again
// with the screen on it, and the clock of the next simulated frame starts afresh.
void RunOptionsFrame(RunSession& session) {
    session.RecordDrawOnlyFrame();
    PostMenuKeys(session);
    DrawFrame(session);
    session.lastFrameTimeMs = platform::TimeMs();
}
}  // namespace

void PumpMessages(RunSession& session, bool noIdle) {
    platform::Window& window = *platform::Get().window;
    platform::Message message;
    if (window.Peek(message)) {
        HandleMessage(session, message);
        return;
    }
    if (appFlags.running && session.PlaybackActive() && PlayRecordedKeyDown(session)) return;
    if (noIdle) return;
    if (RunFrame(session))
        window.Wait();
    else if (!platform::Get().headless && !commandLine.timedemo)
        session.framePacer.Wait(settings.player.maxFps);
}

bool RunFrame(RunSession& session) {
    if (appFlags.minimized || appFlags.inMenu || !appFlags.running || !appFlags.appActive) return true;
    if (session.options.screen.IsOpen()) {
        RunOptionsFrame(session);
        return false;
    }
    if (session.PlaybackActive()) return RunRecordedFrame(session);
    const SteadyTextureLoads steadyLoads(session);
    if (commandLine.windowed && !appFlags.mouseAcquired) {
        session.RecordDrawOnlyFrame();
        DrawFrame(session);
        return false;
    }
    const uint32_t now = platform::TimeMs();
    const uint32_t elapsed = now - session.lastFrameTimeMs;
    session.lastFrameTimeMs = now;
    const float dt = TimeStepFromElapsed(elapsed);
    session.RecordTimeStep(dt);
    SimulateFrame(session, dt);
    DrawFrame(session);
    return false;
}

void DrawFrame(RunSession& session) {
    EngineDD* engine = session.GetEngine();
    if (!appFlags.running || appFlags.minimized || !engine) return;
    World* world = session.GetWorld();
    if (world) world->UpdateSounds();
    int32_t& framesRun = session.framesRun;
    FrameDumpRequest dump(*engine, framesRun);
    engine->BeginFrame();
    if (world) world->Draw(session.frameValues);
    ShowOptionsScreen(session.options, *engine);
    engine->EndFrame();
    dump.Write();
    for (const CommandLine::Screenshot& shot : commandLine.screenshots)
        if (shot.frame == framesRun) WriteScreenshot(shot.fileName);
    if (appFlags.screenshotRequested) {
        appFlags.screenshotRequested = false;
        engine->ShowNotice(WriteUserScreenshot(), UserScreenshotNoticeMs);
    }
    if (session.afterFrame) session.afterFrame({framesRun, world, session.frameValues.timeSeconds});
    if (framesRun < INT32_MAX) ++framesRun;
    // -frames=N: quit as if Escape were pressed once N frames are on screen. With the menu
    // open, Escape would only close it: the run is closed as Escape would close it.
    if (commandLine.frameLimit >= 0 && framesRun == commandLine.frameLimit)
        platform::Get().window->Post(session.options.screen.IsOpen() ? platform::Message{platform::MessageKind::Close}
                                                                     : platform::Message{platform::MessageKind::KeyDown, platform::VkEscape});
}
