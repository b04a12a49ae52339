// SPDX-License-Identifier: GPL-3.0-or-later
// Raw music files as the music stream reads them: the first eight bytes are the loop start
// and end frames (little-endian), the rest is the file. The stream is opened, played, stopped
// and played again on a mixer that feeds it on demand, as a headless run does.
#include <cstring>
#include <memory>

#include "fuzz_support.h"
#include "platform/mixer.h"
#include "sound/sound_system.h"

namespace {
constexpr size_t LoopBytes = 8;
constexpr int32_t FramesPerMix = 4096;  // a tenth of a second of output
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < LoopBytes) return 0;
    int32_t loop[2];
    memcpy(loop, data, LoopBytes);
    const std::string path = WriteScratchFile("music.raw", data + LoopBytes, size - LoopBytes);
    platform::Mixer mixer(true, platform::MixPacing::OnDemand);
    SoundSystem system(mixer);
    std::unique_ptr<SoundStream> stream(system.CreateStream(path.c_str(), loop[0], loop[1]));
    stream->Play();
    mixer.RenderOffline(FramesPerMix);
    stream->Stop();
    stream->Play();
    mixer.RenderOffline(FramesPerMix);
    stream.reset();  // before the mixer it plays on
    return 0;
}
