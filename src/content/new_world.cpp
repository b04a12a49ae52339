// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/new_world.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>

#include "content/terrain_paint.h"
#include "core/file_path.h"
#include "core/safe_file.h"
#include "landscape/landscape.h"

namespace content {

namespace {

// Last is the index of the last vertex row and column; the vertices with index 0 or Last form the
// border ring.
constexpr int32_t Last = Landscape::GridSize - 1;

bool OnBorder(int32_t z, int32_t x) { return z == 0 || x == 0 || z == Last || x == Last; }

}  // namespace

bool MakeNewWorld(const std::string& path, const NewWorld& world, std::string& problem) {
    // The height is checked before anything is built, so a bad value never reaches int16_t.
    if (world.landHeight < 0 || world.landHeight > Landscape::MaxHeight) {
        problem = "the land height must lie in 0.." + std::to_string(Landscape::MaxHeight);
        return false;
    }
    Landscape land(nullptr);
    // Every paint slot gets its default file, so the slots that CellSlots picks all have a
    // texture.
    for (int16_t slot = 0; slot < PaintSlotCount; ++slot) land.SetTexture(slot, DefaultSlotFile(slot).c_str());
    KindGrid kinds(size_t(Landscape::GridSize * Landscape::GridSize), Ground::Grass);
    for (int32_t z = 0; z < Landscape::GridSize; ++z) {
        for (int32_t x = 0; x < Landscape::GridSize; ++x) {
            // Border vertices at height 0 make the border cells slope down from the land to the
            // sea.
            land.Height(z, x) = int16_t(OnBorder(z, x) ? 0 : world.landHeight);
            if (OnBorder(z, x)) kinds[size_t(z * Landscape::GridSize + x)] = Ground::Water;
        }
    }
    // The grass meets the sea through the water's transitions, as painted worlds do.
    const std::vector<int16_t> slots = CellSlots(kinds, PaintRules{}.seed);
    std::copy(slots.begin(), slots.end(), land.textureIndex);
    std::ostringstream bytes(std::ios::binary);
    // A negative result from WriteWorld is taken as failure, and no file is created.
    if (land.WriteWorld(bytes) < 0) {
        problem = "it cannot be encoded";
        return false;
    }
    return CreateFileSafely(ResolveDataPath(path), bytes.str(), problem);
}

}  // namespace content
