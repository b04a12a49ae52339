// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/report_error.h"
#include "core/settings.h"
#include "raster/poly_vertex.h"
#include "textures/texture_bank.h"

namespace {
// Screen area and texture area of the polygon, both doubled, summed over its triangles in
// the zig-zag order in which the polygon is drawn.
void SumAreas(const PolyVertex* v, int32_t count, float& screen, float& texture) {
    // A null or too small polygon gives zero areas, which ChooseTextureLevel turns into its
    // coarsest level, since 0/0 is not finite.
    screen = 0.0f;
    texture = 0.0f;
    if (!v || count < 3) return;
    // i moves forward from vertex 1 and end backward from the last, each triangle joining anchor
    // to both, until they meet after count - 2 triangles; four vertices give (0, 3, 1) and then
    // (1, 3, 2) or (3, 2, 1).
    int32_t anchor = 0, i = 1, end = count - 1;
    while (end != i) {
        const PolyVertex& a = v[anchor];
        const PolyVertex& b = v[end];
        const PolyVertex& c = v[i];
        screen += std::fabs((b.sx - a.sx) * (c.sy - a.sy) - (b.sy - a.sy) * (c.sx - a.sx));
        texture += std::fabs((b.u - a.u) * (c.v - a.v) - (c.u - a.u) * (b.v - a.v));
        // The side whose current vertex has the smaller sy advances.
        if (v[end].sy > v[i].sy) {
            anchor = i;
            i = i + 1 > count - 1 ? 0 : i + 1;
        } else {
            anchor = end;
            end = end - 1 < 0 ? count - 1 : end - 1;
        }
    }
}
}  // namespace

TextureLevelChoice ChooseTextureLevel(const Texture& texture, int32_t level, int32_t minLevel,
                                      int32_t faceFlags, const PolyVertex* vertices,
                                      int32_t vertexCount, int32_t sizeCap, float dropFactor) {
    const int32_t n = texture.LevelCount();
    if (level < 0) {
        level = minLevel = n - 1;
        // A shadow-level face on a texture without a transparent colour keeps the coarsest level.
        if (!((faceFlags & FaceFlagShadowLevel) && !texture.HasTransparentColor()) && n > 0) {
            float screen, area;
            SumAreas(vertices, vertexCount, screen, area);
            const int32_t w0 = texture.Width(0), h0 = texture.Height(0);
            const float ratioF = screen / (float(w0 * h0) * area) * 16384.0f;
            // Screen pixels per level-0 texel in units of 1/16384.
            level = 0;
            if (!std::isfinite(ratioF) || !(ratioF > 0.0f)) {
                level = n - 1;
            } else {
                int64_t ratio = ratioF >= 4.0e18f ? int64_t(4e18) : llrintf(ratioF);
                // Each coarser level has a quarter of the texels, so the ratio grows four times
                // per step. Example: 1024 (one pixel per 16 texels) becomes 4096 at level 1 and
                // 16384 at level 2, where it stops.
                while (level < n - 1 && ratio < 16384) {
                    ++level;
                    ratio *= 4;
                }
            }
            minLevel = level;
            // Example: 256 x 128 at level 1 gives side 128; with sizeCap 32 and at least four
            // levels, minLevel rises to 3, and the final clamp lifts level to 3 unless the
            // drop-down added more.
            int32_t side = std::max(w0 >> level, h0 >> level);
            while (side > sizeCap && minLevel < n - 1) {
                side >>= 1;
                ++minLevel;
            }
            level += int32_t(lrintf(float(settings.dropDownShift) * dropFactor));
        }
    }
    // With no levels, n - 1 is -1 and the clamps end at {0, 0}, which GetLevel rejects.
    if (level > n - 1) level = n - 1;
    if (minLevel < 0) minLevel = 0;
    if (level < minLevel) level = minLevel;
    return {level, minLevel};
}

PacLevel* LockTextureLevel(TextBankRamp& bank, Texture* texture, int32_t level, int32_t minLevel,
                           int32_t faceFlags, const PolyVertex* vertices, int32_t vertexCount,
                           int32_t sizeCap, float dropFactor) {
    if (!texture) return nullptr;
    const TextureLevelChoice choice =
        ChooseTextureLevel(*texture, level, minLevel, faceFlags, vertices, vertexCount, sizeCap, dropFactor);
    // A non-null result comes with the bank's loader lock held; the caller releases it with
    // TextBankRamp::Unlock.
    PacLevel* result = bank.GetLevel(texture, choice.level, choice.minLevel);
    if (!result) Trace("No mip-map loaded");
    return result;
}
