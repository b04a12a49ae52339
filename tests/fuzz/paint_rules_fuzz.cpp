// SPDX-License-Identifier: GPL-3.0-or-later
// The painting rules file ("Name=value" lines), and a painting with the rules it gives.
#include <string>

#include "content/terrain_paint.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    content::PaintRules rules;
    std::string problem;
    if (!content::ParsePaintRules(std::string(reinterpret_cast<const char*>(data), size), rules, problem)) return 0;
    static content::PaintGround ground = [] {
        content::PaintGround g;
        for (size_t i = 0; i < g.height.size(); ++i) g.height[i] = float((i * 7919) % 1475);
        for (size_t i = 0; i < g.cellWater.size(); i += 37) g.cellWater[i] = content::Water::Lake;
        return g;
    }();
    content::PaintCells(ground, {}, rules);
    return 0;
}
