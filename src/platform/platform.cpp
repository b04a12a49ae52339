#include "platform/platform.h"

#include <cstdlib>
#include <cstring>

#include "core/report_error.h"
#include "platform/headless/headless.h"
#include "platform/sdl/sdl_backend.h"

namespace platform {
namespace {
Backend& Current() {
    static Backend backend;
    return backend;
}
}  // namespace

void Start(bool headless) {
    Stop();
    if (headless)
        StartHeadless(Current());
    else
        StartSdl(Current());
}

void Stop() {
    Backend& backend = Current();
    backend.audio.reset();  // first: a device callback may still be mixing
    backend.input.reset();
    backend.display.reset();
    backend.window.reset();
    backend.clock.reset();
    StopSdl();
}

Backend& Get() { return Current(); }

bool DialogsSuppressed() { return Current().headless || getenv("OSTREL_NO_DIALOGS") != nullptr; }

bool UseRgb555() {
    const char* format = getenv("OSTREL_PIXEL_FORMAT");
    return format && strcasecmp(format, "rgb555") == 0;
}

std::vector<Size> ClassicModes(Size desktop) {
    static const Size classic[] = {{320, 200},  {320, 240},  {400, 300},   {512, 384},
                                   {640, 400},  {640, 480},  {800, 600},   {1024, 768},
                                   {1152, 864}, {1280, 960}, {1280, 1024}, {1600, 1200}};
    std::vector<Size> modes;
    for (const Size& mode : classic)
        if (mode.width <= desktop.width && mode.height <= desktop.height &&
            !(mode.width == desktop.width && mode.height == desktop.height))
            modes.push_back(mode);
    modes.push_back(desktop);
    return modes;
}

}  // namespace platform
