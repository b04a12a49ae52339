#pragma once
#include <memory>

#include "core/report_error.h"
#include "engine/engine_dd_full.h"
#include "engine/triangle_sink.h"
#include "raster/triangle.h"
#include "textures/texture_bank.h"

// The software-rendering engine on either display set-up: it owns the texture bank and
// sends triangles to the rasterizer.
template <class DisplayEngine>
class SoftEngine final : public DisplayEngine {
public:
    SoftEngine(int32_t width, int32_t height) : DisplayEngine(width, height) {
        bank_ = std::make_unique<TextBankRamp>(&this->textureBytesThisFrame, this->pixelFormat);
    }
    ~SoftEngine() override { bank_.reset(); }

    void SetFogColor(const float* rgba) override { bank_->SetFogColor(rgba); }
    int32_t DrawTriangle(const PolyVertex& a, const PolyVertex& b, const PolyVertex& c,
                         const PacLevel& level, int32_t) override {
        if (this->triangleSink) this->triangleSink->OnTriangle(a, b, c, level, this->depthBias);
        return ::DrawTriangle(this->frameBuffer, this->depthBias, a, b, c, level);
    }
    TextBankRamp* GetTextureBank() override { return bank_.get(); }
    int32_t UsesIntensityLighting() override { return 1; }
    float GetGroundLift() override { return 0.2f; }
    float GetRoadLift() override { return 0.1f; }
    bool DrawShadowsFirst() override { return true; }
    bool SortByShape() override { return false; }

private:
    std::unique_ptr<TextBankRamp> bank_;
};

using SoftEngineFull = SoftEngine<EngineDDFull>;
using SoftEngineWindow = SoftEngine<EngineDDWindow>;
