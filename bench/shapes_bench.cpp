// Shape drawing speed: vertex transformation (vertices per second) and whole helicopter
// draws at several frame sizes (models per second), on the generated data.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "engine/engine.h"
#include "raster/triangle.h"
#include "shapes/shape.h"
#include "shapes/shape_draw.h"
#include "textures/texture_bank.h"
#include "world/camera.h"
#include "world/model_view.h"
#include "world/world.h"

namespace {

// Frame and depth buffers in memory, the texture bank and the rasterizer: the drawing path
// of the display engines without a display.
class BenchEngine : public Engine {
public:
    BenchEngine(int32_t width, int32_t height)
        : colour_(size_t(width) * height), depth_(size_t(width) * height) {
        pixelFormat = PixelFormat::Rgb565();
        frameBuffer = {colour_.data(), depth_.data(), width, height, width * 2, width * 4};
        bank_ = std::make_unique<TextBankRamp>(this, pixelFormat);
    }
    void BeginFrame() override {
        std::fill(colour_.begin(), colour_.end(), uint16_t(0x867D));
        std::fill(depth_.begin(), depth_.end(), DepthFar);
        textureBytesThisFrame = 0;
    }
    uint32_t EndFrame() override { return 0; }
    void OnMinimize() override {}
    void OnRestore() override {}
    void ShowPicture(const uint16_t*) override {}
    void SetFogColor(const float* rgba) override { bank_->SetFogColor(rgba); }
    bool SetDisplayMode(int32_t, int32_t) override { return false; }
    std::unique_ptr<DisplayMode[]> GetDisplayModes() override { return nullptr; }
    int32_t DrawTriangle(const PolyVertex& a, const PolyVertex& b, const PolyVertex& c,
                         const PacLevel& level, int32_t) override {
        return ::DrawTriangle(frameBuffer, depthBias, a, b, c, level);
    }
    TextBankRamp* GetTextureBank() override { return bank_.get(); }
    int32_t UsesIntensityLighting() override { return 1; }
    float GetGroundLift() override { return 0.2f; }
    float GetRoadLift() override { return 0.1f; }
    bool DrawShadowsFirst() override { return true; }
    bool SortByShape() override { return false; }
    void SetDepthBias(int32_t bias) override { depthBias = bias; }
    int32_t GetWidth() override { return frameBuffer.width; }
    int32_t GetHeight() override { return frameBuffer.height; }
    int32_t GetTimeSincePresent() override { return 0; }

private:
    std::vector<uint16_t> colour_;
    std::vector<int32_t> depth_;
    std::unique_ptr<TextBankRamp> bank_;
};

bool EnterDataDir() {
    static const bool entered = chdir(OSTREL_DATA_DIR) == 0;
    return entered;
}

void BM_TransformVertices(benchmark::State& state) {
    if (!EnterDataDir()) {
        state.SkipWithError("no data directory");
        return;
    }
    BenchEngine engine(640, 480);
    auto* heli = new Shape;
    heli->Load(&engine, "data3d\\cobra 01.p3d");
    World world(&engine);
    engine.BeginFrame();
    DrawModelView(engine, world, *heli, StandardViewAngles()[0]);
    Matrix4 place, modelToView;
    place.SetIdentity();
    modelToView.SetMultiply(world.worldToView, place);
    TransformedShape t(heli->nVertices, heli->nNormals);
    for (auto _ : state) {
        t.TransformVertices(*heli, modelToView, place, &world);
        t.TransformNormals(*heli, place);
        t.ComputeClipFlags(*world.camera, 0x3F);
        t.ProjectVertices(*world.camera);
        benchmark::DoNotOptimize(t.screen.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * heli->nVertices);
    state.counters["vertices/s"] =
        benchmark::Counter(double(state.iterations()) * heli->nVertices, benchmark::Counter::kIsRate);
    heli->Release();
}
BENCHMARK(BM_TransformVertices);

void BM_DrawHelicopter(benchmark::State& state) {
    if (!EnterDataDir()) {
        state.SkipWithError("no data directory");
        return;
    }
    const int32_t width = int32_t(state.range(0)), height = int32_t(state.range(1));
    BenchEngine engine(width, height);
    const float fog[4] = {0.5f, 0.8f, 0.9f, 1.0f};
    engine.SetFogColor(fog);
    auto* heli = new Shape;
    heli->Load(&engine, "data3d\\cobra 01.p3d");
    World world(&engine);
    // Warm the texture levels the view needs, as a running program has them.
    for (int i = 0; i < 3; ++i) {
        engine.BeginFrame();
        DrawModelView(engine, world, *heli, StandardViewAngles()[0]);
    }
    size_t angle = 0;
    for (auto _ : state) {
        state.PauseTiming();
        engine.BeginFrame();
        state.ResumeTiming();
        DrawModelView(engine, world, *heli, StandardViewAngles()[angle]);
        angle = (angle + 1) % StandardViewAngles().size();
    }
    state.counters["models/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    heli->Release();
}
BENCHMARK(BM_DrawHelicopter)->Args({320, 240})->Args({640, 480})->Args({1024, 768})->Args({1920, 1080});

}  // namespace
