// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

#include "landscape/world_map.h"

// Reads the world file with the Landscape; texture and shape names are resolved in
// `dataDir`, which becomes the working directory. A file the program cannot read ends the
// process with the program's own message, as it would end the program.
void LoadMapWorld(const std::string& worldFile, const std::string& dataDir, MapWorld& world);
