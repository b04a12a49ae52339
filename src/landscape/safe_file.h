#pragma once
#include <string>

// The user's files are never written in place: the new bytes go to "<path>.tmp", every write,
// the sync and the close are checked, and a rename puts the file in place, so that whatever
// fails, the file at `path` is the old one or the new one. Safe to call from any thread.

// Replaces (or makes) the file at `path`; with `keepBackup` the old file is kept as
// "<path>.bak" first.
bool ReplaceFileSafely(const std::string& path, const std::string& bytes, bool keepBackup);
// Makes a new file at `path`; false (with errno EEXIST) when a file is already there.
bool CreateFileSafely(const std::string& path, const std::string& bytes);
