#include "app/world_location.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/file_path.h"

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

bool SyncFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = fsync(fd) == 0;
    return close(fd) == 0 && synced;
}
}  // namespace

std::string UserWorldFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    std::filesystem::path folder;
    if (xdg && xdg[0])
        folder = xdg;
    else if (home && home[0])
        folder = std::filesystem::path(home) / ".local" / "share";
    else
        folder = ".local/share";
    return (folder / "Ostrel").string();
}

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
    namespace fs = std::filesystem;
    const fs::path target = location.path;
    const fs::path temp = location.path + ".tmp";
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    if (!error) fs::copy_file(location.copyFrom, temp, fs::copy_options::overwrite_existing, error);
    if (!error) fs::permissions(temp, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, error);
    if (!error && !SyncFile(temp.string())) error = std::error_code(errno, std::generic_category());
    if (!error) fs::rename(temp, target, error);
    if (!error) return {};
    std::error_code ignored;
    fs::remove(temp, ignored);
    return error.message();
}
