// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sdl/sdl_backend.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <deque>

#include "core/process_signals.h"
#include "core/report_error.h"
#include "platform/frame_store.h"
#include "platform/key_codes.h"
#include "platform/sdl/sdl_controllers.h"

namespace platform {
namespace {

// Wait wakes at least this often while the queue stays empty, so a stop signal is noticed within
// about 100 ms even when SDL delivers no events.
constexpr int StopSignalPollMs = 100;
// StartSdl sets this as both the X11 and the Wayland class with setenv's overwrite flag off, so a
// class already set in the environment wins.
constexpr const char* WindowClass = "ostrel";

// StopSdl calls SDL_Quit only while this is set, so a second StopSdl, or one without StartSdl,
// does nothing.
bool sdlStarted = false;
// The one window shared by SdlWindow, SdlDisplay, SdlInput and FramePosition; null before Create
// and after the window is destroyed, and then SetMode and the acquire calls fail.
SDL_Window* sdlWindow = nullptr;
// Set and cleared by SdlInput's constructor and destructor; Translate offers it every event before
// handling the event itself.
SdlControllers* sdlControllers = nullptr;  // the input's, while it exists
// The frame's size while it is stretched over the whole window; mouse positions come in the
// window's pixels then, not the frame's, and are scaled here (otherwise SDL scales them).
Size stretchedFrame;

// A mouse position of an event as a pixel of the frame.
void FramePosition(int32_t x, int32_t y, Message& message) {
    // The event's own coordinates stand unless the frame is stretched and the window reports a
    // positive size.
    message.x = x;
    message.y = y;
    int width = 0, height = 0;
    if (stretchedFrame.width <= 0 || !sdlWindow) return;
    SDL_GetWindowSize(sdlWindow, &width, &height);
    if (width <= 0 || height <= 0) return;
    // For example, a 320x200 frame stretched over a 1280x800 window turns a click at (640, 400)
    // into (160, 100); the product is taken in 64 bits before dividing.
    message.x = int32_t(int64_t(x) * stretchedFrame.width / width);
    message.y = int32_t(int64_t(y) * stretchedFrame.height / height);
}

// Key codes of the 256-byte keyboard state, by SDL scancode.
uint8_t KeyCodeOf(SDL_Scancode scancode) {
    // SDL's letter scancodes run A to Z without gaps, so the offset from A indexes the table.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        static const uint8_t letters[26] = {KeyA, KeyB, KeyC, KeyD, KeyE, KeyF, KeyG, KeyH, KeyI,
                                            KeyJ, KeyK, KeyL, KeyM, KeyN, KeyO, KeyP, KeyQ, KeyR,
                                            KeyS, KeyT, KeyU, KeyV, KeyW, KeyX, KeyY, KeyZ};
        return letters[scancode - SDL_SCANCODE_A];
    }
    // SDL orders the digit scancodes 1 to 9 and then 0, so this range covers all ten and the 0 key
    // comes out at offset 9.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0)
        return uint8_t(Key1 + (scancode - SDL_SCANCODE_1));
    // Only F1 to F10 are taken by offset; F11 and F12 are matched one by one below.
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10)
        return uint8_t(KeyF1 + (scancode - SDL_SCANCODE_F1));
    switch (scancode) {
    case SDL_SCANCODE_ESCAPE: return KeyEscape;
    case SDL_SCANCODE_MINUS: return KeyMinus;
    case SDL_SCANCODE_EQUALS: return KeyEquals;
    case SDL_SCANCODE_BACKSPACE: return KeyBackspace;
    case SDL_SCANCODE_TAB: return KeyTab;
    case SDL_SCANCODE_LEFTBRACKET: return KeyLeftBracket;
    case SDL_SCANCODE_RIGHTBRACKET: return KeyRightBracket;
    case SDL_SCANCODE_RETURN: return KeyReturn;
    case SDL_SCANCODE_LCTRL: return KeyLeftCtrl;
    case SDL_SCANCODE_SEMICOLON: return KeySemicolon;
    case SDL_SCANCODE_APOSTROPHE: return KeyApostrophe;
    case SDL_SCANCODE_GRAVE: return KeyGrave;
    case SDL_SCANCODE_LSHIFT: return KeyLeftShift;
    case SDL_SCANCODE_BACKSLASH: return KeyBackslash;
    case SDL_SCANCODE_COMMA: return KeyComma;
    case SDL_SCANCODE_PERIOD: return KeyPeriod;
    case SDL_SCANCODE_SLASH: return KeySlash;
    case SDL_SCANCODE_RSHIFT: return KeyRightShift;
    case SDL_SCANCODE_KP_MULTIPLY: return KeyPadMultiply;
    case SDL_SCANCODE_LALT: return KeyLeftAlt;
    case SDL_SCANCODE_SPACE: return KeySpace;
    case SDL_SCANCODE_CAPSLOCK: return KeyCapsLock;
    case SDL_SCANCODE_NUMLOCKCLEAR: return KeyNumLock;
    case SDL_SCANCODE_SCROLLLOCK: return KeyScrollLock;
    case SDL_SCANCODE_KP_7: return KeyPad7;
    case SDL_SCANCODE_KP_8: return KeyPad8;
    case SDL_SCANCODE_KP_9: return KeyPad9;
    case SDL_SCANCODE_KP_MINUS: return KeyPadMinus;
    case SDL_SCANCODE_KP_4: return KeyPad4;
    case SDL_SCANCODE_KP_5: return KeyPad5;
    case SDL_SCANCODE_KP_6: return KeyPad6;
    case SDL_SCANCODE_KP_PLUS: return KeyPadPlus;
    case SDL_SCANCODE_KP_1: return KeyPad1;
    case SDL_SCANCODE_KP_2: return KeyPad2;
    case SDL_SCANCODE_KP_3: return KeyPad3;
    case SDL_SCANCODE_KP_0: return KeyPad0;
    case SDL_SCANCODE_KP_PERIOD: return KeyPadDecimal;
    case SDL_SCANCODE_F11: return KeyF11;
    case SDL_SCANCODE_F12: return KeyF12;
    case SDL_SCANCODE_KP_ENTER: return KeyPadEnter;
    case SDL_SCANCODE_RCTRL: return KeyRightCtrl;
    case SDL_SCANCODE_KP_DIVIDE: return KeyPadDivide;
    case SDL_SCANCODE_RALT: return KeyRightAlt;
    case SDL_SCANCODE_HOME: return KeyHome;
    case SDL_SCANCODE_UP: return KeyUp;
    case SDL_SCANCODE_PAGEUP: return KeyPageUp;
    case SDL_SCANCODE_LEFT: return KeyLeft;
    case SDL_SCANCODE_RIGHT: return KeyRight;
    case SDL_SCANCODE_END: return KeyEnd;
    case SDL_SCANCODE_DOWN: return KeyDown;
    case SDL_SCANCODE_PAGEDOWN: return KeyPageDown;
    case SDL_SCANCODE_INSERT: return KeyInsert;
    case SDL_SCANCODE_DELETE: return KeyDelete;
    // Unlisted scancodes give 0, which ReadKeyboard skips, so they never mark a key.
    default: return 0;
    }
}

// A mouse button as the program counts them: 0 left, 1 right, 2 middle, 3 and 4 the sides.
int32_t MouseButtonIndex(Uint8 button) {
    // Every button besides the four named, X2 included, counts as 4.
    switch (button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    default: return 4;
    }
}

// Virtual-key code of a key-down message; 0 for keys the program has no code for.
int32_t VirtualKeyOf(SDL_Keycode key) {
    // Letters become upper-case characters whatever the shift state: SDLK_c gives 'C'.
    if (key >= SDLK_a && key <= SDLK_z) return int32_t('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return int32_t('0' + (key - SDLK_0));
    // F1 to F12 give 0x70 to 0x7B; F5, for example, gives 0x70 + 4 = 0x74.
    if (key >= SDLK_F1 && key <= SDLK_F12) return 0x70 + int32_t(key - SDLK_F1);
    switch (key) {
    case SDLK_ESCAPE: return 0x1B;
    case SDLK_RETURN: return VkReturn;
    case SDLK_SPACE: return 0x20;
    case SDLK_TAB: return VkTab;
    case SDLK_PAGEUP: return VkPrior;
    case SDLK_PAGEDOWN: return VkNext;
    case SDLK_DELETE: return VkDelete;
    case SDLK_LEFT: return 0x25;
    case SDLK_UP: return 0x26;
    case SDLK_RIGHT: return 0x27;
    case SDLK_DOWN: return 0x28;
    default: return 0;
    }
}

class SdlClock : public Clock {
public:
    // SDL_GetTicks64 is cut to 32 bits, so the value wraps after 2^32 ms, about 49.7 days.
    uint32_t TimeMs() override { return uint32_t(SDL_GetTicks64()); }
    // The target time is ignored: SDL_Delay(0) only gives up the rest of the time slice, so a
    // caller waiting for a time has to call this again until it comes.
    void YieldUntil(uint32_t) override { SDL_Delay(0); }
};

// Messages reach the queue in two ways: Translate turns SDL events into them, and Post adds them
// directly; Peek and Wait both fill the queue from SDL before it is read.
class SdlWindow : public Window {
public:
    // The shared pointer is cleared so the display, the input and FramePosition see no window
    // afterwards.
    ~SdlWindow() override {
        if (sdlWindow) SDL_DestroyWindow(sdlWindow);
        sdlWindow = nullptr;
    }
    bool Create(bool fullScreen, int32_t width, int32_t height) override {
        Uint32 flags = SDL_WINDOW_RESIZABLE;
        if (fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        // The requested size is used only when SetWindowedPlacement has not been called; a stored
        // placement's size and position win.
        if (!placementSet_) placement_.size = {width, height};
        sdlWindow = SDL_CreateWindow("Ostrel", placement_.centred ? int(SDL_WINDOWPOS_CENTERED) : placement_.x,
                                     placement_.centred ? int(SDL_WINDOWPOS_CENTERED) : placement_.y,
                                     placement_.size.width, placement_.size.height, flags);
        if (!sdlWindow) return false;
        Send({MessageKind::Create});
        // ActivateApp is posted here only when the new window already has focus; otherwise it
        // comes later from a focus-gained event.
        if (SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_INPUT_FOCUS) Post({MessageKind::ActivateApp, 1});
        return true;
    }
    bool Exists() const override { return sdlWindow != nullptr; }
    void Post(const Message& message) override { queue_.push_back(message); }
    bool Peek(Message& message) override {
        SDL_Event event;
        while (SDL_PollEvent(&event)) Translate(event);
        if (queue_.empty()) return false;
        message = queue_.front();
        queue_.pop_front();
        return true;
    }
    // Wakes now and then to see whether a stop signal came in.
    void Wait() override {
        SDL_Event event;
        // Returns only when a message is queued or a stop signal came in; an event Translate
        // drops, such as an unknown type or a controller event, keeps it waiting.
        while (queue_.empty() && !StopSignalReceived())
            if (SDL_WaitEventTimeout(&event, StopSignalPollMs)) Translate(event);
    }
    void SetCursorVisible(bool visible) override { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }
    void SetFullScreen(bool fullScreen) override {
        // Nothing happens without a window or when the mode is already the asked one, so the saved
        // placement is never overwritten with full-screen geometry.
        if (!sdlWindow || fullScreen == IsFullScreen()) return;
        if (fullScreen) {
            CurrentPlacement(placement_);  // the window comes back where it was
            SDL_SetWindowFullscreen(sdlWindow, SDL_WINDOW_FULLSCREEN_DESKTOP);
            return;
        }
        // Leaving full screen puts back the size and position saved on entering it, or given
        // through SetWindowedPlacement.
        SDL_SetWindowFullscreen(sdlWindow, 0);
        SDL_SetWindowSize(sdlWindow, placement_.size.width, placement_.size.height);
        SDL_SetWindowPosition(sdlWindow, placement_.centred ? int(SDL_WINDOWPOS_CENTERED) : placement_.x,
                              placement_.centred ? int(SDL_WINDOWPOS_CENTERED) : placement_.y);
    }
    bool IsFullScreen() const override {
        // Only desktop full screen is checked, the only full-screen mode this window enters.
        return sdlWindow && (SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    }
    void SetWindowedPlacement(const WindowPlacement& placement) override {
        placement_ = placement;
        placementSet_ = true;
    }
    bool CurrentPlacement(WindowPlacement& placement) const override {
        // Fails while full screen, since the window's geometry is then the desktop's and not the
        // windowed placement.
        if (!sdlWindow || IsFullScreen()) return false;
        placement.centred = false;
        SDL_GetWindowSize(sdlWindow, &placement.size.width, &placement.size.height);
        SDL_GetWindowPosition(sdlWindow, &placement.x, &placement.y);
        // The position is the client area's; a new window is placed by its frame, so the
        // frame's corner is kept (else the window creeps down by its title bar every run).
        int top = 0, left = 0;
        // SDL_GetWindowBordersSize returns 0 on success; when it fails the client-area position is
        // kept as it is. With a 30-pixel title bar and no left border, a client area at (100, 130)
        // is saved as (100, 100).
        if (SDL_GetWindowBordersSize(sdlWindow, &top, &left, nullptr, nullptr) == 0) {
            placement.x -= left;
            placement.y -= top;
        }
        return true;
    }
    void SetIcon(int32_t size, const std::vector<uint8_t>& rgba) override {
        // The vector must hold size*size four-byte pixels, 4096 bytes for a 32-pixel icon; a
        // shorter one, or a size of zero or less, leaves the icon unchanged.
        if (!sdlWindow || size <= 0 || rgba.size() < size_t(size) * size_t(size) * 4) return;
        // The surface points into the vector's memory and is freed right after the icon is set, so
        // it does not outlive the vector.
        SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), size, size, 32,
                                                               size * 4, SDL_PIXELFORMAT_RGBA32);
        if (!icon) return;
        SDL_SetWindowIcon(sdlWindow, icon);
        SDL_FreeSurface(icon);
    }
    void ShowMessageBox(const char* caption, const char* text) override {
        if (DialogsSuppressed()) return;
        // Relative mouse mode is left first so the pointer is free to reach the dialog.
        SDL_SetRelativeMouseMode(SDL_FALSE);
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, sdlWindow);
    }

private:
    void Translate(const SDL_Event& event) {
        // Events the controllers take are consumed here and never become messages.
        if (sdlControllers && sdlControllers->OnEvent(event)) return;
        switch (event.type) {
        case SDL_QUIT: Post({MessageKind::Close}); break;
        case SDL_KEYDOWN:
            // Alt+Enter is posted as VkAltReturn with no key code. Otherwise auto-repeated
            // key-downs are kept only for keys with a virtual-key code, so a held arrow repeats
            // and a held Shift does not.
            if (event.key.keysym.sym == SDLK_RETURN && (event.key.keysym.mod & KMOD_ALT) != 0)
                Post({MessageKind::KeyDown, VkAltReturn});
            else if (event.key.repeat == 0 || VirtualKeyOf(event.key.keysym.sym) != 0)
                Post({MessageKind::KeyDown, VirtualKeyOf(event.key.keysym.sym), KeyCodeOf(event.key.keysym.scancode)});
            break;
        case SDL_MOUSEBUTTONDOWN: {
            // The message's second field carries the button index from MouseButtonIndex.
            Message message{MessageKind::MouseButtonDown, MouseButtonIndex(event.button.button)};
            FramePosition(event.button.x, event.button.y, message);
            Post(message);
            break;
        }
        case SDL_MOUSEMOTION:
            // Only the pointer's place: the captured mouse's motion is read per frame.
            if (!SDL_GetRelativeMouseMode()) {
                Message message{MessageKind::MouseMove};
                FramePosition(event.motion.x, event.motion.y, message);
                Post(message);
            }
            break;
        case SDL_MOUSEWHEEL:
            // Purely horizontal wheel motion is dropped; a flipped wheel is negated so the sign
            // always means the same physical direction.
            if (event.wheel.y != 0)
                Post({MessageKind::MouseWheel, event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y});
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
            case SDL_WINDOWEVENT_CLOSE: Post({MessageKind::Close}); break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: Post({MessageKind::ActivateApp, 1}); break;
            case SDL_WINDOWEVENT_FOCUS_LOST: Post({MessageKind::ActivateApp, 0}); break;
            case SDL_WINDOWEVENT_MINIMIZED: Post({MessageKind::SizeMinimized}); break;
            case SDL_WINDOWEVENT_RESTORED:
            // Maximizing and restoring both post SizeRestored.
            case SDL_WINDOWEVENT_MAXIMIZED: Post({MessageKind::SizeRestored}); break;
            case SDL_WINDOWEVENT_MOVED: Post({MessageKind::Move}); break;
            default: break;
            }
            break;
        default: break;
        }
    }

    // Messages waiting for Peek, oldest first.
    std::deque<Message> queue_;
    // The windowed geometry put back on leaving full screen; it comes from SetWindowedPlacement or
    // is read from the window on entering full screen.
    WindowPlacement placement_;
    // Tells Create to keep the stored placement's size instead of the size it was given.
    bool placementSet_ = false;
};

// Frames drawn into the inherited memory buffers are copied to a streaming texture each Present
// and drawn through an SDL renderer on the shared window.
class SdlDisplay : public MemoryFrameDisplay {
public:
    ~SdlDisplay() override { ReleaseMode(); }
    Size DesktopSize() const override {
        SDL_DisplayMode mode;
        // Falls back to 640x480 when SDL cannot read display 0's desktop mode.
        if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return {640, 480};
        return {mode.w, mode.h};
    }
    std::vector<Size> EnumerateModes() const override { return OfferedModes(DesktopSize()); }
    // The window is made full screen (or not) with the engine; Alt+Enter switches it later.
    bool SetMode(int32_t width, int32_t height, bool) override {
        // Any earlier renderer, texture and buffers go first, so a failed call leaves no mode at
        // all rather than a half-built one.
        ReleaseMode();
        if (!sdlWindow || width <= 0 || height <= 0) return false;
        renderer_ = SDL_CreateRenderer(sdlWindow, -1, 0);
        if (!renderer_) return false;
        // The texture's 16-bit format follows UseRgb555, so the buffer's pixels are uploaded
        // without conversion.
        texture_ = SDL_CreateTexture(renderer_, UseRgb555() ? SDL_PIXELFORMAT_RGB555 : SDL_PIXELFORMAT_RGB565,
                                     SDL_TEXTUREACCESS_STREAMING, width, height);
        if (!texture_) {
            ReleaseMode();
            return false;
        }
        AllocateBuffers(width, height);
        // The stored presentation is applied again because vsync, scale mode and logical size
        // belong to the renderer and texture just made.
        ApplyPresentation();
        return true;
    }
    void SetPresentation(const Presentation& presentation) override {
        presentation_ = presentation;
        ApplyPresentation();
    }
    void ReleaseMode() override {
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        texture_ = nullptr;
        renderer_ = nullptr;
        ReleaseBuffers();
    }
    void Present() override {
        if (!texture_) return;
        // The whole texture is refreshed every frame; the clear to black paints the bars that
        // aspect and integer scaling leave around the frame.
        SDL_UpdateTexture(texture_, nullptr, Colour(), ColourPitch());
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
    }

private:
    void ApplyPresentation() {
        // Before SetMode the presentation is only stored; SetMode applies it.
        if (!renderer_ || !texture_) return;
        SDL_RenderSetVSync(renderer_, presentation_.vsync ? 1 : 0);
        SDL_SetTextureScaleMode(texture_, presentation_.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        // Stretch fills the window; aspect and integer keep the frame's proportions.
        const Size frame = FrameSize();
        // Stretch stores the frame size so FramePosition does the scaling; the other modes store
        // an empty size and leave the mouse scaling to SDL's logical size.
        stretchedFrame = presentation_.scaling == Scaling::Stretch ? frame : Size{};
        if (presentation_.scaling == Scaling::Stretch)
            SDL_RenderSetLogicalSize(renderer_, 0, 0);
        else
            SDL_RenderSetLogicalSize(renderer_, frame.width, frame.height);
        // Integer scaling also keeps the logical size set above, so the frame grows only by whole
        // multiples.
        SDL_RenderSetIntegerScale(renderer_, presentation_.scaling == Scaling::Integer ? SDL_TRUE : SDL_FALSE);
    }

    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    Presentation presentation_;
};

// Keyboard and mouse are read as state snapshots once per frame, apart from the window's event
// messages; controller state comes from the SdlControllers this object owns.
class SdlInput : public Input {
public:
    SdlInput() { sdlControllers = &controllers_; }
    ~SdlInput() override { sdlControllers = nullptr; }
    // Succeeds only while the window exists.
    bool AcquireKeyboard() override { return keyboardAcquired_ = sdlWindow != nullptr; }
    void UnacquireKeyboard() override { keyboardAcquired_ = false; }
    bool AcquireMouse() override {
        if (!sdlWindow) return false;
        if (!mouseAcquired_) {
            if (SDL_SetRelativeMouseMode(SDL_TRUE) != 0) return false;
            // Reading the relative state once throws away motion gathered before capture, so the
            // first ReadMouse does not jump.
            SDL_GetRelativeMouseState(nullptr, nullptr);  // drop motion from before
        }
        return mouseAcquired_ = true;
    }
    void UnacquireMouse() override {
        if (mouseAcquired_) SDL_SetRelativeMouseMode(SDL_FALSE);
        mouseAcquired_ = false;
    }
    bool ReadKeyboard(uint8_t keys[256]) override {
        if (!keyboardAcquired_) return false;
        int count = 0;
        const Uint8* state = SDL_GetKeyboardState(&count);
        // Keys that are up, or down but without a code, stay 0.
        memset(keys, 0, 256);
        for (int scancode = 0; scancode < count; ++scancode)
            if (state[scancode])
                if (uint8_t code = KeyCodeOf(SDL_Scancode(scancode))) keys[code] = KeyDownBit;
        return true;
    }
    bool ReadMouse(int32_t& dx, int32_t& dy, bool& button0, bool& button1) override {
        if (!mouseAcquired_) return false;
        int x = 0, y = 0;
        // SDL returns the motion since the previous call and resets it, so each ReadMouse sees
        // only new movement.
        Uint32 buttons = SDL_GetRelativeMouseState(&x, &y);
        dx = x;
        dy = y;
        button0 = (buttons & SDL_BUTTON_LMASK) != 0;
        button1 = (buttons & SDL_BUTTON_RMASK) != 0;
        // Bits 1 left, 2 right, 4 middle, 8 and 16 the side buttons; only ReadMouse updates it, so
        // MouseButtonsHeld reports the state as of the last read.
        buttonsHeld_ = (button0 ? 1u : 0u) | (button1 ? 2u : 0u) | ((buttons & SDL_BUTTON_MMASK) ? 4u : 0u) |
                       ((buttons & SDL_BUTTON_X1MASK) ? 8u : 0u) | ((buttons & SDL_BUTTON_X2MASK) ? 16u : 0u);
        return true;
    }
    uint32_t MouseButtonsHeld() const override { return buttonsHeld_; }
    // Reads only the first open controller.
    bool ReadController(ControllerState& state) override { return controllers_.Read(state); }

private:
    SdlControllers controllers_;
    bool keyboardAcquired_ = false;
    bool mouseAcquired_ = false;
    uint32_t buttonsHeld_ = 0;
};

}  // namespace

// Video and timer must start and a real display driver must be found, or ReportError is called;
// then the backend gets its clock, window, display, input and audio.
void StartSdl(Backend& backend) {
    // The window's class names the program whatever the executable is called, so that the
    // desktop entry's StartupWMClass finds it (an installed copy, a build, a test run).
    setenv("SDL_VIDEO_X11_WMCLASS", WindowClass, 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", WindowClass, 0);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0)
        ReportError("Cannot open a display (%s). Set DISPLAY to a running X server or start with -headless.",
                    SDL_GetError());
    sdlStarted = true;
    // Without a display SDL quietly picks a driver that shows nothing.
    const char* driver = SDL_GetCurrentVideoDriver();
    // Drivers that show nothing, or no driver at all, are treated as having no display.
    if (!driver || strcmp(driver, "offscreen") == 0 || strcmp(driver, "dummy") == 0 ||
        strcmp(driver, "evdev") == 0)
        ReportError("Cannot open a display. Set DISPLAY to a running X server or start with -headless.");
    backend.headless = false;
    backend.clock = std::make_unique<SdlClock>();
    backend.window = std::make_unique<SdlWindow>();
    backend.display = std::make_unique<SdlDisplay>();
    backend.input = std::make_unique<SdlInput>();
    // Game controllers are optional: without them the program runs on keyboard and mouse.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) Trace("No game controllers: %s", SDL_GetError());
    // Audio falls back to the silent null device when no device opens.
    backend.audio = OpenSdlAudio();
}

void StopSdl() {
    if (!sdlStarted) return;
    // SDL_Quit shuts down every SDL subsystem, those started by StartSdl and OpenSdlAudio
    // included.
    SDL_Quit();
    sdlStarted = false;
}

}  // namespace platform
