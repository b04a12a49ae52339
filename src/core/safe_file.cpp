#include "core/safe_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fstream>
#include <sstream>

namespace {

// The content to "<path>.tmp", synced; removed again on failure.
bool WriteTemporary(const std::string& path, std::string& problem, const std::function<bool(FILE*)>& write) {
    const std::string temp = path + ".tmp";
    FILE* file = fopen(temp.c_str(), "wb");
    if (!file) return problem = "cannot create " + temp + ": " + strerror(errno), false;
    bool ok = write(file);
    ok = fflush(file) == 0 && ok;
    ok = fsync(fileno(file)) == 0 && ok;
    ok = fclose(file) == 0 && ok;
    if (ok) return true;
    unlink(temp.c_str());
    problem = "cannot write " + path;
    return false;
}

bool PutInPlace(const std::string& path, std::string& problem) {
    const std::string temp = path + ".tmp";
    if (rename(temp.c_str(), path.c_str()) == 0) return true;
    unlink(temp.c_str());
    problem = "cannot write " + path;
    return false;
}

std::function<bool(FILE*)> WriterOf(const std::vector<uint8_t>& bytes) {
    return [&bytes](FILE* file) { return fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size(); };
}

}  // namespace

bool WriteFileSafely(const std::string& path, std::string& problem, const std::function<bool(FILE*)>& write) {
    return WriteTemporary(path, problem, write) && PutInPlace(path, problem);
}

bool WriteFilesSafely(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files, std::string& problem) {
    for (size_t i = 0; i < files.size(); ++i) {
        if (WriteTemporary(files[i].first, problem, WriterOf(files[i].second))) continue;
        for (size_t j = 0; j < i; ++j) unlink((files[j].first + ".tmp").c_str());
        return false;
    }
    bool ok = true;
    for (const auto& [path, bytes] : files) ok = PutInPlace(path, problem) && ok;
    return ok;
}

bool WriteFileSafely(const std::string& path, const std::vector<uint8_t>& bytes, std::string& problem) {
    return WriteFileSafely(path, problem, WriterOf(bytes));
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
