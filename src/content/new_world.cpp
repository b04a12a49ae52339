#include "content/new_world.h"

#include <memory>

#include "content/safe_file.h"
#include "content/terrain_paint.h"
#include "landscape/landscape.h"

namespace content {
namespace {

constexpr int32_t G = Landscape::GridSize;

bool IsSeaCell(int32_t z, int32_t x) {
    const int32_t edge = NewWorldSeaCells;
    return z < edge || x < edge || z >= G - edge || x >= G - edge;
}

// A vertex all of whose cells are sea lies at sea level; the others are land.
bool IsSeaVertex(int32_t z, int32_t x) {
    return IsSeaCell(z - 1, x - 1) && IsSeaCell(z - 1, x) && IsSeaCell(z, x - 1) && IsSeaCell(z, x);
}

}  // namespace

bool MakeNewWorld(Engine& engine, const std::string& path, int32_t height, std::string& problem) {
    if (height < 0 || height > Landscape::MaxHeight)
        return problem = "the height must lie within 0.." + std::to_string(Landscape::MaxHeight), false;
    if (FileExists(path)) return problem = path + " exists; a new world never replaces one", false;
    auto land = std::make_unique<Landscape>(&engine);
    const PaintRules defaults;
    for (int32_t slot = 0; slot < PaintSlotCount; ++slot) land->SetTexture(slot, defaults.slotNames[slot].c_str());
    for (int32_t z = 0; z < G; ++z)
        for (int32_t x = 0; x < G; ++x) {
            land->Height(z, x) = int16_t(IsSeaVertex(z, x) ? 0 : height);
            land->textureIndex[z * G + x] = IsSeaCell(z, x) ? WaterSlot : Grass1;
        }
    if (!land->TrySaveWorld(path.c_str())) return problem = "cannot write " + path, false;
    return true;
}

}  // namespace content
