// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>

// Flags of the main loop, written by the window procedure and the pump (main thread only).
struct AppFlags {
    bool running = false;        // frames may run
    bool quitRequested = false;  // leave the entry function's loop
    bool exiting = false;        // Destroy is to post the quit message
    bool minimized = false;
    bool minimizePending = false;  // call the engine's OnMinimize after this message
    bool restorePending = false;   // call the engine's OnRestore after this message
    bool inMenu = false;
    bool appActive = false;
    bool mouseAcquired = false;        // windowed: input acquired by a click
    bool modeChangePending = false;    // requestedWidth x requestedHeight is to be applied
    bool cursorHidden = false;         // the full-screen engine hid the cursor
    bool screenshotRequested = false;  // F9: write the next frame shown to the pictures folder
};

extern AppFlags appFlags;
