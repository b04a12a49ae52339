// SPDX-License-Identifier: GPL-3.0-or-later
#include <SDL.h>
#include <dlfcn.h>

#include <cstring>
#include <string>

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

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// ALSA writes to stderr while it looks for a card, which on a machine without one is noise:
// it is heard only with OSTREL_TRACE. SDL loads the same library later, so the handler set
// here holds for it; the library stays loaded for SDL.
void QuietAlsa() {
    if (TraceEnabled()) return;
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY);
    if (!alsa) return;
    using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetErrorHandler = int (*)(ErrorHandler);
    if (auto set = reinterpret_cast<SetErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&IgnoreAlsaError);
}

// The desktop's sound servers first, then the other drivers in SDL's order (never the
// file and silent ones, which SDL takes only when asked by name). SDL_AUDIODRIVER, when set,
// decides alone.
void PreferSoundServers() {
    const char* asked = SDL_getenv("SDL_AUDIODRIVER");
    if (asked && asked[0]) return;
    std::string servers, others;
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
        const char* name = SDL_GetAudioDriver(i);
        const bool server = strcmp(name, "pipewire") == 0 || strcmp(name, "pulseaudio") == 0;
        if (!server && (strcmp(name, "disk") == 0 || strcmp(name, "dummy") == 0)) continue;
        std::string& list = server ? servers : others;
        if (!list.empty()) list += ',';
        list += name;
    }
    std::string order = servers;
    if (!order.empty() && !others.empty()) order += ',';
    order += others;
    Trace("Audio drivers tried in the order %s.", order.c_str());
    SDL_SetHint(SDL_HINT_AUDIODRIVER, order.c_str());
}

}  // namespace

std::unique_ptr<Audio> OpenSdlAudio() {
    QuietAlsa();
    PreferSoundServers();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Trace("No audio device (%s): sound is silent.", SDL_GetError());
        return MakeNullAudio();
    }
    Trace("Audio driver: %s.", SDL_GetCurrentAudioDriver());
    auto audio = std::make_unique<SdlAudio>();
    if (audio->Open()) return audio;
    Trace("No audio device (%s): sound is silent.", SDL_GetError());
    audio.reset();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return MakeNullAudio();
}

}  // namespace platform
