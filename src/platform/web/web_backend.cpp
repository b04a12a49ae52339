// SPDX-License-Identifier: GPL-3.0-or-later
// The browser backend. Map: key codes by KeyboardEvent.code; WebClock (waits hand the page
// back); WebWindow (the page's events become messages); WebDisplay (the canvas); WebInput
// (keyboard state, pointer-lock motion, the Gamepad API); StartWeb.
#include "platform/web/web_backend.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <string_view>

#include "core/report_error.h"
#include "platform/frame_store.h"
#include "platform/key_codes.h"

extern "C" {
void ostrel_web_next_frame();
void ostrel_web_yield();
void ostrel_web_sleep(int32_t ms);
// rgba points at width × height packed pixels in this module's memory; scaling and smooth carry
// the Presentation settings as integers.
void ostrel_web_present(const uint32_t* rgba, int32_t width, int32_t height, int32_t scaling, int32_t smooth);
void ostrel_web_set_pointer_lock(int32_t locked);
void ostrel_web_set_full_screen(int32_t full);
int32_t ostrel_web_is_full_screen();
int32_t ostrel_web_page_visible();
void ostrel_web_set_cursor_visible(int32_t visible);
void ostrel_web_show_message(const char* caption, const char* text);
}

namespace platform {
namespace {

// Only mouse-downs are taken from the canvas, so a click elsewhere on the page presses nothing;
// ups and moves come from the whole window, so a release outside the canvas still clears its
// button.
constexpr const char* CanvasTarget = "#canvas";
// Without vsync (a timedemo) the program draws on, and the page is given back this often.
constexpr double YieldEveryMs = 50.0;

// A virtualKey of 0 means the key only changes the keyboard state and posts no KeyDown message.
struct KeyName {
    const char* code;  // KeyboardEvent.code
    uint8_t key;       // key code of the keyboard state
    int32_t virtualKey;
};

// Keys by their place on the keyboard, as the desktop's scancodes.
const KeyName keyNames[] = {
    {"Escape", KeyEscape, 0x1B},
    {"Digit1", Key1, '1'},
    {"Digit2", Key1 + 1, '2'},
    {"Digit3", Key1 + 2, '3'},
    {"Digit4", Key1 + 3, '4'},
    {"Digit5", Key1 + 4, '5'},
    {"Digit6", Key1 + 5, '6'},
    {"Digit7", Key1 + 6, '7'},
    {"Digit8", Key1 + 7, '8'},
    {"Digit9", Key1 + 8, '9'},
    {"Digit0", Key0, '0'},
    {"Minus", KeyMinus, 0},
    {"Equal", KeyEquals, 0},
    {"Backspace", KeyBackspace, 0},
    {"Tab", KeyTab, 0},
    {"KeyQ", KeyQ, 'Q'},
    {"KeyW", KeyW, 'W'},
    {"KeyE", KeyE, 'E'},
    {"KeyR", KeyR, 'R'},
    {"KeyT", KeyT, 'T'},
    {"KeyY", KeyY, 'Y'},
    {"KeyU", KeyU, 'U'},
    {"KeyI", KeyI, 'I'},
    {"KeyO", KeyO, 'O'},
    {"KeyP", KeyP, 'P'},
    {"BracketLeft", KeyLeftBracket, 0},
    {"BracketRight", KeyRightBracket, 0},
    {"Enter", KeyReturn, VkReturn},
    {"ControlLeft", KeyLeftCtrl, 0},
    {"KeyA", KeyA, 'A'},
    {"KeyS", KeyS, 'S'},
    {"KeyD", KeyD, 'D'},
    {"KeyF", KeyF, 'F'},
    {"KeyG", KeyG, 'G'},
    {"KeyH", KeyH, 'H'},
    {"KeyJ", KeyJ, 'J'},
    {"KeyK", KeyK, 'K'},
    {"KeyL", KeyL, 'L'},
    {"Semicolon", KeySemicolon, 0},
    {"Quote", KeyApostrophe, 0},
    {"Backquote", KeyGrave, 0},
    {"ShiftLeft", KeyLeftShift, 0},
    {"Backslash", KeyBackslash, 0},
    {"KeyZ", KeyZ, 'Z'},
    {"KeyX", KeyX, 'X'},
    {"KeyC", KeyC, 'C'},
    {"KeyV", KeyV, 'V'},
    {"KeyB", KeyB, 'B'},
    {"KeyN", KeyN, 'N'},
    {"KeyM", KeyM, 'M'},
    {"Comma", KeyComma, 0},
    {"Period", KeyPeriod, 0},
    {"Slash", KeySlash, 0},
    {"ShiftRight", KeyRightShift, 0},
    {"NumpadMultiply", KeyPadMultiply, 0},
    {"AltLeft", KeyLeftAlt, 0},
    {"Space", KeySpace, 0x20},
    {"CapsLock", KeyCapsLock, 0},
    {"F1", KeyF1, 0x70},
    {"F2", KeyF1 + 1, 0x71},
    {"F3", KeyF1 + 2, 0x72},
    {"F4", KeyF1 + 3, 0x73},
    {"F5", KeyF1 + 4, 0x74},
    {"F6", KeyF1 + 5, 0x75},
    {"F7", KeyF1 + 6, 0x76},
    {"F8", KeyF1 + 7, 0x77},
    {"F9", KeyF9, VkF9},
    {"F10", KeyF10, VkF10},
    {"Numpad7", KeyPad7, 0},
    {"Numpad8", KeyPad8, 0},
    {"Numpad9", KeyPad9, 0},
    {"NumpadSubtract", KeyPadMinus, 0},
    {"Numpad4", KeyPad4, 0},
    {"Numpad5", KeyPad5, 0},
    {"Numpad6", KeyPad6, 0},
    {"NumpadAdd", KeyPadPlus, 0},
    {"Numpad1", KeyPad1, 0},
    {"Numpad2", KeyPad2, 0},
    {"Numpad3", KeyPad3, 0},
    {"Numpad0", KeyPad0, 0},
    {"NumpadDecimal", KeyPadDecimal, 0},
    {"F11", KeyF11, VkF11},
    {"F12", KeyF12, VkF12},
    {"NumpadEnter", KeyPadEnter, VkReturn},
    {"ControlRight", KeyRightCtrl, 0},
    {"NumpadDivide", KeyPadDivide, 0},
    {"AltRight", KeyRightAlt, 0},
    {"Home", KeyHome, 0},
    {"ArrowUp", KeyUp, VkUp},
    {"PageUp", KeyPageUp, 0},
    {"ArrowLeft", KeyLeft, VkLeft},
    {"ArrowRight", KeyRight, VkRight},
    {"End", KeyEnd, 0},
    {"ArrowDown", KeyDown, VkDown},
    {"PageDown", KeyPageDown, 0},
    {"Insert", KeyInsert, 0},
    {"Delete", KeyDelete, 0},
};

// Linear search of the table; codes missing from it give nullptr, and OnKey then leaves those keys
// to the browser.
const KeyName* FindKey(const char* code) {
    for (const KeyName& name : keyNames)
        if (std::string_view(name.code) == code) return &name;
    return nullptr;
}

// What the page's events leave for the program: the keyboard state and the mouse motion
// (read by WebInput) and the messages (taken by WebWindow).
struct PageEvents {
    // Filled by the callbacks and by WebWindow::Post, emptied in order by WebWindow::Peek.
    std::deque<Message> queue;
    // Indexed by the table's key codes; each entry is KeyDownBit while held and 0 otherwise.
    uint8_t keys[256] = {};
    // Summed movement since ReadMouse last took and zeroed it.
    int32_t mouseDX = 0, mouseDY = 0;
    // Primary, secondary, then every other button sharing the third entry.
    bool buttons[3] = {};
    // Whether the page has focus and is visible; it starts false, so the first activation always
    // posts a message.
    bool active = false;
};

// A function-local static, so the state exists on first use from whichever callback or class
// reaches it first, and all of them share it.
PageEvents& Events() {
    static PageEvents events;
    return events;
}

void SetActive(bool active) {
    PageEvents& events = Events();
    // Only a change posts ActivateApp, so repeated focus or visibility events add no duplicate
    // messages.
    if (active == events.active) return;
    events.active = active;
    if (!active) {  // no key stays held while the page is away
        memset(events.keys, 0, sizeof events.keys);
        memset(events.buttons, 0, sizeof events.buttons);
    }
    events.queue.push_back({MessageKind::ActivateApp, active ? 1 : 0});
}

// Serves both keydown and keyup; any type other than keydown releases the key. Each keydown the
// browser sends, repeats included, posts KeyDown again.
EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* event, void*) {
    const KeyName* name = FindKey(event->code);
    if (!name) return EM_FALSE;
    PageEvents& events = Events();
    if (type == EMSCRIPTEN_EVENT_KEYDOWN) {
        events.keys[name->key] = KeyDownBit;
        // Enter and NumpadEnter both carry VkReturn, so Alt with either posts VkAltReturn in place
        // of VkReturn.
        if (name->virtualKey == VkReturn && event->altKey)
            events.queue.push_back({MessageKind::KeyDown, VkAltReturn});
        else if (name->virtualKey != 0)
            events.queue.push_back({MessageKind::KeyDown, name->virtualKey});
    } else {
        events.keys[name->key] = 0;
    }
    return EM_TRUE;  // the program's keys, not the browser's (F10, F11, Tab)
}

// Pointer-lock motion is summed, and EM_FALSE leaves the move to the browser as well.
EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* event, void*) {
    PageEvents& events = Events();
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        events.mouseDX += event->movementX;
        events.mouseDY += event->movementY;
        return EM_FALSE;
    }
    // DOM button 0 becomes 0 and button 2 becomes 1; any other, the middle button (1) for one,
    // becomes 2, which ReadMouse does not report.
    const int button = event->button == 0 ? 0 : event->button == 2 ? 1
                                                                   : 2;
    events.buttons[button] = type == EMSCRIPTEN_EVENT_MOUSEDOWN;
    // Only presses post a message; a release just updates the held state.
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) events.queue.push_back({MessageKind::MouseButtonDown, button});
    return EM_TRUE;
}

EM_BOOL OnFocus(int type, const EmscriptenFocusEvent*, void*) {
    // A blur always deactivates; a focus activates only while the page is visible, so focusing a
    // hidden page changes nothing.
    SetActive(type == EMSCRIPTEN_EVENT_FOCUS && ostrel_web_page_visible());
    return EM_FALSE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    // The size message goes first, so the program sees it before ActivateApp; unlike ActivateApp
    // it is posted on every visibility event, even a repeated one.
    Events().queue.push_back({event->hidden ? MessageKind::SizeMinimized : MessageKind::SizeRestored});
    SetActive(!event->hidden);
    return EM_FALSE;
}

// Installed once by WebWindow::Create; keyboard, mouse-up, mouse-move and focus listeners sit on
// the window, mouse-down on the canvas, visibility on the document.
void ListenToPage() {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnKey);
    emscripten_set_mousedown_callback(CanvasTarget, nullptr, EM_FALSE, OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnMouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnMouse);
    emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnFocus);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnFocus);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
}

class WebClock : public Clock {
public:
    // emscripten_get_now gives milliseconds as a double; it is truncated and then wrapped to 32
    // bits.
    uint32_t TimeMs() override { return uint32_t(uint64_t(emscripten_get_now())); }
    // The page goes on until the deadline (the title pictures' time).
    void YieldUntil(uint32_t deadlineMs) override {
        // Unsigned subtraction then a signed cast copes with the wrap: a deadline of 100 with the
        // time at 4294967290 gives 106 ms, and a deadline already passed gives a negative value
        // and so no wait.
        const int32_t left = int32_t(deadlineMs - TimeMs());
        ostrel_web_sleep(left > 0 ? left : 0);
    }
};

class WebWindow : public Window {
public:
    // The canvas is the program's screen; the page itself goes full screen only when the user
    // asks (the button, Alt+Enter), as browsers expect.
    bool Create(bool, int32_t, int32_t) override {
        // Size and full-screen arguments are ignored. The listeners are in place before SetActive
        // reads the starting visibility; as active starts false, a visible page posts ActivateApp
        // 1 here and a hidden one posts nothing.
        exists_ = true;
        ListenToPage();
        Send({MessageKind::Create});
        SetActive(ostrel_web_page_visible() != 0);
        return true;
    }
    bool Exists() const override { return exists_; }
    void Post(const Message& message) override { Events().queue.push_back(message); }
    // Removes the message it returns; messages come out in the order they were posted.
    bool Peek(Message& message) override {
        std::deque<Message>& queue = Events().queue;
        if (queue.empty()) return false;
        message = queue.front();
        queue.pop_front();
        return true;
    }
    // Paused: the page runs on, and the queue is looked at once a browser frame.
    void Wait() override {
        while (Events().queue.empty()) ostrel_web_next_frame();
    }
    void SetCursorVisible(bool visible) override { ostrel_web_set_cursor_visible(visible); }
    void SetFullScreen(bool fullScreen) override { ostrel_web_set_full_screen(fullScreen); }
    bool IsFullScreen() const override { return ostrel_web_is_full_screen() != 0; }
    void SetWindowedPlacement(const WindowPlacement&) override {}
    bool CurrentPlacement(WindowPlacement&) const override { return false; }  // the page places it
    void ShowMessageBox(const char* caption, const char* text) override { ostrel_web_show_message(caption, text); }

private:
    bool exists_ = false;
};

// The canvas takes the frame as RGBA; the browser scales it on the page.
class WebDisplay : public MemoryFrameDisplay {
public:
    Size DesktopSize() const override {
        int width = 0, height = 0;
        emscripten_get_screen_size(&width, &height);
        // Falls back to 1920×1080 when either reported side is below MinDesktopSide; both start at
        // 0 in case the query writes nothing.
        if (width < MinDesktopSide || height < MinDesktopSide) return {1920, 1080};
        return {width, height};
    }
    std::vector<Size> EnumerateModes() const override { return OfferedModes(DesktopSize()); }
    // The full-screen flag is ignored. rgba_ gets one 32-bit pixel per frame pixel, and the colour
    // table is rebuilt because the 16-bit layout comes from the mode.
    bool SetMode(int32_t width, int32_t height, bool) override {
        if (width <= 0 || height <= 0) return false;
        AllocateBuffers(width, height);
        rgba_.assign(size_t(width) * size_t(height), 0);
        BuildColourTable();
        return true;
    }
    void ReleaseMode() override {
        ReleaseBuffers();
        rgba_.clear();
    }
    void SetPresentation(const Presentation& presentation) override { presentation_ = presentation; }
    // Shows the frame; with vsync the program goes on at the browser's next frame, without it
    // (a timedemo) it draws on and gives the page back now and then.
    void Present() override {
        const uint16_t* colour = Colour();
        // Before any mode is set there is no colour buffer and nothing is shown.
        if (!colour) return;
        // One table lookup per pixel; rgba_ and the colour buffer hold the same number of pixels,
        // both being sized from SetMode's width and height.
        for (size_t i = 0; i < rgba_.size(); ++i) rgba_[i] = colourTable_[colour[i]];
        const Size frame = FrameSize();
        ostrel_web_present(rgba_.data(), frame.width, frame.height, int32_t(presentation_.scaling),
                           presentation_.smooth ? 1 : 0);
        const double now = emscripten_get_now();
        if (presentation_.vsync) {
            ostrel_web_next_frame();
        } else if (now - lastYieldMs_ >= YieldEveryMs) {
            ostrel_web_yield();
        } else {
            return;
        }
        // Read again after the page returns, so time spent away from the program does not count
        // towards the next 50 ms.
        lastYieldMs_ = emscripten_get_now();
    }

private:
    // RGBA bytes (little-endian: red lowest) of every 16-bit pixel, by the mode's layout.
    void BuildColourTable() {
        // Integer scaling sends the smallest channel value to 0 and the largest to 255: the 565
        // pixel 0xF800 gives red 31 → 255, green and blue 0, so the entry is 0xFF0000FF.
        const bool rgb555 = UseRgb555();
        colourTable_.resize(65536);
        for (uint32_t p = 0; p < 65536; ++p) {
            const uint32_t r5 = rgb555 ? (p >> 10) & 31 : (p >> 11) & 31;
            const uint32_t g = rgb555 ? ((p >> 5) & 31) * 255 / 31 : ((p >> 5) & 63) * 255 / 63;
            const uint32_t r = r5 * 255 / 31, b = (p & 31) * 255 / 31;
            // Alpha is always opaque.
            colourTable_[p] = r | (g << 8) | (b << 16) | 0xFF000000u;
        }
    }

    Presentation presentation_;
    std::vector<uint32_t> rgba_;
    std::vector<uint32_t> colourTable_;
    double lastYieldMs_ = 0;
};

// The standard gamepad layout's buttons and axes.
constexpr int PadSouth = 0, PadLeftShoulder = 4, PadRightShoulder = 5, PadLeftTrigger = 6, PadRightTrigger = 7,
              PadStart = 9, PadUp = 12, PadDown = 13, PadLeft = 14, PadRight = 15;

// Clamps to [−1, 1], then scales negative values by 32768 and positive ones by AxisMax, so −1
// gives −32768 and +1 gives AxisMax.
int32_t AxisValue(double value) {
    const double clamped = value < -1.0 ? -1.0 : value > 1.0 ? 1.0
                                                             : value;
    return clamped < 0 ? int32_t(clamped * 32768.0) : int32_t(clamped * ControllerState::AxisMax);
}

class WebInput : public Input {
public:
    // Always succeeds; it only lets ReadKeyboard report.
    bool AcquireKeyboard() override { return keyboardAcquired_ = true; }
    void UnacquireKeyboard() override { keyboardAcquired_ = false; }
    // Pointer lock is asked for only on the change to acquired; it returns true whether or not the
    // browser grants the lock.
    bool AcquireMouse() override {
        if (!mouseAcquired_) {
            ostrel_web_set_pointer_lock(1);
            Events().mouseDX = Events().mouseDY = 0;  // drop motion from before
        }
        return mouseAcquired_ = true;
    }
    void UnacquireMouse() override {
        if (mouseAcquired_) ostrel_web_set_pointer_lock(0);
        mouseAcquired_ = false;
    }
    // False while unacquired, leaving keys untouched; otherwise all 256 entries are copied.
    bool ReadKeyboard(uint8_t keys[256]) override {
        if (!keyboardAcquired_) return false;
        memcpy(keys, Events().keys, 256);
        return true;
    }
    // Each call returns the motion summed since the previous one and starts the sum again; the
    // third button is not reported.
    bool ReadMouse(int32_t& dx, int32_t& dy, bool& button0, bool& button1) override {
        if (!mouseAcquired_) return false;
        PageEvents& events = Events();
        dx = events.mouseDX;
        dy = events.mouseDY;
        events.mouseDX = events.mouseDY = 0;
        button0 = events.buttons[0];
        button1 = events.buttons[1];
        return true;
    }
    // Uses the first connected pad with the standard mapping, buttons up to PadRight and at least
    // two axes; with none such, or a failed sample, it returns false and leaves state untouched.
    bool ReadController(ControllerState& state) override {
        if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return false;
        EmscriptenGamepadEvent pad;
        const int count = emscripten_get_num_gamepads();
        for (int i = 0; i < count; ++i)
            if (emscripten_get_gamepad_status(i, &pad) == EMSCRIPTEN_RESULT_SUCCESS && pad.connected &&
                std::string_view(pad.mapping) == "standard" && pad.numButtons > PadRight && pad.numAxes >= 2) {
                state = FromPad(pad);
                return true;
            }
        return false;
    }

private:
    // Only the left stick (axes 0 and 1) is read; triggers run from 0 to 1 and are scaled to
    // 0..AxisMax, and every other button and axis is ignored.
    static ControllerState FromPad(const EmscriptenGamepadEvent& pad) {
        ControllerState state;
        state.leftX = AxisValue(pad.axis[0]);
        state.leftY = AxisValue(pad.axis[1]);
        state.leftTrigger = int32_t(pad.analogButton[PadLeftTrigger] * ControllerState::AxisMax);
        state.rightTrigger = int32_t(pad.analogButton[PadRightTrigger] * ControllerState::AxisMax);
        state.leftShoulder = pad.digitalButton[PadLeftShoulder];
        state.rightShoulder = pad.digitalButton[PadRightShoulder];
        state.dpadUp = pad.digitalButton[PadUp];
        state.dpadDown = pad.digitalButton[PadDown];
        state.dpadLeft = pad.digitalButton[PadLeft];
        state.dpadRight = pad.digitalButton[PadRight];
        state.south = pad.digitalButton[PadSouth];
        state.start = pad.digitalButton[PadStart];
        return state;
    }

    bool keyboardAcquired_ = false;
    bool mouseAcquired_ = false;
};

}  // namespace

void StartWeb(Backend& backend) {
    backend.headless = false;
    backend.clock = std::make_unique<WebClock>();
    backend.window = std::make_unique<WebWindow>();
    backend.display = std::make_unique<WebDisplay>();
    backend.input = std::make_unique<WebInput>();
    // When the page has no Web Audio, OpenWebAudio hands back MakeNullAudio's object in its place.
    backend.audio = OpenWebAudio();
}

}  // namespace platform
