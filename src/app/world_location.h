// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

#include "core/file_path.h"

// Where the world file of a run is. A run inside a data set uses the name as given. A run on
// the installed data set never writes below the install prefix: the user's own folder comes
// first, and an editor run on a world of the installed data set works on a copy of it there.

struct WorldLocation {
    std::string path;      // the world file the run reads and an editor run writes
    std::string copyFrom;  // non-empty: the installed world to copy to `path` first
};

// `dataFolder` is empty for a run inside a data set. Otherwise a name that exists from the
// working directory (or an absolute one) stays as it is; any other name is looked up in
// `userFolder`, then in `dataFolder`. For an editor run (`editing`) a world found in the data
// folder becomes the same name below `userFolder`, copied from the data folder.
WorldLocation LocateWorld(const std::string& name, const std::string& dataFolder, const std::string& userFolder,
                          bool editing);

// Copies the installed world to `location.path` (making its folders; the copy is synced and
// renamed into place). Returns the problem, or empty.
std::string CopyInstalledWorld(const WorldLocation& location);
