// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One run of the program, watched: its object log read through a pipe as it is written, its
// resident memory sampled every simulated second, its exit and its sanitizer output.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/vector3.h"

struct RunFigures {
    int64_t frames = 0;     // frames logged
    int64_t values = 0;     // object values read from the log
    int64_t badValues = 0;  // of them not finite (or unreadable)
    std::string firstBadLine;
    double wallSeconds = 0;
    double rssFirstMinuteKb = 0;  // at the end of the first simulated minute (0: shorter run)
    double rssEndKb = 0;          // at the last frame
    double rssPeakAfterFirstMinuteKb = 0;
    std::vector<double> rssEveryFiveMinutesKb;                       // at the end of each fifth simulated minute
    Vector3 low{1e30f, 1e30f, 1e30f}, high{-1e30f, -1e30f, -1e30f};  // object 0's position
    float lowestAboveGround = 1e30f, highestAboveGround = -1e30f;    // over the ground as loaded
    bool exitedCleanly = false;
    std::string exitText;
    std::string sanitizerLine;  // the first line of a sanitizer report, if any
};

// The ground (or water) height at world x, z.
using GroundHeight = std::function<float(float x, float z)>;

// Runs `program args... -log=<pipe>` in `workDir` (its stderr kept as "<name>.stderr" there)
// and waits for it to end.
RunFigures WatchRun(const std::string& program, const std::string& workDir,
                    const std::vector<std::string>& args, const std::string& name,
                    const GroundHeight& groundAt);
