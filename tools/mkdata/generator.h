// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

// Each part of the data set registers one generator; ostrel-mkdata runs them all, in the
// order of their names, into the data directory. A generator returns false on failure.
using GeneratorFunction = bool (*)(const std::string& dataDir);

struct GeneratorRegistration {
    GeneratorRegistration(const char* name, GeneratorFunction function);
};

// Creates dataDir/sub (and dataDir) when missing; returns the directory with a trailing slash.
std::string MakeDataSubdir(const std::string& dataDir, const std::string& sub);
