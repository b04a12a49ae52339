// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/platform.h"

namespace platform {

void StartHeadless(Backend& backend);

// What a headless run exposes to tests: the virtual clock, the presented frames, the
// keyboard state and a hook for when the program would block waiting for a message.
struct PresentedFrame {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint16_t> pixels;
};

struct HeadlessControl {
    uint32_t timeMs = 0;
    uint32_t msPerPresent = 16;  // the virtual clock's step at every present
    Size desktop{1920, 1080};
    uint8_t keys[256] = {};
    int32_t mouseDX = 0, mouseDY = 0;
    bool mouseButton0 = false, mouseButton1 = false;
    uint32_t mouseOtherButtons = 0;             // bit n: button n (2 middle, 3 and 4 the side buttons)
    bool withoutInputDevices = false;           // start without keyboard and mouse
    std::optional<ControllerState> controller;  // a game controller, when one is plugged in
    bool fullScreen = false;
    Presentation presentation;  // as the program last set it
    bool cursorVisible = true;
    int32_t cursorChanges = 0;   // times the cursor went from shown to hidden or back
    bool keepFrames = false;     // keep every presented frame, not only the count and the last
    bool keepLastFrame = false;  // fill lastFrame at every present
    std::vector<PresentedFrame> frames;
    PresentedFrame lastFrame;  // filled only while keepFrames, keepLastFrame or onPresent is set
    int32_t presentCount = 0;
    // Called when the program waits for a message on an empty queue; it may post one.
    std::function<void()> onIdle;
    // Called after every present.
    std::function<void(const PresentedFrame&)> onPresent;
};

HeadlessControl& Headless();

}  // namespace platform
