// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/bindings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/key_codes.h"

namespace {

// Builds a DeviceInput with each listed key's byte set to KeyDownBit and every other field left at
// its default; a key listed twice just sets the same byte again.
DeviceInput Pressed(std::initializer_list<uint8_t> keys) {
    DeviceInput input;
    for (uint8_t key : keys) input.keys[key] = KeyDownBit;
    return input;
}

// Walks all 256 key codes in ascending order and appends the control name of each one IsKeyDown
// reports, followed by a space. Expected strings therefore list keys in code order, end with a
// space, and are empty when nothing is held.
std::string HeldKeys(const ProgramInput& out) {
    std::string held;
    for (int code = 0; code < 256; ++code)
        if (IsKeyDown(out.keys, uint8_t(code))) held += ControlName(KeyControl(uint8_t(code))) + " ";
    return held;
}

// What stderr gets while `run` runs.
template <typename Run>
std::string ErrorOutput(Run run) {
    // Flushed first so text buffered before the redirection is not counted as run's output.
    fflush(stderr);
    char path[] = "/tmp/bindings-stderr-XXXXXX";
    // mkstemp opens the file and rewrites the XXXXXX in `path` in place, so `path` holds the real
    // name that unlink removes below.
    const int file = mkstemp(path);
    // A duplicate of descriptor 2 keeps the real stderr so it can be put back after `run`.
    const int saved = dup(2);
    dup2(file, 2);
    run();
    // Flushed again so everything `run` wrote through the stdio buffer reaches the temporary file
    // before descriptor 2 is switched back.
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string text(4096, '\0');
    // pread reads from offset 0 whatever the shared file offset is, which sits at the end after
    // the writes. It reads at most 4096 bytes; a failed read returns -1, which max turns into 0,
    // leaving an empty string.
    text.resize(size_t(std::max<ssize_t>(0, pread(file, text.data(), text.size(), 0))));
    close(file);
    unlink(path);
    return text;
}

// Unbound keys pass through unchanged, while End and Home are translated to the keys the program
// reads for their actions.
TEST(BindingsTest, DefaultsLeaveTheProgramsKeysAsTheyAre) {
    const Bindings defaults;
    const struct {
        std::initializer_list<uint8_t> pressed;
        const char* held;
    } cases[] = {
        {{KeyUp, KeyLeftAlt, KeyLeft}, "LAlt Up Left "},
        {{KeyEnd}, "A "},   // End climbs as A does: the program reads A
        {{KeyHome}, "Z "},  // and Home as Z
        {{KeyF1, KeyPad9, KeyU}, "U F1 KP9 "},
        {{KeyW, KeyEscape, KeyRightCtrl}, "Escape W RCtrl "},  // no action's: passed on
    };
    for (const auto& c : cases) EXPECT_EQ(HeldKeys(Translate(defaults, Pressed(c.pressed))), c.held);
    DeviceInput mouse;
    // mouseButtons is a bit mask: 3 sets bits 0 and 1, and both buttons must come out held.
    mouse.mouseButtons = 3;
    const ProgramInput out = Translate(defaults, mouse);
    EXPECT_TRUE(out.button0 && out.button1);
}

// Forward's places become W and nothing, so Up no longer presses anything. Q for SlideLeft presses
// both keys of that action.
TEST(BindingsTest, ABoundKeyPressesTheActionsKeyAndTheOldKeyNoLonger) {
    Bindings bindings;
    bindings[Action::Forward].controls = {KeyControl(KeyW), Control{}};
    bindings[Action::Climb].controls[1] = MouseControl(2);
    bindings[Action::SlideLeft].controls[0] = KeyControl(KeyQ);
    EXPECT_EQ(HeldKeys(Translate(bindings, Pressed({KeyW}))), "Up ");
    EXPECT_EQ(HeldKeys(Translate(bindings, Pressed({KeyUp}))), "");
    EXPECT_EQ(HeldKeys(Translate(bindings, Pressed({KeyQ}))), "LAlt Left ");
    DeviceInput middle;
    // Mask 4 is bit 2, the button MouseControl(2) names, which now drives Climb.
    middle.mouseButtons = 4;
    EXPECT_EQ(HeldKeys(Translate(bindings, middle)), "A ");
    // A key bound elsewhere is taken by its new action.
    bindings[Action::Undo].controls[0] = KeyControl(KeyA);
    // Moving Climb's first place off A leaves A to Undo alone, whose key the program reads as U.
    bindings[Action::Climb].controls[0] = KeyControl(KeyC);
    EXPECT_EQ(HeldKeys(Translate(bindings, Pressed({KeyA}))), "U ");
}

// Default pad bindings: a full right trigger, south and d-pad left together give forward while
// sliding left. Rebinding Climb to RightStickUp, a full upward stick (negative rightY) presses A,
// and a small deflection presses nothing.
TEST(BindingsTest, ControllerInputsDriveTheirActions) {
    Bindings bindings;
    DeviceInput input;
    input.hasController = true;
    input.controller.rightTrigger = platform::ControllerState::AxisMax;
    input.controller.south = true;
    input.controller.dpadLeft = true;
    EXPECT_EQ(HeldKeys(Translate(bindings, input)), "LAlt Up Left ");  // forward, sliding left
    bindings[Action::Climb].pad = PadControl(PadInput::RightStickUp);
    input = DeviceInput{};
    input.hasController = true;
    input.controller.rightY = -platform::ControllerState::AxisMax;
    EXPECT_EQ(HeldKeys(Translate(bindings, input)), "A ");
    input.controller.rightY = -1000;  // inside the dead zone
    EXPECT_EQ(HeldKeys(Translate(bindings, input)), "");
}

// Bind returns the action that lost the control, or Action::Count when no other action did.
// BindingText lists the two places and then the pad control, comma-separated, skipping empty
// places.
TEST(BindingsTest, BindingAKeyHeldByAnotherActionSwapsThem) {
    Bindings bindings;
    // Forward takes A from Climb; Climb gets Up, Forward's old key in that place.
    EXPECT_EQ(bindings.Bind(Action::Forward, 0, KeyControl(KeyA)), Action::Climb);
    EXPECT_EQ(BindingText(bindings[Action::Forward]), "A,PadRT");
    EXPECT_EQ(BindingText(bindings[Action::Climb]), "Up,End,PadRB");
    // Within one action the two places swap.
    EXPECT_EQ(bindings.Bind(Action::Climb, 1, KeyControl(KeyUp)), Action::Count);
    EXPECT_EQ(BindingText(bindings[Action::Climb]), "End,Up,PadRB");
    // A pad control goes to the pad slot whatever place is given. Back's old pad (PadLT) moves to
    // Climb, which held the right shoulder.
    EXPECT_EQ(bindings.Bind(Action::Back, 0, PadControl(PadInput::RightShoulder)), Action::Climb);
    EXPECT_EQ(BindingText(bindings[Action::Climb]), "End,Up,PadLT");
}

// TranslateKeyMessage maps a key message to the virtual key of the action its key is bound to, or
// to 0 when that key's action now lives on another key. A key code of 0 marks messages the program
// posted itself, which pass through.
TEST(BindingsTest, KeyMessagesFollowTheirKeys) {
    Bindings bindings;
    EXPECT_EQ(TranslateKeyMessage(bindings, platform::VkF9, KeyF9), platform::VkF9);
    bindings[Action::Screenshot].controls[0] = KeyControl(KeyP);
    EXPECT_EQ(TranslateKeyMessage(bindings, 'P', KeyP), platform::VkF9);
    EXPECT_EQ(TranslateKeyMessage(bindings, platform::VkF9, KeyF9), 0);
    // Posted by the program itself, and keys of no action: as they came.
    EXPECT_EQ(TranslateKeyMessage(bindings, platform::VkF9, 0), platform::VkF9);
    EXPECT_EQ(TranslateKeyMessage(bindings, platform::VkEscape, KeyEscape), platform::VkEscape);
    EXPECT_EQ(TranslateKeyMessage(bindings, platform::VkF10, KeyF10), platform::VkF10);
    // MouseButtonMessage maps a button index to its action's message key, and to 0 for a button
    // whose action is held rather than sent.
    bindings[Action::OutsideView].controls[1] = MouseControl(2);
    EXPECT_EQ(MouseButtonMessage(bindings, 2), platform::VkV);
    EXPECT_EQ(MouseButtonMessage(bindings, 0), 0);  // Button 1 is held, not a message
}

// BindingsAsText gives name/text pairs. Written as name=text lines they must read back equal,
// empty places included, which are written as empty text.
TEST(BindingsTest, SettingsLinesReadBackTheSame) {
    Bindings bindings;
    bindings[Action::Forward].controls = {KeyControl(KeyUp), KeyControl(KeyW)};
    bindings[Action::Help].controls = {Control{}, Control{}};
    bindings[Action::Climb].pad = PadControl(PadInput::LeftStickUp);
    bindings.pad = {35, true, true};
    std::string file;
    for (const auto& [name, text] : BindingsAsText(bindings)) file += name + "=" + text + "\n";
    EXPECT_NE(file.find("Bind Forward=Up,W,PadRT\n"), std::string::npos) << file;
    EXPECT_NE(file.find("Bind Help=\n"), std::string::npos) << file;
    EXPECT_EQ(ReadBindings(file, "test"), bindings);
    // Names compare without regard to case, spaces around them are dropped.
    const Bindings read = ReadBindings("bind forward = w , mouse3\r\nLandscape Visibility=900\n", "test");
    EXPECT_EQ(BindingText(read[Action::Forward]), "W,Mouse3");
}

// Five of the six lines are bad. Each must produce exactly one stderr line and leave its action at
// the defaults. Only "Descend=X" applies.
TEST(BindingsTest, BadLinesAreReportedOnceAndKeepTheDefaults) {
    const std::string file =
        "Bind Forwards=W\n"
        "Bind Back=Up,Nokey\n"
        "Bind Climb=A,B,C\n"
        "Pad Dead Zone=95\n"
        "Bind Descend=X\n"
        "Bind Help=Escape\n";
    Bindings read;
    // "my.conf" is the name the messages report the lines under.
    const std::string errors = ErrorOutput([&] { read = ReadBindings(file, "my.conf"); });
    for (const char* expected : {"no action is called \"Forwards\"", "unknown key or button \"Nokey\"",
                                 "more than two keys", "Pad Dead Zone=95", "Escape is never rebound"})
        EXPECT_NE(errors.find(expected), std::string::npos) << expected << " in\n"
                                                            << errors;
    // One newline per bad line, so none is reported twice.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 5) << errors;
    Bindings expected;
    expected[Action::Descend].controls = {KeyControl(KeyX), Control{}};
    // A Bind line replaces all of an action's places: naming only X clears the second place and
    // the pad control too.
    expected[Action::Descend].pad = Control{};
    EXPECT_EQ(read, expected);
}

}  // namespace
