// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/platform.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "core/report_error.h"
#include "platform/headless/headless.h"
#if defined(__EMSCRIPTEN__)
#include "platform/web/web_backend.h"
#else
#include "platform/sdl/sdl_backend.h"
#endif

namespace platform {
namespace {
// There is one Backend for the whole run, built on first use; Start and Stop reset its members
// rather than replacing it.
Backend& Current() {
    static Backend backend;
    return backend;
}
}  // namespace

void Start(bool headless) {
    // Starting again first tears down whatever backend is running.
    Stop();
    if (headless)
        StartHeadless(Current());
    else
#if defined(__EMSCRIPTEN__)
        StartWeb(Current());
#else
        StartSdl(Current());
#endif
}

void Stop() {
    Backend& backend = Current();
    backend.audio.reset();  // first: a device callback may still be mixing
    backend.input.reset();
    backend.display.reset();
    backend.window.reset();
    backend.clock.reset();
#if !defined(__EMSCRIPTEN__)
    // StopSdl is called on every Stop, headless runs included.
    StopSdl();
#endif
}

Backend& Get() { return Current(); }

// OSTREL_NO_DIALOGS suppresses dialogs when it is set at all, whatever its value.
bool DialogsSuppressed() { return Current().headless || getenv("OSTREL_NO_DIALOGS") != nullptr; }

bool UseRgb555() {
    const char* format = getenv("OSTREL_PIXEL_FORMAT");
    // The match ignores case, so RGB555 counts too; unset or any other value means RGB565.
    return format && strcasecmp(format, "rgb555") == 0;
}

std::vector<Size> OfferedModes(Size desktop) {
    // The classic sizes first, then the common wide ones (16:9, then 16:10), so F11 and F12
    // step through the classic sizes as they always did.
    // clang-format off
    static const Size sizes[] = {
        {320, 200},   {320, 240},   {400, 300},   {512, 384},   {640, 400},   {640, 480},
        {800, 600},   {1024, 768},  {1152, 864},  {1280, 960},  {1280, 1024}, {1600, 1200},
        {1280, 720},  {1366, 768},  {1600, 900},  {1920, 1080}, {2560, 1440}, {3840, 2160},
        {1280, 800},  {1440, 900},  {1680, 1050}, {1920, 1200}, {2560, 1600}};
    // clang-format on
    std::vector<Size> modes;
    // Modes no wider and no taller than the desktop are kept, and the desktop's own size is
    // skipped here and appended last, so it appears exactly once. For 1920x1080, 1600x1200 and
    // 1920x1200 are dropped and 1920x1080 ends the list.
    for (const Size& mode : sizes)
        if (mode.width <= desktop.width && mode.height <= desktop.height &&
            !(mode.width == desktop.width && mode.height == desktop.height))
            modes.push_back(mode);
    modes.push_back(desktop);
    return modes;
}

bool ParseDesktopSize(const char* text, Size& size) {
    if (!text) return false;
    const char* end = text + strlen(text);
    int32_t width = 0, height = 0;
    // "3840x2160" parses 3840, stops at 'x', parses 2160 up to the end, and passes. Both
    // "3840X2160" and "3840x2160 " fail.
    auto [afterWidth, widthError] = std::from_chars(text, end, width);
    if (widthError != std::errc() || afterWidth == end || *afterWidth != 'x') return false;
    auto [afterHeight, heightError] = std::from_chars(afterWidth + 1, end, height);
    if (heightError != std::errc() || afterHeight != end) return false;
    // Both sides must lie in [16, 16384]; on any failure size is left untouched.
    if (width < MinDesktopSide || height < MinDesktopSide || width > MaxDesktopSide || height > MaxDesktopSide)
        return false;
    size = {width, height};
    return true;
}

}  // namespace platform
