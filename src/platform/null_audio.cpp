#include "platform/null_audio.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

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
        {
            std::lock_guard<std::mutex> guard(stopLock_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

private:
    void Run() {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point start = Clock::now();
        int64_t mixedFrames = 0;
        std::vector<int16_t> out;
        std::unique_lock<std::mutex> guard(stopLock_);
        while (!wake_.wait_for(guard, Tick, [this] { return stop_; })) {
            const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
            const int64_t due = elapsed.count() * OutputFramesPerSecond / 1000000;
            const int32_t frames = int32_t(due - mixedFrames);
            out.resize(size_t(frames) * OutputChannels);
            Render(out.data(), frames);
            mixedFrames = due;
        }
    }

    std::mutex stopLock_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;  // last: started once everything it uses exists
};

}  // namespace

std::unique_ptr<Audio> MakeNullAudio() { return std::make_unique<NullAudio>(); }

}  // namespace platform
