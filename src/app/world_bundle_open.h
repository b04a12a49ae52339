// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

// `ostrel IN.ostrel`: a world bundle given as the world is unpacked into the user's Worlds
// folder (`userFolder`/Worlds) unless its files are there already, and the run takes its
// world. A bundle that cannot be read, or whose files are there with other content, ends the
// run with a message. Returns the world file to run: `name` itself when it is no bundle.
std::string OpenWorldBundle(const std::string& name, const std::string& userFolder);

// Looks up the run's files in the world's own folder first, when the world has one.
void UseWorldFiles(const std::string& worldPath);
