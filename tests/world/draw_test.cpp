// SPDX-License-Identifier: GPL-3.0-or-later
// Shapes drawn end to end: the headless display engine, the texture bank on the generated
// data, the shape path and the rasterizer.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "byte_builder.h"
#include "core/settings.h"
#include "data_dir.h"
#include "engine/soft_engine.h"
#include "platform/platform.h"
#include "shapes/shape.h"
#include "shapes/shape_draw.h"
#include "shapes/shape_drawable.h"
#include "textures/texture_bank.h"
#include "world/model_view.h"
#include "world/world.h"

namespace {

// Passes everything to the real engine and counts the pixels each face wrote, by the face's
// marker bit (bits the drawing ignores).
class CountingEngine : public Engine {
public:
    // inner_ is held by reference, so the wrapped engine must outlive each CountingEngine; the
    // tests keep one on the stack inside a test body.
    explicit CountingEngine(Engine& inner) : inner_(inner) {}
    void BeginFrame() override {
        inner_.BeginFrame();
        // Mirrors the inner engine's frame buffer every frame, so code reading frameBuffer through
        // the wrapper sees the real one.
        frameBuffer = inner_.frameBuffer;
        // Pixel counts are per frame; triangles is not cleared here, so tests that read it clear
        // it themselves.
        pixelsByMarker.clear();
    }
    uint32_t EndFrame() override { return inner_.EndFrame(); }
    // Minimize and restore are not forwarded to the inner engine.
    void OnMinimize() override {}
    void OnRestore() override {}
    void ShowPicture(const uint16_t* p) override { inner_.ShowPicture(p); }
    void SetFogColor(const float* rgba) override { inner_.SetFogColor(rgba); }
    bool SetDisplayMode(int32_t w, int32_t h) override { return inner_.SetDisplayMode(w, h); }
    // Lists no display modes.
    std::unique_ptr<DisplayMode[]> GetDisplayModes() override { return nullptr; }
    int32_t DrawTriangle(const PolyVertex& a, const PolyVertex& b, const PolyVertex& c,
                         const PacLevel& level, int32_t flags) override {
        int32_t written = inner_.DrawTriangle(a, b, c, level, flags);
        // The bucket is the flags' marker bits. For a cube face with flags 0x20000 | 0x400000 the
        // mask keeps only 0x400000, because 0x20000 lies outside MarkerMask; flags with no marker
        // bits, as in the polygon test, are counted under key 0.
        pixelsByMarker[uint32_t(flags) & MarkerMask] += written;
        triangles.push_back({a, b, c});
        return written;
    }
    TextBankRamp* GetTextureBank() override { return inner_.GetTextureBank(); }
    int32_t UsesIntensityLighting() override { return inner_.UsesIntensityLighting(); }
    float GetGroundLift() override { return inner_.GetGroundLift(); }
    float GetRoadLift() override { return inner_.GetRoadLift(); }
    bool DrawShadowsFirst() override { return inner_.DrawShadowsFirst(); }
    bool SortByShape() override { return inner_.SortByShape(); }
    void SetDepthBias(int32_t bias) override { inner_.SetDepthBias(bias); }
    int32_t GetWidth() override { return inner_.GetWidth(); }
    int32_t GetHeight() override { return inner_.GetHeight(); }
    // Always reports 0 rather than asking the inner engine.
    int32_t GetTimeSincePresent() override { return 0; }

    // The union of the six Markers bits.
    static constexpr uint32_t MarkerMask = 0x7700000;
    std::map<uint32_t, int64_t> pixelsByMarker;
    // Every triangle sent, as sent.
    std::vector<std::array<PolyVertex, 3>> triangles;

private:
    Engine& inner_;
};

// One distinct bit per face, indexed by face number 0..5; all lie inside MarkerMask.
constexpr uint32_t Markers[6] = {0x100000, 0x200000, 0x400000, 0x1000000, 0x2000000, 0x4000000};

class DrawTest : public ::testing::Test {
protected:
    // Runs once per suite: entering the generated data directory lets the relative "data\\..." and
    // "data3d\\..." names load.
    static void SetUpTestSuite() {
        ASSERT_TRUE(EnterDataDirectory(inData_));
        platform::Start(true);
        // One drawing thread: the faces' pixel counts are those of triangles drawn at once.
        const int32_t threads = settings.renderThreads;
        // renderThreads is set to 1 only around building the engine and then restored, so the
        // setting is left as it was found.
        settings.renderThreads = 1;
        // The 160 x 120 size is what the CoveredPixels bounds and the coverage thresholds below
        // assume.
        engine_ = new SoftEngineWindow(160, 120);
        settings.renderThreads = threads;
        const float fog[4] = {0.5f, 0.8f, 0.9f, 1.0f};
        engine_->SetFogColor(fog);
    }
    // Undoes SetUpTestSuite in reverse order: the engine goes before the platform is stopped, and
    // the working directory is released last.
    static void TearDownTestSuite() {
        delete engine_;
        platform::Stop();
        inData_.reset();
    }

    // A closed cube of side 2 at the origin, each face marked, corners clockwise from outside.
    Shape* Cube() {
        auto* shape = new Shape;
        shape->engine = engine_;
        ShapeVertex v[8];
        // Bit 0 of i picks x, bit 1 picks y and bit 2 picks z; for example i = 5 gives (1, -1, 1).
        for (int i = 0; i < 8; ++i)
            v[i] = {(i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f, 0};
        // Outward normals stored pointing in.
        Vector3 n[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        // Seen from outside each runs clockwise (the front normal (P1-P0)x(P2-P0) points out).
        // clang-format off
        const int quads[6][4] = {{1, 3, 7, 5}, {0, 4, 6, 2}, {2, 6, 7, 3},
                                 {0, 1, 5, 4}, {4, 5, 7, 6}, {0, 2, 3, 1}};
        // clang-format on
        Face faces[6];
        Texture* texture = engine_->GetTextureBank()->Load("data\\default.pac");
        for (int f = 0; f < 6; ++f) {
            faces[f].texture = texture;
            faces[f].n = 4;
            // Every face gets 0x20000 plus its own marker, which CountingEngine uses to count its
            // pixels.
            faces[f].flags = 0x20000 | Markers[f];
            for (int k = 0; k < 4; ++k)
                faces[f].corners[k] = {quads[f][k], f, float(k == 1 || k == 2), float(k >= 2)};
        }
        shape->SetVertices(v, 8, n, 6);
        shape->SetFaces(faces, 6);
        // This balances the reference taken by Load, so the texture is held only through the
        // shape's faces.
        ReleaseTextureRef(engine_, texture);  // the faces hold their own references
        shape->CalculateBounds();
        return shape;
    }

    static inline std::unique_ptr<WorkingDirectory> inData_;
    static SoftEngineWindow* engine_;
};
SoftEngineWindow* DrawTest::engine_ = nullptr;

TEST_F(DrawTest, CubeShowsOneToThreeFacesFromEveryAngle) {
    Shape* cube = Cube();
    // The front normals really point out of the cube.
    for (int f = 0; f < 6; ++f) {
        const Face& face = cube->faces[f];
        auto p = [&](int k) {
            const ShapeVertex& s = cube->vertices[face.corners[k].vertex];
            return Vector3{s.x, s.y, s.z};
        };
        Vector3 a = p(0), b = p(1), c = p(2);
        Vector3 front = CrossProduct({b.x - a.x, b.y - a.y, b.z - a.z}, {c.x - a.x, c.y - a.y, c.z - a.z});
        // With the cube centred on the origin, any point of an outward-facing face lies on the
        // positive side of its front normal; for face 0 the front is (4,0,0) and corner (1,-1,-1)
        // gives 4.
        EXPECT_GT(front.x * a.x + front.y * a.y + front.z * a.z, 0) << f;
    }
    CountingEngine engine(*engine_);
    World world(&engine);
    int angles = 0;
    // The yaws run 0.1, 0.8, ..., 5.7 (nine steps, since 6.4 stops the loop); with five pitches
    // that gives the 45 views checked below.
    for (float yaw = 0.1f; yaw < 6.28f; yaw += 0.7f) {
        for (float pitch : {-1.2f, -0.4f, 0.0f, 0.5f, 1.3f}) {
            engine.BeginFrame();
            DrawModelView(engine, world, *cube, {yaw, pitch});
            engine.EndFrame();
            int visible = 0;
            int64_t total = 0;
            for (auto [marker, pixels] : engine.pixelsByMarker) {
                if (pixels > 0) ++visible;
                total += pixels;
            }
            // A closed convex cube seen from outside shows at least one and at most three faces;
            // total > 500 ensures the view was not nearly empty.
            EXPECT_GE(visible, 1) << yaw << " " << pitch;
            EXPECT_LE(visible, 3) << yaw << " " << pitch;
            EXPECT_GT(total, 500) << yaw << " " << pitch;
            ++angles;
        }
    }
    EXPECT_EQ(angles, 45);
    cube->Release();
}

// A face's corners share one light when they share a normal, unless a light looks at the
// position: then each corner has its own.
TEST_F(DrawTest, CornersShareTheirFacesLightOnlyWhenNoLightLooksAtThePosition) {
    // Brighter to the right of the view.
    struct SideLight : Light {
        // The added light depends on position.x, so corners at different positions receive
        // different values.
        void Shade(float acc[4], const Vector3& position, const Vector3&, uint32_t) const override {
            acc[0] += 0.5f + 0.05f * position.x;
        }
        std::unique_ptr<Light> Clone() const override { return std::make_unique<SideLight>(*this); }
    };
    Shape* cube = Cube();
    CountingEngine engine(*engine_);
    World world(&engine);
    auto cornersAlike = [&] {
        engine.triangles.clear();
        engine.BeginFrame();
        DrawModelView(engine, world, *cube, {0.6f, -0.4f});
        engine.EndFrame();
        EXPECT_FALSE(engine.triangles.empty());
        int alike = 0;
        // c0 is compared exactly; a triangle counts only if its three corners carry identical c0.
        for (const auto& t : engine.triangles) alike += t[0].c0 == t[1].c0 && t[1].c0 == t[2].c0;
        return alike;
    };
    // With only the sun, the corners of each flat face share a normal, so every triangle is
    // expected to be alike.
    const int alikeInSunlight = cornersAlike();  // the sun alone
    EXPECT_EQ(alikeInSunlight, int(engine.triangles.size()));
    // The side light replaces the sun; since it depends on position, no triangle may keep
    // identical corners.
    world.sun = std::make_unique<SideLight>();
    EXPECT_EQ(cornersAlike(), 0);
    cube->Release();
}

TEST_F(DrawTest, BackFacesAreCulledAndFarFacesNeedNoFarClip) {
    Shape* cube = Cube();
    CountingEngine engine(*engine_);
    World world(&engine);
    // Straight at the +z face: only it is drawn.
    engine.BeginFrame();
    // Yaw 0 and pitch 0 look straight at face 4, built from vertices 4, 5, 6 and 7, all at z = +1.
    DrawModelView(engine, world, *cube, {0, 0});
    engine.EndFrame();
    int drawn = 0;
    for (auto [marker, pixels] : engine.pixelsByMarker) drawn += pixels > 0;
    EXPECT_EQ(drawn, 1);
    // Markers[4] is face 4's marker.
    EXPECT_GT(engine.pixelsByMarker[Markers[4]], 1000);

    // The same cube beyond the far plane is dropped whole unless it has NoFarClip.
    for (bool noFarClip : {false, true}) {
        // OrFlags is never undone in this loop, so the false pass must come first.
        if (noFarClip) cube->OrFlags(NoFarClip);
        engine.BeginFrame();
        // DrawModelView sets up the world's view for this frame; the far plane is then shortened
        // and BeginView is run again before the shape is drawn directly.
        DrawModelView(engine, world, *cube, {0, 0});
        world.camera->far = 1.0f;  // the cube's nearest face is 1.6 units away
        world.BeginView();
        Matrix4 place;
        place.SetIdentity();
        // This drops the pixels from DrawModelView, so only DrawShape's pixels are summed.
        engine.pixelsByMarker.clear();
        DrawShape(*cube, place, engine, world, 0x3F);
        engine.EndFrame();
        int64_t total = 0;
        for (auto [marker, pixels] : engine.pixelsByMarker) total += pixels;
        if (noFarClip)
            EXPECT_GT(total, 1000);
        else
            EXPECT_EQ(total, 0);
    }
    cube->Release();
}

// The triangles alternate between the two ends of the corner list against its order: for five
// corners {0,4,1}, then {1,4,2}, then {4,3,2}; four corners give {0,3,1},{1,3,2}, and three give
// the single {0,2,1}.
TEST_F(DrawTest, PolygonIsDrawnAsAZigZagStripAgainstItsCornerOrder) {
    // Corners clockwise on the screen; c1 names each corner.
    struct Case {
        std::vector<std::array<float, 2>> corners;
        std::vector<std::array<float, 3>> triangles;
    } cases[] = {
        {{{80, 10}, {110, 30}, {100, 100}, {60, 110}, {50, 40}},
         {{0, 4, 1}, {1, 4, 2}, {4, 3, 2}}},
        {{{20, 20}, {140, 20}, {140, 100}, {20, 100}}, {{0, 3, 1}, {1, 3, 2}}},
        {{{80, 10}, {120, 60}, {40, 60}}, {{0, 2, 1}}},
    };
    Texture* texture = engine_->GetTextureBank()->Load("data\\default.pac");
    CountingEngine engine(*engine_);
    for (const Case& c : cases) {
        Polygon polygon;
        polygon.texture = texture;
        for (size_t k = 0; k < c.corners.size(); ++k) {
            PolyVertex v;
            v.sx = c.corners[k][0];
            v.sy = c.corners[k][1];
            v.q = -0.5f;
            v.projected = 1;
            v.z = 2;
            v.c0 = 1;
            v.c1 = float(k);
            // The texture coordinates follow the screen position, spreading the texture over the
            // 160 x 120 frame.
            v.u = v.sx / 160;
            v.v = v.sy / 120;
            polygon.Add(v);
        }
        engine.BeginFrame();
        engine.triangles.clear();
        DrawPolygon(polygon, engine, 0);
        engine.EndFrame();
        ASSERT_EQ(engine.triangles.size(), c.triangles.size());
        for (size_t i = 0; i < c.triangles.size(); ++i) {
            const auto& t = engine.triangles[i];
            const std::array<float, 3> names{t[0].c1, t[1].c1, t[2].c1};
            EXPECT_EQ(names, c.triangles[i]) << c.corners.size() << " corners, " << i;
        }
        // Flags 0 carry no marker bits, so every pixel is counted under key 0.
        EXPECT_GT(engine.pixelsByMarker[0], 1000);
    }
    // Drops the reference taken by Load at the start of the test.
    ReleaseTextureRef(engine_, texture);
}

TEST_F(DrawTest, SunFacingTrianglesTurnedFromTheSunAreDropped) {
    // Two triangles in the plane x = 0, back to back: one faces +x, the other -x. The sun
    // travels towards +x (and +z, downwards), so the +x face is turned from it.
    auto* shape = new Shape;
    shape->engine = engine_;
    // Both faces use the same three vertices in the plane x = 0 and share the single normal +x.
    ShapeVertex v[3] = {{0, -1, -1, 0}, {0, 1, -1, 0}, {0, 0, 1, 0}};
    Vector3 n{1, 0, 0};
    Face faces[2];
    Texture* texture = engine_->GetTextureBank()->Load("data\\default.pac");
    // The second face swaps corners 1 and 2, which turns its front to -x.
    const int order[2][3] = {{0, 1, 2}, {0, 2, 1}};
    for (int f = 0; f < 2; ++f) {
        faces[f].texture = texture;
        faces[f].n = 3;
        faces[f].flags = Markers[f];
        for (int k = 0; k < 3; ++k)
            faces[f].corners[k] = {order[f][k], 0, float(k == 1), float(k == 2)};
    }
    {
        // The first one's front really faces +x.
        Vector3 a{v[0].x, v[0].y, v[0].z}, b{v[1].x, v[1].y, v[1].z}, c{v[2].x, v[2].y, v[2].z};
        // b - a = (0,2,0) and c - a = (0,1,2), whose cross product is (4,0,0).
        Vector3 front = CrossProduct({b.x - a.x, b.y - a.y, b.z - a.z}, {c.x - a.x, c.y - a.y, c.z - a.z});
        ASSERT_GT(front.x, 0);
    }
    shape->SetVertices(v, 3, &n, 1);
    shape->SetFaces(faces, 2);
    ReleaseTextureRef(engine_, texture);
    shape->CalculateBounds();

    CountingEngine engine(*engine_);
    World world(&engine);
    struct Case {
        uint32_t flags;
        float yaw;  // pi/2: the eye on the +x side; -pi/2: on the -x side
        bool plusXDrawn, minusXDrawn;
    } cases[] = {
        {0, 1.5707963f, true, false},
        {0, -1.5707963f, false, true},
        {FaceSunFacing, 1.5707963f, false, false},
        {FaceSunFacing, -1.5707963f, false, true},
    };
    for (const Case& c : cases) {
        // The markers are ORed back in after each SetFlags, so both faces can still be counted.
        shape->SetFlags(c.flags);
        for (int f = 0; f < 2; ++f) shape->faces[f].flags |= Markers[f];
        engine.BeginFrame();
        // The snapshot lets the difference count only this frame's faces.
        const int32_t counted = engine.polygonCounter;
        DrawModelView(engine, world, *shape, {c.yaw, 0.1f});
        engine.EndFrame();
        // Without FaceSunFacing only the face toward the eye is drawn; with it the +x face is also
        // dropped when the eye is on its side, while the -x face still shows from the -x side.
        EXPECT_EQ(engine.pixelsByMarker[Markers[0]] > 100, c.plusXDrawn) << c.flags << " " << c.yaw;
        EXPECT_EQ(engine.pixelsByMarker[Markers[1]] > 100, c.minusXDrawn) << c.flags << " " << c.yaw;
        EXPECT_EQ(engine.polygonCounter - counted, 2);  // culled faces are counted too
    }
    shape->Release();
}

TEST_F(DrawTest, GroundFacesAreCutAlongTheTerrainAndLifted) {
    // A level quad over two terrain cells, taking the ground path; its corners follow the
    // ground, so the vertices made by the cuts are laid on it plus the lift: the ground lift
    // for blob shadows, the road lift otherwise.
    auto* shape = new Shape;
    shape->engine = engine_;
    // No corner lies on a cut (x = 50, or a diagonal x + z = 50 or 100).
    // clang-format off
    ShapeVertex v[4] = {{10, 0, 5, VertexOnSurface}, {10, 0, 30, VertexOnSurface},
                        {90, 0, 30, VertexOnSurface}, {90, 0, 5, VertexOnSurface}};
    // clang-format on
    Vector3 n{0, -1, 0};
    Face face;
    face.texture = engine_->GetTextureBank()->Load("data\\default.pac");
    face.n = 4;
    for (int k = 0; k < 4; ++k) face.corners[k] = {k, 0, float(k >= 2), float(k == 1 || k == 2)};
    shape->SetVertices(v, 4, &n, 1);
    shape->SetFaces(&face, 1);
    ReleaseTextureRef(engine_, face.texture);
    shape->CalculateBounds();

    CountingEngine engine(*engine_);
    World world(&engine);
    // The first flag set has no BlobShadow and expects the road lift; the second has BlobShadow
    // and expects the ground lift.
    for (uint32_t flags : {0x2000042u, 0x40042u | BlobShadow}) {
        shape->SetFlags(flags);
        const float lift = (flags & BlobShadow) ? engine.GetGroundLift() : engine.GetRoadLift();
        engine.BeginFrame();
        engine.triangles.clear();
        // A pitch of 1.35 looks almost straight down, so the whole quad lies in view.
        DrawModelView(engine, world, *shape, {0.3f, 1.35f});
        engine.EndFrame();
        ASSERT_GE(engine.triangles.size(), 4u) << std::hex << flags;
        int cut = 0;
        for (const auto& t : engine.triangles)
            for (const PolyVertex& p : t) {
                // The triangle vertices are in view space; viewToWorld maps them back so their
                // heights can be compared in world units.
                Vector3 w = TransformPoint(world.viewToWorld, {p.x, p.y, p.z});
                // A vertex counts as an original corner when it lies within 0.01 of x in {10, 90}
                // and z in {5, 30}; corners are expected at height 0, and every other vertex comes
                // from a cut and must sit at the lift.
                const bool corner = (std::fabs(w.x - 10) < 0.01f || std::fabs(w.x - 90) < 0.01f) &&
                                    (std::fabs(w.z - 5) < 0.01f || std::fabs(w.z - 30) < 0.01f);
                if (corner) {
                    EXPECT_NEAR(w.y, 0, 0.01f);
                } else {
                    ++cut;
                    EXPECT_NEAR(w.y, lift, 0.01f) << std::hex << flags;
                }
            }
        EXPECT_GT(cut, 0);
    }
    shape->Release();
}

// Counts the pixels in [x0,x1) by [y0,y1) that differ from clear; rows start colourPitch bytes
// apart, so any padding at row ends is skipped, and each pixel is 16 bits.
int64_t CoveredPixels(const FrameBuffer& frame, int x0, int y0, int x1, int y1, uint16_t clear) {
    int64_t covered = 0;
    for (int y = y0; y < y1; ++y) {
        const auto* row = reinterpret_cast<const uint16_t*>(
            reinterpret_cast<const uint8_t*>(frame.colour) + size_t(y) * frame.colourPitch);
        for (int x = x0; x < x1; ++x) covered += row[x] != clear;
    }
    return covered;
}

TEST_F(DrawTest, HelicopterSilhouetteCoversTheMiddle) {
    auto* heli = new Shape;
    heli->Load(engine_, "data3d\\cobra 01.p3d");
    // Vertices up to index 134 are read below, so at least 135 are needed.
    ASSERT_GE(heli->nVertices, 135);
    World world(engine_);
    // The clear colour depends on the engine's pixel format, so the coverage counts work for any
    // format.
    const uint16_t clear = EngineDD::ClearColour(engine_->pixelFormat);
    for (const ModelViewAngle& angle : StandardViewAngles()) {
        engine_->BeginFrame();
        DrawModelView(*engine_, world, *heli, angle);
        const FrameBuffer& frame = engine_->frameBuffer;
        // The 20 x 10 box at the screen centre must be over a third covered (over 66 pixels); the
        // whole frame must cover more than 480 and fewer than 14400 of its 19200 pixels.
        int64_t middle = CoveredPixels(frame, 70, 55, 90, 65, clear);
        int64_t all = CoveredPixels(frame, 0, 0, 160, 120, clear);
        engine_->EndFrame();
        EXPECT_GT(middle, 20 * 10 / 3) << angle.yaw;
        EXPECT_GT(all, 160 * 120 / 40) << angle.yaw;
        EXPECT_LT(all, 160 * 120 * 3 / 4) << angle.yaw;
    }
    // The rotor tips: 127..130 in one horizontal plane around the mast, 131..134 in a
    // vertical plane across x.
    float y = heli->vertices[127].y;
    for (int i = 128; i <= 130; ++i) EXPECT_FLOAT_EQ(heli->vertices[i].y, y);
    float x = heli->vertices[131].x;
    for (int i = 132; i <= 134; ++i) EXPECT_FLOAT_EQ(heli->vertices[i].x, x);
    heli->Release();
}

TEST_F(DrawTest, EveryDefaultShapeLoadsAndDraws) {
    // Each shape must load with faces and a radius above 0.5, and cover over 200 pixels from the
    // first standard view angle.
    const char* names[] = {"data3d\\cobra 01.p3d", "data3d\\tank.p3d", "data3d\\kursor.p3d",
                           "data3d\\mrak1.p3d", "data3d\\mrak2.p3d", "data3d\\mrak3.p3d",
                           "data3d\\mrak4.p3d", "data3d\\spruce.p3d", "data3d\\oak.p3d",
                           "data3d\\birch.p3d", "data3d\\poplar.p3d", "data3d\\bush1.p3d",
                           "data3d\\bush2.p3d", "data3d\\rock1.p3d", "data3d\\rock2.p3d",
                           "data3d\\boulder.p3d", "data3d\\cottage.p3d", "data3d\\house2.p3d",
                           "data3d\\townhouse.p3d", "data3d\\barn.p3d", "data3d\\shed.p3d",
                           "data3d\\silo.p3d", "data3d\\church.p3d", "data3d\\watchtower.p3d",
                           "data3d\\fence.p3d", "data3d\\stonewall.p3d"};
    World world(engine_);
    const uint16_t clear = EngineDD::ClearColour(engine_->pixelFormat);
    for (const char* name : names) {
        auto* shape = new Shape;
        shape->Load(engine_, name);
        EXPECT_GT(shape->nFaces, 0) << name;
        EXPECT_GT(shape->radius, 0.5f) << name;
        engine_->BeginFrame();
        DrawModelView(*engine_, world, *shape, StandardViewAngles()[0]);
        int64_t all = CoveredPixels(engine_->frameBuffer, 0, 0, 160, 120, clear);
        engine_->EndFrame();
        EXPECT_GT(all, 200) << name;
        shape->Release();
    }
}

TEST_F(DrawTest, FacesShareTheirTexturesInTheBank) {
    // A short-variant file: one face without a texture name, one naming the default.
    Bytes file;
    // After the tag come the counts the data below follows: three vertices of three floats each,
    // one normal and two faces.
    file.Text("SP3D").Le32(3).Le32(1).Le32(2);
    for (float c : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, 1.f}) file.F32(c);
    for (float c : {0.f, -1.f, 0.f}) file.F32(c);
    for (const char* name : {"", "data\\default.pac"}) {
        // Each face has a 32-byte padded texture name and a count, followed by corner records of a
        // vertex index, a normal index and two coordinates.
        file.Padded(name, 32).Le32(3);
        for (int k = 0; k < 4; ++k) file.Le32(uint32_t(k % 3)).Le32(0).F32(0).F32(0);
    }
    const std::vector<uint8_t>& bytes = file.bytes;
    // mkstemp replaces the X's to make a unique file; it is unlinked as soon as Load has read it.
    char path[] = "/tmp/ostrel-share-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    close(fd);

    TextBankRamp& bank = *engine_->GetTextureBank();
    auto* shape = new Shape;
    shape->Load(engine_, path);
    unlink(path);
    ASSERT_EQ(shape->nFaces, 2);
    ASSERT_NE(shape->faces[0].texture, nullptr);
    EXPECT_EQ(shape->faces[0].texture, shape->faces[1].texture);
    // The face with an empty name ends up with the same bank texture as the one naming the
    // default.
    EXPECT_STREQ(shape->faces[0].texture->Name(), "data\\default.pac");
    const int32_t slot = shape->faces[0].texture->Slot();
    // The copy adds one reference per face (two), which its Release gives back; releasing the
    // original then drops its own two, ending two below before.
    const int32_t before = bank.RefCount(slot);
    Shape* copy = new Shape(*shape);
    EXPECT_EQ(bank.RefCount(slot), before + 2);
    copy->Release();
    EXPECT_EQ(bank.RefCount(slot), before);
    shape->Release();
    EXPECT_EQ(bank.RefCount(slot), before - 2);
}

}  // namespace
