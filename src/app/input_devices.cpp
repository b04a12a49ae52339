// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/input_devices.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/command_line.h"
#include "app/gamepad_input.h"
#include "app/options_keys.h"
#include "app/run_session.h"
#include "app/time_step.h"
#include "core/app_flags.h"
#include "core/report_error.h"
#include "core/settings.h"
#include "input/input_script.h"
#include "objects/input_state.h"
#include "platform/platform.h"

namespace {
bool devicesPresent = false;
std::string pendingMessage;
// The reader's results of the current frame, kept from frame to frame (a failed read keeps
// the mouse of the last one); objects never read these, they get a copy (ObjectInput).
InputState inputState;
uint8_t keyState[256];  // by key code

// Keys whose press also reaches the program as a key-down message.
struct MessageKey {
    uint8_t code;
    int32_t virtualKey;
};
constexpr MessageKey MessageKeys[] = {{KeyEscape, platform::VkEscape},
                                      {KeyF, platform::VkF},
                                      {KeyF11, platform::VkF11},
                                      {KeyF12, platform::VkF12},
                                      {KeyF9, platform::VkF9},
                                      {KeyV, platform::VkV},
                                      {KeyF10, platform::VkF10},
                                      {KeyReturn, platform::VkReturn},
                                      {KeyU, platform::VkU},
                                      {KeyI, platform::VkI},
                                      {KeyR, platform::VkR},
                                      {KeyH, platform::VkH}};
// Keys the options screen takes while it is open, which the simulation reads otherwise.
constexpr MessageKey MenuKeys[] = {{KeyUp, platform::VkUp},
                                   {KeyDown, platform::VkDown},
                                   {KeyLeft, platform::VkLeft},
                                   {KeyRight, platform::VkRight},
                                   {KeyPageUp, platform::VkPrior},
                                   {KeyPageDown, platform::VkNext},
                                   {KeyTab, platform::VkTab},
                                   {KeyDelete, platform::VkDelete}};

platform::Input& Devices() { return *platform::Get().input; }

// The keyboard and mouse as read, before the bindings.
FrameInput ReadDevices(DeviceInput& raw) {
    FrameInput read;
    if (!devicesPresent) return read;
    platform::Input& input = Devices();
    if (!commandLine.windowed) input.AcquireKeyboard();
    read.keyboardRead = input.ReadKeyboard(raw.keys);
    if (!commandLine.windowed) input.AcquireMouse();
    read.mouseRead = input.ReadMouse(read.mouseDX, read.mouseDY, read.button0, read.button1);
    if (!read.mouseRead) read = FrameInput{read.keyboardRead};
    if (read.mouseRead)
        raw.mouseButtons = input.MouseButtonsHeld() | (read.button0 ? 1u : 0u) | (read.button1 ? 2u : 0u);
    return read;
}

int32_t SaturatedSum(int32_t a, int32_t b) {
    return int32_t(std::clamp<int64_t>(int64_t(a) + b, INT32_MIN, INT32_MAX));
}

// Adds the first game controller to what the keyboard and mouse gave: its inputs go to the
// bindings with the keys, its stick moves like the mouse, Start posts Escape as it goes down.
void AddGamepadInput(GamepadReader& gamepad, const PadOptions& pad, DeviceInput& raw, FrameInput& read) {
    platform::ControllerState state;
    if (!devicesPresent || !Devices().ReadController(state)) {
        gamepad = GamepadReader{};
        return;
    }
    const uint32_t now = platform::TimeMs();
    const float seconds = gamepad.connected ? TimeStepFromElapsed(now - gamepad.lastReadMs) : 0.0f;
    gamepad.connected = true;
    gamepad.lastReadMs = now;
    raw.hasController = true;
    raw.controller = state;
    const StickMotion motion = StickMotionOf(state, pad);
    read.mouseDX = SaturatedSum(read.mouseDX, gamepad.motionX.Step(motion.x, seconds));
    read.mouseDY = SaturatedSum(read.mouseDY, gamepad.motionY.Step(motion.y, seconds));
    read.keyboardRead = read.mouseRead = true;
    if (state.start && !gamepad.startHeld)
        platform::Get().window->Post({platform::MessageKind::KeyDown, platform::VkEscape});
    gamepad.startHeld = state.start;
}

// The devices' frame in the program's keys and buttons (see bindings.h): what the keyboard
// state and the recording get.
void UseBindings(const Bindings& bindings, const DeviceInput& raw, FrameInput& read) {
    const ProgramInput program = Translate(bindings, raw);
    memcpy(keyState, program.keys, sizeof keyState);
    if (!read.keyboardRead) memset(keyState, 0, sizeof keyState);
    if (read.mouseRead) {
        read.button0 = program.button0;
        read.button1 = program.button1;
    } else if (read.keyboardRead && (program.button0 || program.button1)) {
        // A key bound to a mouse button works without a mouse.
        read.mouseRead = true;
        read.button0 = program.button0;
        read.button1 = program.button1;
    }
}

// A key of the script that goes down in this frame posts its message, as a real press does;
// Return with the left Alt held is Alt+Enter.
template <size_t N>
void PostScriptedKeyDowns(const InputScript& script, int32_t frame, const ScriptedInput& now,
                          const MessageKey (&keys)[N]) {
    const ScriptedInput before = frame > 0 ? script.Frame(frame - 1) : ScriptedInput{};
    for (const MessageKey& key : keys) {
        if (!IsKeyDown(now.keys, key.code) || IsKeyDown(before.keys, key.code)) continue;
        const bool altReturn = key.code == KeyReturn && IsKeyDown(now.keys, KeyLeftAlt);
        platform::Get().window->Post(
            {platform::MessageKind::KeyDown, altReturn ? platform::VkAltReturn : key.virtualKey});
    }
}

// The controller's D-pad and buttons as the options screen's keys, as they go down.
void PostControllerMenuKeys(RunSession& session) {
    GamepadReader& gamepad = session.gamepad;
    platform::ControllerState& before = session.options.controllerBefore;
    platform::ControllerState state;
    if (!devicesPresent || !Devices().ReadController(state)) state = {};
    // Waiting for a binding, the controller's inputs are what is bound (Start still cancels).
    OptionsScreen& screen = session.options.screen;
    if (screen.WaitingForBinding() && !state.start) {
        TakeMenuOutcome(session, screen.OnController(state));
        before = state;
        return;
    }
    screen.OnController(state);  // keeps what is held, so a binding starts from it
    using platform::ControllerState;
    // clang-format off
    const std::pair<bool ControllerState::*, int32_t> buttons[] = {
        {&ControllerState::dpadUp, platform::VkUp},
        {&ControllerState::dpadDown, platform::VkDown},
        {&ControllerState::dpadLeft, platform::VkLeft},
        {&ControllerState::dpadRight, platform::VkRight},
        {&ControllerState::south, platform::VkReturn},
        {&ControllerState::leftShoulder, platform::VkPrior},
        {&ControllerState::rightShoulder, platform::VkNext},
        {&ControllerState::start, platform::VkEscape}};
    for (const auto& [button, key] : buttons)
        if (state.*button && !(before.*button)) platform::Get().window->Post({platform::MessageKind::KeyDown, key});
    before = state;
    // Start is not taken again as the game's Escape when the screen closes.
    gamepad.startHeld = state.start;
}

// Adds the script's frame to what the devices gave (nothing in headless runs).
void AddScriptedInput(const InputScript& script, int32_t frame, FrameInput& read) {
    const ScriptedInput scripted = script.Frame(frame);
    if (!read.keyboardRead) memset(keyState, 0, sizeof keyState);
    for (size_t code = 0; code < sizeof keyState; ++code) keyState[code] |= scripted.keys[code];
    read.mouseDX = SaturatedSum(read.mouseDX, scripted.mouseDX);
    read.mouseDY = SaturatedSum(read.mouseDY, scripted.mouseDY);
    read.button0 = read.button0 || scripted.leftButton;
    read.button1 = read.button1 || scripted.rightButton;
    read.keyboardRead = read.mouseRead = true;
    PostScriptedKeyDowns(script, frame, scripted, MessageKeys);
}

// The input of the frame being played back; its keys go straight into the keyboard state,
// which the editor also reads, whether or not the recorded frame had a keyboard read.
FrameInput PlayedInput(const RunSession& session) {
    const RecordedInput& played = session.PlaybackInput();
    memcpy(keyState, played.keys, sizeof keyState);
    return played;
}

void RecordInput(RunSession& session, const FrameInput& read) {
    RecordedInput recorded;
    static_cast<FrameInput&>(recorded) = read;
    memcpy(recorded.keys, keyState, sizeof recorded.keys);
    session.RecordFrameInput(recorded);
}

// Records the frame's input and makes the objects' input of it: a failed read keeps the key
// flags cleared and the mouse of the last successful read.
ObjectInput UseFrameInput(RunSession& session, const FrameInput& read) {
    if (session.RecorderActive()) RecordInput(session, read);
    if (read.keyboardRead) ApplyKeyMapping(keyState, inputState);
    if (read.mouseRead) ApplyMouse(read.mouseDX, read.mouseDY, read.button0, read.button1, inputState);
    ObjectInput input;
    input.state = inputState;
    memcpy(input.keys, keyState, sizeof input.keys);
    return input;
}
}  // namespace

bool InitInput() {
    devicesPresent = platform::Get().input != nullptr;
    if (!devicesPresent) pendingMessage = "Cannot initialize DirectInput. (DirectX 5 required.)";
    return devicesPresent;
}

ObjectInput ReadInput(RunSession& session, int32_t frame) {
    ClearKeyFlags(inputState);
    // A playback's input stands for the devices and the script alike.
    if (session.PlaybackActive()) return UseFrameInput(session, PlayedInput(session));
    const InputScript* script = session.inputScript.get();
    const bool scriptOnly = script && commandLine.headless;
    DeviceInput raw;
    FrameInput read = scriptOnly ? FrameInput{} : ReadDevices(raw);
    if (!scriptOnly) AddGamepadInput(session.gamepad, session.options.bindings.pad, raw, read);
    if (scriptOnly)
        memset(keyState, 0, sizeof keyState);
    else
        UseBindings(session.options.bindings, raw, read);
    // The script holds the program's own keys: it joins after the bindings.
    if (script) AddScriptedInput(*script, frame, read);
    // Before the recording: a playback needs neither sensitivity nor invert.
    if (read.mouseRead) session.mouseAdjust.Apply(settings.player, read);
    return UseFrameInput(session, read);
}

void PostMenuKeys(RunSession& session) {
    if (const InputScript* script = session.inputScript.get()) {
        const int32_t frame = session.framesRun;
        PostScriptedKeyDowns(*script, frame, script->Frame(frame), MessageKeys);
        PostScriptedKeyDowns(*script, frame, script->Frame(frame), MenuKeys);
    }
    PostControllerMenuKeys(session);
}

std::unique_ptr<InputScript> LoadInputScript(const std::string& fileName) {
    std::ifstream file(fileName, std::ios::binary);
    std::ostringstream text;
    if (file.is_open()) text << file.rdbuf();
    if (!file.is_open() || file.bad()) ReportError("Cannot read input script %s.", fileName.c_str());
    auto script = std::make_unique<InputScript>();
    int32_t badLine = 0;
    std::string problem;
    if (!script->Parse(text.str(), badLine, problem))
        ReportError("Input script %s, line %d: %s.", fileName.c_str(), int(badLine), problem.c_str());
    return script;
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
