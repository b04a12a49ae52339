// SPDX-License-Identifier: GPL-3.0-or-later
// Textures (.pac, also asked for by a .paa name): the scan of the first load, then every
// level decoded into the bank's heap.
#include "fuzz_support.h"
#include "textures/texture_bank.h"

namespace {
constexpr size_t HeapBytes = 4 << 20;
}

// Texture names are short: the file is named relative to the scratch folder.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (chdir(ScratchFolder::Path().c_str()) != 0) abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TextBankRamp bank(nullptr, PixelFormat::Rgb565(), HeapBytes);
    WriteScratchFile("input.pac", data, size);
    // Both spellings name the same file; the first byte picks one.
    const char* name = size > 0 && data[0] & 1 ? "input.paa" : "input.pac";
    SurviveFatalReport([&] {
        Texture* texture = bank.Load(name);
        if (!texture) return;
        for (int32_t level = 0; level < texture->LevelCount(); ++level)
            texture->LoadLevelNow(level);
        bank.Release(texture->Slot());
    });
    return 0;
}
