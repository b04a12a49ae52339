// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sdl/sdl_controllers.h"

#include <algorithm>

#include "core/report_error.h"

namespace platform {

namespace {
// A joystick's instance ID stays fixed while it is plugged in, unlike its device index, so the ID
// identifies open controllers.
SDL_JoystickID InstanceOf(SDL_GameController* controller) {
    return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
}
}  // namespace

// Only controller add and remove events are consumed; every other event, controller buttons
// included, goes on to the window's translation.
bool SdlControllers::OnEvent(const SDL_Event& event) {
    switch (event.type) {
    // The added event carries a device index and the removed event an instance ID, so Open and
    // Close take different kinds of number.
    case SDL_CONTROLLERDEVICEADDED: Open(event.cdevice.which); return true;
    case SDL_CONTROLLERDEVICEREMOVED: Close(event.cdevice.which); return true;
    default: return false;
    }
}

void SdlControllers::Open(int deviceIndex) {
    // Duplicates are found by instance ID, because a device index can change as other devices come
    // and go.
    const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // SDL may report a controller that was present at start more than once.
    for (SDL_GameController* controller : open_)
        if (InstanceOf(controller) == instance) return;
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) {
        Trace("Cannot open game controller %d: %s", deviceIndex, SDL_GetError());
        return;
    }
    const char* name = SDL_GameControllerName(controller);
    Trace("Game controller plugged in: %s", name ? name : "(no name)");
    // Controllers stay in the order they were plugged in.
    open_.push_back(controller);
}

void SdlControllers::Close(SDL_JoystickID instance) {
    const auto gone = std::find_if(open_.begin(), open_.end(), [instance](SDL_GameController* controller) {
        return InstanceOf(controller) == instance;
    });
    // Removing a controller that was never opened, for example one that failed to open, is
    // ignored.
    if (gone == open_.end()) return;
    Trace("Game controller unplugged");
    SDL_GameControllerClose(*gone);
    open_.erase(gone);
}

void SdlControllers::CloseAll() {
    for (SDL_GameController* controller : open_) SDL_GameControllerClose(controller);
    // Every controller is closed before the list is emptied, so none is left open.
    open_.clear();
}

bool SdlControllers::Read(ControllerState& state) const {
    // Only the earliest plugged-in controller still connected is read; with none open the state is
    // left untouched.
    if (open_.empty()) return false;
    state = ReadSdlController(open_.front());
    return true;
}

// The current state is read directly from SDL; sticks range from -32768 to 32767 and triggers from
// 0 to 32767. The face buttons are named by their place, so A is south and Y north.
ControllerState ReadSdlController(SDL_GameController* controller) {
    auto axis = [controller](SDL_GameControllerAxis which) {
        return int32_t(SDL_GameControllerGetAxis(controller, which));
    };
    auto button = [controller](SDL_GameControllerButton which) {
        return SDL_GameControllerGetButton(controller, which) != 0;
    };
    ControllerState state;
    state.leftX = axis(SDL_CONTROLLER_AXIS_LEFTX);
    state.leftY = axis(SDL_CONTROLLER_AXIS_LEFTY);
    state.rightX = axis(SDL_CONTROLLER_AXIS_RIGHTX);
    state.rightY = axis(SDL_CONTROLLER_AXIS_RIGHTY);
    state.leftTrigger = axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    state.rightTrigger = axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    state.leftShoulder = button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
    state.rightShoulder = button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    state.dpadUp = button(SDL_CONTROLLER_BUTTON_DPAD_UP);
    state.dpadDown = button(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    state.dpadLeft = button(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    state.dpadRight = button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    state.south = button(SDL_CONTROLLER_BUTTON_A);
    state.east = button(SDL_CONTROLLER_BUTTON_B);
    state.west = button(SDL_CONTROLLER_BUTTON_X);
    state.north = button(SDL_CONTROLLER_BUTTON_Y);
    state.back = button(SDL_CONTROLLER_BUTTON_BACK);
    state.leftStick = button(SDL_CONTROLLER_BUTTON_LEFTSTICK);
    state.rightStick = button(SDL_CONTROLLER_BUTTON_RIGHTSTICK);
    state.start = button(SDL_CONTROLLER_BUTTON_START);
    return state;
}

}  // namespace platform
