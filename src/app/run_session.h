// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "app/frame_pacer.h"
#include "app/gamepad_input.h"
#include "app/mouse_adjust.h"
#include "app/object_log.h"
#include "app/options_menu.h"
#include "app/program.h"
#include "input/input_script.h"
#include "input/recording_file.h"
#include "shapes/scene.h"

class EditorSession;
class Engine;
class EngineDD;
class World;

// The run: it owns the engine, the World and the editing session (the views currentEngine and
// currentWorld follow what it holds), and keeps what the main loop carries from frame to
// frame: the frame values, the recording or playback (-record, -playback, -timedemo; see
// recording_file.h for the file), the -input script, the -log record, the game controller and
// the frame count. The entry function makes the one session of a run and hands it to the main
// loop, the window procedure, the input reader and the fatal-error path.
//
// A recording keeps each frame's time step and input and every key-down message; a playback
// feeds them back instead of the clock, the devices and -input, so that the same frames come
// out, and prints their checksums (FrameChecksum in core/frame_checksum.h).
class RunSession {
public:
    RunSession();
    ~RunSession();
    RunSession(const RunSession&) = delete;
    RunSession& operator=(const RunSession&) = delete;

    // The objects of the run. Each Take replaces what was held (the old one deleted) and sets
    // the view that follows it.
    void TakeEngine(std::unique_ptr<EngineDD> engine);
    void TakeWorld(std::unique_ptr<World> world);
    void TakeEditor(std::unique_ptr<EditorSession> editor);
    EngineDD* GetEngine() const { return engine_.get(); }
    World* GetWorld() const { return world_.get(); }
    EditorSession* GetEditor() const { return editor_.get(); }
    // The orderly end: the engine stops drawing, the autosave under way is finished, the World
    // shuts down (saving the world file in editor mode), then the editing session, the World
    // and the engine go, and the input devices are released. Again it does nothing more.
    void Shutdown();
    // The fatal-error path, before Shutdown: the World is let go without its save (a fatal
    // error must never write over the world file), and the edits of an editor run go to
    // "<name>.recover", also when the error came while the World was saving at the end.
    // Returns the line that tells where, or empty.
    std::string RecoverWorld();

    // Before the window opens: reads and checks the recording to play (refused through
    // ReportError when it does not fit this run; without -x/-y the run takes its frame size)
    // and creates the recording to write.
    void StartRecorderAndPlayback();
    bool PlaybackActive() const { return playback_ != nullptr; }
    // True when frames must come out the same on replay: recording or playing back.
    bool RecorderActive() const { return recorder_ || playback_; }

    // The main loop, recording or playing back: the time step of the frame being run (its
    // input follows through ReadInput), or a frame drawn without simulating.
    void RecordTimeStep(float timeStep);
    void RecordDrawOnlyFrame();
    // ReadInput: the input of the frame being run, written to the recording.
    void RecordFrameInput(const RecordedInput& input);

    // The main loop, playback, when no message waits. First the key-downs recorded before the
    // next frame, one per call (true and its key); at the end of the recording an Escape is
    // posted once (true, no key). False when a frame is next.
    bool NextRecordedKeyDown(int32_t& key, bool& hasKey);
    // The next frame of the recording (false when none is left); its input is then what
    // PlaybackInput gives.
    bool TakeRecordedFrame(RecordingEntry& frame);
    const RecordedInput& PlaybackInput() const;
    // Around a played frame: the timedemo times what lies between, then frame `frameNumber`,
    // shown by `shownOn` (null when nothing was drawn), goes into the checksums.
    void StartPlayedFrame();
    void EndPlayedFrame(int32_t frameNumber, Engine* shownOn);

    // The window procedure: whether a key-down message is to be handled. A playback handles
    // the recorded ones and Escape (which ends it early), nothing else; a recording writes it
    // down.
    bool AcceptKeyDown(int32_t key);

    // The clock of the frame-rate counter in a recorded run: the recorded time steps added
    // up, in milliseconds, so that the counter's text is the same on replay.
    uint32_t RecordedClockMs() const;

    // After the main loop: closes the recording and prints the playback's (and the
    // timedemo's) last line.
    void FinishRecorderAndPlayback();

    std::unique_ptr<InputScript> inputScript;  // null without -input
    GamepadReader gamepad;
    ObjectLog objectLog;           // open only when -log was given
    int32_t framesRun = 0;         // frames of the main loop, counted from 0 (see FrameSeen)
    FrameValues frameValues;       // the time steps added up and the viewer's drop factor
    uint32_t lastFrameTimeMs = 0;  // when the last simulated frame was timed
    MouseAdjust mouseAdjust;       // the player's mouse sensitivity and invert, before recording
    FramePacer framePacer;         // Max FPS
    OptionsMenu options;           // the options screen (F10)
    FrameWatch afterFrame;         // a test's look at each frame of the main loop; empty otherwise

private:
    void EndEditorSession();

    // Declared in the order they are made; Shutdown takes them down in the reverse order.
    std::unique_ptr<EngineDD> engine_;
    std::unique_ptr<World> world_;
    std::unique_ptr<EditorSession> editor_;
    World* worldShuttingDown_ = nullptr;  // while the World saves at the end
    struct Recorder;
    struct Playback;
    std::unique_ptr<Recorder> recorder_;
    std::unique_ptr<Playback> playback_;
    double recordedClockMs_ = 0;  // the recorded (or played) time steps added up
};
