// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <memory>

#include "engine/engine.h"

// An engine that draws nothing and hands out the texture bank it is given (none by default):
// enough for loading a world or a shape, or for counting what would be drawn.
class NullEngine : public Engine {
public:
    explicit NullEngine(TextBankRamp* bank = nullptr, int32_t width = 320, int32_t height = 240)
        : bank_(bank), width_(width), height_(height) {}
    void BeginFrame() override {}
    uint32_t EndFrame() override { return 0; }
    void OnMinimize() override {}
    void OnRestore() override {}
    void ShowPicture(const uint16_t*) override {}
    void SetFogColor(const float*) override {}
    bool SetDisplayMode(int32_t, int32_t) override { return false; }
    std::unique_ptr<DisplayMode[]> GetDisplayModes() override { return nullptr; }
    int32_t DrawTriangle(const PolyVertex&, const PolyVertex&, const PolyVertex&, const PacLevel&,
                         int32_t) override {
        return 0;
    }
    TextBankRamp* GetTextureBank() override { return bank_; }
    int32_t UsesIntensityLighting() override { return 1; }
    float GetGroundLift() override { return 0.2f; }
    float GetRoadLift() override { return 0.1f; }
    bool DrawShadowsFirst() override { return true; }
    bool SortByShape() override { return false; }
    void SetDepthBias(int32_t bias) override { depthBias = bias; }
    int32_t GetWidth() override { return width_; }
    int32_t GetHeight() override { return height_; }
    int32_t GetTimeSincePresent() override { return 0; }

private:
    TextBankRamp* bank_;
    int32_t width_;
    int32_t height_;
};
