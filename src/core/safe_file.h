#pragma once
// Files written so that a failure leaves no file (or the old one) at `path`: the content goes
// to "<path>.tmp", is synced, and a rename puts it in place. The settings, a world copied
// from the data set and the content tools' output are written so.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// `write` fills the open file and says whether it succeeded. False with a problem text.
bool WriteFileSafely(const std::string& path, std::string& problem, const std::function<bool(FILE*)>& write);
bool WriteFileSafely(const std::string& path, const std::vector<uint8_t>& bytes, std::string& problem);

// Several files that belong together: all are written to temporary files first, and only
// when every one is complete are they renamed into place.
bool WriteFilesSafely(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files, std::string& problem);

bool FileExists(const std::string& path);
// The whole file; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes);
