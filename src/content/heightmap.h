// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A world's heights as a grey picture and back: one pixel per grid vertex, north (+z) up,
// white the highest. The exported picture names its scale in a text chunk, so that importing
// it unchanged gives back the very same heights.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "content/png_image.h"

class Landscape;

namespace content {

constexpr const char* HeightScaleKeyword = "Ostrel Heights";  // text "low=H0 high=H1"
constexpr int32_t DefaultImportLow = 0;                       // a picture without the scale: black
constexpr int32_t DefaultImportHigh = 500;                    // and white, in world units

struct HeightScale {
    int32_t low = 0, high = 0;  // the heights of black and white
};

std::string ScaleText(const HeightScale& scale);
bool ParseScaleText(const std::string& text, HeightScale& scale);

// The 128 x 128 16-bit grey samples of a world's heights (rows north first), scaled from
// the lowest height (black) to the highest (white).
std::vector<uint16_t> HeightSamples(const Landscape& land, HeightScale& scale);
bool ExportHeights(const Landscape& land, const std::string& path, std::string& problem);

struct HeightImportOptions {
    std::optional<int32_t> low, high;  // over the picture's own scale, else the defaults
    std::optional<int32_t> sea;        // sea level: lower ground becomes flat water
};

// The picture's grey levels (0..1; colour as luminance, alpha ignored) resampled to one per
// grid vertex, rows north first: an area filter where the picture shrinks, a cubic one
// (Catmull-Rom) where it grows.
std::vector<double> VertexLevels(const PngImage& image);

// New heights for a loaded world from a picture. Placed shapes keep their height above the
// ground and the road nets are built again on it. With a sea level, lower vertices are
// raised to it and the cells whose corners all lie at it become water; water cells left
// above it take slot 1's texture. False with a problem, the world unchanged, when the
// options or the picture cannot be used.
bool ImportHeights(Landscape& land, const PngImage& image, const HeightImportOptions& options,
                   std::string& problem);

}  // namespace content
