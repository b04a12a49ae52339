// SPDX-License-Identifier: GPL-3.0-or-later
// Game controllers through SDL, on its virtual joystick: plugged in and out while running,
// and read in the program's terms.
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/sdl/sdl_controllers.h"

namespace {

class SdlControllersTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError(); }
    void TearDown() override {
        controllers_.CloseAll();
        SDL_Quit();
    }

    // Hands every waiting event to the controllers, as the window's message pump does.
    void Pump() {
        SDL_Event event;
        while (SDL_PollEvent(&event)) controllers_.OnEvent(event);
    }

    // A virtual pad of the common layout; its device index.
    static int AttachPad() {
        SDL_VirtualJoystickDesc pad{};
        pad.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        pad.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        pad.naxes = SDL_CONTROLLER_AXIS_MAX;
        pad.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        pad.name = "test pad";
        return SDL_JoystickAttachVirtualEx(&pad);
    }

    platform::SdlControllers controllers_;
};

TEST_F(SdlControllersTest, PluggingInAndOutWhileRunning) {
    platform::ControllerState state;
    Pump();
    EXPECT_FALSE(controllers_.Read(state));

    const int first = AttachPad();
    ASSERT_GE(first, 0) << SDL_GetError();
    const SDL_JoystickID firstId = SDL_JoystickGetDeviceInstanceID(first);
    Pump();
    ASSERT_EQ(controllers_.Count(), 1u);
    EXPECT_TRUE(controllers_.Read(state));

    const int second = AttachPad();
    ASSERT_GE(second, 0) << SDL_GetError();
    Pump();
    EXPECT_EQ(controllers_.Count(), 2u);

    // The first one goes: the second is read from now on.
    ASSERT_EQ(SDL_JoystickDetachVirtual(first), 0) << SDL_GetError();
    Pump();
    ASSERT_EQ(controllers_.Count(), 1u);
    EXPECT_TRUE(controllers_.Read(state));
    EXPECT_NE(SDL_JoystickGetDeviceInstanceID(0), firstId);

    ASSERT_EQ(SDL_JoystickDetachVirtual(0), 0) << SDL_GetError();
    Pump();
    EXPECT_EQ(controllers_.Count(), 0u);
    EXPECT_FALSE(controllers_.Read(state));
}

TEST_F(SdlControllersTest, AxesAndButtonsReadInTheProgramsTerms) {
    const int index = AttachPad();
    ASSERT_GE(index, 0) << SDL_GetError();
    Pump();
    ASSERT_EQ(controllers_.Count(), 1u);
    SDL_Joystick* joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
    ASSERT_NE(joystick, nullptr);
    // A virtual pad of the common layout numbers its parts as the controller layout does.
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, 16000);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 1);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_START, 1);
    SDL_JoystickUpdate();
    Pump();
    platform::ControllerState state;
    ASSERT_TRUE(controllers_.Read(state));
    EXPECT_EQ(state.leftX, -32768);
    EXPECT_EQ(state.leftY, 16000);
    EXPECT_EQ(state.rightTrigger, 32767);
    EXPECT_EQ(state.leftTrigger, 0);
    EXPECT_TRUE(state.leftShoulder);
    EXPECT_FALSE(state.rightShoulder);
    EXPECT_TRUE(state.dpadRight);
    EXPECT_FALSE(state.dpadLeft || state.dpadUp || state.dpadDown || state.south);
    EXPECT_TRUE(state.start);
}

}  // namespace
