// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/heightmap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "content/resample_taps.h"
#include "landscape/landscape.h"
#include "landscape/net.h"

namespace content {
namespace {

// G is the grid's vertex count on a side; every height, texture and level array in this file is G
// x G, laid out row by row with z as the row, which At turns into a flat index.
constexpr int32_t G = Landscape::GridSize;
constexpr double MaxGrey = 65535.0;

size_t At(int32_t z, int32_t x) { return size_t(z * G + x); }

// Grey pictures give channel 0 over the largest sample. Colour pictures give a luminance using the
// Rec. 709 weights, so with 8-bit samples a pure red pixel (255, 0, 0) gives 0.2126. Channel 3 is
// never read, so alpha has no effect.
double Level(const PngImage& image, int32_t x, int32_t y) {
    const double max = image.MaxSample();
    if (image.channels < 3) return image.Sample(x, y, 0) / max;
    return (0.2126 * image.Sample(x, y, 0) + 0.7152 * image.Sample(x, y, 1) + 0.0722 * image.Sample(x, y, 2)) / max;
}

struct ShapeLift {
    ShapeDrawable* drawable;
    float lift;
};

// Records, for each drawable with a named shape, how far it stands above the ground under it. This
// has to run while the old heights are still in place, because GroundHeightAt reads the current
// heights. Null drawables and shapes with an empty name are skipped.
std::vector<ShapeLift> LiftsOfShapes(Landscape& land) {
    std::vector<ShapeLift> lifts;
    for (PlacedList& cell : land.cells)
        for (const std::unique_ptr<ShapeDrawable>& drawable : cell.items) {
            if (!drawable || !drawable->shape || drawable->shape->name[0] == 0) continue;
            const Vector3 p = drawable->transform.Translation();
            lifts.push_back({drawable.get(), p.y - land.GroundHeightAt(p.x, p.z)});
        }
    return lifts;
}

// Runs after the new heights are set. Each shape goes back to its old lift above the new ground: a
// lift of 20 over new ground at 300 puts it at y 320. The nets are rebuilt after that so they
// follow the new surface. Null entries in nets are skipped.
void RebuildOnGround(Landscape& land, const std::vector<ShapeLift>& lifts) {
    for (const ShapeLift& s : lifts) {
        const Vector3 p = s.drawable->transform.Translation();
        s.drawable->SetPosition({p.x, land.GroundHeightAt(p.x, p.z) + s.lift, p.z});
    }
    for (const std::unique_ptr<Net>& net : land.nets)
        if (net) land.BuildNet(*net);
    for (const auto& net : land.overflowNets) land.BuildNet(*net);
}

// Raising every vertex first means a cell is under water only when all four of its corners end up
// exactly at sea level. For example, with sea 20, corners 5, 18, 20 and 25 become 20, 20, 20 and
// 25, so the cell stays land.
void FloodToSea(Landscape& land, int32_t sea) {
    for (int32_t z = 0; z < G; ++z)
        for (int32_t x = 0; x < G; ++x)
            if (land.heights[At(z, x)] < sea) land.heights[At(z, x)] = int16_t(sea);
    for (int32_t z = 0; z < G; ++z)
        for (int32_t x = 0; x < G; ++x) {
            // In the last row and column the indices are clamped, so those cells read their own
            // edge vertices instead of going past the grid.
            const auto corner = [&](int32_t dz, int32_t dx) {
                return land.heights[At(std::min(z + dz, G - 1), std::min(x + dx, G - 1))];
            };
            const bool under = std::max({corner(0, 0), corner(0, 1), corner(1, 0), corner(1, 1)}) <= sea;
            int16_t& slot = land.textureIndex[At(z, x)];
            if (under)
                slot = 0;
            else if (slot == 0)
                slot = 1;
        }
}

}  // namespace

// Gives the exact form that ParseScaleText accepts, so an exported picture can be imported again.
std::string ScaleText(const HeightScale& scale) {
    return "low=" + std::to_string(scale.low) + " high=" + std::to_string(scale.high);
}

bool ParseScaleText(const std::string& text, HeightScale& scale) {
    int low = 0, high = 0, end = 0;
    // %n stores how many characters were consumed. Comparing that count with the text's length
    // rejects trailing text, so "low=0 high=500x" fails.
    if (sscanf(text.c_str(), "low=%d high=%d%n", &low, &high, &end) != 2 || size_t(end) != text.size()) return false;
    if (low < 0 || high > Landscape::MaxHeight || low > high) return false;
    scale = {low, high};
    return true;
}

// The scale becomes the lowest and highest vertex, and each height is mapped linearly onto
// 0..65535. With low 10 and high 110, a height of 60 gives 0.5, and lrint rounds 32767.5 to 32768.
// A flat world has a range of 0, gives all black, and gets low equal to high.
std::vector<uint16_t> HeightSamples(const Landscape& land, HeightScale& scale) {
    const auto [lowest, highest] = std::minmax_element(land.heights, land.heights + G * G);
    scale = {*lowest, *highest};
    const double range = scale.high - scale.low;
    std::vector<uint16_t> grey(size_t(G * G));
    for (int32_t z = 0; z < G; ++z)
        for (int32_t x = 0; x < G; ++x) {
            const double level = range > 0 ? (land.heights[At(z, x)] - scale.low) / range : 0;
            // Row G-1-z puts the northmost vertices (largest z) in the first row of the picture.
            grey[At(G - 1 - z, x)] = uint16_t(std::lrint(level * MaxGrey));
        }
    return grey;
}

bool ExportHeights(const Landscape& land, const std::string& path, std::string& problem) {
    HeightScale scale;
    const std::vector<uint16_t> grey = HeightSamples(land, scale);
    // Because the exact low and high are stored under the keyword, an unchanged re-import maps the
    // grey back onto the same heights.
    return WritePngGrey16(path, G, G, grey, {{HeightScaleKeyword, ScaleText(scale)}}, problem);
}

// The resampling is done in two separable passes. The first filters each picture row to G columns;
// the second filters those columns down the picture to G rows. AxisTaps gives each output index
// its source samples and weights.
std::vector<double> VertexLevels(const PngImage& image) {
    const auto across = AxisTaps(image.width, G), down = AxisTaps(image.height, G);
    std::vector<double> rows(size_t(image.height) * G);  // resampled across first
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < G; ++x) {
            double sum = 0;
            for (const Tap& tap : across[size_t(x)]) sum += tap.weight * Level(image, tap.source, y);
            rows[size_t(y) * G + size_t(x)] = sum;
        }
    std::vector<double> levels(size_t(G * G));
    for (int32_t y = 0; y < G; ++y)
        for (int32_t x = 0; x < G; ++x) {
            double sum = 0;
            for (const Tap& tap : down[size_t(y)]) sum += tap.weight * rows[size_t(tap.source) * G + size_t(x)];
            levels[size_t(y) * G + size_t(x)] = std::clamp(sum, 0.0, 1.0);  // the cubic may overshoot
        }
    return levels;
}

bool ImportHeights(Landscape& land, const PngImage& image, const HeightImportOptions& options,
                   std::string& problem) {
    // The sample count is checked against width, height and channels before any call to Sample.
    if (image.width < 1 || image.height < 1 || image.channels < 1 || image.samples.size() != size_t(image.width) * size_t(image.height) * size_t(image.channels))
        return problem = "the picture has no grey or colour samples", false;
    // The scale starts at the defaults, and a scale text in the picture replaces them. A damaged
    // scale text is refused rather than ignored.
    HeightScale scale{DefaultImportLow, DefaultImportHigh};
    if (const std::string* text = image.Text(HeightScaleKeyword); text && !ParseScaleText(*text, scale))
        return problem = "the picture's height scale '" + *text + "' is damaged", false;
    // Each option overrides only its own end, so giving just high keeps the picture's low.
    scale.low = options.low.value_or(scale.low);
    scale.high = options.high.value_or(scale.high);
    const auto inRange = [](int32_t h) { return h >= 0 && h <= Landscape::MaxHeight; };
    if (!inRange(scale.low) || !inRange(scale.high) || scale.low > scale.high)
        return problem = "heights must run from low to high within 0.." + std::to_string(Landscape::MaxHeight), false;
    if (options.sea && !inRange(*options.sea))
        return problem = "the sea level must lie within 0.." + std::to_string(Landscape::MaxHeight), false;
    // Every refusal happens before this point, so a failed import leaves the world untouched.
    const std::vector<ShapeLift> lifts = LiftsOfShapes(land);
    const std::vector<double> levels = VertexLevels(image);
    for (int32_t z = 0; z < G; ++z)
        for (int32_t x = 0; x < G; ++x) {
            // This reads the level rows in the mirror order of the export. With low 0 and high
            // 500, a level of 0.5 gives a height of 250.
            const double height = scale.low + levels[At(G - 1 - z, x)] * (scale.high - scale.low);
            land.SetHeight(z, x, float(height));
        }
    // Flooding comes before the rebuild so that shapes and nets sit on the raised sea floor.
    if (options.sea) FloodToSea(land, *options.sea);
    RebuildOnGround(land, lifts);
    return true;
}

}  // namespace content
