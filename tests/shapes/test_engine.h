#pragma once
#include <vector>

#include "engine/engine.h"
#include "raster/poly_vertex.h"

// An engine that draws nothing and hands out the bank it is given (none by default); it
// records the triangles it is sent.
class RecordingEngine : public Engine {
public:
    struct Triangle {
        PolyVertex a, b, c;
        int32_t flags;
    };

    explicit RecordingEngine(TextBankRamp* bank = nullptr) : bank_(bank) {}
    void BeginFrame() override {}
    uint32_t EndFrame() override { return 0; }
    void OnMinimize() override {}
    void OnRestore() override {}
    void ShowPicture(const uint16_t*) override {}
    void SetFogColor(const float*) override {}
    bool SetDisplayMode(int32_t, int32_t) override { return false; }
    std::unique_ptr<DisplayMode[]> GetDisplayModes() override { return nullptr; }
    int32_t DrawTriangle(const PolyVertex& a, const PolyVertex& b, const PolyVertex& c,
                         const PacLevel&, int32_t flags) override {
        triangles.push_back({a, b, c, flags});
        return 0;
    }
    TextBankRamp* GetTextureBank() override { return bank_; }
    int32_t UsesIntensityLighting() override { return 1; }
    float GetGroundLift() override { return 0.2f; }
    float GetRoadLift() override { return 0.1f; }
    bool DrawShadowsFirst() override { return true; }
    bool SortByShape() override { return false; }
    void SetDepthBias(int32_t bias) override { depthBias = bias; }
    int32_t GetWidth() override { return 320; }
    int32_t GetHeight() override { return 240; }
    int32_t GetTimeSincePresent() override { return 0; }

    std::vector<Triangle> triangles;

private:
    TextBankRamp* bank_;
};
