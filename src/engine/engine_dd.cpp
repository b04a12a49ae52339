#include "engine/engine_dd.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/report_error.h"
#include "core/settings.h"
#include "engine/font.h"
#include "engine/picture.h"
#include "platform/platform.h"
#include "textures/texture_bank.h"

EngineDD::EngineDD() {
    // This engine draws neither shadows nor reflections, whatever the settings say.
    settings.shadows = 0;
    settings.reflections = 0;
}

EngineDD::~EngineDD() = default;

platform::Display& EngineDD::Display() { return *platform::Get().display; }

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
        return std::clamp(int32_t(lrintf(float(maximum) * fraction)), 0, maximum);
    };
    return format.Pack(channel(format.redMax, 0.5f), channel(format.greenMax, 0.8f),
                       channel(format.blueMax, 0.9f));
}

void EngineDD::BeginFrame() {
    LockFrame();
    ClearFrameRows(frameBuffer, 0, frameHeight_, ClearColour(pixelFormat));
}

void EngineDD::LockFrame() {
    platform::Display& display = Display();
    uint16_t* colour = display.Colour();
    int32_t* depth = display.Depth();
    if (!depth) ReportError("Cannot lock z-buffer.");
    if (!colour) ReportError("Cannot lock Back Buffer.");
    frameBuffer.colour = colour;
    frameBuffer.depth = depth;
    frameBuffer.width = frameWidth_;
    frameBuffer.height = frameHeight_;
    frameBuffer.colourPitch = display.ColourPitch();
    frameBuffer.depthPitch = display.DepthPitch();
    locked_ = true;
    textureBytesThisFrame = 0;
}

void EngineDD::FormatFps(int32_t fps100, char (&text)[16]) {
    snprintf(text, sizeof text, "%2d.%02d", fps100 / 100, fps100 % 100);
}

uint32_t EngineDD::EndFrame() {
    if (locked_) {
        if (drawOverlay) drawOverlay(*this);
        DrawTextPanel();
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
    if (now - lastFpsTime_ > 500) {
        fps100_ = int32_t(uint32_t(frameCount_ - framesAtLastFps_) * 100000u / (now - lastFpsTime_));
        framesAtLastFps_ = frameCount_;
        lastFpsTime_ = now;
    }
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
    if (FrameClockNow() - noticeStart_ >= noticeDuration_) {
        notice_.clear();
        return;
    }
    constexpr int32_t Margin = 4;
    const Font& font = TextFont();
    font.DrawText(notice_.c_str(), frameBuffer, Margin,
                  frameHeight_ - noticeLift - font.GlyphHeight() - Margin, -1);
}

void EngineDD::ShowTextPanel(std::vector<std::string> lines, size_t marked) {
    panelLines_ = std::move(lines);
    panelMarked_ = marked;
}

void EngineDD::DrawTextPanel() {
    if (panelLines_.empty()) return;
    const std::vector<std::string>& lines = panelLines_;
    const size_t marked = panelMarked_;
    const PixelFormat& f = pixelFormat;
    const uint16_t halfMask = uint16_t(((f.redMax >> 1) << f.redShift) | ((f.greenMax >> 1) << f.greenShift) |
                                       ((f.blueMax >> 1) << f.blueShift));
    for (int32_t y = 0; y < frameHeight_; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(frameBuffer.colour) +
                                                ptrdiff_t(y) * frameBuffer.colourPitch);
        for (int32_t x = 0; x < frameWidth_; ++x) row[x] = uint16_t((row[x] >> 1) & halfMask);
    }
    constexpr int32_t Margin = 8;
    const Font& font = TextFont();
    const int32_t lineHeight = font.GlyphHeight() + 2;
    const size_t fitting = size_t(std::max(1, (frameHeight_ - 2 * Margin) / std::max(1, lineHeight)));
    size_t first = marked > fitting / 2 ? marked - fitting / 2 : 0;
    if (lines.size() > fitting)
        first = std::min(first, lines.size() - fitting);
    else
        first = 0;
    for (size_t i = first; i < lines.size() && i < first + fitting; ++i) {
        const std::string text = (i == marked ? "> " : "   ") + lines[i];
        font.DrawText(text.c_str(), frameBuffer, Margin, Margin + int32_t(i - first) * lineHeight, -1);
    }
}

void EngineDD::Present() { Display().Present(); }

uint32_t EngineDD::FrameClockNow() const { return frameClockMs ? frameClockMs() : platform::TimeMs(); }

int32_t EngineDD::GetTimeSincePresent() { return int32_t(platform::TimeMs() - lastPresentTime_); }

void EngineDD::ShowPicture(const uint16_t* pixels555) {
    ShowPicture(pixels555, frameWidth_, frameHeight_);
}

void EngineDD::ShowPicture(const uint16_t* pixels555, int32_t width, int32_t height) {
    platform::Display& display = Display();
    if (!display.Colour()) return;  // nothing to lock: show nothing
    FrameBuffer frame;
    frame.colour = display.Colour();
    frame.width = frameWidth_;
    frame.height = frameHeight_;
    frame.colourPitch = display.ColourPitch();
    ConvertPicture555(pixels555, width, height, frame, pixelFormat);
    Present();
}
