// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <functional>

class EngineDD;
class RunSession;
class World;
struct DisplayMode;
namespace platform {
struct Message;
}

// Views of what the run session owns (run_session.h), set and cleared by it: the engine,
// null before it exists and after shutdown; the World of the run, null before it is built and
// once it is taken down.
extern EngineDD* currentEngine;
extern World* currentWorld;

// What a test may look at after each frame of the main loop is on screen (titles not
// counted): the frame's number (from 0, the count -frames, -input and -screenshot use), the
// World (null when there is none) and the run's time so far.
struct FrameSeen {
    int32_t number = 0;
    World* world = nullptr;
    float timeSeconds = 0;
};
using FrameWatch = std::function<void(const FrameSeen&)>;

// The entry function: settings, command line, engine and window, title pictures, the main
// loop, the final picture. Ends the process; never returns. `afterFrame` is for tests.
[[noreturn]] void RunProgram(int argc, char** argv, FrameWatch afterFrame = {});

// One pass of the message pump: handles one waiting message, or runs one frame of the run
// session when none is waiting (blocking while paused).
void PumpMessages(RunSession& session, bool noIdle);
// Runs one frame; true when paused and nothing was done.
bool RunFrame(RunSession& session);
void DrawFrame(RunSession& session);

// The window procedure (its key-downs go through the run session) and the clean-up of the
// window's destruction.
void WindowProcedure(RunSession& session, const platform::Message& message);
void ReleaseWindowResources();
// Index of the current size in a mode list ending with a (0, 0) entry; 0 when not listed.
int CurrentModeIndex(const DisplayMode* modes, int32_t width, int32_t height);
