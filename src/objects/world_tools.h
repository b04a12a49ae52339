// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editor's world-building tools, driven by the cursor: the brush of Land mode, the paint
// brush of Paint mode, the selection, its copy turned and mirrored, piece files, and the
// map's pointer. Every edit goes through the Landscape, so the editor's history takes it as
// one step like any other.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/vector3.h"
#include "landscape/land_region.h"
#include "landscape/terrain_brush.h"

class Landscape;

// What Paint's auto brush paints: the world's whole grid painted by the painting rules, as the
// rules' texture names (the first is the water) and an index into them per cell. Set by the
// program, which holds the rules.
struct PaintedGround {
    std::vector<std::string> slotNames;
    std::vector<int16_t> cellSlots;
};
using PaintRulesFunction = std::function<PaintedGround(const Landscape&)>;

class WorldTools {
public:
    explicit WorldTools(Landscape& land) : land_(land) {}

    // ---- Brushes ----
    // The Parts' own brush at its own size: the editor behaves as it always did.
    bool DefaultBrush() const;
    void NextBrushKind();
    void ChangeRadius(int32_t step);
    void ChangeStrength(int32_t step);
    void ToggleFalloff() { brush.hard = !brush.hard; }
    // A frame of a Land stroke at the vertex (gz, gx); `starting` on its first frame. False
    // when no height or cell texture changed (a stroke held still, or at the height limits).
    bool BrushFrame(int32_t gz, int32_t gx, bool starting, float lift, float dt);
    // A frame of a Paint stroke; false when no cell changed.
    bool PaintFrame(int32_t gz, int32_t gx, bool starting);
    // Takes the slot of the cell under the world point; false outside the grid.
    bool PickSlot(float x, float z);
    void StepSlot(int32_t direction);
    std::string SlotName() const;

    // ---- Selection, copy, paste, pieces ----
    // Sets the selection's next corner at the cell under the world point: the first press one
    // corner, the second the other, a third press clears it.
    void SetCorner(float x, float z);
    bool HasSelection() const { return corners_ == 2; }
    CellRect Selection() const;
    void Copy();
    // The copy or the chosen piece, turned and mirrored as set, its middle at the cursor's
    // vertex; false (with a message) when refused or there is nothing to paste.
    bool Paste(float x, float z);
    void Turn() { turns_ = (turns_ + 1) % 4; }
    void Mirror() { mirrored_ = !mirrored_; }
    void ToggleHeights();
    // Writes the selection as a new piece in the piece folder.
    void SavePiece();
    // Steps through "the copy" and the pieces of the folder.
    void NextPiece();

    // ---- The map ----
    void ToggleMap(float x, float z);
    bool MapShown() const { return mapShown_; }
    void MovePointer(int32_t mouseDX, int32_t mouseDY);
    float pointerX = 0, pointerZ = 0;  // grid units

    // The status line's words for the mode (empty while the tools are as they start), and a
    // message for the builder (taken once).
    std::string StatusText(bool landMode, bool paintMode) const;
    std::string TakeMessage();

    BrushSettings brush;
    int16_t paintSlot = 1;
    bool autoPaint = false;
    std::string pieceFolder;  // where pieces are saved and read; empty: none
    bool writePieces = true;  // false: a played-back recording, which writes no files
    PaintRulesFunction paintRules;
    uint32_t strokeNumber = 0;

private:
    GroundGrid Grid() const;
    std::string PiecePath(const std::string& name) const;
    std::vector<std::string> PieceNames() const;

    Landscape& land_;
    BrushStroke stroke_;
    PaintedGround painted_;           // by the rules, for the auto stroke under way
    std::vector<int16_t> ruleSlots_;  // the world's slot of each of the rules' textures; -1: none yet
    int32_t corners_ = 0;
    int32_t cornerX_[2] = {}, cornerZ_[2] = {};
    LandRegion copy_;
    int32_t turns_ = 0;
    bool mirrored_ = false;
    PasteHeights heights_ = PasteHeights::Relative;
    std::string piece_;  // the chosen piece's file name; empty: the copy
    bool mapShown_ = false;
    std::string message_;
};
