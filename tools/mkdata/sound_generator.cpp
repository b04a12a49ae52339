// SPDX-License-Identifier: GPL-3.0-or-later
// The "sound" folder of the data set: the vehicles' loops and the in-game music.
#include "mkdata/generator.h"
#include "mkdata/sound_data.h"
#include "mkdata/sound_synth.h"
#include "mkdata/sound_wav_writer.h"

namespace {

bool GenerateSounds(const std::string& dataDir) {
    const std::string dir = MakeDataSubdir(dataDir, "sound");
    return WriteWavMono16(dir + "vrtulnik.wav", SynthesizeRotor(), synth::SampleRate) &&
           WriteWavMono16(dir + "apcOut.wav", SynthesizeEngine(), synth::SampleRate) &&
           WriteRawPcm16(dir + "music.raw", SynthesizeMusic());
}

const GeneratorRegistration registration("sounds", GenerateSounds);

}  // namespace
