// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The menu drawn: a panel centred over the darkened frame with the title, the sections, the
// lines of the current section (paged to keep the chosen one in sight), and at the bottom
// what the chosen line does. Laid out in the font's own pixels over the frame divided by the
// text factor, then drawn enlarged by it, so it fits any frame from 320x200 up.
#include <cstdint>
#include <string>
#include <vector>

#include "app/options_screen.h"

class EngineDD;
class Font;

struct MenuLayout {
    struct Text {
        std::string text;
        int32_t x = 0, y = 0;  // top-left, in frame pixels
        bool highlighted = false;
    };
    struct Area {
        int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // frame pixels, ends excluded
        bool Contains(int32_t x, int32_t y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
    };
    int32_t scale = 1;
    Area panel;
    std::vector<Text> texts;
    std::vector<Area> bars;       // behind the chosen line and the current section
    std::vector<Area> lineAreas;  // by line of the section; empty areas for lines out of sight
    std::vector<Area> sectionAreas;
};

MenuLayout LayOutMenu(const Font& font, int32_t frameWidth, int32_t frameHeight, int32_t scale,
                      const OptionsScreen::View& view);
// The line or section under a point of the frame; -1 for none.
int32_t LineAt(const MenuLayout& layout, int32_t x, int32_t y);
int32_t SectionAt(const MenuLayout& layout, int32_t x, int32_t y);

// Draws the open menu into the engine's frame.
void DrawMenu(EngineDD& engine, const OptionsScreen& screen);
