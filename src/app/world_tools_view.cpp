// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/world_tools_view.h"

#include <cmath>

#include "app/world_location.h"
#include "content/terrain_paint.h"
#include "engine/engine_dd.h"
#include "landscape/landscape.h"
#include "landscape/world_map.h"
#include "objects/editor_cursor.h"
#include "world/world.h"

namespace {

constexpr int32_t Grid = Landscape::GridSize;
constexpr float Cell = float(Landscape::CellSize);
constexpr uint32_t BrushColour = 0xFFE040;     // the cursor's yellow
constexpr uint32_t BrushRimColour = 0xFF3020;  // and its red
constexpr uint32_t SelectionColour = 0x40E0FF;

const char* const ToolControls[] = {
    "World building controls",
    "Land (F3): B: brush (raise/lower, smooth, flatten, roughen, level to sea). [ / ]: radius. "
    "Shift+[ / ]: strength. G: soft or hard edge. Raise/lower: left button one vertex, right "
    "button the brush; the other brushes work where the cursor glides while a button is held.",
    "Paint (F4): left button paints the slot over the brush, right button takes the slot under "
    "the cursor. , / .: previous / next slot. B: auto brush (the painting rules) on or off.",
    "S: a corner of the selection (a third S clears it). C: copy its heights, textures and "
    "shapes (road nets are not copied).",
    "P: paste at the cursor, replacing the shapes there, cut at the map's edge. T: turn 90 "
    "degrees. Y: mirror. K: heights relative to the ground or absolute.",
    "W: save the selection as a piece. L: step through the copy and the saved pieces; P "
    "places the one shown.",
    "M: the map. The mouse moves its pointer, the left button takes the cursor there.",
};

// Scales each 8-bit channel of a 0xRRGGBB value to the frame format's range before packing. With a
// redMax of 31, a red byte of 0x80 gives 128 * 31 / 255 = 15 in integer arithmetic, and 0xFF gives
// 31.
uint16_t Pack(const PixelFormat& f, uint32_t rgb) {
    return f.Pack(int32_t((rgb >> 16) & 0xFF) * f.redMax / 255, int32_t((rgb >> 8) & 0xFF) * f.greenMax / 255,
                  int32_t(rgb & 0xFF) * f.blueMax / 255);
}

// Plots small squares at world points, as the camera sees them.
class GroundPen {
public:
    // Holds references to the engine's frame buffer and pixel format and to the world's camera, so
    // a pen must not outlive them; DrawGroundMarks makes a fresh one on each call.
    GroundPen(EngineDD& engine, World& world) : frame_(engine.frameBuffer), format_(engine.pixelFormat), camera_(*world.camera) {}

    // Moves the point into camera space with the camera's inverse and drops it if it lies at or
    // nearer than the near plane. It then projects x and y with the camera's field-of-view
    // factors, so a point on the view axis lands on the frame's middle (hx, hy).
    void Dot(const Vector3& p, uint32_t rgb, int32_t size) {
        const Vector3 c = TransformPoint(camera_.GetInverse(), p);
        if (c.z <= camera_.near) return;
        const float hx = float(frame_.width / 2), hy = float(frame_.height / 2);
        const int32_t sx = int32_t(std::lround(hx + (hx + 1) * c.x / (camera_.fovX * c.z)));
        const int32_t sy = int32_t(std::lround(hy - (hy + 1) * c.y / (camera_.fovY * c.z)));
        const uint16_t colour = Pack(format_, rgb);
        // The square reaches size / 2 pixels to each side of the projected point, so a size of 3
        // covers 3 by 3 pixels. Pixels outside the frame are skipped one by one, so a mark at an
        // edge is drawn in part.
        for (int32_t y = sy - size / 2; y <= sy + size / 2; ++y)
            for (int32_t x = sx - size / 2; x <= sx + size / 2; ++x) {
                if (x < 0 || y < 0 || x >= frame_.width || y >= frame_.height) continue;
                // Rows are stepped by colourPitch bytes rather than by width, and each pixel is
                // one 16-bit packed value.
                reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(frame_.colour) + ptrdiff_t(y) * frame_.colourPitch)[x] = colour;
            }
    }

private:
    const FrameBuffer& frame_;
    const PixelFormat& format_;
    Camera& camera_;
};

// Turns grid coordinates into a world point half a unit above the ground height there; fractional
// coordinates name points inside a cell, which the paint marks use.
Vector3 OnGround(const Landscape& land, float gx, float gz) {
    return {gx * Cell, land.GroundHeightAt(gx * Cell, gz * Cell) + 0.5f, gz * Cell};
}

}  // namespace

void ConfigureWorldTools(WorldTools& tools, bool writeFiles) {
    tools.pieceFolder = UserWorldFolder() + "/Pieces";
    tools.writePieces = writeFiles;
    // The auto brush's rules: paints every cell of the ground with the default rules and no sites.
    // It hands back the rule set's slot names together with the slot chosen for each cell.
    tools.paintRules = [](const Landscape& land) {
        const content::PaintRules rules;
        const content::PaintResult painted = content::PaintCells(content::GroundOf(land), content::PaintSites{}, rules);
        PaintedGround out;
        out.slotNames.assign(std::begin(rules.slotNames), std::end(rules.slotNames));
        out.cellSlots = painted.slot;
        return out;
    };
}

std::string WorldToolsStatus(const EditorCursor& cursor) {
    return cursor.tools.StatusText(cursor.editMode == EditorCursor::LandMode, cursor.editMode == EditorCursor::PaintMode);
}

std::vector<std::string> WorldToolsHelpCard() { return {std::begin(ToolControls), std::end(ToolControls)}; }

void WorldToolsView::Draw(EngineDD& engine, World& world, const EditorCursor& cursor, uint64_t worldState,
                          int32_t freeHeight) {
    // Nothing is drawn without a colour buffer to draw into, a camera to project with or a
    // landscape to put marks on. While the map is shown it replaces the ground marks.
    if (!engine.frameBuffer.colour || !world.camera || !world.landscape) return;
    if (cursor.tools.MapShown())
        DrawMap(engine, world, cursor, worldState, freeHeight);
    else
        DrawGroundMarks(engine, world, cursor);
}

void WorldToolsView::DrawGroundMarks(EngineDD& engine, World& world, const EditorCursor& cursor) const {
    const WorldTools& tools = cursor.tools;
    const Landscape& land = *world.landscape;
    GroundPen pen(engine, world);
    const Vector3 at = cursor.transform.Translation();
    // The cursor snaps to the nearest vertex: an x of 10.6 cells rounds to 10.
    const int32_t gx = int32_t(std::lround(at.x / Cell)), gz = int32_t(std::lround(at.z / Cell));
    const BrushSettings& brush = tools.brush;
    const bool painting = cursor.editMode == EditorCursor::PaintMode;
    // Paint covers cells over the half-open range gx - radius to gx + radius. Radius 2 at vertex
    // 10 marks cells 8 to 11, each dotted at its middle and only where the brush's shape covers
    // it.
    if (painting) {
        // The cells the paint covers, at their middles.
        for (int32_t z = gz - brush.radius; z < gz + brush.radius; ++z)
            for (int32_t x = gx - brush.radius; x < gx + brush.radius; ++x)
                if (z >= 0 && x >= 0 && z < Grid && x < Grid && brush.CoversCell(z - gz, x - gx))
                    pen.Dot(OnGround(land, float(x) + 0.5f, float(z) + 0.5f), BrushColour, 3);
    } else if (cursor.editMode == EditorCursor::LandMode && !tools.DefaultBrush()) {
        // The vertices the brush moves; the rim in the cursor's second colour.
        for (int32_t z = gz - brush.radius; z <= gz + brush.radius; ++z)
            for (int32_t x = gx - brush.radius; x <= gx + brush.radius; ++x) {
                // Land brushes move vertices over the closed range, so radius 2 gives 5 by 5
                // candidates. Vertices with no weight stay unmarked, and the default brush gets no
                // marks at all.
                const float w = brush.Weight(z - gz, x - gx);
                if (w <= 0 || z < 0 || x < 0 || z >= Grid || x >= Grid) continue;
                // A vertex counts as rim when the brush leaves out either the cell at its own
                // index or the cell one step back in both x and z.
                const bool rim = !brush.CoversCell(z - gz, x - gx) || !brush.CoversCell(z - gz - 1, x - gx - 1);
                pen.Dot(OnGround(land, float(x), float(z)), rim ? BrushRimColour : BrushColour, 3);
            }
    }
    // The selection's outline: dots along both z edges for every x, then along both x edges for
    // every z, so each corner is dotted twice.
    if (tools.HasSelection()) {
        const CellRect r = tools.Selection();
        for (int32_t x = r.x0; x <= r.x1; ++x)
            for (int32_t z : {r.z0, r.z1}) pen.Dot(OnGround(land, float(x), float(z)), SelectionColour, 3);
        for (int32_t z = r.z0; z <= r.z1; ++z)
            for (int32_t x : {r.x0, r.x1}) pen.Dot(OnGround(land, float(x), float(z)), SelectionColour, 3);
    }
}

void WorldToolsView::DrawMap(EngineDD& engine, World& world, const EditorCursor& cursor, uint64_t worldState,
                             int32_t freeHeight) {
    const FrameBuffer& frame = engine.frameBuffer;
    // Where the text band leaves less than the map's least size, the map takes the whole frame
    // and the text stands over it (H hides the text).
    const MapOverlay::Placement at = MapOverlay::Fit(frame.width, freeHeight >= Grid ? freeHeight : frame.height);
    // The map picture is kept between frames and redrawn only when there is none at this scale or
    // the world state differs from the one it was drawn for. mapState_ starts at all ones, so a
    // first state of any other value counts as a change.
    if (!map_.HasPicture(at.scale) || worldState != mapState_) {
        map_.Redraw(MapWorldOf(*world.landscape), at.scale, engine.pixelFormat);
        mapState_ = worldState;
    }
    const WorldTools& tools = cursor.tools;
    const Vector3 c = cursor.transform.Translation();
    const Matrix4& eye = world.camera->transform;
    MapMarks marks;
    marks.cursorX = c.x / Cell;
    marks.cursorZ = c.z / Cell;
    // The camera's position comes from the translation column of its transform, and its heading
    // from the third column's x and z, normalised. For a camera looking straight down that length
    // is 0, and the heading keeps the value MapMarks starts with.
    marks.eyeX = eye.m[0][3] / Cell;
    marks.eyeZ = eye.m[2][3] / Cell;
    const float fx = eye.m[0][2], fz = eye.m[2][2], length = std::hypot(fx, fz);
    if (length > 0) {
        marks.headingX = fx / length;
        marks.headingZ = fz / length;
    }
    // The map's pointer is the one the tools keep, separate from the cursor's position.
    marks.pointerX = tools.pointerX;
    marks.pointerZ = tools.pointerZ;
    marks.hasSelection = tools.HasSelection();
    if (marks.hasSelection) {
        const CellRect r = tools.Selection();
        marks.selectionX0 = r.x0;
        marks.selectionX1 = r.x1;
        marks.selectionZ0 = r.z0;
        marks.selectionZ1 = r.z1;
    }
    map_.Draw(frame, engine.pixelFormat, at, marks);
}
