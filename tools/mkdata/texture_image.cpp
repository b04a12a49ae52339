// SPDX-License-Identifier: GPL-3.0-or-later
#include "mkdata/texture_image.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {
struct Pixel {
    uint8_t c[3];
};

// Values are clamped to [0, 1] and rounded, e.g. 0.5 gives 127.5, which lrintf rounds to 128 in
// the default mode.
uint8_t ToByte(float v) {
    const float s = std::min(std::max(v, 0.0f), 1.0f) * 255.0f;
    return uint8_t(lrintf(s));
}

// The channels are already on the 0..255 scale. Each is rounded, clamped and packed as 0xRRGGBB.
uint32_t Pack(const float c[3]) {
    auto byte = [](float v) { return uint32_t(std::min(std::max(lrintf(v), 0L), 255L)); };
    return byte(c[0]) << 16 | byte(c[1]) << 8 | byte(c[2]);
}

// A box is a contiguous run of the pixel array. axis is its widest channel and range that
// channel's spread.
struct Box {
    size_t begin, end;  // range of the pixel array
    int axis = 0;
    int range = 0;
};

void Measure(const std::vector<Pixel>& px, Box& box) {
    int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
    for (size_t i = box.begin; i < box.end; ++i)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], int(px[i].c[k]));
            hi[k] = std::max(hi[k], int(px[i].c[k]));
        }
    // Starting at -1 makes a box of a single colour still get axis 0 with range 0; an empty box
    // keeps -1.
    box.range = -1;
    for (int k = 0; k < 3; ++k)
        if (hi[k] - lo[k] > box.range) {
            box.range = hi[k] - lo[k];
            box.axis = k;
        }
}

// Nearest palette entry of a colour, remembered per colour at 6 bits a channel.
class Nearest {
public:
    // 2^18 slots cover 64³ colours, so colours that differ only in the low 2 bits of each channel
    // share the first answer found. The palette is held by reference and must outlive this object.
    explicit Nearest(const std::vector<std::array<float, 3>>& palette)
        : palette_(palette), cache_(size_t(1) << 18, -1) {}
    int operator()(const Pixel& p) {
        const size_t key = size_t(p.c[0] >> 2) << 12 | size_t(p.c[1] >> 2) << 6 | size_t(p.c[2] >> 2);
        int& slot = cache_[key];
        if (slot >= 0) return slot;
        float best = 1e30f;
        int bestIndex = 0;
        for (size_t i = 0; i < palette_.size(); ++i) {
            const float dr = float(p.c[0]) - palette_[i][0];
            const float dg = float(p.c[1]) - palette_[i][1];
            const float db = float(p.c[2]) - palette_[i][2];
            // Green weighs most, blue least, as the eye sees them.
            const float d = dr * dr * 3.0f + dg * dg * 4.0f + db * db * 2.0f;
            if (d < best) {
                best = d;
                bestIndex = int(i);
            }
        }
        slot = bestIndex;
        return slot;
    }

private:
    const std::vector<std::array<float, 3>>& palette_;
    std::vector<int> cache_;
};
}  // namespace

// The chain stops at maxLevels or once the shorter side is 2 or less, e.g. 128 by 256 yields seven
// levels, down to 2 by 4.
std::vector<RgbaImage> MipChain(const RgbaImage& top, int maxLevels) {
    std::vector<RgbaImage> chain{top};
    while (int(chain.size()) < maxLevels && std::min(chain.back().width, chain.back().height) > 2) {
        const RgbaImage& src = chain.back();
        RgbaImage dst(src.width / 2, src.height / 2);
        for (int y = 0; y < dst.height; ++y)
            for (int x = 0; x < dst.width; ++x) {
                Rgb sum;
                int opaque = 0;
                // Only opaque texels are averaged, so transparent colour does not bleed in. A
                // texel stays opaque when at least two of its four sources are; with none, its
                // colour is left as constructed.
                for (int k = 0; k < 4; ++k) {
                    const size_t i = size_t((2 * y + k / 2) * src.width + 2 * x + k % 2);
                    if (!src.opaque[i]) continue;
                    sum.r += src.colour[i].r;
                    sum.g += src.colour[i].g;
                    sum.b += src.colour[i].b;
                    ++opaque;
                }
                const size_t o = size_t(y * dst.width + x);
                dst.opaque[o] = opaque >= 2;
                if (opaque) dst.colour[o] = Scale(sum, 1.0f / float(opaque));
            }
        chain.push_back(std::move(dst));
    }
    return chain;
}

// Opaque texels of every level go into one pool, so a single palette serves the whole chain. One
// slot is kept for transparency, e.g. 256 allowed colours with transparency leave 255.
IndexedTexture Quantize(const std::vector<RgbaImage>& levels, int maxColours) {
    std::vector<Pixel> pixels;
    bool anyTransparent = false;
    for (const RgbaImage& level : levels)
        for (size_t i = 0; i < level.colour.size(); ++i) {
            if (!level.opaque[i]) {
                anyTransparent = true;
                continue;
            }
            const Rgb& c = level.colour[i];
            pixels.push_back(Pixel{{ToByte(c.r), ToByte(c.g), ToByte(c.b)}});
        }
    const int colours = std::max(1, std::min(maxColours, 256) - (anyTransparent ? 1 : 0));

    // Median cut: split the box with the widest channel range at its median.
    std::vector<Box> boxes;
    if (!pixels.empty()) {
        boxes.push_back(Box{0, pixels.size()});
        Measure(pixels, boxes[0]);
    }
    while (int(boxes.size()) < colours) {
        size_t pick = boxes.size();
        // The box picked can be split (range above 0, at least 2 pixels), has the widest range,
        // and wins ties by holding more pixels. When none qualifies the loop ends early with fewer
        // colours.
        for (size_t i = 0; i < boxes.size(); ++i)
            if (boxes[i].range > 0 && boxes[i].end - boxes[i].begin >= 2 &&
                (pick == boxes.size() || boxes[i].range > boxes[pick].range ||
                 (boxes[i].range == boxes[pick].range &&
                  boxes[i].end - boxes[i].begin > boxes[pick].end - boxes[pick].begin)))
                pick = i;
        if (pick == boxes.size()) break;
        Box& box = boxes[pick];
        const int axis = box.axis;
        // Ties on the axis are ordered by the whole colour, so the order and the split do not
        // depend on the sort's handling of equal keys.
        std::sort(pixels.begin() + long(box.begin), pixels.begin() + long(box.end),
                  [axis](const Pixel& a, const Pixel& b) {
                      if (a.c[axis] != b.c[axis]) return a.c[axis] < b.c[axis];
                      const uint32_t ka = uint32_t(a.c[0]) << 16 | uint32_t(a.c[1]) << 8 | a.c[2];
                      const uint32_t kb = uint32_t(b.c[0]) << 16 | uint32_t(b.c[1]) << 8 | b.c[2];
                      return ka < kb;
                  });
        size_t mid = (box.begin + box.end) / 2;
        // Keep equal values on one side so that both halves are non-empty and distinct.
        while (mid > box.begin + 1 && pixels[mid].c[axis] == pixels[mid - 1].c[axis]) --mid;
        // If the downward search reaches begin + 1 inside a run, the search goes upward instead.
        // E.g. axis values 5, 5, 5, 9 give mid 2, then 1 (still equal), then upward to 3,
        // splitting into 5, 5, 5 and 9.
        if (mid == box.begin + 1 && pixels[mid].c[axis] == pixels[mid - 1].c[axis]) {
            mid = (box.begin + box.end) / 2;
            while (mid < box.end - 1 && pixels[mid].c[axis] == pixels[mid - 1].c[axis]) ++mid;
        }
        // box is shrunk and measured before push_back, because push_back can reallocate and leave
        // the reference dangling.
        Box second{mid, box.end};
        box.end = mid;
        Measure(pixels, box);
        Measure(pixels, second);
        boxes.push_back(second);
    }
    std::vector<std::array<float, 3>> palette;
    // Each box is non-empty, so every mean divides by at least 1.
    for (const Box& box : boxes) {
        double sum[3] = {0, 0, 0};
        for (size_t i = box.begin; i < box.end; ++i)
            for (int k = 0; k < 3; ++k) sum[k] += pixels[i].c[k];
        const double n = double(box.end - box.begin);
        palette.push_back({float(sum[0] / n), float(sum[1] / n), float(sum[2] / n)});
    }

    // Two k-means passes move each colour to the mean of the texels nearest to it.
    for (int pass = 0; pass < 2 && !palette.empty(); ++pass) {
        // Nearest is rebuilt each pass for the moved palette. An entry that no pixel chose keeps
        // its position.
        Nearest nearest(palette);
        std::vector<std::array<double, 4>> sums(palette.size(), {0, 0, 0, 0});
        for (const Pixel& p : pixels) {
            auto& s = sums[size_t(nearest(p))];
            for (int k = 0; k < 3; ++k) s[size_t(k)] += p.c[k];
            s[3] += 1;
        }
        for (size_t i = 0; i < palette.size(); ++i)
            if (sums[i][3] > 0)
                for (int k = 0; k < 3; ++k) palette[i][size_t(k)] = float(sums[i][size_t(k)] / sums[i][3]);
    }

    IndexedTexture out;
    for (const auto& c : palette) {
        const float v[3] = {c[0], c[1], c[2]};
        uint32_t packed = Pack(v);
        // Values equal to the key are moved off it, e.g. 0xFF00FF becomes 0xFE00FE and 0x00FFFF
        // becomes 0x00FFFE.
        if (packed == 0xFF00FF || packed == 0x00FFFF) packed -= 0x010000 * (packed == 0xFF00FF) + 1;
        out.palette.push_back(packed);
    }
    // With no opaque texels the palette gets a single grey entry, so the transparent index is 1.
    if (out.palette.empty()) out.palette.push_back(0x808080);
    const int transparentIndex = int(out.palette.size());
    if (anyTransparent) out.palette.push_back(0xFF00FF);

    // Matching uses the rounded colours as packed, and the key is removed so that no opaque texel
    // maps to it.
    std::vector<std::array<float, 3>> final;
    for (uint32_t c : out.palette)
        final.push_back({float((c >> 16) & 255), float((c >> 8) & 255), float(c & 255)});
    if (anyTransparent) final.pop_back();
    Nearest nearest(final);
    for (const RgbaImage& level : levels) {
        PacImage image;
        image.width = level.width;
        image.height = level.height;
        image.indices.resize(level.colour.size());
        for (size_t i = 0; i < level.colour.size(); ++i) {
            if (!level.opaque[i]) {
                image.indices[i] = uint8_t(transparentIndex);
                continue;
            }
            const Rgb& c = level.colour[i];
            image.indices[i] = uint8_t(nearest(Pixel{{ToByte(c.r), ToByte(c.g), ToByte(c.b)}}));
        }
        out.levels.push_back(std::move(image));
    }
    return out;
}
