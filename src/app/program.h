#pragma once
#include <cstdint>

class EditorSession;
class EngineDD;
class World;
struct DisplayMode;
namespace platform { struct Message; }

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

// One pass of the message pump: handles one waiting message, or runs one frame when none is
// waiting (blocking while paused).
void PumpMessages(bool noIdle);
// Runs one frame; true when paused and nothing was done.
bool RunFrame();
// The number of the frame being run: frames of the main loop are counted from 0, the same
// count for -frames, -input and -screenshot.
int32_t MainLoopFrame();
void DrawFrame();
// Releases the world (saving the world file in editor mode), the engine and the input devices.
void ShutdownAll();
// Takes the World out of the global pointer: a fatal report during its own shut-down then
// finds none to shut down again.
World* TakeCurrentWorld();
// The World being shut down (and saving) at this moment, if any.
World* WorldShuttingDown();

// The time step of a frame from the elapsed milliseconds: at most 0.2 s.
float TimeStepFromElapsed(uint32_t elapsedMs);

// The window procedure and the clean-up of the window's destruction.
void WindowProcedure(const platform::Message& message);
void ReleaseWindowResources();
// Index of the current size in a mode list ending with a (0, 0) entry; 0 when not listed.
int CurrentModeIndex(const DisplayMode* modes, int32_t width, int32_t height);
