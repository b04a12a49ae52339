// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/engine_dd.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/report_error.h"
#include "core/settings.h"
#include "engine/font.h"
#include "engine/picture.h"
#include "engine/text_panel.h"
#include "platform/platform.h"
#include "textures/texture_bank.h"

EngineDD::EngineDD() {
    // This engine draws neither shadows nor reflections, whatever the settings say.
    settings.shadows = 0;
    settings.reflections = 0;
}

EngineDD::~EngineDD() = default;

platform::Display& EngineDD::Display() { return *platform::Get().display; }

// Takes the channel masks and size of the display's current buffers. A mask that is zero or wider
// than 16 bits, or a non-positive size, goes to ReportError.
void EngineDD::AnalysePixelFormat() {
    platform::Display& display = Display();
    const uint32_t masks[3] = {display.RedMask(), display.GreenMask(), display.BlueMask()};
    for (uint32_t mask : masks)
        if (mask == 0 || mask > 0xFFFF) ReportError("Only 16-bit modes supported.");
    pixelFormat = PixelFormat::FromMasks(masks[0], masks[1], masks[2]);
    const platform::Size size = display.FrameSize();
    if (size.width <= 0 || size.height <= 0) ReportError("GetSurfaceDesc failed.");
    frameWidth_ = size.width;
    frameHeight_ = size.height;
}

uint16_t EngineDD::ClearColour(const PixelFormat& format) {
    auto channel = [](int32_t maximum, float fraction) {
        // Rounds maximum times fraction to the nearest integer and clamps it to the channel's
        // range; for maxima 31, 63 and 31 that gives 16, 50 and 28.
        return std::clamp(int32_t(lrintf(float(maximum) * fraction)), 0, maximum);
    };
    return format.Pack(channel(format.redMax, 0.5f), channel(format.greenMax, 0.8f),
                       channel(format.blueMax, 0.9f));
}

void EngineDD::BeginFrame() {
    LockFrame();
    // Every frame starts with all of its rows cleared to the sky colour.
    ClearFrameRows(frameBuffer, 0, frameHeight_, ClearColour(pixelFormat));
}

void EngineDD::LockFrame() {
    platform::Display& display = Display();
    uint16_t* colour = display.Colour();
    int32_t* depth = display.Depth();
    // Depth is checked before colour, so a display missing both reports the z-buffer.
    if (!depth) ReportError("Cannot lock z-buffer.");
    if (!colour) ReportError("Cannot lock Back Buffer.");
    frameBuffer.colour = colour;
    frameBuffer.depth = depth;
    frameBuffer.width = frameWidth_;
    frameBuffer.height = frameHeight_;
    frameBuffer.colourPitch = display.ColourPitch();
    frameBuffer.depthPitch = display.DepthPitch();
    locked_ = true;
    // The count of texture bytes restarts with each locked frame.
    textureBytesThisFrame = 0;
}

void EngineDD::FormatFps(int32_t fps100, char (&text)[16]) {
    snprintf(text, sizeof text, "%2d.%02d", fps100 / 100, fps100 % 100);
}

uint32_t EngineDD::EndFrame() {
    // Overlays, menu and text are drawn only while the frame is locked; an EndFrame without a
    // BeginFrame still presents and counts the frame.
    if (locked_) {
        if (drawOverlay) drawOverlay(*this);
        if (drawMenu) drawMenu(*this);
        if (showFps) DrawFrameRateText();
        DrawNotice();
        frameBuffer.colour = nullptr;
        frameBuffer.depth = nullptr;
        locked_ = false;
    }
    Present();
    ++frameCount_;
    const uint32_t now = FrameClockNow();
    presentTime_ = now;
    // Unsigned differences keep working across a clock wrap. Example: 30 frames over 600 ms give
    // 30 * 100000 / 600 = 5000, drawn as "50.00".
    if (now - lastFpsTime_ > 500) {
        fps100_ = int32_t(uint32_t(frameCount_ - framesAtLastFps_) * 100000u / (now - lastFpsTime_));
        framesAtLastFps_ = frameCount_;
        lastFpsTime_ = now;
    }
    // The time kept for GetTimeSincePresent comes from the platform clock, not from frameClockMs.
    lastPresentTime_ = platform::TimeMs();
    return lastPresentTime_;
}

Font& EngineDD::TextFont() {
    if (!font_) {
        font_ = std::make_unique<Font>();
        LoadFont(*font_, "fonts\\arial12.pft", GetTextureBank()->Heap());
    }
    return *font_;
}

void EngineDD::DrawFrameRateText() {
    char text[16];
    FormatFps(fps100_, text);
    TextFont().DrawText(text, frameBuffer, 4, 4, -1);
}

void EngineDD::ShowNotice(const std::string& text, uint32_t durationMs) {
    notice_ = text;
    noticeStart_ = FrameClockNow();
    noticeDuration_ = durationMs;
}

void EngineDD::DrawNotice() {
    if (notice_.empty()) return;
    // Expiry is judged on the frame clock, so the notice is cleared on the first frame drawn after
    // its duration has passed.
    if (FrameClockNow() - noticeStart_ >= noticeDuration_) {
        notice_.clear();
        return;
    }
    const int32_t scale = UiScale();
    const int32_t margin = 4 * scale;
    const Font& font = TextFont();
    // The text starts margin pixels from the left, and its glyph rows end margin plus noticeLift
    // pixels above the bottom of the frame.
    font.DrawScaledText(notice_.c_str(), frameBuffer, margin,
                        frameHeight_ - noticeLift - font.GlyphHeight() * scale - margin, scale, 0xFFFF);
}

int32_t EngineDD::UiScale() const { return UiScaleFor(uiScaleSetting, frameHeight_); }

void EngineDD::Present() { Display().Present(); }

uint32_t EngineDD::FrameClockNow() const { return frameClockMs ? frameClockMs() : platform::TimeMs(); }

int32_t EngineDD::GetTimeSincePresent() { return int32_t(platform::TimeMs() - lastPresentTime_); }

void EngineDD::ShowPicture(const uint16_t* pixels555) {
    ShowPicture(pixels555, frameWidth_, frameHeight_);
}

void EngineDD::ShowPicture(const uint16_t* pixels555, int32_t width, int32_t height) {
    platform::Display& display = Display();
    if (!display.Colour()) return;  // nothing to lock: show nothing
    // Draws straight into the display's colour buffer without LockFrame; this frame has no depth
    // buffer and uses the stored frame size.
    FrameBuffer frame;
    frame.colour = display.Colour();
    frame.width = frameWidth_;
    frame.height = frameHeight_;
    frame.colourPitch = display.ColourPitch();
    ConvertPicture555(pixels555, width, height, frame, pixelFormat);
    Present();
}
