// SPDX-License-Identifier: GPL-3.0-or-later
// World files (.wrp): grid, texture names, placed shapes and road nets, the nets built into
// road pieces; the shapes and textures named come from the data set.
//
// The input is a world file whose 64 KiB of grid cells (heights and texture indices) are given
// by a pattern of up to 256 bytes repeated over them: inputs stay small and every section
// after the grid stays within reach of the mutations.
#include <algorithm>
#include <memory>
#include <sstream>

#include "engine/null_engine.h"
#include "fuzz_support.h"
#include "landscape/landscape.h"
#include "textures/texture_bank.h"

namespace {
constexpr size_t HeapBytes = 4 << 20;
constexpr size_t GridHeaderBytes = 12;
constexpr size_t CellPatternBytes = 256;
constexpr size_t GridCellBytes = 4 * size_t(Landscape::GridSize) * Landscape::GridSize;

std::string WorldFileOf(const uint8_t* data, size_t size) {
    const size_t headerBytes = std::min(size, GridHeaderBytes);
    std::string world(reinterpret_cast<const char*>(data), headerBytes);
    if (size == headerBytes) return world;
    const uint8_t* pattern = data + headerBytes;
    const size_t patternBytes = std::min(size - headerBytes, CellPatternBytes);
    for (size_t i = 0; i < GridCellBytes; ++i) world.push_back(char(pattern[i % patternBytes]));
    const uint8_t* rest = pattern + patternBytes;
    world.append(reinterpret_cast<const char*>(rest), size_t(data + size - rest));
    return world;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EnterDataFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TextBankRamp bank(nullptr, PixelFormat::Rgb565(), HeapBytes);
    static NullEngine engine(&bank);
    std::istringstream in(WorldFileOf(data, size), std::ios::binary);
    SurviveFatalReport([&] {
        auto land = std::make_unique<Landscape>(&engine);
        land->ReadWorld(in);
    });
    return 0;
}
