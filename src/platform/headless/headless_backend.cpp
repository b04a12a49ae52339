// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdlib>
#include <deque>

#include "core/report_error.h"
#include "platform/frame_store.h"
#include "platform/headless/headless.h"
#include "platform/mixer.h"

namespace platform {

// Every headless class reads and writes this one function-local static, built on first call. A
// test sets time, keys, mouse and callbacks here and the backend objects see them. It outlives any
// one backend, so it is kept across Stop and Start.
HeadlessControl& Headless() {
    static HeadlessControl control;
    return control;
}

namespace {

class HeadlessClock : public Clock {
public:
    // Time is whatever the control holds. In this file it only moves when YieldUntil jumps ahead
    // or when a present adds msPerPresent.
    uint32_t TimeMs() override { return Headless().timeMs; }
    void YieldUntil(uint32_t deadlineMs) override {
        // The difference is read as signed 32 bits so the comparison survives the wrap at 2^32.
        // With timeMs 0xFFFFFFF0 and a deadline of 0x10 the difference is 32, so the clock jumps
        // forward. A deadline already passed gives a negative difference and time stays put.
        if (int32_t(deadlineMs - Headless().timeMs) > 0) Headless().timeMs = deadlineMs;
    }
};

class HeadlessWindow : public Window {
public:
    bool Create(bool fullScreen, int32_t width, int32_t height) override {
        exists_ = true;
        Headless().fullScreen = fullScreen;
        // A placement set before Create keeps its size; otherwise the requested size becomes the
        // windowed placement.
        if (!placementSet_) placement_.size = {width, height};
        // Create reaches the procedure synchronously, before ActivateApp is even queued, so the
        // handler always sees Create first.
        Send({MessageKind::Create});
        // A new top-level window makes the application the active one.
        Post({MessageKind::ActivateApp, 1});
        return true;
    }
    bool Exists() const override { return exists_; }
    void Post(const Message& message) override { queue_.push_back(message); }
    // Messages come out in the order they were posted.
    bool Peek(Message& message) override {
        if (queue_.empty()) return false;
        message = queue_.front();
        queue_.pop_front();
        return true;
    }
    void Wait() override {
        // Nothing outside the program can post here: a test may, through onIdle. Without
        // it a wait would never end, so it returns and the caller's loop runs on.
        if (queue_.empty() && Headless().onIdle) Headless().onIdle();
    }
    void SetCursorVisible(bool visible) override {
        HeadlessControl& control = Headless();
        // cursorChanges counts only real switches: hiding a cursor that is already hidden adds
        // nothing.
        if (control.cursorVisible != visible) ++control.cursorChanges;
        control.cursorVisible = visible;
    }
    // No dialog is shown here, and caption and text are dropped.
    void ShowMessageBox(const char*, const char*) override {}
    void SetFullScreen(bool fullScreen) override { Headless().fullScreen = fullScreen; }
    bool IsFullScreen() const override { return Headless().fullScreen; }
    void SetWindowedPlacement(const WindowPlacement& placement) override {
        placement_ = placement;
        placementSet_ = true;
    }
    bool CurrentPlacement(WindowPlacement& placement) const override {
        if (!exists_ || Headless().fullScreen) return false;
        placement = placement_;
        return true;
    }

private:
    bool exists_ = false;
    WindowPlacement placement_;
    bool placementSet_ = false;
    std::deque<Message> queue_;
};

class HeadlessDisplay : public MemoryFrameDisplay {
public:
    Size DesktopSize() const override { return Headless().desktop; }
    std::vector<Size> EnumerateModes() const override { return OfferedModes(DesktopSize()); }
    // Any positive size is accepted whatever the desktop size, and the full-screen flag is
    // ignored.
    bool SetMode(int32_t width, int32_t height, bool) override {
        if (width <= 0 || height <= 0) return false;
        AllocateBuffers(width, height);
        return true;
    }
    void ReleaseMode() override { ReleaseBuffers(); }
    void SetPresentation(const Presentation& presentation) override { Headless().presentation = presentation; }
    // The sound of the frame just shown, mixed on the virtual clock.
    void MixVirtualTime(uint32_t ms) {
        mixedMs_ += ms;
        // due is recomputed from the running total, so truncation never accumulates. At 22050
        // frames a second with 16 ms presents, the first call renders 352 frames (352.8 truncated)
        // and the second 705 - 352 = 353.
        const uint64_t due = mixedMs_ * OutputFramesPerSecond / MsPerSecond;
        // Without an audio object the frames are not rendered but are still counted as done, so
        // audio set later does not catch up on them.
        if (Get().audio) Get().audio->RenderOffline(int32_t(due - mixedFrames_));
        mixedFrames_ = due;
    }
    void Present() override {
        HeadlessControl& control = Headless();
        // The frame is copied out only for someone who looks at it: a timedemo's present
        // stays as cheap as a page flip.
        const bool watched = control.keepFrames || control.keepLastFrame || control.onPresent;
        // lastFrame is rewritten only by watched presents; an unwatched present leaves the
        // previous picture in place.
        PresentedFrame& frame = control.lastFrame;
        if (watched) {
            frame.width = FrameSize().width;
            frame.height = FrameSize().height;
            frame.pixels.assign(Colour(), Colour() + size_t(frame.width) * size_t(frame.height));
        }
        if (control.keepFrames) control.frames.push_back(frame);
        // Each present advances the virtual clock and mixes exactly that much sound, keeping time
        // and audio in step with frames. onPresent runs after both, so it sees the new count and
        // time.
        ++control.presentCount;
        control.timeMs += control.msPerPresent;
        MixVirtualTime(control.msPerPresent);
        if (control.onPresent) control.onPresent(frame);
    }

private:
    static constexpr uint64_t MsPerSecond = 1000;
    uint64_t mixedMs_ = 0;
    uint64_t mixedFrames_ = 0;
};

class HeadlessInput : public Input {
public:
    // Acquiring always succeeds; the assignment's value is returned.
    bool AcquireKeyboard() override { return keyboardAcquired_ = true; }
    void UnacquireKeyboard() override { keyboardAcquired_ = false; }
    bool AcquireMouse() override { return mouseAcquired_ = true; }
    void UnacquireMouse() override { mouseAcquired_ = false; }
    bool ReadKeyboard(uint8_t keys[256]) override {
        if (!keyboardAcquired_) return false;
        for (int i = 0; i < 256; ++i) keys[i] = Headless().keys[i];
        return true;
    }
    bool ReadMouse(int32_t& dx, int32_t& dy, bool& button0, bool& button1) override {
        if (!mouseAcquired_) return false;
        HeadlessControl& control = Headless();
        dx = control.mouseDX;
        dy = control.mouseDY;
        button0 = control.mouseButton0;
        button1 = control.mouseButton1;
        // Motion is relative: it is cleared once read, so each read returns the movement since the
        // last one, while the buttons stay as the test set them.
        control.mouseDX = control.mouseDY = 0;
        // Bits 0 and 1 come from the two buttons just read, and higher bits from mouseOtherButtons
        // with its own low two bits masked off. For example, the right button held with other
        // buttons 0b10101 gives 0b10110.
        buttonsHeld_ = (button0 ? 1u : 0u) | (button1 ? 2u : 0u) | (control.mouseOtherButtons & ~3u);
        return true;
    }
    uint32_t MouseButtonsHeld() const override { return buttonsHeld_; }
    bool ReadController(ControllerState& state) override {
        // A controller is reported only while the control holds one, and its whole state is copied
        // out.
        if (!Headless().controller) return false;
        state = *Headless().controller;
        return true;
    }

private:
    bool keyboardAcquired_ = false;
    bool mouseAcquired_ = false;
    uint32_t buttonsHeld_ = 0;
};

}  // namespace

void StartHeadless(Backend& backend) {
    backend.headless = true;
    // Lets a run without a screen offer the modes of a bigger one (timing 4K, say).
    if (const char* desktop = getenv("OSTREL_DESKTOP"))
        if (!ParseDesktopSize(desktop, Headless().desktop))
            ReportError("OSTREL_DESKTOP=%s is not a desktop size: write it as WxH, for example 3840x2160.", desktop);
    backend.clock = std::make_unique<HeadlessClock>();
    backend.window = std::make_unique<HeadlessWindow>();
    backend.display = std::make_unique<HeadlessDisplay>();
    // On-demand pacing means sound is mixed only when a present calls RenderOffline on the virtual
    // clock, and stream feeders can register.
    backend.audio = std::make_unique<Mixer>(true, MixPacing::OnDemand);
    // With withoutInputDevices, backend.input stays empty, as on a machine with no input devices.
    if (!Headless().withoutInputDevices) backend.input = std::make_unique<HeadlessInput>();
}

}  // namespace platform
