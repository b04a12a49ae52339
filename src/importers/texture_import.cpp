// SPDX-License-Identifier: GPL-3.0-or-later
#include "importers/texture_import.h"

#include <libimagequant.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <utility>

#include "content/resample_taps.h"

namespace content {
namespace {

// The colours the texture reader takes for the transparent one.
constexpr uint32_t KeyMagenta = 0xFF00FF;
// Both colours are written with no alpha byte, as PackRgb packs them.
constexpr uint32_t KeyCyan = 0x00FFFF;
constexpr int MaxLevels = 8;

uint32_t PackRgb(const uint8_t* p) { return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]; }

// Built on the first call and then shared. It maps each sRGB byte to linear light, so byte 128
// becomes about 0.216.
const std::array<float, 256>& LinearOfByte() {
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const double c = i / 255.0;
            t[size_t(i)] = float(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
        }
        return t;
    }();
    return table;
}

// The inverse curve, clamped so out-of-range values cannot wrap the byte.
uint8_t ByteOfLinear(double linear) {
    const double l = std::clamp(linear, 0.0, 1.0);
    const double c = l <= 0.0031308 ? l * 12.92 : 1.055 * std::pow(l, 1.0 / 2.4) - 0.055;
    return uint8_t(lrint(c * 255.0));
}

// A texel in linear light, its colour weighted by its opacity (1 or 0).
struct LinearTexel {
    double r = 0, g = 0, b = 0, opacity = 0;

    void Add(const LinearTexel& t, double weight) {
        r += t.r * weight;
        g += t.g * weight;
        b += t.b * weight;
        opacity += t.opacity * weight;
    }
};

struct LinearPicture {
    int width = 0, height = 0;
    std::vector<LinearTexel> texels;
    LinearTexel& At(int x, int y) { return texels[size_t(y) * size_t(width) + size_t(x)]; }
    const LinearTexel& At(int x, int y) const { return texels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Alpha under 128 is transparent. With keyColour set, the two key colours are transparent too,
// whatever their alpha.
bool IsOpaque(const uint8_t* p, bool keyColour) {
    if (p[3] < 128) return false;
    return !keyColour || (PackRgb(p) != KeyMagenta && PackRgb(p) != KeyCyan);
}

// Transparent texels stay all zero, so they add nothing to colour sums and nothing to opacity.
LinearPicture ToLinear(const RgbaPicture& picture, bool keyColour) {
    const auto& linear = LinearOfByte();
    LinearPicture out{picture.width, picture.height, {}};
    out.texels.resize(size_t(picture.width) * size_t(picture.height));
    for (size_t i = 0; i < out.texels.size(); ++i) {
        const uint8_t* p = &picture.rgba[i * 4];
        if (IsOpaque(p, keyColour)) out.texels[i] = {linear[p[0]], linear[p[1]], linear[p[2]], 1.0};
    }
    return out;
}

// Opaque where at least half the weight was opaque; the colour is the mean of the opaque part.
RgbaPicture FromLinear(const LinearPicture& picture) {
    RgbaPicture out(picture.width, picture.height);
    for (size_t i = 0; i < picture.texels.size(); ++i) {
        const LinearTexel& t = picture.texels[i];
        uint8_t* p = &out.rgba[i * 4];
        // Below the threshold the texel stays 0,0,0,0. Dividing by opacity undoes the weighting:
        // if two of four texels with linear red 0.2 are opaque, the mean has r 0.1 and opacity
        // 0.5, so red comes back as 0.2.
        if (t.opacity < 0.5) continue;
        p[0] = ByteOfLinear(t.r / t.opacity);
        p[1] = ByteOfLinear(t.g / t.opacity);
        p[2] = ByteOfLinear(t.b / t.opacity);
        p[3] = 255;
    }
    return out;
}

// Each row is first resampled across to the new width through AxisTaps, then each column down to
// the new height. Opacity is weighted along with colour, so FromLinear can divide it out.
LinearPicture Resample(const LinearPicture& source, int width, int height) {
    const auto columns = AxisTaps(source.width, width);
    const auto rows = AxisTaps(source.height, height);
    LinearPicture across{width, source.height, std::vector<LinearTexel>(size_t(width) * size_t(source.height))};
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < width; ++x)
            for (const Tap& tap : columns[size_t(x)]) across.At(x, y).Add(source.At(tap.source, y), tap.weight);
    LinearPicture out{width, height, std::vector<LinearTexel>(size_t(width) * size_t(height))};
    for (int y = 0; y < height; ++y)
        for (const Tap& tap : rows[size_t(y)])
            for (int x = 0; x < width; ++x) out.At(x, y).Add(across.At(x, tap.source), tap.weight);
    return out;
}

// Level 0 is the picture itself; every smaller level is the box mean, in linear light, of
// the full-size texels it covers (a sum of the four below it is that same mean).
std::vector<RgbaPicture> MipLevels(const RgbaPicture& top, bool keyColour, int maxLevels) {
    RgbaPicture first = top;
    // Level 0 keeps its colours, but its alpha becomes exactly 0 or 255 by the same rule the
    // smaller levels use.
    for (size_t i = 0; i < first.rgba.size(); i += 4) {
        const bool opaque = IsOpaque(&first.rgba[i], keyColour);
        first.rgba[i + 3] = opaque ? 255 : 0;
    }
    std::vector<RgbaPicture> levels{first};
    LinearPicture sums = ToLinear(top, keyColour);
    // Each level's sums cover 4^k full-size texels. Dividing by texelsPerSum (4, 16, 64, ...)
    // gives the box mean without the rounding a chain of means would collect.
    double texelsPerSum = 1;
    // Stops at maxLevels or once the shorter side is 2 or less; 256×64 gives six levels, down to
    // 8×2. An odd side drops its last row or column.
    while (int(levels.size()) < maxLevels && std::min(sums.width, sums.height) > 2) {
        LinearPicture next{sums.width / 2, sums.height / 2, {}};
        next.texels.resize(size_t(next.width) * size_t(next.height));
        LinearPicture mean = next;
        texelsPerSum *= 4;
        for (int y = 0; y < next.height; ++y)
            for (int x = 0; x < next.width; ++x) {
                LinearTexel& sum = next.At(x, y);
                for (int k = 0; k < 4; ++k) sum.Add(sums.At(2 * x + k % 2, 2 * y + k / 2), 1.0);
                mean.At(x, y) = {sum.r / texelsPerSum, sum.g / texelsPerSum, sum.b / texelsPerSum,
                                 sum.opacity / texelsPerSum};
            }
        levels.push_back(FromLinear(mean));
        sums = std::move(next);
    }
    return levels;
}

struct LiqDeleter {
    void operator()(liq_attr* p) const { liq_attr_destroy(p); }
    void operator()(liq_histogram* p) const { liq_histogram_destroy(p); }
    void operator()(liq_result* p) const { liq_result_destroy(p); }
};

// At most `maxColours` colours for the opaque texels of every level, from the quantiser.
std::string QuantisePalette(const std::vector<RgbaPicture>& levels, int maxColours,
                            std::vector<uint32_t>& palette) {
    // Only opaque texels count, from every level, each distinct colour with its number of uses, so
    // one palette serves all levels.
    std::unordered_map<uint32_t, unsigned> counts;
    for (const RgbaPicture& level : levels)
        for (size_t i = 0; i < level.rgba.size(); i += 4)
            if (level.rgba[i + 3]) ++counts[PackRgb(&level.rgba[i])];
    // A fully transparent texture gets an empty palette; ImportTexture then adds only the
    // transparent colour.
    if (counts.empty()) return "";
    std::vector<liq_histogram_entry> entries;
    entries.reserve(counts.size());
    for (const auto& [rgb, count] : counts)
        entries.push_back({{uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255}, count});
    // The map's order is not fixed: sorted entries make the same file on every run.
    std::sort(entries.begin(), entries.end(), [](const liq_histogram_entry& a, const liq_histogram_entry& b) {
        return PackRgb(&a.color.r) < PackRgb(&b.color.r);
    });
    std::unique_ptr<liq_attr, LiqDeleter> attr(liq_attr_create());
    if (!attr || liq_set_max_colors(attr.get(), maxColours) != LIQ_OK) return "the colour quantiser failed";
    std::unique_ptr<liq_histogram, LiqDeleter> histogram(liq_histogram_create(attr.get()));
    if (!histogram ||
        liq_histogram_add_colors(histogram.get(), attr.get(), entries.data(), int(entries.size()), 0) != LIQ_OK)
        return "the colour quantiser failed";
    // raw is handed to a unique_ptr only after quantisation succeeded.
    liq_result* raw = nullptr;
    if (liq_histogram_quantize(histogram.get(), attr.get(), &raw) != LIQ_OK || !raw)
        return "the colour quantiser failed";
    std::unique_ptr<liq_result, LiqDeleter> result(raw);
    const liq_palette* colours = liq_get_palette(result.get());
    for (unsigned i = 0; i < colours->count; ++i) {
        uint32_t rgb = PackRgb(&colours->entries[i].r);
        // An opaque colour must never read back as the transparent one.
        if (rgb == KeyMagenta || rgb == KeyCyan) rgb -= 1;
        palette.push_back(rgb);
    }
    return "";
}

// Each texel's nearest colour of the opaque palette (the same palette for every level).
class NearestColour {
public:
    explicit NearestColour(std::vector<uint32_t> palette) : palette_(std::move(palette)) {}
    // Results are cached per colour, so each distinct colour is searched once. The search uses
    // plain squared RGB distance, and ties go to the lowest index. An empty palette yields 0.
    uint8_t operator()(uint32_t rgb) {
        auto [slot, added] = cache_.try_emplace(rgb, 0);
        if (!added) return slot->second;
        int best = 0;
        long bestDistance = -1;
        for (size_t i = 0; i < palette_.size(); ++i) {
            const long dr = long(rgb >> 16 & 255) - long(palette_[i] >> 16 & 255);
            const long dg = long(rgb >> 8 & 255) - long(palette_[i] >> 8 & 255);
            const long db = long(rgb & 255) - long(palette_[i] & 255);
            const long distance = dr * dr + dg * dg + db * db;
            if (bestDistance < 0 || distance < bestDistance) {
                bestDistance = distance;
                best = int(i);
            }
        }
        slot->second = uint8_t(best);
        return slot->second;
    }

private:
    const std::vector<uint32_t> palette_;
    std::unordered_map<uint32_t, uint8_t> cache_;
};

std::string SizeProblem(int width, int height) {
    auto size = [](int w, int h) { return std::to_string(w) + "x" + std::to_string(h); };
    // Offers the nearest size plus the power-of-two sizes just below and just above. For 300×100
    // that is 256×128 (the nearest), then 256×64 and 512×128.
    const int wBelow = std::clamp(int(std::bit_floor(unsigned(width))), TextureSideMin, TextureSideMax);
    const int hBelow = std::clamp(int(std::bit_floor(unsigned(height))), TextureSideMin, TextureSideMax);
    const int wAbove = std::min(wBelow * 2, TextureSideMax), hAbove = std::min(hBelow * 2, TextureSideMax);
    // A candidate already in the text is not added again.
    std::string sizes = size(NearestTextureSide(width), NearestTextureSide(height)) + " (the nearest)";
    for (const std::string& other : {size(wBelow, hBelow), size(wAbove, hAbove)})
        if (sizes.find(other) == std::string::npos) sizes += ", " + other;
    return "the picture is " + size(width, height) +
           "; texture sides are powers of two from 2 to 4096: make it " + sizes + ", or give -resize";
}

}  // namespace

bool IsTextureSide(int side) {
    return side >= TextureSideMin && side <= TextureSideMax && std::has_single_bit(unsigned(side));
}

// For 300, below is 256 and above is 512; 300² = 90000 is under 256 × 512 = 131072, so the result
// is 256. For 100, 10000 exceeds 64 × 128 = 8192, giving 128.
int NearestTextureSide(int side) {
    // A side of 0 or less counts as 1, so below is clamped up to TextureSideMin.
    const int below = std::clamp(int(std::bit_floor(unsigned(std::max(side, 1)))), TextureSideMin, TextureSideMax);
    const int above = std::min(below * 2, TextureSideMax);
    // Nearest in ratio: above when side / below > above / side.
    return double(side) * side > double(below) * above ? above : below;
}

// Averaging happens in linear light, and a resized texel is opaque only where at least half its
// weight was opaque.
RgbaPicture ResizePicture(const RgbaPicture& picture, int width, int height) {
    return FromLinear(Resample(ToLinear(picture, false), width, height));
}

std::string ImportTexture(const RgbaPicture& picture, const TextureImportOptions& options,
                          ImportedTexture& out) {
    if (picture.width <= 0 || picture.height <= 0) return "the picture is empty";
    if (options.maxLevels < 1 || options.maxLevels > MaxLevels) return "levels must be 1 to 8";
    RgbaPicture top = picture;
    if (!IsTextureSide(picture.width) || !IsTextureSide(picture.height)) {
        if (!options.resize) return SizeProblem(picture.width, picture.height);
        top = ResizePicture(picture, NearestTextureSide(picture.width), NearestTextureSide(picture.height));
    }
    const std::vector<RgbaPicture> levels = MipLevels(top, options.keyColour, options.maxLevels);
    // Levels can gain transparent texels from the key colours or from averaging, so every level is
    // scanned.
    bool anyTransparent = false;
    for (const RgbaPicture& level : levels)
        for (size_t i = 3; i < level.rgba.size(); i += 4) anyTransparent |= level.rgba[i] == 0;

    ImportedTexture texture;
    // With transparency present, one of the 256 slots is kept for the transparent colour, which
    // goes last.
    const std::string problem = QuantisePalette(levels, anyTransparent ? 255 : 256, texture.palette);
    if (!problem.empty()) return problem;
    // Taken before the key colour is appended, so it is that colour's index. nearest is built from
    // the opaque palette alone, so it can never return this index.
    const uint8_t transparentIndex = uint8_t(texture.palette.size());
    NearestColour nearest(texture.palette);
    if (anyTransparent) texture.palette.push_back(KeyMagenta);
    for (const RgbaPicture& level : levels) {
        PacImage image{level.width, level.height, std::vector<uint8_t>(size_t(level.width) * size_t(level.height))};
        for (size_t i = 0; i < image.indices.size(); ++i) {
            const uint8_t* p = &level.rgba[i * 4];
            // Alpha is only ever 0 or 255 here, so any non-zero alpha means an opaque texel.
            image.indices[i] = p[3] ? nearest(PackRgb(p)) : transparentIndex;
        }
        texture.levels.push_back(std::move(image));
    }
    out = std::move(texture);
    return "";
}

}  // namespace content
