#pragma once
#include <cstdint>
#include <vector>

#include "app/recording_file.h"

// "-record=FILE", "-playback=FILE" and "-timedemo" of this run (see recording_file.h for the
// file). A recording keeps each frame's time step and input and every key-down message; a
// playback feeds them back instead of the clock, the devices and -input, so that the same
// frames come out, and prints their checksums (FrameChecksum in core/frame_checksum.h).

// Before the window opens: reads and checks the recording to play (refused through
// ReportError when it does not fit this run; without -x/-y the run takes its frame size) and
// creates the recording to write.
void StartRecorderAndPlayback();
bool PlaybackActive();
// True when frames must come out the same on replay: recording or playing back.
bool RecorderActive();

// The main loop, recording or playing back: the time step of the frame being run (its input
// follows through ReadInput), or a frame drawn without simulating.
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
const RecordedInput& PlaybackInput();
// Around a played frame: the timedemo times what lies between, then the shown frame
// `frameNumber` (or none, when nothing was drawn) goes into the checksums.
void StartPlayedFrame();
void EndPlayedFrame(int32_t frameNumber, bool shown);

// The window procedure: whether a key-down message is to be handled. A playback handles the
// recorded ones and Escape (which ends it early), nothing else; a recording writes it down.
bool AcceptKeyDown(int32_t key);

// The clock of the frame-rate counter in a recorded run: the recorded time steps added up,
// in milliseconds, so that the counter's text is the same on replay.
uint32_t RecordedClockMs();

// While it lives, during a frame of a recording or a playback: texture levels requested
// earlier are all loaded, and none is loaded while the frame runs, so that the same levels
// are drawn on replay whatever the speed of the loading thread.
class SteadyTextureLoads {
public:
    SteadyTextureLoads();
    ~SteadyTextureLoads();
    SteadyTextureLoads(const SteadyTextureLoads&) = delete;
    SteadyTextureLoads& operator=(const SteadyTextureLoads&) = delete;

private:
    bool held_ = false;
};

// After the main loop: closes the recording and prints the playback's (and the timedemo's)
// last line.
void FinishRecorderAndPlayback();

// The timedemo's figures from the times of its frames, in seconds.
struct TimedemoFigures {
    double seconds = 0;
    double fpsMean = 0;
    double fpsMedian = 0;
    double fpsMin = 0;
    double fps1PctLow = 0;  // the frame rate of the frame slower than 99 % of the frames
};
TimedemoFigures TimedemoFiguresOf(std::vector<double> frameSeconds);
