#pragma once
#include <cstdint>
#include <vector>

namespace platform {

// Back and depth buffers in system memory, as both backends keep them.
class FrameStore {
public:
    void Allocate(int32_t width, int32_t height) {
        width_ = width;
        height_ = height;
        colour_.assign(size_t(width) * size_t(height), 0);
        depth_.assign(size_t(width) * size_t(height), 0);
    }
    void Release() {
        width_ = height_ = 0;
        colour_.clear();
        depth_.clear();
    }
    uint16_t* Colour() { return colour_.empty() ? nullptr : colour_.data(); }
    int32_t* Depth() { return depth_.empty() ? nullptr : depth_.data(); }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    int32_t ColourPitch() const { return width_ * 2; }
    int32_t DepthPitch() const { return width_ * 4; }

private:
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<uint16_t> colour_;
    std::vector<int32_t> depth_;
};

}  // namespace platform
