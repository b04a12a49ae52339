// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/world_location.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "core/file_path.h"
#include "core/safe_file.h"

namespace {
bool Exists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

std::string WithSlashes(std::string name) {
    for (char& c : name)
        if (c == '\\') c = '/';
    return name;
}

// The file at `path`, looked up without regard to case as every data name is.
std::string Found(const std::string& path) {
    const std::string resolved = ResolveDataPath(path);
    return Exists(resolved) ? resolved : std::string();
}

// `path` relative to `folder` when it lies inside it (links followed), else empty.
std::string PathInside(const std::string& path, const std::string& folder) {
    std::error_code ignored;
    const std::string file = std::filesystem::weakly_canonical(path, ignored).string();
    const std::string root = std::filesystem::weakly_canonical(folder, ignored).string() + "/";
    return file.rfind(root, 0) == 0 ? file.substr(root.size()) : std::string();
}

}  // namespace

WorldLocation LocateWorld(const std::string& name, const std::string& dataFolder, const std::string& userFolder,
                          bool editing) {
    const std::string path = WithSlashes(name);
    if (dataFolder.empty() || path.empty()) return {name, {}};
    // A file named from the working directory is the user's own, unless it lies in the data
    // set (named from inside it, or by its full path): then it counts as the data set's world.
    std::string inDataSet = path;
    if (path[0] == '/' || Exists(path)) {
        inDataSet = PathInside(path, dataFolder);
        if (inDataSet.empty()) return {path, {}};
    }
    const std::string inUserFolder = userFolder + "/" + inDataSet;
    if (const std::string found = Found(inUserFolder); !found.empty()) return {found, {}};
    const std::string inDataFolder = Found(dataFolder + "/" + inDataSet);
    if (inDataFolder.empty()) return {inUserFolder, {}};  // the load reports it missing
    if (!editing) return {inDataFolder, {}};
    return {inUserFolder, inDataFolder};
}

std::string CopyInstalledWorld(const WorldLocation& location) {
    std::string bytes;
    if (!ReadWholeFile(location.copyFrom, bytes)) return "cannot read " + location.copyFrom;
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(location.path).parent_path(), error);
    if (error) return error.message();
    std::string problem;
    WriteFileSafely(location.path, bytes, problem);
    return problem;
}
