// SPDX-License-Identifier: GPL-3.0-or-later
// The menu laid out in the program's font at every frame size: inside the frame, no two texts
// over each other, the chosen line in sight, and the text enlarged by the UI Scale factor.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/options_view.h"
#include "data_dir.h"
#include "engine/font.h"
#include "engine/text_panel.h"
#include "textures/texture_heap.h"

namespace {

class MenuLayoutTest : public testing::Test {
protected:
    // Enters the data directory first because the font is loaded by a relative path. A failed
    // ASSERT here ends only this function, so the tests below run on the assumption that it
    // succeeded. The heap is sized 1 << 20 (1048576).
    static void SetUpTestSuite() {
        ASSERT_TRUE(EnterDataDirectory(inData_));
        heap_ = std::make_unique<TextureHeap>(1 << 20);
        font_ = std::make_unique<Font>();
        ASSERT_TRUE(LoadFont(*font_, "fonts\\arial12.pft", *heap_));
    }
    // Releases in the reverse order of SetUpTestSuite: the font before the heap it was loaded
    // with, and the data directory last.
    static void TearDownTestSuite() {
        font_.reset();
        heap_.reset();
        inData_.reset();
    }

    static inline std::unique_ptr<WorkingDirectory> inData_;
    static inline std::unique_ptr<TextureHeap> heap_;
    static inline std::unique_ptr<Font> font_;
};

TEST_F(MenuLayoutTest, EverySectionFitsEveryFrameSize) {
    // autoScales pairs with sizes by index, so the third size, 1280x720, must get an automatic UI
    // scale of 2.
    const platform::Size sizes[] = {{320, 200}, {640, 480}, {1280, 720}, {1920, 1080}, {3840, 2160}};
    const int32_t autoScales[] = {1, 1, 2, 3, 6};
    for (size_t s = 0; s < std::size(sizes); ++s) {
        const platform::Size size = sizes[s];
        const int32_t scale = UiScaleFor(PlayerOptions::UiScaleAuto, size.height);
        EXPECT_EQ(scale, autoScales[s]);
        OptionsScreen screen;
        OptionsScreen::Context context;
        context.editor = true;
        context.modes = platform::OfferedModes(size);
        context.current = size;
        screen.Open(Settings{}, Bindings{}, context);
        // A long message is set before the sections are walked, so every layout below must fit it
        // along with the section's lines.
        screen.SetMessage("Settings not saved: cannot create /a/rather/long/path/to/the/settings/Ostrel.conf.tmp");
        for (size_t section = 0; section < 5; ++section) {
            screen.ChooseSection(section);
            const size_t lines = screen.CurrentView().lines.size();
            for (size_t marked = 0; marked < lines; marked += 5) {
                SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + " section " +
                             std::to_string(section) + " line " + std::to_string(marked));
                screen.PointAt(int32_t(marked));
                const MenuLayout layout = LayOutMenu(*font_, size.width, size.height, scale, screen.CurrentView());
                EXPECT_EQ(layout.scale, scale);
                // A line area whose right edge x1 is 0 is read as a line the layout did not place
                // in sight.
                EXPECT_FALSE(layout.lineAreas[marked].x1 == 0) << "the chosen line is out of sight";
                // Every text is checked as a box one glyph tall and its measured width wide, both
                // multiplied by the scale. With scale 3, a text of width w is treated as 3w by 3
                // glyph heights.
                const int32_t rowHeight = font_->GlyphHeight() * scale;
                for (size_t i = 0; i < layout.texts.size(); ++i) {
                    const MenuLayout::Text& a = layout.texts[i];
                    const int32_t aWidth = font_->TextWidth(a.text.c_str(), -1) * scale;
                    EXPECT_GE(a.x, 0) << a.text;
                    EXPECT_GE(a.y, 0) << a.text;
                    EXPECT_LE(a.x + aWidth, size.width) << a.text;
                    EXPECT_LE(a.y + rowHeight, size.height) << a.text;
                    for (size_t j = i + 1; j < layout.texts.size(); ++j) {
                        const MenuLayout::Text& b = layout.texts[j];
                        const int32_t bWidth = font_->TextWidth(b.text.c_str(), -1) * scale;
                        // Two boxes are apart when one lies wholly above, below, left or right of
                        // the other. Edges that only touch count as apart because the comparisons
                        // use <=.
                        const bool apart = a.y + rowHeight <= b.y || b.y + rowHeight <= a.y ||
                                           a.x + aWidth <= b.x || b.x + bWidth <= a.x;
                        EXPECT_TRUE(apart) << "\"" << a.text << "\" over \"" << b.text << "\"";
                    }
                }
            }
        }
    }
}

// Hit-testing must map points back to the areas that LayOutMenu reported.
TEST_F(MenuLayoutTest, PointingFindsLinesAndSections) {
    OptionsScreen screen;
    OptionsScreen::Context context;
    context.current = {640, 480};
    screen.Open(Settings{}, Bindings{}, context);
    const MenuLayout layout = LayOutMenu(*font_, 640, 480, 1, screen.CurrentView());
    const MenuLayout::Area third = layout.lineAreas[2];
    // The centre of lineAreas[2], the third line, must give index 2. The frame's corner (0, 0)
    // must hit no line and give -1.
    EXPECT_EQ(LineAt(layout, (third.x0 + third.x1) / 2, (third.y0 + third.y1) / 2), 2);
    EXPECT_EQ(LineAt(layout, 0, 0), -1);
    const MenuLayout::Area sound = layout.sectionAreas[1];
    // A point one pixel inside the second section's area, past its top-left corner, must name
    // section 1.
    EXPECT_EQ(SectionAt(layout, sound.x0 + 1, sound.y0 + 1), 1);
}

}  // namespace
