// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <vector>

#include "engine/null_engine.h"
#include "raster/poly_vertex.h"

// An engine that draws nothing and hands out the bank it is given (none by default); it
// records the triangles it is sent.
class RecordingEngine : public NullEngine {
public:
    struct Triangle {
        PolyVertex a, b, c;
        int32_t flags;
    };

    explicit RecordingEngine(TextBankRamp* bank = nullptr) : NullEngine(bank) {}
    int32_t DrawTriangle(const PolyVertex& a, const PolyVertex& b, const PolyVertex& c,
                         const PacLevel&, int32_t flags) override {
        triangles.push_back({a, b, c, flags});
        return 0;
    }

    std::vector<Triangle> triangles;
};
