#include "content/new_world.h"

#include <sstream>

#include "core/file_path.h"
#include "core/safe_file.h"
#include "landscape/landscape.h"

namespace content {

const char* const DefaultTextureSlots[] = {
    // clang-format off
    "data\\water1.pac",  "data\\sand1.pac",   "data\\shore1.pac",  "data\\grass1.pac",
    "data\\grass2.pac",  "data\\grass3.pac",  "data\\meadow1.pac", "data\\meadow2.pac",
    "data\\field1.pac",  "data\\forest1.pac", "data\\rock1.pac",   "data\\scree1.pac",
    "data\\snow1.pac",   "data\\summit1.pac", "data\\sand2.pac",   "data\\grass4.pac",
    "data\\field2.pac",  "data\\rock2.pac",   "data\\forest2.pac",
    // clang-format on
};
const int32_t DefaultTextureSlotCount = int32_t(std::size(DefaultTextureSlots));

namespace {

constexpr int16_t WaterSlot = 0;
constexpr int16_t GrassSlot = 3;
constexpr int32_t Last = Landscape::GridSize - 1;

bool OnBorder(int32_t z, int32_t x) { return z == 0 || x == 0 || z == Last || x == Last; }

}  // namespace

bool MakeNewWorld(const std::string& path, const NewWorld& world, std::string& problem) {
    if (world.landHeight < 0 || world.landHeight > Landscape::MaxHeight) {
        problem = "the land height must lie in 0.." + std::to_string(Landscape::MaxHeight);
        return false;
    }
    Landscape land(nullptr);
    for (int32_t slot = 0; slot < DefaultTextureSlotCount; ++slot)
        land.SetTexture(slot, DefaultTextureSlots[slot]);
    for (int32_t z = 0; z < Landscape::GridSize; ++z) {
        for (int32_t x = 0; x < Landscape::GridSize; ++x) {
            land.Height(z, x) = int16_t(OnBorder(z, x) ? 0 : world.landHeight);
            land.textureIndex[z * Landscape::GridSize + x] = OnBorder(z, x) ? WaterSlot : GrassSlot;
        }
    }
    std::ostringstream bytes(std::ios::binary);
    if (land.WriteWorld(bytes) < 0) {
        problem = "it cannot be encoded";
        return false;
    }
    return CreateFileSafely(ResolveDataPath(path), bytes.str(), problem);
}

}  // namespace content
