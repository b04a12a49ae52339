// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's status line and help card in the program's font: what the line says in each
// mode, and that the text stays inside every frame size, the card cut (and saying so) where
// the frame is too small for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/editor_session.h"
#include "data_dir.h"
#include "engine/font.h"
#include "objects/editor_cursor.h"
#include "textures/texture_heap.h"

namespace {

// Joins the pieces with " | " between them and nothing before the first, so each expected line
// below can be written as one string, and an empty list gives an empty string.
std::string Joined(const std::vector<std::string>& pieces) {
    std::string text;
    for (const std::string& piece : pieces) text += (text.empty() ? "" : " | ") + piece;
    return text;
}

TEST(EditorStatusTest, EachModeTellsItsNearestThing) {
    EditorStatus s;
    s.x = 2525.4f;
    s.z = 2925.6f;
    s.groundHeight = 36;
    s.nearestShape = "birch.p3d";
    s.shapeDistance = 69.2f;
    s.net = 3;
    s.node = 7;
    s.secondsSinceAutosave = 12.9f;
    s.undoDepth = 5;
    s.edited = true;
    s.editMode = EditorCursor::ObjectMode;
    EXPECT_EQ(Joined(EditorStatusPieces(s)),
              "Shapes | x 2525  z 2926  ground 36 | birch.p3d at 69 | edited | autosaved 12 s ago | undo 5");
    // In the road mode the net and node take the place the nearest shape had, and "edited" becomes
    // "saved" once edited is false.
    s.editMode = EditorCursor::NetMode;
    s.edited = false;
    s.autosaveOff = true;
    EXPECT_EQ(Joined(EditorStatusPieces(s)),
              "Roads | x 2525  z 2926  ground 36 | net 3 node 7 | saved | autosave off | undo 5");
    s.editMode = EditorCursor::LandMode;
    s.autosaveOff = false;
    // A negative time since the last autosave reads as "no autosave yet" rather than as a number
    // of seconds.
    s.secondsSinceAutosave = -1;
    EXPECT_EQ(Joined(EditorStatusPieces(s)),
              "Land | x 2525  z 2926  ground 36 | saved | no autosave yet | undo 5");
    s.editMode = EditorCursor::PaintMode;
    // The tools text is shown exactly as given, backslash and double space included, in the slot
    // the shape or the net fills in the other modes.
    s.tools = "paint data\\snow1.pac  radius 2";
    EXPECT_EQ(Joined(EditorStatusPieces(s)),
              "Paint | x 2525  z 2926  ground 36 | paint data\\snow1.pac  radius 2 | saved | no autosave yet | undo 5");
}

class EditorTextLayoutTest : public testing::Test {
protected:
    // The font and the texture heap it is loaded into are built once for the whole suite, from
    // inside the data directory. TearDownTestSuite releases them in the reverse order of creation.
    static void SetUpTestSuite() {
        ASSERT_TRUE(EnterDataDirectory(inData_));
        heap_ = std::make_unique<TextureHeap>(1 << 20);
        font_ = std::make_unique<Font>();
        ASSERT_TRUE(LoadFont(*font_, "fonts\\arial12.pft", *heap_));
    }
    static void TearDownTestSuite() {
        font_.reset();
        heap_.reset();
        inData_.reset();
    }

    static inline std::unique_ptr<WorkingDirectory> inData_;
    static inline std::unique_ptr<TextureHeap> heap_;
    static inline std::unique_ptr<Font> font_;
};

TEST_F(EditorTextLayoutTest, TextStaysInsideEveryFrameSize) {
    EditorStatus s;
    // A long shape name widens the status line, to check that it still fits a 320-wide frame.
    s.nearestShape = "a-rather-long-shape-name-for-a-small-frame.p3d";
    const std::vector<std::string> status = EditorStatusPieces(s);
    struct Size {
        int32_t width, height;
        bool wholeCard;
    };
    // Only the 320x200 frame is expected to cut the help card, and each size is tried with both
    // card pages and all four modes.
    for (const Size& size : {Size{320, 200, false}, Size{640, 480, true}, Size{1920, 1080, true}}) {
        for (int32_t page = 0; page < 2; ++page)
            for (int32_t mode : {EditorCursor::ObjectMode, EditorCursor::NetMode, EditorCursor::LandMode, EditorCursor::PaintMode}) {
                SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + " mode " + std::to_string(mode) +
                             " page " + std::to_string(page));
                const std::vector<std::string> card = EditorHelpCard(mode, page);
                const OverlayLayout layout = LayOutEditorText(*font_, size.width, size.height, status, card);
                ASSERT_FALSE(layout.lines.empty());
                EXPECT_GE(layout.bandTop, 0);
                // Each line must fit inside the frame on both axes and sit no higher than bandTop,
                // the top of the band the text covers.
                for (const OverlayLayout::Line& line : layout.lines) {
                    EXPECT_GE(line.x, 0);
                    EXPECT_LE(line.x + font_->TextWidth(line.text.c_str(), -1), size.width) << line.text;
                    EXPECT_GE(line.y, layout.bandTop);
                    EXPECT_LE(line.y + font_->GlyphHeight(), size.height) << line.text;
                }
                // The status line is last, whole; the card says when it was cut.
                EXPECT_NE(layout.lines.back().text.find("undo 0"), std::string::npos);
                const bool cut = std::any_of(layout.lines.begin(), layout.lines.end(), [](const auto& line) {
                    return line.text.find("more lines") != std::string::npos;
                });
                EXPECT_EQ(cut, !size.wholeCard);
                // Even a cut card keeps its first line, which mentions the controls.
                EXPECT_NE(layout.lines.front().text.find("controls"), std::string::npos);
            }
    }
}

// With no status and no card, nothing is laid out and bandTop equals the frame height of 200, so
// the band covers no rows.
TEST_F(EditorTextLayoutTest, NothingShownLeavesTheFrameAlone) {
    const OverlayLayout layout = LayOutEditorText(*font_, 320, 200, {}, {});
    EXPECT_TRUE(layout.lines.empty());
    EXPECT_EQ(layout.bandTop, 200);
}

}  // namespace
