#pragma once
#include <cstdio>
#include <string>

// Every file the program opens goes through here. Names are given as the data knows them
// ("data\default.pac"): backslashes become slashes, paths are relative to the working
// directory, and a component that does not exist with its exact case is looked up without
// regard to case.
std::string ResolveDataPath(const std::string& name);
FILE* OpenDataFile(const std::string& name, const char* mode);
