// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/terrain_paint.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "content/text_fields.h"
#include "landscape/landscape.h"

namespace content {
namespace {

constexpr int32_t N = PaintGridSize;

constexpr size_t TextureNameBytes = 32;  // a world file's slot name field, terminator included

// Row-major index: cell (2, 3) is 2 * 128 + 3 = 259.
size_t Cell(int32_t z, int32_t x) { return size_t(z * N + x); }

// Distance in cells to the nearest cell of the given water kind, up to `reach`.
int32_t WaterDistance(const PaintGround& ground, int32_t z, int32_t x, Water kind, int32_t reach) {
    // Searches square rings of growing size, so diagonal neighbours count as distance 1. Off-grid
    // cells count as sea through CellWater, so an edge cell is 1 from the sea.
    for (int32_t r = 1; r <= reach; ++r)
        for (int32_t dz = -r; dz <= r; ++dz)
            for (int32_t dx = -r; dx <= r; ++dx)
                if (ground.CellWater(z + dz, x + dx) == kind) return r;
    return reach + 1;
}

// Everything one painting reads and writes.
struct Painter {
    // Held by reference; the Painter lives only inside PaintCells.
    const PaintGround& ground;
    const PaintSites& sites;
    const PaintRules& rules;
    // Filled in order: fields, then forests (which avoid fields), then kinds (which read both).
    PaintResult result;

    void MarkFields();
    bool ForestAllowed(int32_t z, int32_t x) const;
    void MarkForests();
    Ground MountainKind(float h, float slope, int32_t z, int32_t x) const;
    Ground LowlandKind(int32_t z, int32_t x) const;
    Ground CellKind(int32_t z, int32_t x) const;
};

void Painter::MarkFields() {
    // Marks every cell whose centre lies between inner and outer from the centre and that passes
    // the tilled, slope, land and height tests.
    const auto mark = [&](GridPoint centre, float inner, float outer) {
        for (int32_t z = 0; z < N; ++z)
            for (int32_t x = 0; x < N; ++x) {
                const GridPoint c{float(x) + 0.5f, float(z) + 0.5f};
                const float d = Distance(c, centre);
                // Fields come in blocks of 3 x 2 cells; some blocks stay meadow.
                const bool tilled = HashUnit(uint32_t(x / 3), uint32_t(z / 2), rules.seed + 7) < 0.7f;
                // The block hash uses x / 3 and z / 2, so cells x 0..2, z 0..1 share one draw;
                // draws below 0.7 are tilled.
                if (d >= inner && d <= outer && tilled && ground.CellSlope(z, x) < rules.fieldSlope &&
                    ground.cellWater[Cell(z, x)] == Water::Land &&
                    ground.CellHeight(z, x) > rules.fieldLowest)
                    result.field[Cell(z, x)] = 1;
            }
    };
    // Villages get a ring from radius + 1 to radius + 6, farms a ring from 1.5 to 4 cells.
    for (const PaintPlace& v : sites.villages) mark(v.centre, v.radius + 1.0f, v.radius + 6.0f);
    for (GridPoint farm : sites.farms) mark(farm, 1.5f, 4.0f);
}

bool Painter::ForestAllowed(int32_t z, int32_t x) const {
    const GridPoint c{float(x) + 0.5f, float(z) + 0.5f};
    const float h = ground.CellHeight(z, x);
    // Reads result.field, so MarkFields must have run first.
    if (ground.cellWater[Cell(z, x)] != Water::Land || result.field[Cell(z, x)]) return false;
    if (h < rules.forestLowest || h > rules.forestHighest || ground.CellSlope(z, x) > rules.forestSlope)
        return false;
    // No forest within 7 cells of the start, or within 2 cells of the sea, the grid edge included.
    if (Distance(c, sites.start) < 7 || WaterDistance(ground, z, x, Water::Sea, 2) <= 2) return false;
    for (const PaintPlace& v : sites.villages)
        if (Distance(c, v.centre) < v.radius + 3) return false;
    for (GridPoint farm : sites.farms)
        if (Distance(c, farm) < 2.5f) return false;
    return true;
}

void Painter::MarkForests() {
    for (int32_t z = 0; z < N; ++z)
        for (int32_t x = 0; x < N; ++x) {
            const float h = ground.CellHeight(z, x);
            // Forests thicken on hill slopes and thin out toward the tree line.
            const float cover = Fractal(float(x), float(z), 13.0f, 4, rules.seed + 1) +
                                0.1f * SmoothStep(60, 300, h) - 0.15f * SmoothStep(700, 950, h);
            // Cover gains up to 0.1 as height rises from 60 to 300 and loses up to 0.15 from 700
            // to 950. Cells below forestCover are skipped before the costlier ForestAllowed.
            if (cover < rules.forestCover || !ForestAllowed(z, x)) continue;
            // A cell is conifer above coniferHeight, and at any height where a second noise
            // exceeds 0.62; conifer is stored as 2, broadleaf as 1.
            const bool conifer = h > rules.coniferHeight || Fractal(float(x), float(z), 9.0f, 2, rules.seed + 2) > 0.62f;
            result.forest[Cell(z, x)] = conifer ? 2 : 1;
        }
}

Ground Painter::MountainKind(float h, float slope, int32_t z, int32_t x) const {
    // Heights are tested from the top down, so the first threshold passed decides. Patch noise
    // breaks snow, scree and grass into patches: above snowHeight, a gentle cell is snow only
    // where patch < 0.7.
    const float patch = Fractal(float(x), float(z), 4.0f, 2, rules.seed + 3);
    if (h > rules.summitHeight) return slope < 2.4f ? Ground::Snow : Ground::Cliff;
    if (h > rules.snowHeight) return slope < 2.0f && patch < 0.7f ? Ground::Snow : Ground::Rock;
    if (h > rules.screeHeight) return slope < 1.7f && patch < 0.7f ? Ground::Scree : Ground::Rock;
    if (slope < 0.8f) return patch < 0.5f ? Ground::Grass : Ground::Scree;
    if (slope < 1.6f) return patch < 0.8f ? Ground::Scree : Ground::Rock;
    return slope > rules.cliffSlope ? Ground::Cliff : Ground::Rock;
}

Ground Painter::LowlandKind(int32_t z, int32_t x) const {
    const size_t i = Cell(z, x);
    // Forest and field marks outrank the noise-chosen meadow and grass.
    if (result.forest[i]) return result.forest[i] == 2 ? Ground::Conifer : Ground::Forest;
    if (result.field[i]) return Ground::Field;
    const float n = Fractal(float(x), float(z), 10.0f, 3, rules.seed + 9);
    // Two bands of the noise, 0.36..0.5 and 0.62..0.74, are meadow; the rest is grass.
    return (n >= 0.36f && n < 0.5f) || (n >= 0.62f && n < 0.74f) ? Ground::Meadow : Ground::Grass;
}

Ground Painter::CellKind(int32_t z, int32_t x) const {
    // The tests run in priority order: water, the start clearing, the water's edge, near-sea shore
    // and sand, mountains, cliffs, steep ground, upland, then lowland. So the start clearing is
    // meadow even on steep ground.
    if (ground.cellWater[Cell(z, x)] != Water::Land) return Ground::Water;
    const float h = ground.CellHeight(z, x), slope = ground.CellSlope(z, x);
    if (Distance({float(x) + 0.5f, float(z) + 0.5f}, sites.start) < 4) return Ground::Meadow;
    // Every cell at the water's edge is shore or rock, the two kinds that meet water.
    const bool atWater = WaterDistance(ground, z, x, Water::Sea, 1) <= 1 || WaterDistance(ground, z, x, Water::Lake, 1) <= 1;
    if (atWater) return slope > rules.steepSlope ? Ground::Rock : Ground::Shore;
    // With reach 3, the result is 4 when no sea is that close, so both sea tests below fail.
    const int32_t sea = WaterDistance(ground, z, x, Water::Sea, 3);
    if (sea <= 2 && h < rules.shoreHeight) return Ground::Shore;
    if (sea <= 3 && h < rules.beachHeight) return Ground::Sand;
    if (h > rules.mountainHeight) return MountainKind(h, slope, z, x);
    if (slope > rules.cliffSlope) return Ground::Cliff;
    if (slope > rules.steepSlope) return h > rules.steepRockHeight ? Ground::Scree : Ground::Rock;
    // Upland pasture: grass with stony patches, no flowering meadows.
    if (h > rules.uplandHeight && !result.forest[Cell(z, x)]) {
        // Forest cells above uplandHeight skip this branch and reach LowlandKind, which paints
        // them forest.
        const float patch = Fractal(float(x), float(z), 4.0f, 2, rules.seed + 10);
        return slope > 0.6f && patch > 0.6f ? Ground::Scree : Ground::Grass;
    }
    return LowlandKind(z, x);
}

// The number rules by name, for the rules file.
struct NumberRule {
    const char* name;
    float PaintRules::*value;
};

// Looked up by exact name in a linear search; each entry holds a pointer to the PaintRules field
// it sets.
constexpr NumberRule NumberRules[] = {
    {"Shore Height", &PaintRules::shoreHeight},
    {"Beach Height", &PaintRules::beachHeight},
    {"Mountain Height", &PaintRules::mountainHeight},
    {"Scree Height", &PaintRules::screeHeight},
    {"Snow Height", &PaintRules::snowHeight},
    {"Summit Height", &PaintRules::summitHeight},
    {"Upland Height", &PaintRules::uplandHeight},
    {"High Grass Height", &PaintRules::highGrassHeight},
    {"Cliff Slope", &PaintRules::cliffSlope},
    {"Steep Slope", &PaintRules::steepSlope},
    {"Steep Rock Height", &PaintRules::steepRockHeight},
    {"Field Slope", &PaintRules::fieldSlope},
    {"Field Lowest", &PaintRules::fieldLowest},
    {"Forest Cover", &PaintRules::forestCover},
    {"Forest Lowest", &PaintRules::forestLowest},
    {"Forest Highest", &PaintRules::forestHighest},
    {"Forest Slope", &PaintRules::forestSlope},
    {"Conifer Height", &PaintRules::coniferHeight},
};

bool ParseNumber(const std::string& text, float& value) {
    char* end = nullptr;
    const float parsed = strtof(text.c_str(), &end);
    // The whole text must be a finite number, so "12abc", "" and "inf" are refused and value is
    // left unchanged.
    if (text.empty() || *end != 0 || !std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

// One "Name=value" line; the problem text without the line number.
bool ApplyRule(const std::string& name, const std::string& value, PaintRules& rules, std::string& problem) {
    for (const NumberRule& rule : NumberRules) {
        if (name != rule.name) continue;
        // Writes straight into the named field through the member pointer.
        if (!ParseNumber(value, rules.*rule.value)) return problem = "'" + value + "' is not a number", false;
        return true;
    }
    if (name == "Seed") {
        char* end = nullptr;
        const unsigned long seed = strtoul(value.c_str(), &end, 10);
        // Decimal only, and no larger than 4294967295.
        if (value.empty() || *end != 0 || seed > 0xFFFFFFFFul) return problem = "'" + value + "' is not a seed", false;
        rules.seed = uint32_t(seed);
        return true;
    }
    // A texture rule's name is "Texture " followed by the slot's rule name, tried for each slot.
    for (int16_t slot = 0; slot < PaintSlotCount; ++slot) {
        if (name != "Texture " + SlotRuleName(slot)) continue;
        // 1 to 31 characters, so the name and its terminator fit TextureNameBytes.
        if (value.empty() || value.size() >= TextureNameBytes)
            return problem = "a texture name must have 1 to 31 characters", false;
        rules.slotNames[slot] = value;
        return true;
    }
    problem = "unknown rule '" + name + "'";
    return false;
}

// Cells whose water reaches the edge of the grid through other water cells are sea.
void SplitSeaFromLakes(std::vector<Water>& water) {
    // Depth-first flood over the 4 direct neighbours, starting from the lake cells on the border.
    // Cells joined to them only diagonally stay lakes. Stack entries are z * N + x.
    std::vector<int32_t> open;
    for (int32_t z = 0; z < N; ++z)
        for (int32_t x = 0; x < N; ++x)
            if ((z == 0 || x == 0 || z == N - 1 || x == N - 1) && water[Cell(z, x)] == Water::Lake) {
                water[Cell(z, x)] = Water::Sea;
                open.push_back(z * N + x);
            }
    while (!open.empty()) {
        const int32_t z = open.back() / N, x = open.back() % N;
        open.pop_back();
        const int32_t next[4][2] = {{z - 1, x}, {z + 1, x}, {z, x - 1}, {z, x + 1}};
        for (const auto& [nz, nx] : next) {
            if (nz < 0 || nx < 0 || nz >= N || nx >= N || water[Cell(nz, nx)] != Water::Lake) continue;
            water[Cell(nz, nx)] = Water::Sea;
            open.push_back(nz * N + nx);
        }
    }
}

}  // namespace

float PaintGround::HClamped(int32_t z, int32_t x) const {
    // Both coordinates are clamped, so CellSlope and CellHeight of the last row and column reuse
    // edge vertices: vertex (5, 128) reads (5, 127).
    return height[Cell(std::clamp(z, 0, N - 1), std::clamp(x, 0, N - 1))];
}

Water PaintGround::CellWater(int32_t z, int32_t x) const {
    // Off-grid counts as sea, so border cells are treated as next to the sea by the shore and
    // forest rules.
    if (z < 0 || x < 0 || z >= N || x >= N) return Water::Sea;
    return cellWater[Cell(z, x)];
}

float PaintGround::CellSlope(int32_t z, int32_t x) const {
    const float a = HClamped(z, x), b = HClamped(z, x + 1), c = HClamped(z + 1, x), d = HClamped(z + 1, x + 1);
    // The steepest of the four edges divided by CellSize; an edge rise equal to CellSize gives
    // slope 1.
    const float edges = std::max({std::fabs(a - b), std::fabs(c - d), std::fabs(a - c), std::fabs(b - d)});
    return edges / float(Landscape::CellSize);
}

float PaintGround::CellHeight(int32_t z, int32_t x) const {
    // Corners 10, 20, 30, 40 give 25.
    return 0.25f * (HClamped(z, x) + HClamped(z, x + 1) + HClamped(z + 1, x) + HClamped(z + 1, x + 1));
}

PaintRules::PaintRules() {
    for (int16_t slot = 0; slot < PaintSlotCount; ++slot) slotNames[slot] = DefaultSlotFile(slot);
}

bool ParsePaintRules(const std::string& text, PaintRules& rules, std::string& problem) {
    std::istringstream lines(text);
    std::string line;
    // number counts every line, blank and comment lines included, so the problem names the file's
    // own line.
    for (int32_t number = 1; std::getline(lines, line); ++number) {
        line = Trimmed(line);
        if (line.empty() || line[0] == '#') continue;
        const size_t equals = line.find('=');
        // Kept when the line has no '='; otherwise ApplyRule replaces it on failure.
        std::string lineProblem = "no '=' in the line";
        if (equals == std::string::npos ||
            !ApplyRule(Trimmed(line.substr(0, equals)), Trimmed(line.substr(equals + 1)), rules, lineProblem)) {
            // Stops at the first bad line; rules keeps the values set by the lines before it.
            problem = "line " + std::to_string(number) + ": " + lineProblem;
            return false;
        }
    }
    return true;
}

PaintResult PaintCells(const PaintGround& ground, const PaintSites& sites, const PaintRules& rules) {
    Painter painter{ground, sites, rules, {}};
    // All three grids start full-size, so MarkFields, MarkForests and CellKind can index any cell.
    painter.result.kind.assign(N * N, Ground::Water);
    painter.result.forest.assign(N * N, 0);
    painter.result.field.assign(N * N, 0);
    painter.MarkFields();
    painter.MarkForests();
    for (int32_t z = 0; z < N; ++z)
        for (int32_t x = 0; x < N; ++x) painter.result.kind[Cell(z, x)] = painter.CellKind(z, x);
    // Slots are chosen from the finished kind grid and the seed.
    painter.result.slot = CellSlots(painter.result.kind, rules.seed);
    return std::move(painter.result);
}

PaintGround GroundOf(const Landscape& land) {
    PaintGround ground;
    for (int32_t z = 0; z < N; ++z)
        for (int32_t x = 0; x < N; ++x) {
            ground.height[Cell(z, x)] = land.VertexHeight(z, x);
            // A cell is water where its texture equals slot 0's, and only when slot 0 has a
            // texture. All water starts as lake until SplitSeaFromLakes runs.
            const bool water = land.textures[0] && land.CellTexture(z, x) == land.textures[0];
            ground.cellWater[Cell(z, x)] = water ? Water::Lake : Water::Land;
        }
    SplitSeaFromLakes(ground.cellWater);
    return ground;
}

void PaintLandscape(Landscape& land, const PaintRules& rules) {
    // Default PaintSites: no villages or farms, and the start at PlayerStart.
    const PaintResult painted = PaintCells(GroundOf(land), PaintSites{}, rules);
    // Each slot from 0 to PaintSlotCount - 1 takes its name from the rules before the indices are
    // copied in.
    for (int32_t slot = 0; slot < PaintSlotCount; ++slot) land.SetTexture(slot, rules.slotNames[slot].c_str());
    for (int32_t i = 0; i < N * N; ++i) land.textureIndex[i] = painted.slot[size_t(i)];
}

KindGrid KindsOf(const Landscape& land) {
    // Kinds are read back from the N * N cells' slot indices.
    return KindsOfSlots(std::vector<int16_t>(land.textureIndex, land.textureIndex + N * N));
}

void PaintKinds(Landscape& land, const std::vector<int32_t>& cells, Ground kind, const PaintRules& rules) {
    KindGrid kinds = KindsOf(land);
    std::vector<uint8_t> touched(size_t(N * N), 0);
    for (int32_t i : cells) {
        // Out-of-range indices are skipped.
        if (i < 0 || i >= N * N) continue;
        kinds[size_t(i)] = kind;
        // The cell and its eight neighbours share its corners.
        for (int32_t dz = -1; dz <= 1; ++dz)
            for (int32_t dx = -1; dx <= 1; ++dx) {
                const int32_t z = i / N + dz, x = i % N + dx;
                if (z >= 0 && x >= 0 && z < N && x < N) touched[Cell(z, x)] = 1;
            }
    }
    // Only touched cells get new slots. Each is recomputed from the whole updated kind grid, so
    // the ring cells see their repainted neighbours.
    for (int32_t z = 0; z < N; ++z)
        for (int32_t x = 0; x < N; ++x)
            if (touched[Cell(z, x)]) land.textureIndex[Cell(z, x)] = CellSlot(kinds, z, x, rules.seed);
}

}  // namespace content
