// Textures (.pac, also asked for by a .paa name): the scan of the first load, then every
// level decoded into the bank's heap.
#include "fuzz_support.h"
#include "textures/texture_bank.h"

namespace {
constexpr size_t HeapBytes = 4 << 20;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TextBankRamp bank(nullptr, PixelFormat::Rgb565(), HeapBytes);
    // Both spellings name the same file; the first byte picks one.
    const std::string path = WriteScratchFile("input.pac", data, size);
    const std::string name = size > 0 && data[0] & 1 ? path.substr(0, path.size() - 4) + ".paa" : path;
    SurviveFatalReport([&] {
        Texture* texture = bank.Load(name.c_str());
        if (!texture) return;
        for (int32_t level = 0; level < texture->LevelCount(); ++level)
            texture->LoadLevelNow(level);
        bank.Release(texture->Slot());
    });
    return 0;
}
