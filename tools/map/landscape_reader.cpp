// SPDX-License-Identifier: GPL-3.0-or-later
// The map's view of a world, read by the program's Landscape on an engine that draws nothing.
#include <unistd.h>

#include <climits>
#include <memory>

#include "common/tool_args.h"
#include "engine/null_engine.h"
#include "landscape/landscape.h"
#include "textures/texture_bank.h"
#include "world_map.h"

namespace {

constexpr size_t TextureHeapBytes = size_t(32) << 20;

std::string Absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return path;
    return std::string(cwd) + "/" + path;
}

}  // namespace

void LoadMapWorld(const std::string& worldFile, const std::string& dataDir, MapWorld& world) {
    const std::string file = Absolute(worldFile);
    tools::EnterDataFolder(dataDir);
    TextBankRamp bank(nullptr, PixelFormat{}, TextureHeapBytes);
    NullEngine engine(&bank, 640, 480);
    {
        Landscape land(&engine, file.c_str(), false);
        world = MapWorldOf(land);
    }
}
