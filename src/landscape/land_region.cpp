// SPDX-License-Identifier: GPL-3.0-or-later
#include "landscape/land_region.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/file_path.h"
#include "landscape/landscape.h"

namespace {

// Cells and vertices share one row-by-row layout, index z * Grid + x. Vertices on row or column
// Grid lie outside `heights` and are handled as special cases below.
constexpr int32_t Grid = Landscape::GridSize;
constexpr float Cell = float(Landscape::CellSize);
constexpr int32_t ShortestShapeFile = 28;  // a shape file's header

// Headings kept in -180 .. 180, so that turning a region four times gives its own values back.
float Wrapped(float degrees) {
    // fmod keeps the sign of its argument, so d starts in -360..360 and the two steps bring it
    // into -180..180 with -180 excluded. For example, 270 becomes -90, -270 becomes 90, and -180
    // becomes 180.
    float d = std::fmod(degrees, 360.0f);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}

// The search starts at 1, so slot 0 (the water) is never matched by name. A land cell whose
// texture has the water's name gets an entry of its own. A name not yet listed is appended, and
// its new index is returned.
int32_t SlotIndexOf(LandRegion& region, const std::string& name) {
    const auto found = std::find(region.slotNames.begin() + 1, region.slotNames.end(), name);
    if (found != region.slotNames.end()) return int32_t(found - region.slotNames.begin());
    region.slotNames.push_back(name);
    return int32_t(region.slotNames.size() - 1);
}

// A region of the same slots and shapes, `width` x `depth`, its grids filled by the caller.
LandRegion Resized(const LandRegion& from, int32_t width, int32_t depth) {
    // The grids are sized, (width + 1) * (depth + 1) vertices and width * depth cells, so the
    // callers can write them by index. The shapes start empty.
    LandRegion r;
    r.width = width;
    r.depth = depth;
    r.heights.resize(size_t((width + 1) * (depth + 1)));
    r.cellSlots.resize(size_t(width * depth));
    r.slotNames = from.slotNames;
    return r;
}

// The new vertex (z, x) reads the old vertex at row x, column from.width - z. For example, with an
// old width of 3, new (0, 0) takes old (row 0, column 3). Cells use from.width - 1 - z because a
// row holds one cell fewer than vertices. Shapes follow the same rule, and their heading drops 90
// degrees.
LandRegion TurnOnce(const LandRegion& from) {
    // Clockwise from above: north goes east, so (x, z) becomes (z, width - x).
    LandRegion r = Resized(from, from.depth, from.width);
    for (int32_t z = 0; z <= r.depth; ++z)
        for (int32_t x = 0; x <= r.width; ++x)
            r.heights[size_t(z * (r.width + 1) + x)] = from.Height(x, from.width - z);
    for (int32_t z = 0; z < r.depth; ++z)
        for (int32_t x = 0; x < r.width; ++x)
            r.cellSlots[size_t(z * r.width + x)] = from.CellSlot(x, from.width - 1 - z);
    for (RegionShape s : from.shapes) {
        const float x = s.x;
        s.x = s.z;
        s.z = float(from.width) - x;
        s.headingDegrees = Wrapped(s.headingDegrees - 90);
        r.shapes.push_back(s);
    }
    return r;
}

// Collects each distinct net among the unnamed drawables on these cells, whose tag is taken as a
// Net*. BuildNet then runs once per net, even for a net that spans many cells.
void RebuildRoadsOver(Landscape& land, int32_t z0, int32_t z1, int32_t x0, int32_t x1) {
    std::vector<Net*> nets;
    for (int32_t z = z0; z < z1; ++z)
        for (int32_t x = x0; x < x1; ++x)
            for (const auto& drawable : land.cells[z * Grid + x].items) {
                Net* net = drawable->shape && drawable->shape->name[0] == 0 ? static_cast<Net*>(drawable->tag) : nullptr;
                if (net && std::find(nets.begin(), nets.end(), net) == nets.end()) nets.push_back(net);
            }
    for (Net* net : nets) land.BuildNet(*net);
}

}  // namespace

// Both ends are clamped to 0..Grid and the far end is kept no lower than the near one. For
// example, x -2..3 gives 0..3. A rectangle that ends up with no width or no depth returns an empty
// region.
LandRegion CaptureRegion(const Landscape& land, const CellRect& cells) {
    const int32_t x0 = std::clamp(cells.x0, 0, Grid), x1 = std::clamp(cells.x1, x0, Grid);
    const int32_t z0 = std::clamp(cells.z0, 0, Grid), z1 = std::clamp(cells.z1, z0, Grid);
    LandRegion r;
    if (x1 <= x0 || z1 <= z0) return r;
    r.width = x1 - x0;
    r.depth = z1 - z0;
    // The world's slot 0 name always becomes region slot 0, whatever the cells use.
    r.slotNames.push_back(land.textureNames[0]);
    for (int32_t z = z0; z <= z1; ++z)
        for (int32_t x = x0; x <= x1; ++x)
            r.heights.push_back(z < Grid && x < Grid ? land.heights[z * Grid + x] : 0);
    for (int32_t z = z0; z < z1; ++z)
        for (int32_t x = x0; x < x1; ++x) {
            const int32_t slot = land.textureIndex[z * Grid + x];
            // Slot 0 and any index outside the slot table both become region slot 0, the water.
            const bool known = slot > 0 && slot < Landscape::TextureSlots;
            r.cellSlots.push_back(uint8_t(known ? SlotIndexOf(r, land.textureNames[slot]) : 0));
            for (const auto& drawable : land.cells[z * Grid + x].items) {
                if (!drawable->shape || drawable->shape->name[0] == 0) continue;
                const Vector3 at = drawable->transform.Translation();
                // The position is stored in grid units from the region's corner. The lift is
                // measured above the ground without waves, so a paste at another height keeps each
                // shape at the same height over its ground.
                r.shapes.push_back({drawable->shape->name, at.x / Cell - float(x0), at.z / Cell - float(z0),
                                    at.y - land.GroundHeightAt(at.x, at.z), Landscape::HeadingDegrees(drawable->transform)});
            }
        }
    return r;
}

LandRegion TurnRegion(const LandRegion& region, int32_t quarterTurns) {
    LandRegion r = region;
    // The count is reduced to 0..3, so -1 gives three clockwise turns and 4 gives an unchanged
    // copy.
    for (int32_t k = 0; k < (quarterTurns % 4 + 4) % 4; ++k) r = TurnOnce(r);
    return r;
}

LandRegion MirrorRegion(const LandRegion& region) {
    // Only x is reflected: vertex (z, x) takes (z, width - x), and cell x takes width - 1 - x. A
    // shape's x becomes width - x and its heading is negated.
    LandRegion r = Resized(region, region.width, region.depth);
    for (int32_t z = 0; z <= r.depth; ++z)
        for (int32_t x = 0; x <= r.width; ++x)
            r.heights[size_t(z * (r.width + 1) + x)] = region.Height(z, region.width - x);
    for (int32_t z = 0; z < r.depth; ++z)
        for (int32_t x = 0; x < r.width; ++x) r.cellSlots[size_t(z * r.width + x)] = region.CellSlot(z, region.width - 1 - x);
    for (RegionShape s : region.shapes) {
        s.x = float(region.width) - s.x;
        s.headingDegrees = Wrapped(-s.headingDegrees);
        r.shapes.push_back(s);
    }
    return r;
}

// A cached shape of this name is enough. Otherwise the file is only opened and measured, never
// parsed, and it is closed on both outcomes.
bool ShapeLoadable(const Landscape& land, const std::string& name) {
    for (const Ref<Shape>& cached : land.shapeCache)
        if (cached && name == cached->name) return true;
    FILE* file = OpenDataFile(name, "rb");
    if (!file) return false;
    const bool longEnough = fseek(file, 0, SEEK_END) == 0 && ftell(file) >= ShortestShapeFile;
    fclose(file);
    return longEnough;
}

// Slot 0 is never returned. A slot already holding the name wins even if it is taken, so equal
// names share a slot. An empty name never matches, and `taken` needs TextureSlots entries.
int32_t FreeOrNamedSlot(const Landscape& land, const std::string& name, const std::vector<bool>& taken) {
    for (int32_t s = 1; s < Landscape::TextureSlots; ++s)
        if (land.textureNames[s] == name && !name.empty()) return s;
    for (int32_t s = 1; s < Landscape::TextureSlots; ++s)
        if (land.textureNames[s].empty() && !taken[size_t(s)]) return s;
    return -1;
}

bool SlotsForNames(const Landscape& land, const std::vector<std::string>& names, std::vector<int16_t>& slots,
                   std::vector<std::pair<int16_t, std::string>>& fills, std::string& problem) {
    slots.clear();
    fills.clear();
    std::vector<bool> taken(Landscape::TextureSlots, false);
    for (size_t i = 0; i < names.size(); ++i) {
        // The first name is the water, whatever it is called.
        const int32_t slot = i == 0 ? 0 : FreeOrNamedSlot(land, names[i], taken);
        if (slot < 0) {
            problem = "the world has no free texture slot for " + names[i];
            return false;
        }
        if (i > 0 && land.textureNames[slot] != names[i]) fills.emplace_back(int16_t(slot), names[i]);
        taken[size_t(slot)] = true;
        slots.push_back(int16_t(slot));
    }
    return true;
}

bool PlanPaste(Landscape& land, const LandRegion& region, PastePlan& plan, std::string& problem) {
    plan = {};
    if (!SlotsForNames(land, region.slotNames, plan.slots, plan.fills, problem)) return false;
    // Every shape is checked before any is loaded into the cache, so a failure adds nothing to it.
    for (const RegionShape& s : region.shapes) {
        if (ShapeLoadable(land, s.name)) continue;
        problem = "the shape " + s.name + " cannot be loaded";
        return false;
    }
    for (const RegionShape& s : region.shapes) plan.shapes.push_back(land.CachedShape(s.name.c_str()));
    return true;
}

// `plan` must come from PlanPaste for this region on this world. plan.shapes[i] belongs to
// region.shapes[i].
void PasteRegion(Landscape& land, const LandRegion& region, const PastePlan& plan, int32_t atZ, int32_t atX,
                 PasteHeights heights) {
    int32_t offset = 0;
    if (heights == PasteHeights::Relative) {
        // Example: depth 4 and width 6 give the middle vertex (2, 3). If the world has 120 there
        // and the region has 40, every vertex is raised by 80. Off the grid, VertexHeight gives 0.
        // SetHeight clamps each result and drops vertices past the edge.
        const int32_t mz = region.depth / 2, mx = region.width / 2;
        offset = int32_t(land.VertexHeight(atZ + mz, atX + mx)) - region.Height(mz, mx);
    }
    // The fills go in before any cell refers to their slots.
    for (const auto& [slot, name] : plan.fills) land.SetTexture(slot, name.c_str());
    for (int32_t z = 0; z <= region.depth; ++z)
        for (int32_t x = 0; x <= region.width; ++x)
            land.SetHeight(atZ + z, atX + x, float(region.Height(z, x) + offset));

    const int32_t z0 = std::max(atZ, 0), z1 = std::min(atZ + region.depth, Grid);
    const int32_t x0 = std::max(atX, 0), x1 = std::min(atX + region.width, Grid);
    for (int32_t z = z0; z < z1; ++z)
        for (int32_t x = x0; x < x1; ++x) {
            land.textureIndex[z * Grid + x] = plan.slots[region.CellSlot(z - atZ, x - atX)];
            auto& items = land.cells[z * Grid + x].items;
            // Named shapes go; road pieces and drawables without a shape stay, to be rebuilt over
            // the new heights.
            std::erase_if(items, [](const auto& d) { return d->shape && d->shape->name[0] != 0; });
        }
    RebuildRoadsOver(land, z0, z1, x0, x1);

    // The shapes are placed after the heights are set, so GroundHeightAt already reads the pasted
    // ground.
    for (size_t i = 0; i < region.shapes.size(); ++i) {
        const RegionShape& s = region.shapes[i];
        const float x = (float(atX) + s.x) * Cell, z = (float(atZ) + s.z) * Cell;
        // PlaceShape keeps nothing outside the grid: the cut at the edge.
        land.PlaceShape({x, land.GroundHeightAt(x, z) + s.lift, z}, s.headingDegrees, plan.shapes[i], nullptr);
    }
}
