// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <SDL.h>

#include <vector>

#include "platform/platform.h"

namespace platform {

// The game controllers plugged in, opened and closed as SDL reports them (controllers
// present at start are reported as plugged in too).
class SdlControllers {
public:
    SdlControllers() = default;
    SdlControllers(const SdlControllers&) = delete;
    SdlControllers& operator=(const SdlControllers&) = delete;
    ~SdlControllers() { CloseAll(); }

    // Opens the controller of a device-added event and closes that of a device-removed one;
    // false for every other event.
    bool OnEvent(const SDL_Event& event);
    // The first controller still plugged in; false when there is none.
    bool Read(ControllerState& state) const;
    size_t Count() const { return open_.size(); }
    void CloseAll();

private:
    void Open(int deviceIndex);
    void Close(SDL_JoystickID instance);

    std::vector<SDL_GameController*> open_;  // in the order they were plugged in
};

// One controller's state in the program's terms.
ControllerState ReadSdlController(SDL_GameController* controller);

}  // namespace platform
