// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/title_screen.h"

#include "core/report_error.h"
#include "engine/engine_dd.h"
#include "engine/picture.h"
#include "platform/platform.h"

namespace {
uint32_t titleDeadline = 0;
bool titleWaiting = false;
}  // namespace

void ShowTitlePicture(EngineDD& engine, const char* fileName, int32_t milliseconds) {
    {
        // The block ends the Picture's life, and with it its pixel block, after showing it and
        // before the deadline is set.
        Picture picture(fileName);
        switch (picture.Status()) {
        case PictureStatus::CannotOpen: ReportError("Cannot load file %s", fileName);
        case PictureStatus::NotLoaded: ReportWarning("File %s not loaded.", fileName);
        case PictureStatus::Loaded:
            engine.ShowPicture(picture.Pixels(), picture.Width(), picture.Height());
            break;
        }
    }
    // Counted from after the picture is shown; the unsigned sum may wrap, and BeforeDeadline
    // allows for that.
    titleDeadline = platform::TimeMs() + uint32_t(milliseconds);
    titleWaiting = true;
}

void WaitTitleDeadline() {
    if (!titleWaiting) return;
    platform::Clock& clock = *platform::Get().clock;
    uint32_t now;
    // The loop repeats while the time read before the latest yield was still before the deadline.
    do {
        now = clock.TimeMs();
        clock.YieldUntil(titleDeadline);
    } while (BeforeDeadline(titleDeadline, now));
    titleWaiting = false;
}
