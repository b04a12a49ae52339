// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/null_audio.h"

#include <chrono>
#include <thread>

#include "core/stop_signal.h"
#include "platform/mixer.h"

namespace platform {
namespace {

// How often the null device mixes what has come due.
constexpr std::chrono::milliseconds Tick{20};

class NullAudio : public Mixer {
public:
    NullAudio() : Mixer(false), thread_([this] { Run(); }) {}
    // The thread ends first, so no mix runs while the mixer goes away.
    ~NullAudio() override {
        stop_.Request();
        thread_.join();
    }

private:
    void Run() {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point start = Clock::now();
        int64_t mixedFrames = 0;
        std::vector<int16_t> out;
        while (!stop_.WaitFor(Tick)) {
            const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
            const int64_t due = elapsed.count() * OutputFramesPerSecond / 1000000;
            const int32_t frames = int32_t(due - mixedFrames);
            out.resize(size_t(frames) * OutputChannels);
            Render(out.data(), frames);
            mixedFrames = due;
        }
    }

    StopSignal stop_;
    std::thread thread_;  // last: started once everything it uses exists
};

}  // namespace

std::unique_ptr<Audio> MakeNullAudio() { return std::make_unique<NullAudio>(); }

}  // namespace platform
