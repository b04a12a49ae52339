// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop icons: the program's icon drawing as PNG sizes and as an SVG file of the same
// outlines.
#include "mkdata/icons.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "content/app_icon.h"
#include "core/png_writer.h"

namespace {

using app_icon::Fill;
using app_icon::Outline;
using app_icon::Point;
using app_icon::Rgb;

// Clamps the channel to 0..1 before scaling, so out-of-range values give 0 or 255, and rounds to
// the nearest byte: 0.5 gives lrintf(127.5) = 128 and 1.2 gives 255.
uint8_t Byte(float v) { return uint8_t(lrintf((v < 0 ? 0 : (v > 1 ? 1 : v)) * 255)); }

// Seven characters "#rrggbb" plus the terminator fill the eight-byte buffer exactly.
std::string Hex(Rgb c) {
    char text[8];
    snprintf(text, sizeof text, "#%02x%02x%02x", Byte(c.r), Byte(c.g), Byte(c.b));
    return text;
}

// Coordinates come in the unit square and are scaled by 256 to match the viewBox. The rim polygon
// becomes the clip path "rim". Gradient ids carry the outline's index, so the second loop can
// refer to gradient i without a lookup.
std::string Svg(const std::vector<Outline>& icon, const std::vector<Point>& rim) {
    constexpr float Scale = 256;
    auto points = [](const std::vector<Point>& outline) {
        std::string text;
        char pair[40];
        for (const Point& p : outline) {
            snprintf(pair, sizeof pair, "%s%.2f,%.2f", text.empty() ? "" : " ", double(p.x * Scale), double(p.y * Scale));
            text += pair;
        }
        return text;
    };
    std::string svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"
        "<defs>\n<clipPath id=\"rim\"><polygon points=\"" +
        points(rim) + "\"/></clipPath>\n";
    char line[320];
    for (size_t i = 0; i < icon.size(); ++i) {
        const Fill& f = icon[i].fill;
        // Colours are compared after rounding to bytes, so tops and bottoms that differ only below
        // one step get a flat fill and no gradient. The same test at the paint choice keeps every
        // url(#gN) pointing at a gradient that was written.
        if (Hex(f.top) == Hex(f.bottom)) continue;
        snprintf(line, sizeof line,
                 "<linearGradient id=\"g%zu\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" y1=\"%.2f\" x2=\"0\" y2=\"%.2f\">"
                 "<stop offset=\"0\" stop-color=\"%s\"/><stop offset=\"1\" stop-color=\"%s\"/></linearGradient>\n",
                 i, double(f.y0 * Scale), double(f.y1 * Scale), Hex(f.top).c_str(), Hex(f.bottom).c_str());
        svg += line;
    }
    svg += "</defs>\n";
    for (size_t i = 0; i < icon.size(); ++i) {
        const Fill& f = icon[i].fill;
        const std::string paint = Hex(f.top) == Hex(f.bottom) ? Hex(f.top) : "url(#g" + std::to_string(i) + ")";
        // std::to_string prints six decimals, and substr(0, 4) keeps for example "0.35" from
        // "0.350000". The temporary string outlives snprintf because it lasts to the end of the
        // full expression.
        snprintf(line, sizeof line, "<polygon fill=\"%s\"%s%s points=\"", paint.c_str(),
                 f.alpha < 1 ? (" fill-opacity=\"" + std::to_string(f.alpha).substr(0, 4) + "\"").c_str() : "",
                 icon[i].insideRim ? " clip-path=\"url(#rim)\"" : "");
        svg += line + points(icon[i].points) + "\"/>\n";
    }
    return svg + "</svg>\n";
}

// The stream is closed before the check, so a failure to open, write or flush on close all give
// false.
bool WriteText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.close();
    return !out.fail();
}

}  // namespace

// All sizes come from one drawing, and the first failed folder or PNG stops the run. The
// error_code overload of create_directories clears error on success, so reusing it between calls
// checks only the latest call.
bool WriteIcons(const std::string& dir, const std::string& id) {
    const app_icon::Drawing drawing = app_icon::IconDrawing();
    const std::filesystem::path hicolor = std::filesystem::path(dir) / "hicolor";
    std::error_code error;
    for (int size : {16, 32, 48, 64, 128, 256}) {
        const std::string sizeName = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path folder = hicolor / sizeName / "apps";
        std::filesystem::create_directories(folder, error);
        const std::vector<uint8_t> rgba = app_icon::Rasterize(drawing, size);
        if (error || !WritePngRgba((folder / (id + ".png")).string(), size, size, rgba.data())) return false;
    }
    const std::filesystem::path scalable = hicolor / "scalable" / "apps";
    std::filesystem::create_directories(scalable, error);
    return !error && WriteText(scalable / (id + ".svg"), Svg(drawing.outlines, drawing.rim));
}
