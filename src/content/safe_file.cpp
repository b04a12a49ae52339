/*
 * Small file helpers. WriteFileSafely lets a caller's callback write into "<path>.tmp", then
 * flushes, syncs and closes that file, and renames it onto the path only when all of that
 * succeeded; otherwise it deletes the temporary file. The byte-vector overload feeds it one
 * fwrite.
 */
#include "content/safe_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace content {

bool WriteFileSafely(const std::string& path, std::string& problem, const std::function<bool(FILE*)>& write) {
    const std::string temp = path + ".tmp";
    FILE* file = fopen(temp.c_str(), "wb");
    if (!file) return problem = "cannot create " + temp, false;
    bool ok = write(file);
    // Each step runs even after an earlier failure, so the file is always closed; fsync puts the
    // data on disk before the rename makes it visible.
    ok = fflush(file) == 0 && ok;
    ok = fsync(fileno(file)) == 0 && ok;
    ok = fclose(file) == 0 && ok;
    if (ok && rename(temp.c_str(), path.c_str()) == 0) return true;
    unlink(temp.c_str());
    problem = "cannot write " + path;
    return false;
}

bool WriteFileSafely(const std::string& path, const std::vector<uint8_t>& bytes, std::string& problem) {
    return WriteFileSafely(path, problem, [&](FILE* file) {
        return fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    });
}

bool FileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) return false;
    bytes = content.str();
    return true;
}

}  // namespace content
