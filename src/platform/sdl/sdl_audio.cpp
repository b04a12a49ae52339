#include <SDL.h>

#include "core/report_error.h"
#include "platform/mixer.h"
#include "platform/null_audio.h"
#include "platform/sdl/sdl_backend.h"

namespace platform {
namespace {

// Frames per device callback: about 23 ms at 22050 frames per second.
constexpr Uint16 CallbackFrames = 512;

// The mixer played on an SDL audio device. SDL converts to whatever rate and format the
// device wants, so the mixer always produces 16-bit stereo at 22050 frames per second.
class SdlAudio : public Mixer {
public:
    SdlAudio() : Mixer(true) {}
    // The device is closed first, so no callback runs while the mixer goes away.
    ~SdlAudio() override {
        if (device_ != 0) SDL_CloseAudioDevice(device_);
    }

    bool Open() {
        SDL_AudioSpec wanted{};
        wanted.freq = OutputFramesPerSecond;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = OutputChannels;
        wanted.samples = CallbackFrames;
        wanted.callback = &SdlAudio::Callback;
        wanted.userdata = this;
        SDL_AudioSpec obtained{};
        device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
        if (device_ == 0) return false;
        SDL_PauseAudioDevice(device_, 0);  // the output always runs, silent or not
        return true;
    }

private:
    static void Callback(void* userdata, Uint8* stream, int bytes) {
        const int32_t frames = bytes / int32_t(OutputChannels * sizeof(int16_t));
        static_cast<SdlAudio*>(userdata)->Render(reinterpret_cast<int16_t*>(stream), frames);
    }

    SDL_AudioDeviceID device_ = 0;
};

}  // namespace

std::unique_ptr<Audio> OpenSdlAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Trace("No audio device (%s): sound is silent.", SDL_GetError());
        return MakeNullAudio();
    }
    auto audio = std::make_unique<SdlAudio>();
    if (audio->Open()) return audio;
    Trace("No audio device (%s): sound is silent.", SDL_GetError());
    audio.reset();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return MakeNullAudio();
}

}  // namespace platform
