// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/options_view.h"

#include <algorithm>

#include "engine/engine_dd.h"
#include "engine/font.h"
#include "engine/text_panel.h"

namespace {

// Margin and Padding, like every other constant here, are in font pixels: LayOutMenu works on the
// frame divided by the scale, and Builder multiplies back to frame pixels only when it stores an
// area or a text.
constexpr int32_t Margin = 4;   // around the panel, font pixels
constexpr int32_t Padding = 6;  // inside the panel
constexpr int32_t MaxPanelWidth = 400;
constexpr int32_t RowGap = 2;
// The description is cut to this many wrapped rows, so a long description cannot take rows from
// the body.
constexpr int32_t DescriptionRows = 3;
constexpr const char* Title = "Options";
constexpr const char* Hints = "Up/Down choose   Left/Right change   Return bind/set   Tab section   Esc close";

// Builder stores areas and texts in frame pixels (multiplied by scale), while Width stays in font
// pixels, so widths compare directly with font-pixel room such as inner.
struct Builder {
    const Font& font;
    int32_t scale;
    MenuLayout& layout;

    MenuLayout::Area Scaled(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
        return {x0 * scale, y0 * scale, x1 * scale, y1 * scale};
    }
    void Text(std::string text, int32_t x, int32_t y, bool highlighted = false) {
        layout.texts.push_back({std::move(text), x * scale, y * scale, highlighted});
    }
    int32_t Width(const std::string& text) const { return font.TextWidth(text.c_str(), -1); }
};

// The text cut to `width` font pixels.
std::string Fitted(const Font& font, std::string text, int32_t width) {
    while (!text.empty() && font.TextWidth(text.c_str(), -1) > width) text.pop_back();
    return text;
}

// A line's value as it fits beside its label: with its range, without it, or cut.
std::string ValueText(const Font& font, const OptionsScreen::Line& line, int32_t room) {
    std::string value = line.value;
    // The range or choice list starts at the first two spaces followed by a parenthesis; with
    // none, range is npos and substr(0, npos) keeps the whole value.
    const size_t range = value.find("  (");
    // An after-restart line shows the note in place of its range, e.g. "50  (0-100)" becomes "50
    // (after restart)".
    if (line.afterRestart) value = value.substr(0, range) + "  (after restart)";
    if (font.TextWidth(value.c_str(), -1) <= room) return value;
    // Still too wide: the range or note is dropped, with " *" marking an after-restart line (e.g.
    // "50 *"), and Fitted cuts whatever still overflows.
    if (range != std::string::npos) value = line.value.substr(0, range) + (line.afterRestart ? " *" : "");
    return Fitted(font, value, room);
}

}  // namespace

// Sizes the head and foot first, gives the body the rows that remain, then places texts top to
// bottom, recording each line's and section's area for hit tests.
MenuLayout LayOutMenu(const Font& font, int32_t frameWidth, int32_t frameHeight, int32_t scale,
                      const OptionsScreen::View& view) {
    MenuLayout layout;
    // A scale under 1 is taken as 1, so the divisions below never divide by zero.
    scale = std::max(scale, 1);
    layout.scale = scale;
    const int32_t width = frameWidth / scale, height = frameHeight / scale;
    Builder b{font, scale, layout};
    const int32_t lineHeight = font.GlyphHeight() + RowGap;
    // At least 1 wide, so a frame narrower than two margins still gets a panel; a 320-wide frame
    // at scale 1 gives min(312, 400) = 312, with x0 = 4.
    const int32_t panelWidth = std::max(1, std::min(width - 2 * Margin, MaxPanelWidth));
    const int32_t x0 = (width - panelWidth) / 2, x1 = x0 + panelWidth;
    const int32_t inner = std::max(1, panelWidth - 2 * Padding);

    // The foot: what the chosen line does, a message, the keys.
    std::vector<std::string> foot = WrapText(font, view.description, inner);
    foot.resize(std::min<size_t>(foot.size(), DescriptionRows));
    if (!view.message.empty()) {
        const std::vector<std::string> message = WrapText(font, view.message, inner);
        foot.insert(foot.end(), message.begin(), message.begin() + std::min<ptrdiff_t>(2, ptrdiff_t(message.size())));
    }
    // Section names are wrapped as whole pieces joined by three spaces, so no name is split across
    // rows.
    const std::vector<std::string> sectionRows = WrapPieces(font, view.sections, "   ", inner);
    const std::vector<std::string> hints = WrapText(font, Hints, inner);

    // The body gets what is left; the panel is no taller than its lines need.
    const int32_t headRows = 1 + int32_t(sectionRows.size());
    const int32_t footRows = int32_t(foot.size()) + int32_t(hints.size());
    // 2 * RowGap * 2 matches the two 2 * RowGap gaps placed around the body. With a glyph height
    // of 8 (lineHeight 10) and a 200-high frame: (200 - 8 - 12 - 8) / 10 = 17, minus 2 head and 4
    // foot rows leaves 11. This can go negative on small frames; the next line still gives one
    // row.
    const int32_t available = (height - 2 * Margin - 2 * Padding - 2 * RowGap * 2) / lineHeight - headRows - footRows;
    const int32_t bodyRows = std::max(1, std::min(available, int32_t(view.lines.size())));
    // The height comes from the rows actually used, so a short section gets a short panel.
    const int32_t panelHeight = (headRows + bodyRows + footRows) * lineHeight + 2 * Padding + 4 * RowGap;
    const int32_t y0 = std::max(0, (height - panelHeight) / 2);
    // Clipped to the frame, since one forced body row can make the panel taller than the frame.
    layout.panel = b.Scaled(x0, y0, x1, std::min(height, y0 + panelHeight));

    int32_t y = y0 + Padding;
    b.Text(Title, (width - b.Width(Title)) / 2, y);
    y += lineHeight;
    // The sections, each where the wrapped rows put it.
    size_t section = 0;
    for (const std::string& row : sectionRows) {
        int32_t x = x0 + Padding;
        // Names are matched in order; once the next name is not on this row, the loop moves on to
        // the next row. Its x is the width of the row text before the name.
        while (section < view.sections.size() && row.find(view.sections[section]) != std::string::npos) {
            const std::string& name = view.sections[section];
            x = x0 + Padding + b.Width(row.substr(0, row.find(name)));
            // The area reaches two pixels past each side of the name and starts one pixel higher,
            // so the bar sits around the glyphs.
            const MenuLayout::Area area = b.Scaled(x - 2, y - 1, x + b.Width(name) + 2, y + lineHeight - 1);
            layout.sectionAreas.push_back(area);
            if (section == view.section) layout.bars.push_back(area);
            b.Text(name, x, y, section == view.section);
            ++section;
        }
        y += lineHeight;
    }
    y += 2 * RowGap;

    // The lines, paged so that the chosen one is in sight.
    const int32_t count = int32_t(view.lines.size());
    int32_t first = std::clamp(int32_t(view.marked) - bodyRows / 2, 0, std::max(0, count - bodyRows));
    // One area per line, so indices match view.lines; lines off the page keep empty areas, which
    // Contains never matches.
    layout.lineAreas.assign(view.lines.size(), {});
    for (int32_t i = first; i < std::min(count, first + bodyRows); ++i) {
        const OptionsScreen::Line& line = view.lines[size_t(i)];
        const bool marked = size_t(i) == view.marked;
        const MenuLayout::Area area = b.Scaled(x0 + 2, y - 1, x1 - 2, y + lineHeight - 1);
        layout.lineAreas[size_t(i)] = area;
        if (marked) layout.bars.push_back(area);
        std::string label = line.label;
        // The arrows tell that more lines lie above or below the page.
        if (i == first && first > 0) label = "^ " + label;
        if (i == first + bodyRows - 1 && first + bodyRows < count) label = "v " + label;
        const int32_t labelWidth = b.Width(label);
        // The value gets the room left after the label and an 8-pixel gap, and is right-aligned
        // below.
        const std::string value = ValueText(font, line, std::max(0, inner - labelWidth - 8));
        b.Text(Fitted(font, label, inner), x0 + Padding, y, marked);
        if (!value.empty()) b.Text(value, x1 - Padding - b.Width(value), y, marked);
        y += lineHeight;
    }
    y += 2 * RowGap;
    for (const std::string& row : foot) {
        b.Text(row, x0 + Padding, y);
        y += lineHeight;
    }
    for (const std::string& row : hints) {
        b.Text(row, x0 + Padding, y);
        y += lineHeight;
    }
    return layout;
}

int32_t LineAt(const MenuLayout& layout, int32_t x, int32_t y) {
    for (size_t i = 0; i < layout.lineAreas.size(); ++i)
        if (layout.lineAreas[i].Contains(x, y)) return int32_t(i);
    return -1;
}

int32_t SectionAt(const MenuLayout& layout, int32_t x, int32_t y) {
    for (size_t i = 0; i < layout.sectionAreas.size(); ++i)
        if (layout.sectionAreas[i].Contains(x, y)) return int32_t(i);
    return -1;
}

// Lays the menu out again from the current view on each call, then darkens the frame, fills the
// panel and the bars over it, and draws the texts last so that no fill covers them.
void DrawMenu(EngineDD& engine, const OptionsScreen& screen) {
    const FrameBuffer& frame = engine.frameBuffer;
    if (!frame.colour || !screen.IsOpen()) return;
    const PixelFormat& f = engine.pixelFormat;
    const Font& font = engine.TextFont();
    const MenuLayout layout = LayOutMenu(font, frame.width, frame.height, engine.UiScale(), screen.CurrentView());
    DarkenRows(frame, f, 0, frame.height);
    auto fill = [&](const MenuLayout::Area& area, uint16_t colour) {
        for (int32_t y = std::max(0, area.y0); y < std::min(frame.height, area.y1); ++y) {
            // Rows are found through colourPitch in bytes, since a row may hold more than width
            // 16-bit pixels.
            auto* row = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(frame.colour) + ptrdiff_t(y) * frame.colourPitch);
            std::fill(row + std::max(0, area.x0), row + std::min(frame.width, area.x1), colour);
        }
    };
    // Colours are fractions of each channel's maximum, so they keep their look in any format Pack
    // supports.
    fill(layout.panel, f.Pack(f.redMax / 8, f.greenMax / 7, f.blueMax / 4));
    for (const MenuLayout::Area& bar : layout.bars) fill(bar, f.Pack(f.redMax / 5, f.greenMax * 2 / 7, f.blueMax * 3 / 5));
    // 0xFFFF sets every bit of a 16-bit pixel.
    const uint16_t white = 0xFFFF;
    const uint16_t gold = f.Pack(f.redMax, f.greenMax * 6 / 7, f.blueMax / 3);
    for (const MenuLayout::Text& text : layout.texts)
        font.DrawScaledText(text.text.c_str(), frame, text.x, text.y, layout.scale, text.highlighted ? gold : white);
}
