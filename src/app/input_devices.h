// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "objects/input_state.h"

class InputScript;
class RunSession;

// The keyboard and mouse as the program uses them: created with the window, read once a
// frame into the key state and InputState, acquired per frame in full screen and by a click
// in a window.
bool InitInput();
// Reads main-loop frame `frame`'s input (devices, the session's game controller and -input
// script, or its playback) into the key state and InputState, records it, and returns it for
// the objects.
ObjectInput ReadInput(RunSession& session, int32_t frame);
// While the options screen is open: the script's key presses of this frame and the game
// controller's D-pad and buttons, as key-down messages.
void PostMenuKeys(RunSession& session);
void UnacquireInput();       // deactivation and menu loops; clears mouseAcquired
void AcquireInputByClick();  // windowed: a click acquires mouse, then keyboard
void ReleaseInput();         // the window's destruction
// The message stored by a failed initialisation, once; empty when there is none.
std::string TakePendingInputMessage();
// "-input=FILE": reads the script for the run session, whose ReadInput then applies it each
// frame: instead of the devices in headless runs, in addition to them otherwise. A script that
// cannot be read or has a bad line ends the program with a message naming the file and the line.
std::unique_ptr<InputScript> LoadInputScript(const std::string& fileName);
