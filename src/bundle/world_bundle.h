// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// World bundles (".ostrel"): one zip file holding a world and its own files, to give to
// someone else. The entries are laid out as below the user's Worlds folder:
//
//   manifest.txt          "Name=value" lines: Format Version, Program Version, Name, Author,
//                         Description, World
//   NAME.wrp              the world file
//   NAME/data/x.pac       the world's own files (textures, shapes, sounds), under the names
//   NAME/data3d/y.p3d     the world gives them; the program looks them up in the world's own
//   NAME/sound/z.wav      folder before the data set (WorldFilesFolderOf)
//
// Reading checks everything before anything is written: the format version, every name (no
// "..", no absolute path, nothing outside the world and its folder), no links, the number and
// the sizes of the entries (read with a cap, whatever the zip says), and the zip's own checks.
#include <cstdint>
#include <string>
#include <vector>

namespace bundle {

constexpr int32_t FormatVersion = 1;
constexpr const char* Extension = ".ostrel";

struct Manifest {
    int32_t formatVersion = FormatVersion;
    std::string programVersion;
    std::string name;
    std::string author;
    std::string description;
    std::string world;  // "NAME.wrp"
};

struct File {
    std::string name;  // the entry's name, with slashes
    std::vector<uint8_t> bytes;
};

struct Bundle {
    Manifest manifest;
    std::vector<File> files;  // the world file first, then its own files
};

// What a bundle may hold; beyond any of these it is refused.
struct Limits {
    uint64_t entryBytes = uint64_t(64) << 20;
    uint64_t totalBytes = uint64_t(256) << 20;
    uint32_t entries = 4096;
};

std::string ManifestText(const Manifest& manifest);
bool ParseManifest(const std::string& text, Manifest& manifest, std::string& problem);

// Whether `name` may be an entry of a bundle of the world `worldFile` ("NAME.wrp"): the world
// file itself, or a relative path of plain components below "NAME/".
bool AllowedEntryName(const std::string& name, const std::string& worldFile);

// The zip's bytes of `bundle` (entries stored with a fixed time, so that the same world gives
// the same bundle). False with a problem text when the zip library fails.
bool BundleBytes(const Bundle& bundle, std::vector<uint8_t>& bytes, std::string& problem);
// Writes the bundle to `path` through a temporary file and a rename.
bool WriteBundle(const std::string& path, const Bundle& bundle, std::string& problem);

// Reads and checks a whole bundle; on any fault false with a problem text and `bundle` empty.
bool ReadBundleBytes(const uint8_t* data, size_t size, Bundle& bundle, std::string& problem, const Limits& limits = {});
bool ReadBundle(const std::string& path, Bundle& bundle, std::string& problem, const Limits& limits = {});

struct UnpackResult {
    std::string worldPath;             // where the world file is (or would be)
    std::vector<std::string> written;  // the files written; empty when all were there already
};

// Puts the bundle's files below `worldsFolder` (the user's ".../Ostrel/Worlds"). A file that
// exists with other bytes is refused (and nothing written) unless `force`; files that exist
// with the same bytes are left as they are. Every file is written before any is renamed into
// place, so a failure leaves the folder as it was.
bool UnpackBundle(const Bundle& bundle, const std::string& worldsFolder, bool force, UnpackResult& result,
                  std::string& problem);

}  // namespace bundle
