#pragma once
#include <cstdint>

class EditorSession;
class EngineDD;
class RunSession;
class World;
struct DisplayMode;
namespace platform {
struct Message;
}

// The engine the entry function created; null before it exists and after shutdown.
extern EngineDD* currentEngine;
// The World of the run; null before it is built and once it is taken down.
extern World* currentWorld;
// The editing session of an editor run (undo, autosave, status line); null otherwise.
extern EditorSession* currentEditor;
// Ends the editing session (its autosave under way is finished first).
void EndEditorSession();

// The entry function: settings, command line, engine and window, title pictures, the main
// loop, the final picture. Ends the process; never returns.
[[noreturn]] void RunProgram(int argc, char** argv);

// One pass of the message pump: handles one waiting message, or runs one frame of the run
// session when none is waiting (blocking while paused).
void PumpMessages(RunSession& session, bool noIdle);
// Runs one frame; true when paused and nothing was done.
bool RunFrame(RunSession& session);
// The number of the frame being run in the running program's session: frames of the main loop
// are counted from 0, the same count for -frames, -input and -screenshot. For what cannot be
// handed the session, such as a test's frame hook; 0 outside a run.
int32_t MainLoopFrame();
void DrawFrame(RunSession& session);
// Releases the world (saving the world file in editor mode), the engine and the input devices.
void ShutdownAll();
// Takes the World out of the global pointer: a fatal report during its own shut-down then
// finds none to shut down again.
World* TakeCurrentWorld();
// The World being shut down (and saving) at this moment, if any.
World* WorldShuttingDown();

// The window procedure (its key-downs go through the run session) and the clean-up of the
// window's destruction.
void WindowProcedure(RunSession& session, const platform::Message& message);
void ReleaseWindowResources();
// Index of the current size in a mode list ending with a (0, 0) entry; 0 when not listed.
int CurrentModeIndex(const DisplayMode* modes, int32_t width, int32_t height);
