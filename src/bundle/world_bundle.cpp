// SPDX-License-Identifier: GPL-3.0-or-later
#include "bundle/world_bundle.h"

#include <sys/stat.h>
#include <zip.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>

#include "core/safe_file.h"

namespace bundle {

namespace {

// The manifest's entry name and the first line it must have; ParseManifest refuses any text whose
// first line differs.
constexpr const char* ManifestName = "manifest.txt";
constexpr const char* ManifestHeading = "Ostrel World Bundle";
// Every entry's time in the zip: 2000-01-01, so that one world always packs to the same bytes.
constexpr time_t EntryTime = 946684800;

// Deleters for the handles. zip_discard closes an archive without writing it, which suits a
// read-only zip and any failure while building one; zip_fclose ends the reading of one entry.
struct ZipCloser {
    void operator()(zip_t* zip) const { zip_discard(zip); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;
using ZipFileHandle = std::unique_ptr<zip_file_t, ZipFileCloser>;

std::string ZipProblem(zip_t* zip) { return zip_strerror(zip); }

// A path component is plain when it is not empty, not "." or "..", and holds no control character,
// DEL, backslash or colon. A slash is not checked here: callers either split on it or refuse it.
bool PlainComponent(const std::string& component) {
    if (component.empty() || component == "." || component == "..") return false;
    for (unsigned char c : component)
        if (c < 0x20 || c == '\\' || c == ':' || c == 0x7F) return false;
    return true;
}

// Reads entry `index` whole, refusing more bytes than `limit` whatever the zip declares.
bool ReadEntry(zip_t* zip, zip_uint64_t index, uint64_t limit, std::vector<uint8_t>& bytes, std::string& problem) {
    // Reads in 64 KiB chunks and checks the running size before appending each chunk, so the cap
    // holds whatever size the zip's directory declares. The message rounds the cap down to whole
    // MiB, so a 64 MiB cap reads as 64. A failed open or read returns false with the library's
    // text.
    ZipFileHandle file(zip_fopen_index(zip, index, 0));
    if (!file) return problem = ZipProblem(zip), false;
    bytes.clear();
    uint8_t chunk[65536];
    for (;;) {
        const zip_int64_t got = zip_fread(file.get(), chunk, sizeof chunk);
        if (got < 0) return problem = zip_file_strerror(file.get()), false;
        if (got == 0) return true;
        if (bytes.size() + uint64_t(got) > limit) return problem = "larger than " + std::to_string(limit >> 20) + " MiB", false;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
}

// Unix mode bits sit in the upper 16 bits of the external attributes, as BundleBytes writes them.
// An entry whose attributes cannot be read counts as a link, and so is refused.
bool IsLink(zip_t* zip, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(zip, index, 0, &system, &attributes) != 0) return true;
    const mode_t mode = mode_t(attributes >> 16);
    return system == ZIP_OPSYS_UNIX && S_ISLNK(mode);
}

// True only when the file can be read and holds exactly these bytes, so an unreadable file counts
// as different. The empty check keeps memcmp away from the data pointers of empty buffers.
bool SameBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::string existing;
    return ReadWholeFile(path, existing) && existing.size() == bytes.size() &&
           (bytes.empty() || memcmp(existing.data(), bytes.data(), bytes.size()) == 0);
}

}  // namespace

// Writes one line per field after the heading; ParseManifest accepts these lines in any order.
std::string ManifestText(const Manifest& manifest) {
    std::ostringstream text;
    text << ManifestHeading << "\n"
         << "Format Version=" << manifest.formatVersion << "\n"
         << "Program Version=" << manifest.programVersion << "\n"
         << "Name=" << manifest.name << "\n"
         << "Author=" << manifest.author << "\n"
         << "Description=" << manifest.description << "\n"
         << "World=" << manifest.world << "\n";
    return text.str();
}

bool ParseManifest(const std::string& text, Manifest& manifest, std::string& problem) {
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line != ManifestHeading) return problem = "its manifest is not a bundle's", false;
    // Starts from the defaults but with version 0, so a manifest without a Format Version line
    // fails the check below instead of taking the current version.
    manifest = Manifest{};
    manifest.formatVersion = 0;
    // Lines without '=' and unknown names are skipped. The value is everything after the first
    // '=', and a name given twice keeps its last value.
    while (std::getline(lines, line)) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string name = line.substr(0, equals), value = line.substr(equals + 1);
        if (name == "Format Version") {
            // At most nine digits, so the value stays below 2^31 and fits int32_t: 999999999 is
            // the largest accepted.
            if (value.empty() || value.size() > 9 || value.find_first_not_of("0123456789") != std::string::npos)
                return problem = "its format version '" + value + "' is not a number", false;
            manifest.formatVersion = int32_t(std::stol(value));
        } else if (name == "Program Version") {
            manifest.programVersion = value;
        } else if (name == "Name") {
            manifest.name = value;
        } else if (name == "Author") {
            manifest.author = value;
        } else if (name == "Description") {
            manifest.description = value;
        } else if (name == "World") {
            manifest.world = value;
        }
    }
    if (manifest.formatVersion < 1) return problem = "its manifest gives no format version", false;
    if (manifest.formatVersion > FormatVersion)
        return problem = "it was made by a newer Ostrel (" + manifest.programVersion + ", bundle format " +
                         std::to_string(manifest.formatVersion) + "); this one reads format " +
                         std::to_string(FormatVersion),
               false;
    const std::string& world = manifest.world;
    // The world must be one plain component ending in .wrp, with at least one character before the
    // suffix: "a.wrp" passes, while ".wrp", "x/a.wrp" and "../a.wrp" do not. AllowedEntryName
    // relies on this when it strips four characters.
    if (world.size() <= 4 || world.compare(world.size() - 4, 4, ".wrp") != 0 || !PlainComponent(world) ||
        world.find('/') != std::string::npos)
        return problem = "its manifest names no world file (World=NAME.wrp)", false;
    return true;
}

bool AllowedEntryName(const std::string& name, const std::string& worldFile) {
    if (name == worldFile) return true;
    // For the world Isle.wrp the folder is "Isle/". "Isle/data/x.pac" passes, but "Isle/",
    // "Isle/../x", "Isle//x" and "Isle/data/" do not. getline yields no empty last component, so
    // the last case is caught by the final check.
    const std::string folder = worldFile.substr(0, worldFile.size() - 4) + "/";
    if (name.size() <= folder.size() || name.compare(0, folder.size(), folder) != 0) return false;
    std::istringstream components(name.substr(folder.size()));
    std::string component;
    while (std::getline(components, component, '/'))
        if (!PlainComponent(component)) return false;
    return name.back() != '/';
}

bool BundleBytes(const Bundle& bundle, std::vector<uint8_t>& bytes, std::string& problem) {
    zip_error_t error;
    zip_error_init(&error);
    // An empty, growable memory source receives the zip.
    zip_source_t* memory = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!memory) return problem = zip_error_strerror(&error), false;
    zip_source_keep(memory);  // the zip's bytes are read from it after the zip is closed
    // Drops the reference taken by zip_source_keep on every return.
    std::unique_ptr<zip_source_t, decltype(&zip_source_free)> keep(memory, zip_source_free);
    // ZIP_TRUNCATE starts an empty archive in the buffer.
    ZipHandle zip(zip_open_from_source(memory, ZIP_TRUNCATE, &error));
    if (!zip) return problem = zip_error_strerror(&error), false;
    const std::string manifest = ManifestText(bundle.manifest);
    // Entry data is not copied (freep 0), so the manifest string and the files' bytes must stay
    // alive until zip_close below, which they do. When adding fails the source is freed here,
    // because the archive did not take it. Each entry gets regular-file mode 0644 in the upper
    // attribute bits and the fixed time.
    const auto add = [&](const std::string& name, const void* data, size_t size) {
        zip_source_t* source = zip_source_buffer(zip.get(), data, size, 0);
        const zip_int64_t index = source ? zip_file_add(zip.get(), name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            zip_source_free(source);
            return false;
        }
        zip_file_set_external_attributes(zip.get(), zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, (S_IFREG | 0644u) << 16);
        return zip_file_set_mtime(zip.get(), zip_uint64_t(index), EntryTime, 0) == 0;
    };
    // The manifest goes first. && stops adding at the first failure, and the problem text then
    // comes from the archive's error.
    bool added = add(ManifestName, manifest.data(), manifest.size());
    for (const File& file : bundle.files) added = added && add(file.name, file.bytes.data(), file.bytes.size());
    if (!added) return problem = ZipProblem(zip.get()), false;
    // zip_close writes the archive into the memory source and frees it on success, hence the
    // release. On failure the handle still holds the archive and discards it.
    if (zip_close(zip.get()) != 0) return problem = ZipProblem(zip.get()), false;
    zip.release();  // closed
    zip_stat_t info;
    // Once the archive is closed, the kept source holds the finished bytes; it is opened and read
    // whole, and a short read counts as a failure.
    if (zip_source_stat(memory, &info) != 0 || zip_source_open(memory) != 0) return problem = "cannot read the zip made", false;
    bytes.resize(size_t(info.size));
    const zip_int64_t got = zip_source_read(memory, bytes.data(), info.size);
    zip_source_close(memory);
    if (got < 0 || zip_uint64_t(got) != info.size) return problem = "cannot read the zip made", false;
    return true;
}

// The zip is built whole in memory first, so nothing is written to path unless BundleBytes
// succeeds.
bool WriteBundle(const std::string& path, const Bundle& bundle, std::string& problem) {
    std::vector<uint8_t> bytes;
    return BundleBytes(bundle, bytes, problem) && WriteFileSafely(path, bytes, problem);
}

bool ReadBundleBytes(const uint8_t* data, size_t size, Bundle& bundle, std::string& problem, const Limits& limits) {
    // bundle is cleared first and assigned only at the end, so any refusal leaves it empty.
    bundle = Bundle{};
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(data, size, 0, &error);
    if (!source) return problem = zip_error_strerror(&error), false;
    // ZIP_CHECKCONS turns on libzip's consistency checks. If opening fails, the source is still
    // owned here and freed; once the archive is open, it owns the source.
    ZipHandle zip(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!zip) {
        zip_source_free(source);
        return problem = std::string("it is not a whole zip file: ") + zip_error_strerror(&error), false;
    }
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    // There must be at least one entry and no more than the limit, with the manifest counted as
    // one.
    if (count < 1 || uint64_t(count) > limits.entries)
        return problem = "it holds " + std::to_string(count) + " entries (at most " + std::to_string(limits.entries) + ")", false;
    const zip_int64_t manifestIndex = zip_name_locate(zip.get(), ManifestName, 0);
    std::vector<uint8_t> manifest;
    if (manifestIndex < 0) return problem = "it has no manifest", false;
    // The manifest is read with its own 64 KiB cap and parsed before any other entry, because the
    // world name it gives decides which entry names are allowed.
    if (!ReadEntry(zip.get(), zip_uint64_t(manifestIndex), 65536, manifest, problem)) return problem = "its manifest: " + problem, false;
    Bundle read;
    if (!ParseManifest(std::string(manifest.begin(), manifest.end()), read.manifest, problem)) return false;
    uint64_t total = 0;
    // For each other entry, folders are skipped, and the name and link checks run before any bytes
    // are read. The cap for each entry is the smaller of the entry limit and what the total has
    // left: with the defaults, an entry read after 200 MiB may take only 56 MiB.
    for (zip_int64_t i = 0; i < count; ++i) {
        if (i == manifestIndex) continue;
        const char* entryName = zip_get_name(zip.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!entryName) return problem = ZipProblem(zip.get()), false;
        const std::string name = entryName;
        if (!name.empty() && name.back() == '/') continue;  // a folder: made as its files need it
        if (!AllowedEntryName(name, read.manifest.world))
            return problem = "its entry '" + name + "' would go outside the world's own files", false;
        if (IsLink(zip.get(), zip_uint64_t(i))) return problem = "its entry '" + name + "' is a link", false;
        File file{name, {}};
        if (!ReadEntry(zip.get(), zip_uint64_t(i), std::min(limits.entryBytes, limits.totalBytes - total), file.bytes, problem))
            return problem = "its entry '" + name + "': " + problem, false;
        total += file.bytes.size();
        // A duplicate name is noticed only after its bytes are read, and it refuses the whole
        // bundle. The world file is inserted at the front, and the rest keep zip order.
        for (const File& other : read.files)
            if (other.name == name) return problem = "its entry '" + name + "' is there twice", false;
        (name == read.manifest.world ? read.files.insert(read.files.begin(), std::move(file))
                                     : read.files.insert(read.files.end(), std::move(file)));
    }
    // After the loop the world file, if present, is first, so its absence shows at index 0.
    if (read.files.empty() || read.files[0].name != read.manifest.world)
        return problem = "it lacks its world file " + read.manifest.world, false;
    bundle = std::move(read);
    return true;
}

bool ReadBundle(const std::string& path, Bundle& bundle, std::string& problem, const Limits& limits) {
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return problem = "cannot read it: " + error.message(), false;
    // A file larger than the entries may total, plus 16 MiB, is refused before it is read into
    // memory.
    if (size > limits.totalBytes + (uint64_t(16) << 20)) return problem = "it is larger than a bundle may be", false;
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return problem = "cannot read it", false;
    return ReadBundleBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), bundle, problem, limits);
}

bool UnpackBundle(const Bundle& bundle, const std::string& worldsFolder, bool force, UnpackResult& result,
                  std::string& problem) {
    namespace fs = std::filesystem;
    // worldPath is set before any check, so it names the world file's place even when unpacking
    // fails.
    result = UnpackResult{(fs::path(worldsFolder) / bundle.manifest.world).string(), {}};
    std::vector<std::pair<std::string, std::vector<uint8_t>>> toWrite;
    for (const File& file : bundle.files) {
        // Checked again here: a bundle made in memory never went through the reader.
        if (!AllowedEntryName(file.name, bundle.manifest.world))
            return problem = "the entry '" + file.name + "' would go outside the world's own files", false;
        const std::string path = (fs::path(worldsFolder) / file.name).string();
        std::error_code error;
        // symlink_status does not follow links, so a link at the path is refused as not a plain
        // file instead of being written through.
        const fs::file_status status = fs::symlink_status(path, error);
        if (fs::exists(status)) {
            if (!fs::is_regular_file(status)) return problem = path + " is there and is not a plain file", false;
            // A file already there with the same bytes is left alone and not listed as written.
            // Any other existing content stops everything unless force, and this happens before a
            // single file is written.
            if (SameBytes(path, file.bytes)) continue;
            if (!force) return problem = path + " is there with other content (-force replaces it)", false;
        }
        toWrite.emplace_back(path, file.bytes);
    }
    // Folders are made for every file to write before any file is written.
    for (const auto& [path, bytes] : toWrite) {
        std::error_code error;
        fs::create_directories(fs::path(path).parent_path(), error);
        if (error) return problem = "cannot make the folder " + fs::path(path).parent_path().string() + ": " + error.message(), false;
    }
    // WriteFilesSafely writes the whole set at once, and written lists the paths only after it
    // succeeds.
    if (!toWrite.empty() && !WriteFilesSafely(toWrite, problem)) return false;
    for (const auto& [path, bytes] : toWrite) result.written.push_back(path);
    return true;
}

}  // namespace bundle
