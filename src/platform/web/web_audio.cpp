// SPDX-License-Identifier: GPL-3.0-or-later
#include <emscripten.h>

#include <vector>

#include "core/report_error.h"
#include "platform/mixer.h"
#include "platform/null_audio.h"
#include "platform/web/web_backend.h"

extern "C" {
int ostrel_web_open_audio(int16_t* buffer, int32_t frames);
void ostrel_web_close_audio();
}

namespace platform {
namespace {

// Frames per audio callback: about 93 ms at 22050 frames per second, enough to bridge a frame
// of the program, during which the page's audio callback cannot run.
constexpr int32_t CallbackFrames = 2048;

class WebAudio : public Mixer {
public:
    WebAudio() : Mixer(true), buffer_(size_t(CallbackFrames) * OutputChannels) { playing = this; }
    ~WebAudio() override {
        ostrel_web_close_audio();
        playing = nullptr;
    }
    bool Open() { return ostrel_web_open_audio(buffer_.data(), CallbackFrames) != 0; }

    static WebAudio* playing;  // the one the page's callback mixes

private:
    std::vector<int16_t> buffer_;
};

WebAudio* WebAudio::playing = nullptr;

}  // namespace

std::unique_ptr<Audio> OpenWebAudio() {
    auto audio = std::make_unique<WebAudio>();
    if (audio->Open()) return audio;
    Trace("No Web Audio in this browser: sound is silent.");
    audio.reset();
    return MakeNullAudio();
}

}  // namespace platform

// The audio context's callback, on the page's thread between the program's frames.
extern "C" EMSCRIPTEN_KEEPALIVE void ostrel_web_mix(int16_t* out, int32_t frames) {
    using platform::WebAudio;
    if (WebAudio::playing && frames <= platform::CallbackFrames) WebAudio::playing->Render(out, frames);
}
