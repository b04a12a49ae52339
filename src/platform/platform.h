// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The layer that stands where the window system, the display, the input devices and the
// system timer stood. Two backends implement it: SDL (a real window) and headless (frames
// kept in memory, a virtual clock; for tests, CI and benchmarks).
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/settings.h"
#include "platform/audio.h"

namespace platform {

enum class MessageKind {
    Create,
    Destroy,
    Close,
    ActivateApp,  // param: 1 active, 0 inactive
    SizeRestored,
    SizeMinimized,
    Move,
    KeyDown,          // param: virtual-key code
    SysCommand,       // param: system command
    MouseButtonDown,  // param: 0 left, 1 right, 2 middle, 3 and 4 the side buttons; at x, y
    MouseMove,        // the pointer (not captured) at x, y
    MouseWheel,       // param: steps, up positive
    EnterMenuLoop,
    ExitMenuLoop,
    Quit,  // param: exit code
};

struct Message {
    MessageKind kind;
    int32_t param = 0;
    // KeyDown from a device: the key's code in the keyboard state, by its place on the
    // keyboard (0 for key-downs the program posts itself), so that bindings can turn it into
    // the key it stands for.
    uint8_t keyCode = 0;
    // Where the pointer is, in pixels of the frame (mouse messages).
    int32_t x = 0, y = 0;
};

// Virtual-key codes carried by KeyDown.
constexpr int32_t VkTab = 0x09;
constexpr int32_t VkReturn = 0x0D;
constexpr int32_t VkPrior = 0x21;  // Page Up
constexpr int32_t VkNext = 0x22;   // Page Down
constexpr int32_t VkDelete = 0x2E;
constexpr int32_t VkEscape = 0x1B;
constexpr int32_t VkLeft = 0x25;
constexpr int32_t VkUp = 0x26;
constexpr int32_t VkRight = 0x27;
constexpr int32_t VkDown = 0x28;
constexpr int32_t VkF = 0x46;
constexpr int32_t VkH = 0x48;
constexpr int32_t VkI = 0x49;
constexpr int32_t VkR = 0x52;
constexpr int32_t VkU = 0x55;
constexpr int32_t VkV = 0x56;
constexpr int32_t VkF9 = 0x78;
constexpr int32_t VkF10 = 0x79;
// Alt+Enter: Return pressed while an Alt key is held.
constexpr int32_t VkAltReturn = 0x10D;
constexpr int32_t VkF11 = 0x7A;
constexpr int32_t VkF12 = 0x7B;

struct Size {
    int32_t width = 0;
    int32_t height = 0;
};

// Where a window (not full screen) goes: its client size, and its position or the centre.
struct WindowPlacement {
    Size size{640, 480};
    bool centred = true;
    int32_t x = 0, y = 0;
};

// How the back buffer reaches the screen.
struct Presentation {
    bool vsync = false;  // each present waits for the screen's refresh
    Scaling scaling = Scaling::Aspect;
    bool smooth = false;  // filtered rather than nearest pixels
};

// The one top-level window and its message queue. Messages are handed to the procedure set
// with SetProcedure: synchronously by Send (and by Create for the Create message), and by
// Dispatch for messages taken from the queue.
class Window {
public:
    using Procedure = std::function<void(const Message&)>;
    virtual ~Window() = default;

    void SetProcedure(Procedure procedure) { procedure_ = std::move(procedure); }
    void Send(const Message& message) {
        if (procedure_) procedure_(message);
    }
    void Dispatch(const Message& message) { Send(message); }

    // Creates the window (full screen over the desktop, or a client area of the given size)
    // and sends Create. False when no window could be made.
    virtual bool Create(bool fullScreen, int32_t width, int32_t height) = 0;
    virtual bool Exists() const = 0;
    virtual void Post(const Message& message) = 0;
    virtual bool Peek(Message& message) = 0;  // takes one message without waiting
    virtual void Wait() = 0;                  // blocks until a message is waiting
    virtual void SetCursorVisible(bool visible) = 0;
    // Full screen over the desktop, or a window at the windowed placement.
    virtual void SetFullScreen(bool fullScreen) = 0;
    virtual bool IsFullScreen() const = 0;
    // The placement used when the window is made or leaves full screen (a window of the
    // requested size, centred, until set).
    virtual void SetWindowedPlacement(const WindowPlacement& placement) = 0;
    // Where the window is now, while it is a window; false in full screen or with none.
    virtual bool CurrentPlacement(WindowPlacement& placement) const = 0;
    // The window's icon: size x size RGBA pixels, rows from the top. Ignored without a window.
    virtual void SetIcon(int32_t /*size*/, const std::vector<uint8_t>& /*rgba*/) {}
    // A message box when a display exists and dialogs are allowed; stderr gets the text anyway.
    virtual void ShowMessageBox(const char* caption, const char* text) = 0;

private:
    Procedure procedure_;
};

// The 16-bit back buffer, the 32-bit depth buffer and the present.
class Display {
public:
    virtual ~Display() = default;
    virtual Size DesktopSize() const = 0;
    // The modes offered for full screen, in enumeration order.
    virtual std::vector<Size> EnumerateModes() const = 0;
    // Creates back and depth buffers of this size; full screen scales them to the desktop.
    virtual bool SetMode(int32_t width, int32_t height, bool fullScreen) = 0;
    virtual void ReleaseMode() = 0;
    virtual uint32_t RedMask() const = 0;
    virtual uint32_t GreenMask() const = 0;
    virtual uint32_t BlueMask() const = 0;
    virtual uint16_t* Colour() = 0;  // null when no mode is set
    virtual int32_t* Depth() = 0;
    virtual Size FrameSize() const = 0;
    virtual int32_t ColourPitch() const = 0;
    virtual int32_t DepthPitch() const = 0;
    // Shows the back buffer, scaled to the window as the presentation says.
    virtual void Present() = 0;
    // Kept across mode changes; takes effect at the next present.
    virtual void SetPresentation(const Presentation& presentation) = 0;
};

// A game controller in the common layout (two sticks, two triggers, shoulder buttons, a
// D-pad, face buttons and Start).
struct ControllerState {
    static constexpr int32_t AxisMax = 32767;  // sticks run -32768..32767, triggers 0..32767
    int32_t leftX = 0;                         // right is positive
    int32_t leftY = 0;                         // down (pulled back) is positive
    int32_t rightX = 0;
    int32_t rightY = 0;
    int32_t leftTrigger = 0;
    int32_t rightTrigger = 0;
    bool leftShoulder = false;
    bool rightShoulder = false;
    bool dpadUp = false;
    bool dpadDown = false;
    bool dpadLeft = false;
    bool dpadRight = false;
    bool south = false;  // the lowest face button
    bool east = false;
    bool west = false;
    bool north = false;
    bool back = false;
    bool leftStick = false;  // the sticks pressed in
    bool rightStick = false;
    bool start = false;
};

// Keyboard (256-byte state by key code, high bit = down), relative mouse and game controllers.
class Input {
public:
    virtual ~Input() = default;
    virtual bool AcquireKeyboard() = 0;
    virtual void UnacquireKeyboard() = 0;
    virtual bool AcquireMouse() = 0;
    virtual void UnacquireMouse() = 0;
    virtual bool ReadKeyboard(uint8_t keys[256]) = 0;
    virtual bool ReadMouse(int32_t& dx, int32_t& dy, bool& button0, bool& button1) = 0;
    // Every mouse button held at the last successful ReadMouse, bit n for button n (0 left,
    // 1 right, 2 middle, 3 and 4 the side buttons).
    virtual uint32_t MouseButtonsHeld() const { return 0; }
    // The state of the first game controller plugged in; false when none is.
    virtual bool ReadController(ControllerState& /*state*/) { return false; }
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual uint32_t TimeMs() = 0;  // milliseconds of a steady clock, wrapping at 2^32
    // Gives up the rest of the time slice while waiting for a deadline; the headless clock
    // jumps to the deadline instead.
    virtual void YieldUntil(uint32_t deadlineMs) = 0;
};

struct Backend {
    std::unique_ptr<Clock> clock;
    std::unique_ptr<Window> window;
    std::unique_ptr<Display> display;
    std::unique_ptr<Input> input;
    std::unique_ptr<Audio> audio;  // always present: a real device or the silent null device
    bool headless = false;
};

// Starts the chosen backend; the SDL backend ends the program with a clear message when no
// real display is available.
void Start(bool headless);
void Stop();
Backend& Get();
inline uint32_t TimeMs() { return Get().clock->TimeMs(); }

// True when message boxes must not be shown (headless runs, OSTREL_NO_DIALOGS).
bool DialogsSuppressed();
// The pixel layout asked for: RGB565 unless OSTREL_PIXEL_FORMAT=rgb555.
bool UseRgb555();
// The modes offered for full screen: the classic sizes, then the common 16:9 and 16:10 sizes,
// each up to the desktop size, then the desktop size itself.
std::vector<Size> OfferedModes(Size desktop);
// A desktop size written "WxH" (OSTREL_DESKTOP); false when the text is not one.
constexpr int32_t MinDesktopSide = 16;
constexpr int32_t MaxDesktopSide = 16384;
bool ParseDesktopSize(const char* text, Size& size);

}  // namespace platform
