// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/text_panel.h"

#include <algorithm>

#include "engine/font.h"

namespace {

// The longest start of `word` that fits in `width` pixels, at least one character.
size_t FittingLength(const Font& font, const std::string& word, int32_t width) {
    // Starts from the whole word and drops one character at a time. Stopping at one character lets
    // WrapText move on even when a single character is wider than the line.
    size_t n = word.size();
    while (n > 1 && font.TextWidth(word.substr(0, n).c_str(), -1) > width) --n;
    return n;
}

}  // namespace

std::vector<std::string> WrapText(const Font& font, const std::string& text, int32_t width) {
    std::vector<std::string> lines;
    std::string line;
    size_t i = 0;
    while (i < text.size()) {
        // Spaces only separate words: runs of them collapse and leading or trailing ones vanish.
        // Empty or all-space text gives no lines.
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        size_t end = text.find(' ', i);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(i, end - i);
        const std::string joined = line.empty() ? word : line + " " + word;
        if (font.TextWidth(joined.c_str(), -1) <= width) {
            line = joined;
            i = end;
            continue;
        }
        // The current line is emitted and the same word is tried again on an empty line, so i
        // stays where it is.
        if (!line.empty()) {
            lines.push_back(line);
            line.clear();
            continue;
        }
        // A word too wide for an empty line is cut. Its fitting start becomes a line of its own,
        // and the rest is taken as the next word: when three characters fit, "abcdef" gives "abc",
        // then "def".
        const size_t n = FittingLength(font, word, width);
        lines.push_back(word.substr(0, n));
        i += n;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::vector<std::string> WrapPieces(const Font& font, const std::vector<std::string>& pieces,
                                    const std::string& separator, int32_t width) {
    std::vector<std::string> lines;
    std::string line;
    for (const std::string& piece : pieces) {
        const std::string joined = line.empty() ? piece : line + separator + piece;
        if (font.TextWidth(joined.c_str(), -1) <= width) {
            line = joined;
            continue;
        }
        if (!line.empty()) lines.push_back(line);
        line.clear();
        // A piece that does not fit starts a fresh line. All of its wrapped lines but the last are
        // emitted, and the last stays open so the next piece can join it.
        std::vector<std::string> split = WrapText(font, piece, width);
        if (split.empty()) continue;
        line = split.back();
        split.pop_back();
        lines.insert(lines.end(), split.begin(), split.end());
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

int32_t UiScaleFor(int32_t setting, int32_t frameHeight) {
    constexpr int32_t AutoRowsPerStep = 360;  // frame rows per step of the automatic factor
    constexpr int32_t MinRowsPerStep = 100;   // at least this many rows for each step
    // Auto at 1080 rows gives 3 (the cap is 10). At 240 rows, auto gives 0 and the cap is 2, so
    // the result is 1. Setting 8 at 480 rows is held to 4.
    const int32_t wanted = setting > 0 ? setting : frameHeight / AutoRowsPerStep;
    return std::max(1, std::min(wanted, frameHeight / MinRowsPerStep));
}

void DarkenRows(const FrameBuffer& frame, const PixelFormat& format, int32_t y0, int32_t y1) {
    // Each channel shifted down one bit, without the bit that crossed from the channel above.
    const uint32_t masks[3] = {uint32_t(format.redMax) << format.redShift,
                               uint32_t(format.greenMax) << format.greenShift,
                               uint32_t(format.blueMax) << format.blueShift};
    uint16_t keep = 0;
    // For 5-6-5, the masks F800, 07E0 and 001F give keep = 7BEF. This clears each channel's top
    // bit, which after the shift holds the low bit of the channel above.
    for (uint32_t mask : masks) keep = uint16_t(keep | ((mask >> 1) & mask));
    y0 = std::max(y0, 0);
    y1 = std::min(y1, frame.height);
    // An empty or inverted range left by clipping changes nothing; the pitch is added in bytes.
    for (int32_t y = y0; y < y1; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(frame.colour) +
                                                ptrdiff_t(y) * frame.colourPitch);
        for (int32_t x = 0; x < frame.width; ++x) row[x] = uint16_t((row[x] >> 1) & keep);
    }
}
