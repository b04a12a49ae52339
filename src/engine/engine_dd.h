// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"

class Font;
namespace platform {
class Display;
}

// The engine on the platform display: frame begin and end, presentation, the frame-rate
// counter and text, and picture display.
class EngineDD : public Engine {
public:
    EngineDD();
    ~EngineDD() override;

    void BeginFrame() override;
    uint32_t EndFrame() override;
    void OnMinimize() override {}
    void OnRestore() override {}
    void ShowPicture(const uint16_t* pixels555) override;
    void SetDepthBias(int32_t bias) override { depthBias = bias; }
    int32_t GetWidth() override { return frameWidth_; }
    int32_t GetHeight() override { return frameHeight_; }
    int32_t GetTimeSincePresent() override;
    // The clock of the frame-rate counter and of the notice line, in milliseconds; empty: the
    // platform's clock. A recorded or replayed run counts on its recorded time steps, so that
    // both come out the same on replay.
    std::function<uint32_t()> frameClockMs;

    // The frame clock now, in milliseconds (see frameClockMs).
    uint32_t FrameClockNow() const;
    // Shows a picture of any size centred in the frame, cut or padded.
    void ShowPicture(const uint16_t* pixels555, int32_t width, int32_t height);
    int32_t Fps100() const { return fps100_; }
    // The frame-rate text as drawn: "%2d.%02d".
    static void FormatFps(int32_t fps100, char (&text)[16]);
    // A line of text at the bottom left of the frames presented in the next `durationMs`
    // milliseconds; an empty text takes the current one away.
    void ShowNotice(const std::string& text, uint32_t durationMs);
    // The program's font, loaded on first use.
    Font& TextFont();
    // The factor of the overlays' text at the current frame size ("UI Scale"; 0: auto).
    int32_t uiScaleSetting = 0;
    int32_t UiScale() const;
    // Drawn into each frame once the scene is complete, before the frame-rate text and the
    // notice line; may set noticeLift to keep rows free below the notice.
    std::function<void(EngineDD&)> drawOverlay;
    int32_t noticeLift = 0;
    // Drawn after the overlay, over everything but the notice line: the menu while it is open.
    std::function<void(EngineDD&)> drawMenu;
    // The clear colour, light sky blue, in the given format.
    static uint16_t ClearColour(const PixelFormat& format);

protected:
    platform::Display& Display();
    // Reads the frame size and pixel format of the buffers just created.
    void AnalysePixelFormat();
    void Present();
    // Takes the display's buffers for the frame, without clearing them.
    void LockFrame();

    bool exclusive_ = false;

private:
    void DrawFrameRateText();
    void DrawNotice();

    bool locked_ = false;
    int32_t frameWidth_ = 0;
    int32_t frameHeight_ = 0;
    uint32_t lastPresentTime_ = 0;
    std::unique_ptr<Font> font_;
    int32_t fps100_ = 0;
    int32_t frameCount_ = 0;
    int32_t framesAtLastFps_ = 0;
    uint32_t lastFpsTime_ = 0;
    uint32_t presentTime_ = 0;
    std::string notice_;
    uint32_t noticeStart_ = 0;
    uint32_t noticeDuration_ = 0;
};
