// SPDX-License-Identifier: GPL-3.0-or-later
// Shapes (.p3d, the short "SP3D" and the extended "SP3X" variant), their face textures loaded
// through a bank from the data set.
#include "engine/null_engine.h"
#include "fuzz_support.h"
#include "shapes/shape.h"
#include "textures/texture_bank.h"

namespace {
constexpr size_t HeapBytes = 4 << 20;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EnterDataFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TextBankRamp bank(nullptr, PixelFormat::Rgb565(), HeapBytes);
    static NullEngine engine(&bank);
    const std::string path = WriteScratchFile("input.p3d", data, size);
    SurviveFatalReport([&] {
        Ref<Shape> shape = Ref<Shape>::Adopt(new Shape);
        shape->Load(&engine, path.c_str());
    });
    return 0;
}
