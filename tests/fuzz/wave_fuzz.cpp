// SPDX-License-Identifier: GPL-3.0-or-later
// Sounds in RIFF ".wav" files: the parser behind the loader.
#include "fuzz_support.h"
#include "sound/sound_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SoundFileFault fault = SoundFileFault::None;
    if (Sample* sample = ParseWave(data, size, fault)) {
        if (sample->data.size() < size_t(sample->size)) abort();
        sample->Release();
    }
    return 0;
}
