// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the editor session adds for the world-building tools: where pieces live and which rules
// the auto paint brush follows, the tools' status and help, and what they draw over the
// frame (the brush's footprint and the selection on the ground, and the map).
#include <cstdint>
#include <string>
#include <vector>

#include "world/map_overlay.h"

class EditorCursor;
class EngineDD;
class World;
class WorldTools;

// Pieces in the user's data folder; the default painting rules. `writeFiles` false (a played
// back recording): pieces are read but never written.
void ConfigureWorldTools(WorldTools& tools, bool writeFiles);

// The status line's piece for the tools, empty while they are as they start (so that the
// editor's own status line stays as it was).
std::string WorldToolsStatus(const EditorCursor& cursor);
// The help card's second page.
std::vector<std::string> WorldToolsHelpCard();

class WorldToolsView {
public:
    // Into the locked frame, before the editor's text. `worldState` names the world as the
    // history knows it: the map is drawn again when it changes. The map fits in the frame's
    // top `freeHeight` rows, above the editor's text band.
    void Draw(EngineDD& engine, World& world, const EditorCursor& cursor, uint64_t worldState, int32_t freeHeight);

private:
    void DrawGroundMarks(EngineDD& engine, World& world, const EditorCursor& cursor) const;
    void DrawMap(EngineDD& engine, World& world, const EditorCursor& cursor, uint64_t worldState, int32_t freeHeight);

    MapOverlay map_;
    uint64_t mapState_ = ~uint64_t(0);
};
