// SPDX-License-Identifier: GPL-3.0-or-later
// Ground textures: the shared painting rules, fed with the plan's villages, farms and start.
#include "content/terrain_paint.h"
#include "mkdata/world_generator.h"

namespace worldgen {

void PaintTextures(Plan& plan) {
    content::PaintSites sites;
    for (const Village& v : plan.villages) sites.villages.push_back({v.centre, v.radius});
    sites.farms = plan.farms;
    sites.start = StartPoint;
    const content::PaintRules rules;
    content::PaintResult painted = content::PaintCells(plan, sites, rules);
    for (int32_t s = 0; s < content::PaintSlotCount; ++s) plan.world.textureNames[s] = rules.slotNames[s];
    plan.world.textureIndex = std::move(painted.slot);
    plan.cellForest = std::move(painted.forest);
    plan.cellField = std::move(painted.field);
}

}  // namespace worldgen
