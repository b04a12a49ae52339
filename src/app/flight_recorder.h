// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <vector>

// What goes with the run session's recording and playback (run_session.h).

class RunSession;

// While it lives, during a frame of a recording or a playback: texture levels requested
// earlier are all loaded, and none is loaded while the frame runs, so that the same levels
// are drawn on replay whatever the speed of the loading thread.
class SteadyTextureLoads {
public:
    explicit SteadyTextureLoads(const RunSession& session);
    ~SteadyTextureLoads();
    SteadyTextureLoads(const SteadyTextureLoads&) = delete;
    SteadyTextureLoads& operator=(const SteadyTextureLoads&) = delete;

private:
    const RunSession& session_;
    bool held_ = false;
};

// The timedemo's figures from the times of its frames, in seconds.
struct TimedemoFigures {
    double seconds = 0;
    double fpsMean = 0;
    double fpsMedian = 0;
    double fpsMin = 0;
    double fps1PctLow = 0;  // the frame rate of the frame slower than 99 % of the frames
};
TimedemoFigures TimedemoFiguresOf(std::vector<double> frameSeconds);
