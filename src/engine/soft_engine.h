// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <memory>

#include "core/report_error.h"
#include "core/settings.h"
#include "engine/engine_dd_full.h"
#include "engine/triangle_sink.h"
#include "raster/band_renderer.h"
#include "raster/triangle.h"
#include "textures/texture_bank.h"

// The software-rendering engine on either display set-up: it owns the texture bank and
// sends triangles to the rasterizer. With more than one "Render Threads" the triangles of a
// frame are drawn in bands of rows on other threads while the frame is put together, the
// last band on this thread once it is; the levels they use stay pinned in the bank until the
// bands are done, and EndFrame (or WaitForDrawing, for anything that reads the frame before)
// waits for them.
template <class DisplayEngine>
class SoftEngine final : public DisplayEngine {
public:
    SoftEngine(int32_t width, int32_t height) : DisplayEngine(width, height) {
        bank_ = std::make_unique<TextBankRamp>(&this->textureBytesThisFrame, this->pixelFormat);
        if (settings.renderThreads > 1) {
            bands_ = std::make_unique<BandRenderer>(settings.renderThreads);
            bank_->SetDrawingFence([this] { bands_->Flush(); });
        }
    }
    ~SoftEngine() override {
        FinishBands();
        bank_->SetDrawingFence(nullptr);
        bands_.reset();
        bank_.reset();
    }

    void BeginFrame() override {
        FinishBands();
        bank_->ReportLoadFailure();
        if (!bands_) return DisplayEngine::BeginFrame();
        // Each band clears its own rows as it starts, while this thread goes on to the frame.
        this->LockFrame();
        bands_->Begin(this->frameBuffer, DisplayEngine::ClearColour(this->pixelFormat));
    }
    uint32_t EndFrame() override {
        FinishBands();
        return DisplayEngine::EndFrame();
    }
    bool SetDisplayMode(int32_t width, int32_t height) override {
        FinishBands();  // the buffers may go
        return DisplayEngine::SetDisplayMode(width, height);
    }
    // Waits until every triangle sent so far is in the frame.
    void WaitForDrawing() {
        if (!bands_ || !bands_->FrameOpen()) return;
        bands_->Flush();
        bank_->UnpinLevels();
    }

    void SetFogColor(const float* rgba) override { bank_->SetFogColor(rgba); }
    int32_t DrawTriangle(const PolyVertex& a, const PolyVertex& b, const PolyVertex& c,
                         const PacLevel& level, int32_t) override {
        if (this->triangleSink) this->triangleSink->OnTriangle(a, b, c, level, this->depthBias);
        if (bands_ && bands_->FrameOpen()) {
            bank_->PinLevel(level);
            bands_->Add(a, b, c, level, this->depthBias);
            return 0;  // not drawn yet: no count
        }
        return ::DrawTriangle(this->frameBuffer, this->depthBias, a, b, c, level);
    }
    void RunOnRenderThreads(const BandRenderer::Job& job) override {
        FinishBands();
        if (bands_)
            bands_->RunOnEveryThread(job);
        else
            job(0, 1);
    }
    TextBankRamp* GetTextureBank() override { return bank_.get(); }
    int32_t UsesIntensityLighting() override { return 1; }
    float GetGroundLift() override { return 0.2f; }
    float GetRoadLift() override { return 0.1f; }
    bool DrawShadowsFirst() override { return true; }
    bool SortByShape() override { return false; }

private:
    void FinishBands() {
        if (!bands_ || !bands_->FrameOpen()) return;
        bands_->Finish();
        bank_->UnpinLevels();
    }

    std::unique_ptr<TextBankRamp> bank_;
    std::unique_ptr<BandRenderer> bands_;  // null with one thread
};

using SoftEngineFull = SoftEngine<EngineDDFull>;
using SoftEngineWindow = SoftEngine<EngineDDWindow>;
