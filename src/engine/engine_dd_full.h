// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <vector>

#include "engine/engine_dd.h"
#include "platform/platform.h"

constexpr int MaxDisplayModes = 32;

// The full-screen mode list: up to 32 modes in enumeration order, then a (0, 0) entry.
extern DisplayMode displayModes[MaxDisplayModes + 1];

// Fills `list` from the enumerated 16-bit modes (the first 32, then the end entry) and
// returns the index in `modes` of the one closest to width x height (distance |dw| + |dh|,
// ties to the first found), or -1 when there is none.
int ChooseDisplayMode(const std::vector<platform::Size>& modes, int32_t width, int32_t height,
                      DisplayMode (&list)[MaxDisplayModes + 1]);

// Full screen: the frame of the current mode is scaled to the desktop.
class EngineDDFull : public EngineDD {
public:
    EngineDDFull(int32_t width, int32_t height);
    ~EngineDDFull() override;

    void BeginFrame() override { EngineDD::BeginFrame(); }
    uint32_t EndFrame() override { return EngineDD::EndFrame(); }
    void OnMinimize() override {}
    bool SetDisplayMode(int32_t width, int32_t height) override;
    std::unique_ptr<DisplayMode[]> GetDisplayModes() override;

private:
    void SetUpFullScreen(int32_t width, int32_t height);
};

// A window of the first frame's size; the frame scales with the window.
class EngineDDWindow : public EngineDD {
public:
    EngineDDWindow(int32_t width, int32_t height);
    ~EngineDDWindow() override;

    void BeginFrame() override { EngineDD::BeginFrame(); }
    uint32_t EndFrame() override { return EngineDD::EndFrame(); }
    void OnMinimize() override {}
    bool SetDisplayMode(int32_t, int32_t) override { return false; }
    std::unique_ptr<DisplayMode[]> GetDisplayModes() override { return nullptr; }
};
