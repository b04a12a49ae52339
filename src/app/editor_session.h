// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/autosave_writer.h"
#include "app/edit_history.h"
#include "app/world_tools_view.h"

class EditorCursor;
class EngineDD;
class Font;
class World;

// What the editor's status line tells.
struct EditorStatus {
    int32_t editMode = 0;  // EditorCursor's modes
    float x = 0, z = 0, groundHeight = 0;
    std::string nearestShape;  // file name without folders; empty: none within reach
    float shapeDistance = 0;
    int32_t net = -1, node = -1;  // nearest road node; -1: none
    bool edited = false;
    float secondsSinceAutosave = -1;  // < 0: none yet
    bool autosaveOff = false;
    int32_t undoDepth = 0;
    std::string tools;  // the world-building tools' words; empty: nothing to say
};
// The status line's pieces: mode, place, nearest thing, edited or saved, autosave, undo depth.
std::vector<std::string> EditorStatusPieces(const EditorStatus& status);

// The controls of the edit mode, one entry a line, as README lists them; page 1 the world-
// building tools.
std::vector<std::string> EditorHelpCard(int32_t editMode, int32_t page = 0);

// The editor's text as drawn: lines at their top-left corners, and the rows darkened behind.
struct OverlayLayout {
    struct Line {
        std::string text;
        int32_t x = 0, y = 0;
    };
    std::vector<Line> lines;
    int32_t bandTop = 0;  // rows bandTop .. frame height are darkened; == height: none
};
// The status line at the bottom and the help card above it, both wrapped to the frame; the
// card keeps to the rows left and ends with a line saying so when it is cut.
OverlayLayout LayOutEditorText(const Font& font, int32_t width, int32_t height,
                               const std::vector<std::string>& status,
                               const std::vector<std::string>& card);

// The editing session of an editor run: undo and redo, autosave, the offer to restore
// unsaved edits of an earlier run, and the status line and help card.
class EditorSession {
public:
    // What H steps through; "Editor Status" gives the first.
    enum class TextShown {
        None = 0,
        Status = 1,
        StatusAndHelp = 2,
        StatusAndToolHelp = 3
    };

    // `writeFiles` false (a played-back recording): the autosave schedule runs as recorded,
    // but nothing is written.
    EditorSession(World& world, bool writeFiles);
    ~EditorSession();

    // After each frame's simulation: the history takes the frame's edits, and an autosave is
    // written when one is due. `clockMs` is the engine's frame clock (the recorded time in
    // recordings and their playback, so that the status line replays the same).
    void EndFrame(bool strokeHeld, uint32_t clockMs);
    // U, I, R and H; false for any other key.
    bool HandleKey(int32_t virtualKey, EngineDD& engine);
    // Looks for an autosave or recover file with edits newer than the world file and says so.
    void OfferRecovery(EngineDD& engine);
    // Drawn after the scene, into the locked frame; lifts the engine's notice line above it.
    void DrawText(EngineDD& engine);
    // Before the world is saved at the end: the autosave under way is finished.
    void FinishAutosaves();
    // After the normal save at the end: the autosave is no longer needed.
    void RemoveAutosave();

    // The world's bytes handed to the writer thread now (the main thread's part).
    void Autosave(uint32_t clockMs);

    std::string AutosavePath() const;

private:
    EditorCursor* Cursor() const;
    EditorStatus CurrentStatus() const;
    bool Edited() const;
    void Restore(EngineDD& engine);

    World& world_;
    EditHistory history_;
    bool writeFiles_;
    TextShown shown_;
    int32_t autosaveSeconds_;
    bool started_ = false;
    bool autosaved_ = false;
    uint32_t startMs_ = 0;  // the first frame's, from which the first autosave counts
    uint32_t lastAutosaveMs_ = 0;
    uint32_t nowMs_ = 0;
    uint64_t writtenStateId_;   // the world as last written (world file or autosave)
    std::string recoveryFile_;  // offered for R; empty once taken or when none
    std::unique_ptr<AutosaveWriter> writer_;
    WorldToolsView toolsView_;
};
