#include "app/input_devices.h"

#include "app/command_line.h"
#include "objects/input_state.h"
#include "core/app_flags.h"
#include "platform/platform.h"

namespace {
bool devicesPresent = false;
std::string pendingMessage;

platform::Input& Devices() { return *platform::Get().input; }
}  // namespace

bool InitInput() {
    devicesPresent = platform::Get().input != nullptr;
    if (!devicesPresent) pendingMessage = "Cannot initialize DirectInput. (DirectX 5 required.)";
    return devicesPresent;
}

void ReadInput() {
    ClearKeyFlags();
    if (!devicesPresent) return;
    platform::Input& input = Devices();
    if (!commandLine.windowed) input.AcquireKeyboard();
    if (input.ReadKeyboard(keyState)) ApplyKeyMapping(keyState);
    if (!commandLine.windowed) input.AcquireMouse();
    int32_t dx = 0, dy = 0;
    bool button0 = false, button1 = false;
    if (input.ReadMouse(dx, dy, button0, button1)) ApplyMouse(dx, dy, button0, button1);
}

void UnacquireInput() {
    if (devicesPresent) {
        Devices().UnacquireMouse();
        Devices().UnacquireKeyboard();
    }
    appFlags.mouseAcquired = false;
}

void AcquireInputByClick() {
    if (!devicesPresent) return;
    if (Devices().AcquireMouse()) {
        Devices().AcquireKeyboard();
        appFlags.mouseAcquired = true;
    }
}

void ReleaseInput() {
    if (devicesPresent) {
        Devices().UnacquireMouse();
        Devices().UnacquireKeyboard();
    }
    devicesPresent = false;
}

std::string TakePendingInputMessage() {
    std::string message;
    message.swap(pendingMessage);
    return message;
}
