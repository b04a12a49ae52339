// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/flight_recorder.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/run_session.h"
#include "engine/engine_dd.h"
#include "textures/texture_bank.h"

// Only while the recorder is active and the engine has a texture bank. The loader is first left to
// finish every level already requested and then locked, so nothing loads during the frame; held_
// tells the destructor that there is a lock to undo.
SteadyTextureLoads::SteadyTextureLoads(const RunSession& session) : session_(session) {
    EngineDD* engine = session.GetEngine();
    TextBankRamp* bank = session.RecorderActive() && engine ? engine->GetTextureBank() : nullptr;
    if (!bank) return;
    bank->Loader().WaitUntilIdle();
    bank->Loader().Lock();
    held_ = true;
}

// Unlocks only what the constructor locked, and only if the engine and its bank can still be
// reached.
SteadyTextureLoads::~SteadyTextureLoads() {
    EngineDD* engine = session_.GetEngine();
    if (held_ && engine && engine->GetTextureBank()) engine->GetTextureBank()->Loader().Unlock();
}

// Taken by value because it is sorted in place. Ascending order puts the slowest frame last, so
// back() gives fpsMin.
TimedemoFigures TimedemoFiguresOf(std::vector<double> frameSeconds) {
    TimedemoFigures figures;
    if (frameSeconds.empty()) return figures;
    std::sort(frameSeconds.begin(), frameSeconds.end());
    for (double seconds : frameSeconds) figures.seconds += seconds;
    const size_t count = frameSeconds.size();
    const auto rate = [](double seconds) { return seconds > 0 ? 1.0 / seconds : 0.0; };
    // Frames over total time, not the mean of per-frame rates: frames of 0.01 s and 0.03 s give 2
    // / 0.04 = 50 fps.
    figures.fpsMean = figures.seconds > 0 ? double(count) / figures.seconds : 0.0;
    // Four frames of 0.01, 0.02, 0.03 and 0.04 s give a median of 0.025 s, which is 40 fps.
    const double medianSeconds = count % 2 ? frameSeconds[count / 2]
                                           : (frameSeconds[count / 2 - 1] + frameSeconds[count / 2]) / 2;
    figures.fpsMedian = rate(medianSeconds);
    figures.fpsMin = rate(frameSeconds.back());
    // The 99th percentile of the frame times, nearest rank.
    const size_t rank = size_t(std::ceil(double(count) * 0.99));
    // With 200 frames the rank is ceil(198) = 198, so index 197; with one frame the rank is 1, so
    // index 0.
    figures.fps1PctLow = rate(frameSeconds[std::max<size_t>(rank, 1) - 1]);
    return figures;
}
