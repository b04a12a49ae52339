// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

// The desktop icons: the title picture's morning lake and snowy peaks, with the helicopter in
// the sky, on a badge with a gold rim. Written as DIR/hicolor/NxN/apps/ID.png for N = 16, 32,
// 48, 64, 128, 256 and DIR/hicolor/scalable/apps/ID.svg, all from one drawing. False on failure.
bool WriteIcons(const std::string& dir, const std::string& id);
