// SPDX-License-Identifier: GPL-3.0-or-later
#include "objects/world_tools.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>

#include "landscape/landscape.h"
#include "landscape/piece_file.h"

namespace {

// Implements the editor's world tools on one Landscape: brush and paint strokes, a two-corner
// selection, copy and paste turned and mirrored, piece files kept in a folder, the map pointer,
// and the status line. A stroke is begun by the frame passed `starting`, which records the brush
// stroke or the rules' painting that later frames reuse. Paste takes the chosen piece file when
// `piece_` names one, and the copy otherwise. Many calls leave their outcome in `message_`, which
// TakeMessage hands out once.
constexpr int32_t Grid = Landscape::GridSize;
constexpr float PointerCellsPerCount = 0.1f;  // map pointer motion per mouse count

// Clamps into [0, Grid - 1], so a point off the grid selects the nearest edge cell.
int32_t CellAt(float v) { return std::clamp(CellIndex(v), 0, Grid - 1); }

// The folder and those above it that are missing (the user's data folder may not exist yet).
void MakeFolders(const std::string& path) {
    // Each prefix that ends before a slash is made in turn; the search starts at index 1 so a
    // leading slash never yields an empty path. A folder that already exists makes mkdir fail, and
    // the loop goes on.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0755);
    mkdir(path.c_str(), 0755);
}

bool EndsWith(const std::string& s, const std::string& end) {
    // Strictly longer, so a name that is nothing but the ending does not match.
    return s.size() > end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

// ---- Brushes ----

bool WorldTools::DefaultBrush() const {
    // A default-built BrushSettings holds the starting values, compared field by field.
    const BrushSettings parts;
    return brush.kind == parts.kind && brush.radius == parts.radius && brush.strength == parts.strength &&
           brush.hard == parts.hard;
}

void WorldTools::NextBrushKind() {
    // Wraps from the last kind back to the first.
    brush.kind = BrushKind((int32_t(brush.kind) + 1) % int32_t(BrushKind::Count));
}

void WorldTools::ChangeRadius(int32_t step) {
    brush.radius = std::clamp(brush.radius + step, BrushSettings::MinRadius, BrushSettings::MaxRadius);
}

void WorldTools::ChangeStrength(int32_t step) {
    brush.strength = std::clamp(brush.strength + step, BrushSettings::MinStrength, BrushSettings::MaxStrength);
}

GroundGrid WorldTools::Grid() const {
    return {land_.heights, land_.textureIndex, ::Grid, Landscape::MaxHeight, 0};
}

bool WorldTools::BrushFrame(int32_t gz, int32_t gx, bool starting, float lift, float dt) {
    const GroundGrid grid = Grid();
    // Pre-incremented, so the first stroke gets number 1.
    if (starting) stroke_ = BeginStroke(grid, gz, gx, ++strokeNumber);
    // The brush reaches at most one vertex past its radius: what lies there before and after
    // tells whether the frame changed what the world saves.
    const int32_t reach = brush.radius + 1;
    // Holds (height, slot) pairs in visiting order; radius 2 gives a reach of 3, up to 7 x 7 = 49
    // vertices and 98 entries.
    std::vector<int16_t> before;
    const auto eachInReach = [&](auto&& visit) {
        for (int32_t z = gz - reach; z <= gz + reach; ++z)
            for (int32_t x = gx - reach; x <= gx + reach; ++x)
                if (grid.Inside(z, x)) visit(grid.Height(z, x), grid.cellSlots[z * grid.size + x]);
    };
    eachInReach([&](int16_t h, int16_t slot) { before.insert(before.end(), {h, slot}); });
    ApplyBrush(brush, stroke_, grid, gz, gx, lift, dt);
    size_t i = 0;
    bool changed = false;
    // Visits the same vertices in the same order as the first pass, so `i` stays aligned with
    // `before`; it advances by 2 even once a change has been found.
    eachInReach([&](int16_t h, int16_t slot) {
        changed = changed || before[i] != h || before[i + 1] != slot;
        i += 2;
    });
    return changed;
}

bool WorldTools::PaintFrame(int32_t gz, int32_t gx, bool starting) {
    // Without the rules, every covered cell takes the single `paintSlot`.
    if (!autoPaint) return PaintCells(brush, Grid(), gz, gx, paintSlot);
    if (starting) {
        // The rules see the ground as the stroke begins; painting does not change it.
        painted_ = {};
        // With no rules function, `painted_` stays empty and the size check below refuses each
        // frame.
        if (paintRules) painted_ = paintRules(land_);
        // -1 marks a rule texture with no world slot yet; rule 0, the water, maps straight to
        // world slot 0.
        ruleSlots_.assign(painted_.slotNames.size(), -1);
        if (!painted_.slotNames.empty()) ruleSlots_[0] = 0;  // the water
    }
    // The rules' result must cover the whole grid; the message is set only on the first frame,
    // though every frame of the stroke returns false.
    if (painted_.cellSlots.size() != size_t(::Grid * ::Grid)) {
        if (starting) message_ = "The painting rules are not available here";
        return false;
    }
    // Only the textures the brush's cells take are given slots, as they are needed.
    std::vector<bool> taken(Landscape::TextureSlots, false);
    // Bounds are half-open around the vertex; CoversCell decides the brush's shape, and cells off
    // the grid are skipped.
    for (int32_t z = gz - brush.radius; z < gz + brush.radius; ++z)
        for (int32_t x = gx - brush.radius; x < gx + brush.radius; ++x) {
            if (z < 0 || x < 0 || z >= ::Grid || x >= ::Grid || !brush.CoversCell(z - gz, x - gx)) continue;
            const size_t rule = size_t(painted_.cellSlots[size_t(z * ::Grid + x)]);
            // Skips rule indices the names do not cover and textures already given a slot, so each
            // texture is placed once per stroke.
            if (rule >= ruleSlots_.size() || ruleSlots_[rule] >= 0) continue;
            const std::string& name = painted_.slotNames[rule];
            const int32_t slot = FreeOrNamedSlot(land_, name, taken);
            if (slot < 0) {
                message_ = "Cannot paint by the rules: the world has no free texture slot for " + name;
                return false;
            }
            // A slot already holding this name is reused without calling SetTexture.
            if (land_.textureNames[slot] != name) land_.SetTexture(slot, name.c_str());
            ruleSlots_[rule] = int16_t(slot);
        }
    // The whole grid's target slots: a cell whose rule texture has no slot yet keeps its current
    // texture.
    std::vector<int16_t> slots(size_t(::Grid * ::Grid), 0);
    for (size_t i = 0; i < slots.size(); ++i) {
        const size_t rule = size_t(painted_.cellSlots[i]);
        slots[i] = rule < ruleSlots_.size() && ruleSlots_[rule] >= 0 ? ruleSlots_[rule] : land_.textureIndex[i];
    }
    return PaintCellsFrom(brush, Grid(), gz, gx, slots.data());
}

bool WorldTools::PickSlot(float x, float z) {
    const int32_t cz = CellIndex(z), cx = CellIndex(x);
    if (cz < 0 || cx < 0 || cz >= ::Grid || cx >= ::Grid) return false;
    paintSlot = land_.textureIndex[cz * ::Grid + cx];
    // Picking a slot turns off painting by the rules.
    autoPaint = false;
    return true;
}

void WorldTools::StepSlot(int32_t direction) {
    // Only slots that hold a texture name; the water (slot 0) is one of them.
    for (int32_t k = 1; k <= Landscape::TextureSlots; ++k) {
        // The double modulo keeps a negative step in range: with paintSlot 1 and direction -1, k =
        // 1 gives slot 0 and k = 2 gives TextureSlots - 1. The last try, k = TextureSlots, is
        // paintSlot itself; if no slot has a name, paintSlot is unchanged.
        const int32_t slot = ((paintSlot + direction * k) % Landscape::TextureSlots + Landscape::TextureSlots) %
                             Landscape::TextureSlots;
        if (!land_.textureNames[slot].empty()) {
            paintSlot = int16_t(slot);
            return;
        }
    }
}

std::string WorldTools::SlotName() const {
    if (paintSlot < 0 || paintSlot >= Landscape::TextureSlots) return "?";
    const std::string& name = land_.textureNames[paintSlot];
    return name.empty() ? "(empty slot)" : name;
}

// ---- Selection, copy, paste, pieces ----

void WorldTools::SetCorner(float x, float z) {
    // The third press only clears; it sets no corner.
    if (corners_ == 2) {
        corners_ = 0;
        return;
    }
    cornerX_[corners_] = CellAt(x);
    cornerZ_[corners_] = CellAt(z);
    ++corners_;
}

CellRect WorldTools::Selection() const {
    if (corners_ < 2) return {};
    // Half-open bounds: the +1 takes in the larger corner's cell, so corners at x 5 and x 2 give
    // x0 = 2, x1 = 6, a width of 4.
    return {std::min(cornerX_[0], cornerX_[1]), std::max(cornerX_[0], cornerX_[1]) + 1,
            std::min(cornerZ_[0], cornerZ_[1]), std::max(cornerZ_[0], cornerZ_[1]) + 1};
}

void WorldTools::Copy() {
    if (!HasSelection()) {
        message_ = "Nothing to copy: set the selection's corners with S first";
        return;
    }
    copy_ = CaptureRegion(land_, Selection());
    // Clearing the chosen piece makes the next Paste use this copy.
    piece_.clear();
    message_ = "Copied " + std::to_string(copy_.width) + " x " + std::to_string(copy_.depth) + " cells and " +
               std::to_string(copy_.shapes.size()) + " shapes (roads are not copied)";
}

void WorldTools::ToggleHeights() {
    heights_ = heights_ == PasteHeights::Relative ? PasteHeights::Absolute : PasteHeights::Relative;
}

bool WorldTools::Paste(float x, float z) {
    LandRegion region = copy_;
    if (!piece_.empty()) {
        std::string problem;
        if (!LoadPieceFile(PiecePath(piece_), region, problem)) {
            message_ = problem;
            return false;
        }
    }
    if (region.Empty()) {
        message_ = "Nothing to paste: copy a selection (C) or choose a piece (L) first";
        return false;
    }
    // Mirrored first, then turned by the quarter turns set.
    if (mirrored_) region = MirrorRegion(region);
    region = TurnRegion(region, turns_);
    PastePlan plan;
    std::string problem;
    // The plan is checked before anything changes; a refusal leaves the world untouched and
    // explains why.
    if (!PlanPaste(land_, region, plan, problem)) {
        message_ = (piece_.empty() ? std::string("Cannot paste: ") : "Cannot place piece '" + PiecePath(piece_) + "': ") +
                   problem;
        return false;
    }
    // The vertex nearest the point; the region's middle goes there, so a width of 5 starts at gx -
    // 2.
    const int32_t gz = int32_t(lrintf(z / float(Landscape::CellSize)));
    const int32_t gx = int32_t(lrintf(x / float(Landscape::CellSize)));
    PasteRegion(land_, region, plan, gz - region.depth / 2, gx - region.width / 2, heights_);
    return true;
}

std::string WorldTools::PiecePath(const std::string& name) const { return pieceFolder + "/" + name; }

std::vector<std::string> WorldTools::PieceNames() const {
    std::vector<std::string> names;
    // No folder gives no names; names starting with a dot are skipped. Sorting gives NextPiece a
    // fixed order.
    if (DIR* dir = pieceFolder.empty() ? nullptr : opendir(pieceFolder.c_str())) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.' && EndsWith(entry->d_name, PieceExtension)) names.push_back(entry->d_name);
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

void WorldTools::SavePiece() {
    if (!HasSelection()) {
        message_ = "Nothing to save: set the selection's corners with S first";
        return;
    }
    if (pieceFolder.empty()) {
        message_ = "There is no folder for pieces";
        return;
    }
    // Folders are made only when files are written.
    if (writePieces) MakeFolders(pieceFolder);
    const std::vector<std::string> existing = PieceNames();
    std::string name;
    // `name` starts empty to force the first try; n climbs from 1 until the name is not taken, so
    // piece001 is chosen when free.
    for (int32_t n = 1; name.empty() || std::count(existing.begin(), existing.end(), name); ++n) {
        char text[32];
        snprintf(text, sizeof text, "piece%03d%s", n, PieceExtension);
        name = text;
    }
    std::string problem;
    // Without writing, the name is still chosen and reported as saved, though no file is made.
    if (!writePieces || SavePieceFile(PiecePath(name), CaptureRegion(land_, Selection()), problem)) {
        piece_ = name;
        message_ = "Saved piece " + PiecePath(name);
    } else {
        message_ = problem;
    }
}

void WorldTools::NextPiece() {
    const std::vector<std::string> names = PieceNames();
    const auto at = std::find(names.begin(), names.end(), piece_);
    // The cycle runs from the copy (empty) through each piece in order and back to the copy; a
    // chosen piece no longer in the folder also returns to the copy.
    if (piece_.empty())
        piece_ = names.empty() ? "" : names.front();
    else
        piece_ = at == names.end() || at + 1 == names.end() ? "" : *(at + 1);
    if (names.empty()) message_ = "No pieces in " + (pieceFolder.empty() ? std::string("(none)") : pieceFolder);
}

// ---- The map ----

void WorldTools::ToggleMap(float x, float z) {
    mapShown_ = !mapShown_;
    // Grid units, not clamped here; MovePointer clamps them.
    pointerX = x / float(Landscape::CellSize);
    pointerZ = z / float(Landscape::CellSize);
}

void WorldTools::MovePointer(int32_t mouseDX, int32_t mouseDY) {
    pointerX = std::clamp(pointerX + float(mouseDX) * PointerCellsPerCount, 0.0f, float(::Grid));
    // Ten counts move one cell; a negative mouseDY raises pointerZ.
    pointerZ = std::clamp(pointerZ - float(mouseDY) * PointerCellsPerCount, 0.0f, float(::Grid));
}

// ---- Status ----

std::string WorldTools::StatusText(bool landMode, bool paintMode) const {
    std::vector<std::string> parts;
    char text[160];
    if (paintMode) {
        // Longer text is cut at the buffer's 160 bytes.
        snprintf(text, sizeof text, "paint %s  radius %d", autoPaint ? "by the rules" : SlotName().c_str(), brush.radius);
        parts.push_back(text);
    } else if (landMode && !DefaultBrush()) {
        snprintf(text, sizeof text, "%s  radius %d  strength %.2f  %s", BrushKindName(brush.kind), brush.radius,
                 double(brush.Strength()), brush.hard ? "hard" : "soft");
        parts.push_back(text);
    }
    if (HasSelection()) {
        const CellRect r = Selection();
        parts.push_back("selection " + std::to_string(r.x1 - r.x0) + " x " + std::to_string(r.z1 - r.z0));
    } else if (corners_ == 1) {
        parts.push_back("one corner set");
    }
    // Shown only when there is something to paste.
    if (!piece_.empty() || !copy_.Empty()) {
        std::string paste = "paste " + (piece_.empty() ? std::string("the copy") : piece_) + " " +
                            std::to_string(turns_ * 90) + " deg";
        if (mirrored_) paste += " mirrored";
        paste += heights_ == PasteHeights::Relative ? " relative" : " absolute";
        parts.push_back(paste);
    }
    if (mapShown_) parts.push_back("map: click to go there");
    std::string s;
    // Parts are joined by two spaces; no parts give an empty line.
    for (const std::string& part : parts) s += (s.empty() ? "" : "  ") + part;
    return s;
}

std::string WorldTools::TakeMessage() {
    std::string m;
    // Swapping empties `message_`, so each message is taken once.
    m.swap(message_);
    return m;
}
