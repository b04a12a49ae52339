// SPDX-License-Identifier: GPL-3.0-or-later
#include "mkdata/generator.h"

#include <sys/stat.h>

#include <map>

std::map<std::string, GeneratorFunction>& Generators() {
    // The map is a function-local static, so a registration made by another file's static
    // initializer finds it already built, whatever order the files are initialized in.
    static std::map<std::string, GeneratorFunction> generators;
    return generators;
}

GeneratorRegistration::GeneratorRegistration(const char* name, GeneratorFunction function) {
    // A later registration under the same name replaces the earlier one.
    Generators()[name] = function;
}

std::string MakeDataSubdir(const std::string& dataDir, const std::string& sub) {
    // The result of mkdir is ignored, so a folder that already exists is fine.
    mkdir(dataDir.c_str(), 0755);
    std::string dir = dataDir + "/" + sub;
    mkdir(dir.c_str(), 0755);
    return dir + "/";
}
