// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/editor_session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

#include "core/file_path.h"
#include "core/settings.h"
#include "engine/engine_dd.h"
#include "engine/font.h"
#include "engine/text_panel.h"
#include "landscape/landscape.h"
#include "objects/editor_cursor.h"
#include "platform/platform.h"
#include "world/world.h"

namespace {

// These are pixels in the font's own units, left at each edge of the text band and between the
// band's top and its first line.
constexpr int32_t Margin = 4;
constexpr uint32_t RecoveryNoticeMs = 10000;
constexpr uint32_t NoticeMs = 3000;
constexpr float ShapeSearchRadius = 100;  // as far as the editor's shape keys reach
constexpr const char* StatusSeparator = "  |  ";
// This replaces the last card row when the card has more lines than rows; only its first wrapped
// line is used.
constexpr const char* CardCutLine = "(more lines at a larger frame size: F12)";

// The names are indexed by editMode, in EditorCursor's mode order; any mode outside 0 .. ModeCount
// - 1 is shown as the first.
const char* const ModeNames[] = {"Shapes", "Roads", "Land", "Paint"};
constexpr int32_t ModeCount = EditorCursor::ModeCount;

// Each entry is one card entry and is wrapped on its own, so every entry starts on a new line.
const char* const ShapeControls[] = {
    "Left button: drag the nearest shape. Right button: turn and lift it.",
    "Keypad 9 / 3: exchange it for the next / previous shape. Keypad 0: copy it under the "
    "cursor. Keypad .: delete it.",
};
const char* const RoadControls[] = {
    "Left button: drag the nearest road node. Right button: lift its road.",
};
const char* const LandControls[] = {
    "Left button: raise or lower the ground under the cursor. Right button: the same with a "
    "soft brush.",
};
const char* const PaintControls[] = {
    "Left button: paint the slot over the brush. Right button: take the slot under the cursor. "
    ", / .: step through the slots. B: auto brush. (H again: all world-building keys.)",
};
const char* const CommonControls[] = {
    "Mouse: glide the cursor. Up / Down: move. Left / Right, Alt+Left / Right: step sideways. "
    "Shift: faster.",
    "Ctrl+mouse, Ctrl+Left / Right / Up / Down: turn and set the camera distance. Page Up / "
    "Down: pitch.",
    "A or End: cursor up. Z or Home: cursor down.",
    "F1: shapes. F2: roads. F3: land. F4: paint.",
    "U: undo. I: redo. R: restore unsaved edits. H: status line, help, world-building help, nothing.",
    "Escape: save and quit.",
};

// Both separators count, so "a\\b/c.x" gives "c.x"; a path with neither is returned whole.
std::string BaseName(const char* path) {
    std::string name = path;
    const size_t slash = name.find_last_of("\\/");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Three doubles are always passed and a format uses as many as it names; integer values such as
// the undo depth go through "%.0f". Text past 95 characters is cut off.
std::string Format(const char* format, double a, double b = 0, double c = 0) {
    char text[96];
    snprintf(text, sizeof text, format, a, b, c);
    return text;
}

// Modification time in nanoseconds, or -1 when the file is not there.
int64_t ModifiedNs(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return -1;
    return int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

// Both files are read whole into memory; the result is false when either cannot be opened.
bool SameBytes(const std::string& a, const std::string& b) {
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    std::ostringstream ta, tb;
    ta << fa.rdbuf();
    tb << fb.rdbuf();
    return fa && fb && ta.str() == tb.str();
}

// The modification time is shown as local "HH:MM"; the 8-byte buffer holds those five characters
// and the terminator, and "--:--" stands for a missing file.
std::string ClockTimeOf(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return "--:--";
    struct tm local;
    localtime_r(&info.st_mtime, &local);
    char text[8];
    strftime(text, sizeof text, "%H:%M", &local);
    return text;
}

// The whole world is serialised into memory, as the world file's bytes.
std::string WorldBytes(Landscape& land) {
    std::ostringstream out(std::ios::binary);
    land.WriteWorld(out);
    return out.str();
}

// The text is written to stderr, and so to the run log, as well as shown on screen.
void Tell(EngineDD& engine, const std::string& text, uint32_t durationMs) {
    fprintf(stderr, "%s\n", text.c_str());
    engine.ShowNotice(text, durationMs);
}

}  // namespace

// Pieces come in a fixed order, with the nearest-shape piece only in ObjectMode and the road-node
// piece only in NetMode.
std::vector<std::string> EditorStatusPieces(const EditorStatus& s) {
    std::vector<std::string> pieces;
    pieces.push_back(ModeNames[s.editMode >= 0 && s.editMode < ModeCount ? s.editMode : 0]);
    pieces.push_back(Format("x %.0f  z %.0f  ground %.0f", s.x, s.z, s.groundHeight));
    if (s.editMode == EditorCursor::ObjectMode)
        pieces.push_back(s.nearestShape.empty() ? "no shape near"
                                                : s.nearestShape + Format(" at %.0f", s.shapeDistance));
    if (s.editMode == EditorCursor::NetMode)
        pieces.push_back(s.net < 0 ? "no road node" : Format("net %.0f node %.0f", s.net, s.node));
    if (!s.tools.empty()) pieces.push_back(s.tools);
    pieces.push_back(s.edited ? "edited" : "saved");
    // "autosave off" takes precedence. Otherwise the seconds are floored before "%.0f", so 12.7 s
    // reads "autosaved 12 s ago", not 13.
    if (s.autosaveOff)
        pieces.push_back("autosave off");
    else if (s.secondsSinceAutosave < 0)
        pieces.push_back("no autosave yet");
    else
        pieces.push_back(Format("autosaved %.0f s ago", std::floor(s.secondsSinceAutosave)));
    pieces.push_back(Format("undo %.0f", s.undoDepth));
    return pieces;
}

// Page 1 ignores the mode. Otherwise ObjectMode, and any mode not matched below, gets the shape
// controls, and every page 0 ends with the common controls.
std::vector<std::string> EditorHelpCard(int32_t editMode, int32_t page) {
    if (page == 1) return WorldToolsHelpCard();
    std::vector<std::string> card;
    card.push_back(std::string(ModeNames[editMode >= 0 && editMode < ModeCount ? editMode : 0]) + " controls");
    // This works on any of the fixed arrays through std::begin and std::end, appending its lines
    // in order.
    auto add = [&card](const auto& lines) { card.insert(card.end(), std::begin(lines), std::end(lines)); };
    if (editMode == EditorCursor::NetMode)
        add(RoadControls);
    else if (editMode == EditorCursor::LandMode)
        add(LandControls);
    else if (editMode == EditorCursor::PaintMode)
        add(PaintControls);
    else
        add(ShapeControls);
    add(CommonControls);
    return card;
}

OverlayLayout LayOutEditorText(const Font& font, int32_t width, int32_t height,
                               const std::vector<std::string>& status,
                               const std::vector<std::string>& card) {
    OverlayLayout layout;
    // The extra pixel is the gap between rows.
    const int32_t lineHeight = font.GlyphHeight() + 1;
    const int32_t textWidth = width - 2 * Margin;
    // Status pieces are joined with the separator and wrapped together, so a piece moves to the
    // next line rather than splitting.
    std::vector<std::string> statusLines = WrapPieces(font, status, StatusSeparator, textWidth);
    std::vector<std::string> cardLines;
    for (const std::string& entry : card) {
        const std::vector<std::string> wrapped = WrapText(font, entry, textWidth);
        cardLines.insert(cardLines.end(), wrapped.begin(), wrapped.end());
    }
    // The status line comes first; the card gets the rows left above it.
    const int32_t rows = std::max(0, (height - 2 * Margin) / lineHeight);
    const int32_t statusRows = std::min(rows, int32_t(statusLines.size()));
    int32_t cardRows = std::min(rows - statusRows, int32_t(cardLines.size()));
    // For example, 8 card lines and 5 free rows keep 4 lines plus the cut line. With no free rows,
    // nothing is kept and no cut line is added.
    if (cardRows < int32_t(cardLines.size()) && cardRows > 0) {
        cardLines.resize(size_t(cardRows - 1));
        const std::vector<std::string> cut = WrapText(font, CardCutLine, textWidth);
        if (!cut.empty()) cardLines.push_back(cut.front());
    }
    // This sets the card to exactly cardRows lines; if the cut line wrapped to nothing, the last
    // row is an empty line.
    cardLines.resize(size_t(std::max(cardRows, 0)));
    // The block is bottom-aligned on the margin. For example, height 240 with 3 rows gives y = 240
    // - 4 - 27 = 209 and bandTop = 205.
    int32_t y = height - Margin - (statusRows + cardRows) * lineHeight;
    layout.bandTop = statusRows + cardRows > 0 ? y - Margin : height;
    // When the rows cannot hold the whole status, its last lines are dropped.
    statusLines.resize(size_t(statusRows));
    // The card is laid out above the status lines, both continuing down from y.
    for (const std::vector<std::string>* block : {&cardLines, &statusLines}) {
        for (const std::string& line : *block) {
            layout.lines.push_back({line, Margin, y});
            y += lineHeight;
        }
    }
    return layout;
}

// history_ is declared before writtenStateId_, so the history exists when its StateId is read; a
// fresh session therefore starts as saved. undoMegabytes << 20 turns megabytes into bytes.
EditorSession::EditorSession(World& world, bool writeFiles)
    : world_(world),
      history_(*world.landscape, size_t(settings.undoMegabytes) << 20),
      writeFiles_(writeFiles),
      shown_(TextShown(settings.editorStatus)),
      autosaveSeconds_(settings.autosaveSeconds),
      writtenStateId_(history_.StateId()),
      writer_(std::make_unique<AutosaveWriter>()) {
    // Tools are configured only when object 0 is an EditorCursor.
    if (EditorCursor* cursor = Cursor()) ConfigureWorldTools(cursor->tools, writeFiles);
}

EditorSession::~EditorSession() = default;

std::string EditorSession::AutosavePath() const {
    return ResolveDataPath(world_.worldFileName + ".autosave");
}

// Only object 0 is checked; if it is missing or not an EditorCursor, the session works without a
// cursor.
EditorCursor* EditorSession::Cursor() const {
    return world_.objectCount > 0 ? dynamic_cast<EditorCursor*>(world_.objects[0].get()) : nullptr;
}

// Undoing back to the state last written counts as unedited again, since the state ids match.
bool EditorSession::Edited() const {
    return history_.HasPending() || history_.StateId() != writtenStateId_;
}

void EditorSession::EndFrame(bool strokeHeld, uint32_t clockMs) {
    EditorCursor* cursor = Cursor();
    // The cursor's flag is consumed each frame, so one edit is handed to the history once.
    const bool edited = cursor && cursor->worldEdited;
    if (cursor) cursor->worldEdited = false;
    history_.EndFrame(edited, strokeHeld);
    nowMs_ = clockMs;
    if (!started_) startMs_ = clockMs;
    started_ = true;
    if (autosaveSeconds_ <= 0 || !Edited()) return;
    // Unsigned subtraction stays right across a wrap of the 32-bit clock. The first autosave
    // counts from the first frame; for example, 60 autosave seconds fire at 60000 ms or more.
    const uint32_t sinceMs = clockMs - (autosaved_ ? lastAutosaveMs_ : startMs_);
    // The widening keeps autosaveSeconds_ * 1000 from overflowing.
    if (uint64_t(sinceMs) >= uint64_t(autosaveSeconds_) * 1000) Autosave(clockMs);
}

// The main thread's part: the world's bytes into a buffer; the writer thread does the rest.
void EditorSession::Autosave(uint32_t clockMs) {
    std::string bytes = WorldBytes(*world_.landscape);
    // The bytes are built and the schedule advances even when nothing is written, so playback
    // keeps the recorded autosave times.
    if (writeFiles_) writer_->Write(AutosavePath(), std::move(bytes));
    lastAutosaveMs_ = clockMs;
    autosaved_ = true;
    // While a change is pending, the bytes hold edits no StateId names yet, so writtenStateId_ is
    // left alone and the session stays edited.
    if (!history_.HasPending()) writtenStateId_ = history_.StateId();
}

bool EditorSession::HandleKey(int32_t virtualKey, EngineDD& engine) {
    switch (virtualKey) {
    // Each of these keys is consumed even when there is nothing to undo, redo or restore.
    case platform::VkU: history_.Undo(); return true;
    case platform::VkI: history_.Redo(); return true;
    case platform::VkR: Restore(engine); return true;
    // The value steps through the four TextShown values and wraps from StatusAndToolHelp back to
    // None.
    case platform::VkH: shown_ = TextShown((int32_t(shown_) + 1) % 4); return true;
    default: return false;
    }
}

void EditorSession::OfferRecovery(EngineDD& engine) {
    if (!writeFiles_) return;
    const std::string world = ResolveDataPath(world_.worldFileName);
    // A missing world file gives -1, so any existing candidate is newer.
    int64_t newest = ModifiedNs(world);
    // A candidate replaces the one found earlier only when strictly newer, so on a tie the
    // autosave is kept. Files with the same bytes as the world are never offered.
    for (const char* suffix : {".autosave", ".recover"}) {
        const std::string candidate = ResolveDataPath(world_.worldFileName + suffix);
        const int64_t modified = ModifiedNs(candidate);
        if (modified > newest && !SameBytes(candidate, world)) {
            newest = modified;
            recoveryFile_ = candidate;
        }
    }
    if (recoveryFile_.empty()) return;
    Tell(engine, "Unsaved edits from " + ClockTimeOf(recoveryFile_) + " found: press R to restore them",
         RecoveryNoticeMs);
}

void EditorSession::Restore(EngineDD& engine) {
    if (recoveryFile_.empty()) {
        engine.ShowNotice("No unsaved edits to restore", NoticeMs);
        return;
    }
    LandscapeContents contents;
    std::string problem;
    // On failure recoveryFile_ is kept, so a later R tries again.
    if (!ReadContentsFor(*world_.landscape, recoveryFile_, contents, problem)) {
        Tell(engine, "Cannot restore '" + recoveryFile_ + "': " + problem, NoticeMs);
        return;
    }
    // Applied as one history step, so U undoes the whole restore; clearing recoveryFile_ makes a
    // second R report that nothing is left.
    history_.ApplyAsStep(contents);
    Tell(engine, "Restored the edits from '" + recoveryFile_ + "' (U undoes it)", NoticeMs);
    recoveryFile_.clear();
}

EditorStatus EditorSession::CurrentStatus() const {
    EditorStatus s;
    const EditorCursor* cursor = Cursor();
    Landscape& land = *world_.landscape;
    // Without a cursor the status describes the origin in the first mode.
    const Vector3 p = cursor ? cursor->transform.Translation() : Vector3{};
    s.editMode = cursor ? cursor->editMode : 0;
    s.x = p.x;
    s.z = p.z;
    s.groundHeight = land.GroundHeightAt(p.x, p.z);
    if (s.editMode == EditorCursor::ObjectMode) {
        if (const ShapeDrawable* d = land.FindNearestPlaced(p, ShapeSearchRadius, Landscape::NamedShapes)) {
            const Vector3 q = d->transform.Translation();
            s.nearestShape = BaseName(d->shape->name);
            // This is the straight-line distance in all three axes; a cursor at (0, 0, 0) and a
            // shape at (3, 0, 4) read "at 5".
            s.shapeDistance = std::sqrt((q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y) +
                                        (q.z - p.z) * (q.z - p.z));
        }
    }
    if (s.editMode == EditorCursor::NetMode) land.FindNearestNode(p, s.net, s.node);
    s.edited = Edited();
    s.autosaveOff = autosaveSeconds_ <= 0;
    // nowMs_ is the clock of the last EndFrame, so the figure follows the frame clock, and
    // therefore the recorded time in playback.
    s.secondsSinceAutosave = autosaved_ ? float(nowMs_ - lastAutosaveMs_) / 1000 : -1;
    s.undoDepth = history_.UndoDepth();
    if (cursor) s.tools = WorldToolsStatus(*cursor);
    return s;
}

void EditorSession::DrawText(EngineDD& engine) {
    const std::string failed = writer_->TakeFailure();
    if (!failed.empty()) {
        Tell(engine, "Cannot write the autosave '" + failed + "'", NoticeMs);
        // The session now counts as edited until a later autosave succeeds, since step ids count
        // up from 1.
        writtenStateId_ = ~uint64_t(0);  // still unsaved
    }
    // noticeLift is reset every frame and raised again below only when the text band is drawn.
    engine.noticeLift = 0;
    const FrameBuffer& frame = engine.frameBuffer;
    // The text band is laid out first, so that the map fits in the rows above it.
    const bool textShown = shown_ != TextShown::None && frame.colour;
    const EditorStatus status = CurrentStatus();
    // Laid out in the font's own pixels over a frame `scale` times smaller, then drawn enlarged.
    const int32_t scale = engine.UiScale();
    const Font& font = engine.TextFont();
    OverlayLayout layout;
    int32_t bandTop = frame.height;
    int32_t bottomGap = 0;
    if (textShown) {
        layout = LayOutEditorText(font, frame.width / scale, frame.height / scale, EditorStatusPieces(status),
                                  shown_ == TextShown::StatusAndHelp       ? EditorHelpCard(status.editMode)
                                  : shown_ == TextShown::StatusAndToolHelp ? EditorHelpCard(status.editMode, 1)
                                                                           : std::vector<std::string>());
        // For example, a frame 481 high at scale 2 lays out 240 rows; the leftover row becomes
        // bottomGap, shifting the drawn text down so the band reaches the frame's bottom edge.
        bottomGap = frame.height - frame.height / scale * scale;
        bandTop = layout.bandTop * scale + bottomGap;
    }
    if (EditorCursor* cursor = Cursor()) {
        const std::string message = cursor->tools.TakeMessage();
        if (!message.empty()) Tell(engine, message, NoticeMs);
        // While a change is pending, the view is given ~1 instead of a step id, a value apart from
        // the settled ids and from the ~0 failure marker. bandTop keeps the map above the text.
        toolsView_.Draw(engine, world_, *cursor, history_.HasPending() ? ~uint64_t(1) : history_.StateId(), bandTop);
    }
    if (!textShown) return;
    DarkenRows(frame, engine.pixelFormat, bandTop, frame.height);
    for (const OverlayLayout::Line& line : layout.lines)
        font.DrawScaledText(line.text.c_str(), frame, line.x * scale, line.y * scale + bottomGap, scale, 0xFFFF);
    // The notice line is lifted by the band's height in frame pixels.
    engine.noticeLift = frame.height - bandTop;
}

void EditorSession::FinishAutosaves() { writer_->WaitUntilIdle(); }

void EditorSession::RemoveAutosave() {
    // Waiting first keeps an autosave still under way from recreating the file after it is
    // unlinked.
    FinishAutosaves();
    unlink(AutosavePath().c_str());
}
