// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/file_path.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace {
// Any stat failure, not only a missing entry, counts as absent, and stat follows symbolic links.
bool Exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// The entry of `directory` equal to `component` without regard to ASCII case, or the
// component itself when there is none.
std::string FindIgnoringCase(const std::string& directory, const std::string& component) {
    // An empty directory means the working directory. When several entries differ only in case,
    // the first one readdir yields wins.
    DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
    if (!dir) return component;
    std::string found = component;
    while (dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, component.c_str()) == 0) {
            found = entry->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}

// Set once at start, before any other thread runs, like the working directory it stands for.
std::string& DataFolderSetting() {
    static std::string folder;
    return folder;
}

std::string& WorldFilesFolderSetting() {
    static std::string folder;
    return folder;
}

// A path with slashes, looked up component by component without regard to case.
std::string ResolvePath(const std::string& path) {
    // A path that exists exactly as given skips every directory scan.
    if (path.empty() || Exists(path)) return path;

    std::string resolved;
    size_t start = 0;
    if (path[0] == '/') {
        resolved = "/";
        start = 1;
    }
    // Example: for "Data/Default.PAC" with "data/default.pac" on disk, "Data" does not exist, so
    // the scan of "." gives "data/". Then "data/Default.PAC" does not exist, so the scan of
    // "data/" gives "data/default.pac". A component found neither way stays as given, and later
    // components still join onto it.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string component = path.substr(start, end - start);
        // Empty components from doubled or trailing slashes are dropped, and a slash is added
        // after a component only when more of the path follows.
        if (!component.empty()) {
            std::string candidate = resolved + component;
            if (!Exists(candidate)) candidate = resolved + FindIgnoringCase(resolved, component);
            resolved = candidate;
            if (end < path.size()) resolved += '/';
        }
        start = end + 1;
    }
    return resolved;
}
}  // namespace

std::string ResolveDataPath(const std::string& name) {
    std::string path = name;
    for (char& c : path)
        if (c == '\\') c = '/';
    // Absolute names bypass both the world's files and the data folder.
    if (path.empty() || path[0] == '/') return ResolvePath(path);
    if (const std::string& own = WorldFilesFolderSetting(); !own.empty()) {
        const std::string inWorldFiles = ResolvePath(own + "/" + path);
        if (Exists(inWorldFiles)) return inWorldFiles;
    }
    const std::string& folder = DataFolder();
    if (folder.empty()) return ResolvePath(path);
    const std::string inData = ResolvePath(folder + "/" + path);
    if (Exists(inData)) return inData;
    const std::string inWorkingDirectory = ResolvePath(path);
    // When the name is found nowhere, the path inside the data folder is returned, so an open for
    // reading fails there and one for writing creates the file there.
    return Exists(inWorkingDirectory) ? inWorkingDirectory : inData;
}

void SetDataFolder(const std::string& folder) { DataFolderSetting() = folder; }
const std::string& DataFolder() { return DataFolderSetting(); }

std::string WorldFilesFolderOf(const std::string& worldPath) {
    std::string path = worldPath;
    for (char& c : path)
        if (c == '\\') c = '/';
    // Example: "Worlds/mine.wrp" gives "Worlds/mine", while "Worlds/mine.map" gives
    // "Worlds/mine.map.files". Names shorter than four characters always take the second way.
    const size_t dot = path.size() >= 4 ? path.size() - 4 : std::string::npos;
    if (dot != std::string::npos && strcasecmp(path.c_str() + dot, ".wrp") == 0) return path.substr(0, dot);
    return path + ".files";
}

void SetWorldFilesFolder(const std::string& folder) { WorldFilesFolderSetting() = folder; }

// The empty folder stands for the working directory, so "" checks "./data2d".
bool HoldsDataSet(const std::string& folder) { return Exists((folder.empty() ? "." : folder) + "/data2d"); }

std::string InstalledDataFolder() {
#if defined(OSTREL_FIXED_DATA_FOLDER)
    return OSTREL_FIXED_DATA_FOLDER;  // a build whose data set always lies in one place
#else
    char program[4096];
    // /proc/self/exe names the running program's own file. readlink adds no terminating zero, so
    // the string is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
    if (length <= 0) return {};
    const std::filesystem::path programFolder = std::filesystem::path(std::string(program, size_t(length))).parent_path();
    // OSTREL_DATA_FROM_PROGRAM is joined to the program's folder, and lexical normalisation
    // removes its "." and ".." steps.
    return (programFolder / OSTREL_DATA_FROM_PROGRAM).lexically_normal().string();
#endif
}

std::string ChooseDataSet(const std::string& folder) {
    if (HoldsDataSet(folder)) return folder;
    const std::string installed = InstalledDataFolder();
    return !installed.empty() && HoldsDataSet(installed) ? installed : folder;
}

FILE* OpenDataFile(const std::string& name, const char* mode) {
    return fopen(ResolveDataPath(name).c_str(), mode);
}

std::string UserWorldFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    std::filesystem::path folder;
    // An empty variable counts as unset. With neither variable set, the folder is relative to the
    // working directory.
    if (xdg && xdg[0])
        folder = xdg;
    else if (home && home[0])
        folder = std::filesystem::path(home) / ".local" / "share";
    else
        folder = ".local/share";
    return (folder / "Ostrel").string();
}
