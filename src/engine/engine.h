// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "raster/frame_buffer.h"

struct PolyVertex;
struct PacLevel;
class TextBankRamp;
class TriangleSink;
namespace platform {
struct Message;
}

struct DisplayMode {
    int32_t width = 0;
    int32_t height = 0;
};

// The display engine as every other subsystem sees it. The virtual operations keep this
// order; the comments give each one's slot.
class Engine {
public:
    virtual ~Engine() = default;                                     // 0
    virtual void BeginFrame() = 0;                                   // 1 clear and lock
    virtual uint32_t EndFrame() = 0;                                 // 2 text, unlock, present
    virtual void OnMinimize() = 0;                                   // 3
    virtual void OnRestore() = 0;                                    // 4
    virtual void PrepareShutdown() {}                                // 5
    virtual void ShowPicture(const uint16_t* pixels555) = 0;         // 6
    virtual void SetFogColor(const float* rgba) = 0;                 // 7
    virtual bool SetDisplayMode(int32_t width, int32_t height) = 0;  // 8
    // 9: a copy of the mode list ending with a (0, 0) entry, or null when there is none.
    virtual std::unique_ptr<DisplayMode[]> GetDisplayModes() = 0;
    virtual int32_t DrawTriangle(const PolyVertex& a, const PolyVertex& b, const PolyVertex& c,
                                 const PacLevel& level, int32_t faceFlags) = 0;  // 10
    virtual TextBankRamp* GetTextureBank() = 0;                                  // 11
    virtual int32_t UsesIntensityLighting() = 0;                                 // 12
    virtual float GetGroundLift() = 0;                                           // 13
    virtual float GetRoadLift() = 0;                                             // 14
    virtual bool DrawShadowsFirst() = 0;                                         // 15
    virtual bool SortByShape() = 0;                                              // 16
    virtual void SetDepthBias(int32_t bias) = 0;                                 // 17
    virtual int32_t GetWidth() = 0;                                              // 18
    virtual int32_t GetHeight() = 0;                                             // 19
    virtual int32_t GetTimeSincePresent() = 0;                                   // 20
    virtual bool FilterMessage(const platform::Message&) { return true; }        // 21
    // Beyond the fixed slots. Between frames: runs job(part, parts) for every part, one part
    // on each render thread, and returns when all are done.
    virtual void RunOnRenderThreads(const std::function<void(int32_t part, int32_t parts)>& job) { job(0, 1); }

    bool showFps = false;
    int32_t polygonCounter = 0;
    int32_t objectCounter = 0;
    float fogColor[4] = {0, 0, 0, 0};
    FrameBuffer frameBuffer;
    PixelFormat pixelFormat;
    int32_t depthBias = 0;
    TriangleSink* triangleSink = nullptr;  // sees every triangle drawn while set (frame dumps)
    int32_t textureBytesThisFrame = 0;
};
