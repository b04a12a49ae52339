// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdio>
#include <string>

// Every file the program opens goes through here. Names are given as the data knows them
// ("data\default.pac"): backslashes become slashes, paths are relative to the working
// directory, and a component that does not exist with its exact case is looked up without
// regard to case. When a data folder was set, relative names are looked up in it first and,
// when not found there, in the working directory; the world's own files come before both.
std::string ResolveDataPath(const std::string& name);
FILE* OpenDataFile(const std::string& name, const char* mode);

// The folder relative data names start from: empty for the working directory (a program
// started inside a data set), else an installed data set.
void SetDataFolder(const std::string& folder);
const std::string& DataFolder();

// A world's own files (textures, shapes, sounds that are not the data set's, as a world
// bundle brings them): the folder named as the world file without its ".wrp", beside it
// ("Worlds/mine/" for "Worlds/mine.wrp"). Relative names are looked up there before the
// data folder while it is set; set once at start, before any other thread runs.
std::string WorldFilesFolderOf(const std::string& worldPath);
void SetWorldFilesFolder(const std::string& folder);

// Whether `folder` holds a data set (it has the title pictures' folder "data2d").
bool HoldsDataSet(const std::string& folder);

// Where the installed data set is: share/games/ostrel beside the games folder the running
// program is in (so a staged install works too); empty when the program cannot be found.
std::string InstalledDataFolder();

// `folder` ("" for the working directory) when it holds a data set, else the installed data
// set when there is one, else `folder`: where a program or tool not told otherwise reads.
std::string ChooseDataSet(const std::string& folder);

// The user's own data folder, ${XDG_DATA_HOME:-$HOME/.local/share}/Ostrel, from the environment
// as it is now: worlds, pieces and unpacked bundles go there.
std::string UserWorldFolder();
