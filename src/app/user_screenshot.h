// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

// F9: the frame on screen as a PNG file in the user's pictures folder.

// How long the line that tells where the picture went stays in the frame.
constexpr uint32_t UserScreenshotNoticeMs = 2000;

// ${XDG_PICTURES_DIR:-$HOME/Pictures}/Ostrel, from the environment as it is now.
std::string UserScreenshotFolder();
// A file in `folder` for a picture taken at `localTime`: "Ostrel-YYYY-MM-DD_HH-MM-SS.png",
// or with "-2", "-3", ... before the extension while `taken` says a name is in use.
std::string UserScreenshotPath(const std::string& folder, const std::tm& localTime,
                               const std::function<bool(const std::string&)>& taken);
// Makes the folder (with its parents) and writes the presented frame into it through the
// -screenshot writer. Returns the line to show: where the picture went, or why it did not
// (that is on stderr too).
std::string WriteUserScreenshot();
