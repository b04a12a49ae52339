// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A scratch working directory with the generated shapes and textures linked in plus square
// test textures of our own, a texture bank with every level loaded, and an engine that
// records each triangle with the texture level it was drawn from.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "landscape/landscape.h"
#include "shapes/camera.h"
#include "shapes/polygon.h"
#include "shapes/scene.h"
#include "shapes/test_engine.h"
#include "test_folder.h"
#include "textures/pac_bytes.h"
#include "textures/texture_bank.h"

// data/narrow.pac and data/narrow2.pac: 128 texels wide at level 0; data/wide.pac: 256 texels.
inline const char* NarrowTexture = "data\\narrow.pac";
inline const char* OtherNarrowTexture = "data\\narrow2.pac";
inline const char* WideTexture = "data\\wide.pac";

inline void EnterLandscapeDirectory() {
    static bool done = false;
    if (done) return;
    done = true;
    static const TestFolder folder("ostrel-landscape");
    if (!folder.Made() || chdir(folder.Path().c_str()) != 0) return;
    const std::string source = OSTREL_DATA_DIR;
    const bool shapesLinked = symlink((source + "/data3d").c_str(), "data3d") == 0;
    (void)shapesLinked;  // the tests that need the shapes fail on their own without them
    mkdir("data", 0755);
    if (DIR* dir = opendir((source + "/data").c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.') continue;
            const std::string name = entry->d_name;
            const bool linked = symlink((source + "/data/" + name).c_str(), ("data/" + name).c_str()) == 0;
            (void)linked;
        }
        closedir(dir);
    }
    WriteSquareTexture("narrow", {128, 64, 32, 16, 8, 4, 2});
    WriteSquareTexture("narrow2", {128, 64, 32, 16, 8, 4, 2});
    WriteSquareTexture("wide", {256, 128, 64, 32, 16, 8, 4, 2});
}

class LevelRecordingEngine : public RecordingEngine {
public:
    explicit LevelRecordingEngine(TextBankRamp* bank, int32_t width = 640, int32_t height = 480)
        : RecordingEngine(bank), width_(width), height_(height) {}
    int32_t DrawTriangle(const PolyVertex& a, const PolyVertex& b, const PolyVertex& c,
                         const PacLevel& level, int32_t flags) override {
        levels.push_back(&level);
        return RecordingEngine::DrawTriangle(a, b, c, level, flags);
    }
    int32_t GetWidth() override { return width_; }
    int32_t GetHeight() override { return height_; }
    void Clear() {
        triangles.clear();
        levels.clear();
    }

    std::vector<const PacLevel*> levels;  // one per recorded triangle

private:
    int32_t width_, height_;
};

// A bank of its own, an engine on it and a scene whose camera the tests place.
class LandscapeTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnterLandscapeDirectory();
        bank = std::make_unique<TextBankRamp>(nullptr, Rgb565(), size_t(8) << 20);
        engine = std::make_unique<LevelRecordingEngine>(bank.get());
        scene.camera = &camera;
        camera.SetProjection(1.0f, 600.0f, 0.7f, 0.525f);
    }
    void TearDown() override { scene.camera = nullptr; }

    // Loads every level of the texture now, so that drawing never waits for the loader.
    Texture* LoadAll(Texture* texture) {
        for (int32_t level = 0; texture && level < texture->LevelCount(); ++level)
            texture->LoadLevelNow(level);
        return texture;
    }
    void SetTexture(Landscape& land, int32_t slot, const char* name) {
        land.SetTexture(slot, name);
        LoadAll(land.textures[slot]);
    }

    // Camera at `eye` looking straight down (camera up along world +z), then the scene's
    // matrices of this frame.
    void LookDown(const Vector3& eye) {
        Matrix4& m = camera.transform;
        m.SetIdentity();
        m.m[1][1] = 0;
        m.m[1][2] = -1;
        m.m[2][1] = 1;
        m.m[2][2] = 0;
        m.SetTranslationPart(eye);
        camera.inverseDirty = true;
        BeginView();
    }
    // Camera at `eye` looking straight up (camera up along world +z).
    void LookUp(const Vector3& eye) {
        Matrix4& m = camera.transform;
        m.SetIdentity();
        m.m[1][1] = 0;
        m.m[1][2] = 1;
        m.m[2][1] = -1;
        m.m[2][2] = 0;
        m.SetTranslationPart(eye);
        camera.inverseDirty = true;
        BeginView();
    }
    void BeginView() {
        camera.UpdateViewport(engine->GetWidth(), engine->GetHeight());
        scene.worldToView.SetMultiply(camera.viewScale, camera.GetInverse());
        scene.normalToView.SetNormalTransform(scene.worldToView);
        scene.viewToWorld.SetInvertScaled(scene.worldToView);
    }
    Vector3 ToWorld(const PolyVertex& p) const {
        return TransformPoint(scene.viewToWorld, {p.x, p.y, p.z});
    }

    std::unique_ptr<TextBankRamp> bank;
    std::unique_ptr<LevelRecordingEngine> engine;
    Camera camera;
    Scene scene;
};
