// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Durable files. The new bytes go to "<path>.tmp"; every write, the sync and the close are
// checked; a rename puts the file in place and the folder is synced, so that whatever fails,
// and wherever the machine stops, the file at `path` is the old one or the new one and no
// temporary file is left behind. Every file the program and its tools write as a whole (the
// settings, worlds, the autosave, pictures, the content tools' output) is written so. Safe to
// call from any thread; each call names its problem ("cannot write PATH: reason") on failure.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What becomes of the file a write replaces.
enum class OldFile {
    Replace,     // gone once the new one is in place
    KeepBackup,  // kept as "<path>.bak" (an older backup is replaced only once the copy is complete)
};

// `write` fills the open file and says whether it succeeded.
bool WriteFileSafely(const std::string& path, std::string& problem, const std::function<bool(FILE*)>& write,
                     OldFile old = OldFile::Replace);
bool WriteFileSafely(const std::string& path, std::string_view bytes, std::string& problem,
                     OldFile old = OldFile::Replace);
bool WriteFileSafely(const std::string& path, const std::vector<uint8_t>& bytes, std::string& problem);

// Makes a new file at `path`: when one is there already (or appears meanwhile) it is left
// alone, and the problem is "a file of that name is there already".
bool CreateFileSafely(const std::string& path, std::string_view bytes, std::string& problem);

// Several files that belong together: all are written to temporary files first, and only
// when every one is complete are they renamed into place.
bool WriteFilesSafely(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files, std::string& problem);

bool FileExists(const std::string& path);
// The whole file, or its first `maxBytes`; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& bytes,
                   size_t maxBytes = std::numeric_limits<size_t>::max());
