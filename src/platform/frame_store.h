// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace platform {

// A display whose back and depth buffers live in system memory, as both backends keep them;
// the backends add the mode set-up and the present.
class MemoryFrameDisplay : public Display {
public:
    uint32_t RedMask() const override { return UseRgb555() ? 0x7C00 : 0xF800; }
    uint32_t GreenMask() const override { return UseRgb555() ? 0x03E0 : 0x07E0; }
    uint32_t BlueMask() const override { return 0x001F; }
    uint16_t* Colour() override { return colour_.empty() ? nullptr : colour_.data(); }
    int32_t* Depth() override { return depth_.empty() ? nullptr : depth_.data(); }
    Size FrameSize() const override { return {width_, height_}; }
    int32_t ColourPitch() const override { return width_ * 2; }
    int32_t DepthPitch() const override { return width_ * 4; }

protected:
    void AllocateBuffers(int32_t width, int32_t height) {
        width_ = width;
        height_ = height;
        colour_.assign(size_t(width) * size_t(height), 0);
        depth_.assign(size_t(width) * size_t(height), 0);
    }
    void ReleaseBuffers() {
        width_ = height_ = 0;
        colour_.clear();
        depth_.clear();
    }

private:
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<uint16_t> colour_;
    std::vector<int32_t> depth_;
};

}  // namespace platform
