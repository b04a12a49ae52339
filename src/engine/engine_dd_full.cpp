// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/engine_dd_full.h"

#include <cstdlib>

#include "core/app_flags.h"
#include "core/report_error.h"

DisplayMode displayModes[MaxDisplayModes + 1];

int ChooseDisplayMode(const std::vector<platform::Size>& modes, int32_t width, int32_t height,
                      DisplayMode (&list)[MaxDisplayModes + 1]) {
    int best = -1;
    // A mode is chosen only when its distance is below 65536, and the strict comparison keeps the
    // first of equal ones. Example: asking for 800x600 among 640x480 (distance 280) and 1024x768
    // (392) picks 640x480.
    int64_t bestDistance = 65536;
    int listed = 0;
    for (size_t i = 0; i < modes.size(); ++i) {
        const int64_t distance = std::llabs(int64_t(modes[i].height) - height) +
                                 std::llabs(int64_t(modes[i].width) - width);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = int(i);
        }
        // Modes past the 32nd still compete for the best match, but they are not listed.
        if (listed < MaxDisplayModes) list[listed++] = {modes[i].width, modes[i].height};
    }
    // With no modes, the list holds only the end entry and -1 is returned.
    list[listed] = {0, 0};
    return best;
}

EngineDDFull::EngineDDFull(int32_t width, int32_t height) {
    platform::Window& window = *platform::Get().window;
    appFlags.cursorHidden = true;
    window.SetCursorVisible(false);
    if (!window.Create(true, width, height)) return;  // no window: no display set-up
    window.SetCursorVisible(false);
    SetUpFullScreen(width, height);
}

EngineDDFull::~EngineDDFull() {
    platform::Get().window->SetCursorVisible(true);
    Display().ReleaseMode();
    if (exclusive_) Trace("Normal mode set.");
}

void EngineDDFull::SetUpFullScreen(int32_t width, int32_t height) {
    Trace("CreateSurfaces %dx%d", width, height);
    // This is set before the mode, so the destructor traces the return to normal mode.
    exclusive_ = true;
    const std::vector<platform::Size> modes = Display().EnumerateModes();
    const int best = ChooseDisplayMode(modes, width, height, displayModes);
    // When no mode matched, the requested size is tried as it stands, and a failure to set it goes
    // to ReportError.
    if (best >= 0) {
        width = modes[size_t(best)].width;
        height = modes[size_t(best)].height;
    }
    Trace("Creating display mode %dx%d,%dbpp", width, height, 16);
    if (!Display().SetMode(width, height, true)) ReportError("Cannot set display mode %dx%d.", width, height);
    Trace("Display mode %d %d set.", width, height);
    AnalysePixelFormat();
}

bool EngineDDFull::SetDisplayMode(int32_t width, int32_t height) {
    // Compares against the frame size read back by AnalysePixelFormat, which is the chosen mode's
    // and not necessarily the one asked for. It reports success in every case.
    if (width != GetWidth() || height != GetHeight()) {
        Display().ReleaseMode();
        SetUpFullScreen(width, height);
    }
    return true;
}

std::unique_ptr<DisplayMode[]> EngineDDFull::GetDisplayModes() {
    auto copy = std::make_unique<DisplayMode[]>(MaxDisplayModes + 1);
    // Copies up to and including the first entry with a non-positive side; the rest of the copy
    // stays zero.
    for (int i = 0; i <= MaxDisplayModes; ++i) {
        copy[size_t(i)] = displayModes[i];
        if (displayModes[i].width <= 0 || displayModes[i].height <= 0) break;
    }
    return copy;
}

EngineDDWindow::EngineDDWindow(int32_t width, int32_t height) {
    platform::Window& window = *platform::Get().window;
    // As in full screen, a failed window creation leaves the display without a mode and the frame
    // size at 0.
    if (!window.Create(false, width, height)) return;
    exclusive_ = false;
    Trace("Normal mode set.");
    if (!Display().SetMode(width, height, false)) ReportError("Cannot create Back Buffer.");
    AnalysePixelFormat();
}

EngineDDWindow::~EngineDDWindow() { Display().ReleaseMode(); }
