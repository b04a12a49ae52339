// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <random>
#include <vector>

#include "raster/frame_buffer.h"
#include "raster/poly_vertex.h"
#include "raster/shade_tables.h"
#include "raster/texel_level.h"
#include "reference_raster.h"

// A frame with a guard band of rows above and below and padding columns on the right, so
// that a write outside the frame shows as a changed guard value.
class GuardedFrame {
public:
    static constexpr int Guard = 3;
    static constexpr uint16_t GuardColour = 0xBEEF;
    static constexpr int32_t GuardDepth = 0x5A5A5A5A;

    GuardedFrame(int width, int height, int padding = 5)
        : width_(width), height_(height), stride_(width + padding), colour_(size_t(stride_) * (height + 2 * Guard), GuardColour), depth_(size_t(stride_) * (height + 2 * Guard), GuardDepth) {
        Clear();
    }
    static constexpr uint16_t ClearColour = 0x1234;

    void Clear(uint16_t colour = ClearColour) {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                Colour(x, y) = colour;
                Depth(x, y) = DepthFar;
            }
    }
    // Leaves a frame inside the guards that is not cleared, nearer than anything drawn, so
    // that only a clear lets triangles in.
    void Scribble(uint32_t seed) {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                Colour(x, y) = uint16_t(seed * 977u + uint32_t(x * 31 + y));
                Depth(x, y) = INT32_MIN + int32_t(seed * 7919u + uint32_t(x + y * 13)) % 0x10000;
            }
    }
    FrameBuffer Buffer() {
        FrameBuffer f;
        f.colour = &colour_[size_t(stride_) * Guard];
        f.depth = &depth_[size_t(stride_) * Guard];
        f.width = width_;
        f.height = height_;
        f.colourPitch = stride_ * 2;
        f.depthPitch = stride_ * 4;
        return f;
    }
    RefFrame Ref() {
        FrameBuffer f = Buffer();
        return RefFrame{width_, height_, stride_, stride_, f.colour, f.depth};
    }
    uint16_t& Colour(int x, int y) { return colour_[size_t(stride_) * (y + Guard) + x]; }
    int32_t& Depth(int x, int y) { return depth_[size_t(stride_) * (y + Guard) + x]; }
    bool GuardsIntact() const {
        for (int y = 0; y < height_ + 2 * Guard; ++y)
            for (int x = 0; x < stride_; ++x) {
                bool inside = y >= Guard && y < height_ + Guard && x < width_;
                size_t i = size_t(stride_) * y + x;
                if (!inside && (colour_[i] != GuardColour || depth_[i] != GuardDepth)) return false;
            }
        return true;
    }
    bool SameAs(const GuardedFrame& o) const { return colour_ == o.colour_ && depth_ == o.depth_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    int width_, height_, stride_;
    std::vector<uint16_t> colour_;
    std::vector<int32_t> depth_;
};

// A texture level with its own texels and shading tables: the reference reads the tables,
// the rasterizer the rows made from them (after changing tables or tableData, call
// TablesChanged).
struct TestLevel {
    std::vector<uint8_t> texels;
    std::vector<uint16_t> tableData;  // 256 * 288
    std::vector<const uint16_t*> tables;
    std::vector<uint16_t> rows = std::vector<uint16_t>(ShadeTableSize * ShadeRowLength);
    TexelLevel level;
    RefTexture ref;

    // Power-of-two widths get masks as the loader sets them; others keep masks 0.
    TestLevel(int width, int height, int key, uint32_t seed) {
        std::mt19937 rng(seed);
        texels.resize(size_t(width) * height);
        for (auto& t : texels) t = uint8_t(rng() % 24);
        if (key >= 0)
            for (size_t i = 0; i < texels.size(); i += 3) texels[i] = uint8_t(key);
        tableData.resize(256 * 288);
        for (auto& p : tableData) p = uint16_t(rng());
        for (int i = 0; i < 256; ++i) tables.push_back(&tableData[size_t(i) * 288]);
        level.data = texels.data();
        level.SetSize(width, height);
        level.transparentIndex = key;
        level.shadeRows = rows.data();
        ref.texels = texels;
        ref.width = width;
        ref.height = height;
        ref.uMask = level.uMask;
        ref.vMask = level.vMask;
        ref.log2Width = level.log2Width;
        ref.key = key;
        ref.tables = tables;
        TablesChanged();
    }
    TestLevel(const TestLevel&) = delete;

    void TablesChanged() {
        ref.tables = tables;
        BuildShadeRows(tables.data(), rows.data());
    }
};

inline PolyVertex Vertex(float sx, float sy, float q = -0.5f, float u = 0, float v = 0, float light = 0.5f,
                         float fog = 0) {
    return ScreenVertex(sx, sy, q, u, v, light, fog);
}

inline float Turn(const PolyVertex& a, const PolyVertex& b, const PolyVertex& c) {
    return (b.sy - a.sy) * (c.sx - a.sx) - (c.sy - a.sy) * (b.sx - a.sx);
}
