// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

std::string TemporaryOf(const std::string& path) { return path + ".tmp"; }

// "cannot write PATH: reason", the reason from `error` (an errno value) where there is one.
std::string Problem(const char* what, const std::string& path, int error) {
    return "cannot " + std::string(what) + " " + path + (error ? std::string(": ") + strerror(error) : "");
}

// The content to "<path>.tmp", flushed and synced to the disk; removed again on failure.
bool WriteTemporary(const std::string& path, std::string& problem, const std::function<bool(FILE*)>& write) {
    const std::string temp = TemporaryOf(path);
    FILE* file = fopen(temp.c_str(), "wb");
    if (!file) return problem = Problem("create", temp, errno), false;
    errno = 0;
    bool ok = write(file) && fflush(file) == 0 && fsync(fileno(file)) == 0;
    int error = ok ? 0 : errno;
    if (fclose(file) != 0 && ok) ok = false, error = errno;
    if (ok) return true;
    problem = Problem("write", path, error);
    unlink(temp.c_str());
    return false;
}

std::function<bool(FILE*)> WriterOf(std::string_view bytes) {
    return [bytes](FILE* file) { return fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size(); };
}

// After a rename the folder's entry is on the disk only once the folder is synced. Best
// effort: the new file is in place whatever this says.
void SyncFolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/"
                                                                             : path.substr(0, slash);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// "<path>.tmp" becomes `path`.
bool PutInPlace(const std::string& path, std::string& problem) {
    const std::string temp = TemporaryOf(path);
    if (rename(temp.c_str(), path.c_str()) != 0) {
        problem = Problem("write", path, errno);
        unlink(temp.c_str());
        return false;
    }
    SyncFolderOf(path);
    return true;
}

// Keeps the file about to be replaced as "<path>.bak", written durably itself. Nothing to
// keep when there is no file yet.
bool KeepBackup(const std::string& path, std::string& problem) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return true;
        return problem = Problem("read", path, errno), false;
    }
    std::string old;
    if (!ReadWholeFile(path, old)) return problem = Problem("read", path, errno), false;
    const std::string backup = path + ".bak";
    return WriteTemporary(backup, problem, WriterOf(old)) && PutInPlace(backup, problem);
}

}  // namespace

bool WriteFileSafely(const std::string& path, std::string& problem, const std::function<bool(FILE*)>& write,
                     OldFile old) {
    if (!WriteTemporary(path, problem, write)) return false;
    if (old == OldFile::KeepBackup && !KeepBackup(path, problem)) {
        unlink(TemporaryOf(path).c_str());
        return false;
    }
    return PutInPlace(path, problem);
}

bool WriteFileSafely(const std::string& path, std::string_view bytes, std::string& problem, OldFile old) {
    return WriteFileSafely(path, problem, WriterOf(bytes), old);
}

bool WriteFileSafely(const std::string& path, const std::vector<uint8_t>& bytes, std::string& problem) {
    return WriteFileSafely(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), problem);
}

// A hard link never replaces an existing name, so a file made meanwhile is not overwritten.
bool CreateFileSafely(const std::string& path, std::string_view bytes, std::string& problem) {
    if (!WriteTemporary(path, problem, WriterOf(bytes))) return false;
    const std::string temp = TemporaryOf(path);
    const bool linked = link(temp.c_str(), path.c_str()) == 0;
    if (!linked) problem = errno == EEXIST ? "a file of that name is there already" : Problem("write", path, errno);
    unlink(temp.c_str());
    if (linked) SyncFolderOf(path);
    return linked;
}

bool WriteFilesSafely(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files, std::string& problem) {
    for (size_t i = 0; i < files.size(); ++i) {
        const std::vector<uint8_t>& bytes = files[i].second;
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        if (WriteTemporary(files[i].first, problem, WriterOf(text))) continue;
        for (size_t j = 0; j < i; ++j) unlink(TemporaryOf(files[j].first).c_str());
        return false;
    }
    bool ok = true;
    for (const auto& [path, bytes] : files) ok = PutInPlace(path, problem) && ok;
    return ok;
}

bool FileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

bool ReadWholeFile(const std::string& path, std::string& bytes, size_t maxBytes) {
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) return false;
    std::string read;
    char chunk[65536];
    while (read.size() < maxBytes) {
        const size_t got = fread(chunk, 1, std::min(sizeof chunk, maxBytes - read.size()), file);
        if (got == 0) break;
        read.append(chunk, got);
    }
    const bool ok = !ferror(file);
    fclose(file);
    if (ok) bytes = std::move(read);
    return ok;
}
