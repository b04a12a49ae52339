// SPDX-License-Identifier: GPL-3.0-or-later
// World bundles: what is packed reads back the same; hostile or damaged bundles are refused
// with a message; unpacking writes nothing unless everything can be written, and replaces
// nothing without being told.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bundle/world_bundle.h"
#include "test_folder.h"

namespace fs = std::filesystem;

namespace {

// Each char is converted to uint8_t by value modulo 256, so "\xC0" becomes 192 whether or not char
// is signed; the round trip below depends on that.
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Reads the whole file in binary mode, so the expected texts compare exactly, including the byte
// above 127 in "the world\xC0".
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every test uses this reference bundle: the world file named by the manifest plus two files under
// "mine". Tests index the entries by position: files[0] is the world, files[1] the house and
// files[2] the rotor sound, which the unpack test leaves unchanged.
bundle::Bundle MineBundle() {
    bundle::Bundle made;
    made.manifest.programVersion = "0.1.0";
    made.manifest.name = "Mine";
    made.manifest.author = "someone";
    made.manifest.description = "an island with a house";
    made.manifest.world = "mine.wrp";
    made.files = {{"mine.wrp", Bytes("the world\xC0")},  // a byte above 127 compares as such
                  {"mine/data3d/house.p3d", Bytes("a house")},
                  {"mine/sound/vrtulnik.wav", Bytes("a rotor")}};
    return made;
}

// Failure is reported with EXPECT rather than ASSERT, because gtest's ASSERT macros can only be
// used in functions returning void. On failure the returned bytes may be empty, and the calling
// case still runs.
std::vector<uint8_t> Zip(const bundle::Bundle& made) {
    std::vector<uint8_t> bytes;
    std::string problem;
    EXPECT_TRUE(bundle::BundleBytes(made, bytes, problem)) << problem;
    return bytes;
}

// A zip made entry by entry, for what our writer never makes: links, odd manifests.
struct RawEntry {
    // Entry name inside the archive, used as given, so it can hold names the bundle writer would
    // never produce.
    std::string name;
    // The entry's contents. For a link entry, this is the link target.
    std::string bytes;
    // When set, the entry is marked as a Unix symbolic link whose target is the entry's bytes.
    bool link = false;
};
// Builds the archive in a libzip memory source. The extra reference from zip_source_keep keeps the
// buffer alive after zip_close, which releases the archive's hold on its source. The finished
// bytes are then read back out of that buffer.
std::vector<uint8_t> RawZip(const std::vector<RawEntry>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    // An empty, growable in-memory buffer. ZIP_TRUNCATE on the next line starts an archive in it
    // from nothing.
    zip_source_t* memory = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(memory);
    zip_t* zip = zip_open_from_source(memory, ZIP_TRUNCATE, &error);
    for (const RawEntry& entry : entries) {
        // With a freep argument of 0, libzip neither copies nor frees these bytes and reads them
        // only at zip_close. The caller's entries must therefore stay alive until then, which they
        // do for the whole call.
        zip_source_t* source = zip_source_buffer(zip, entry.bytes.data(), entry.bytes.size(), 0);
        const zip_int64_t index = zip_file_add(zip, entry.name.c_str(), source, 0);
        // Unix mode bits go in the high 16 bits of the external attributes: S_IFLNK marks a
        // symbolic link and 0777 sets its permissions.
        if (entry.link) zip_file_set_external_attributes(zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16);
    }
    // The archive is written into the memory source only at close, so the stat and read that
    // follow see the complete zip.
    zip_close(zip);
    zip_stat_t info;
    // The stat gives the final archive size, which the vector is sized to before the single read.
    zip_source_stat(memory, &info);
    std::vector<uint8_t> bytes(info.size);
    zip_source_open(memory);
    zip_source_read(memory, bytes.data(), info.size);
    zip_source_close(memory);
    // Drops the reference taken by zip_source_keep, which releases the buffer.
    zip_source_free(memory);
    return bytes;
}

// The smallest manifest the reader accepts. Cases below copy it and change the format version, or
// replace it to leave out the world.
const std::string Manifest = "Ostrel World Bundle\nFormat Version=1\nProgram Version=0.1.0\nName=Mine\nWorld=mine.wrp\n";

// Packing is deterministic: the same bundle packed twice gives identical bytes. Reading the bytes
// back gives the same manifest and the same files in the same order.
TEST(WorldBundleTest, PacksAndReadsBackTheSameAndTheSameWorldGivesTheSameBytes) {
    const bundle::Bundle made = MineBundle();
    const std::vector<uint8_t> bytes = Zip(made);
    EXPECT_EQ(bytes, Zip(made)) << "no time or order of the moment in the zip";
    bundle::Bundle read;
    std::string problem;
    ASSERT_TRUE(bundle::ReadBundleBytes(bytes.data(), bytes.size(), read, problem)) << problem;
    // Compares the manifests through their text form, so every field the text carries is checked
    // at once.
    EXPECT_EQ(bundle::ManifestText(read.manifest), bundle::ManifestText(made.manifest));
    ASSERT_EQ(read.files.size(), made.files.size());
    for (size_t i = 0; i < made.files.size(); ++i) {
        EXPECT_EQ(read.files[i].name, made.files[i].name);
        EXPECT_EQ(read.files[i].bytes, made.files[i].bytes);
    }
}

// Each case must fail, and its problem text must contain the expected phrase. read.files must stay
// empty, so no partly read bundle reaches the caller.
TEST(WorldBundleTest, RefusesHostileAndDamagedBundlesSayingWhy) {
    // Four copies of the good bundle, each given one bad entry name.
    bundle::Bundle outside = MineBundle(), climbing = MineBundle(), absolute = MineBundle(), otherWorld = MineBundle();
    outside.files.push_back({"elsewhere/x.pac", Bytes("x")});
    climbing.files.push_back({"mine/../../.bashrc", Bytes("x")});
    absolute.files.push_back({"/etc/passwd", Bytes("x")});
    // The manifest still names "mine.wrp", but no entry carries that name any more. The expected
    // message is the same as for a name outside the world's folder.
    otherWorld.files[0].name = "yours.wrp";
    bundle::Bundle newer = MineBundle(), large = MineBundle();
    // 20000 bytes is over the 10000-byte entryBytes limit set below, even though the entry packs
    // small. The limit must therefore be applied to the unpacked size.
    large.files.push_back({"mine/data/zeros.pac", std::vector<uint8_t>(20000, 0)});  // a few dozen bytes packed
    std::string newerManifest = Manifest;
    // find returns the first "Version=1", which is in "Format Version=1" ("Program Version=0.1.0"
    // contains "Version=0"). The 9 characters become "Version=2".
    newerManifest.replace(newerManifest.find("Version=1"), 9, "Version=2");
    const std::vector<uint8_t> whole = Zip(MineBundle());
    std::vector<uint8_t> flipped = whole;
    flipped[60] ^= 0xFF;  // inside the first entry's data
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* says;
    };
    // The link case is refused whatever its target. "cut short" keeps half the archive, which
    // loses the zip's central directory at the end, so the reader reports it as not a whole zip.
    const std::vector<Case> cases = {
        {"a name outside the world's folder", Zip(outside), "outside the world's own files"},
        {"a name climbing out with ..", Zip(climbing), "outside the world's own files"},
        {"an absolute name", Zip(absolute), "outside the world's own files"},
        {"no world file", Zip(otherWorld), "outside the world's own files"},
        {"a link", RawZip({{"manifest.txt", Manifest}, {"mine.wrp", "w"}, {"mine/data/x.pac", "/etc/passwd", true}}), "is a link"},
        {"a newer format", RawZip({{"manifest.txt", newerManifest}, {"mine.wrp", "w"}}), "newer Ostrel"},
        {"no manifest", RawZip({{"mine.wrp", "w"}}), "no manifest"},
        {"a manifest without a world", RawZip({{"manifest.txt", "Ostrel World Bundle\nFormat Version=1\n"}, {"mine.wrp", "w"}}), "names no world"},
        {"a world named with a folder", RawZip({{"manifest.txt", "Ostrel World Bundle\nFormat Version=1\nWorld=../mine.wrp\n"}, {"mine.wrp", "w"}}), "names no world"},
        {"an entry larger than allowed", Zip(large), "larger than"},
        {"cut short", std::vector<uint8_t>(whole.begin(), whole.begin() + long(whole.size() / 2)), "not a whole zip"},
        {"damaged data", flipped, "its manifest"},
        {"not a zip at all", Bytes("Ostrel World Bundle\n"), "not a whole zip"},
    };
    // Only entryBytes is lowered. The reference bundle's entries are a few bytes each and pass,
    // and only the 20000-byte entry exceeds the limit.
    bundle::Limits limits;
    limits.entryBytes = 10000;
    for (const Case& c : cases) {
        bundle::Bundle read;
        std::string problem;
        EXPECT_FALSE(bundle::ReadBundleBytes(c.bytes.data(), c.bytes.size(), read, problem, limits)) << c.what;
        EXPECT_NE(problem.find(c.says), std::string::npos) << c.what << ": " << problem;
        EXPECT_TRUE(read.files.empty()) << c.what;
    }
}

// A second identical unpack writes nothing. A differing bundle of the same name is refused as a
// whole unless forced. A forced unpack rewrites only the files that differ or are new.
TEST(WorldBundleTest, UnpacksOnceAndReplacesOnlyWhenForced) {
    TestFolder folder("ostrel-bundle");
    const std::string worlds = folder.File("Worlds");
    bundle::UnpackResult result;
    std::string problem;
    ASSERT_TRUE(bundle::UnpackBundle(MineBundle(), worlds, false, result, problem)) << problem;
    // The world path is the target folder joined with the manifest's world name.
    EXPECT_EQ(result.worldPath, worlds + "/mine.wrp");
    // Three entries in, three files written. The manifest itself is not reported as a written
    // file.
    EXPECT_EQ(result.written.size(), 3u);
    EXPECT_EQ(ReadAll(worlds + "/mine/sound/vrtulnik.wav"), "a rotor");

    // The same bundle again: everything is there already.
    ASSERT_TRUE(bundle::UnpackBundle(MineBundle(), worlds, false, result, problem)) << problem;
    // result is reused from the first call, so this also checks that the call clears written
    // rather than appending to it.
    EXPECT_TRUE(result.written.empty());

    // Another world of the same name: refused as a whole, nothing written.
    bundle::Bundle other = MineBundle();
    other.files[0].bytes = Bytes("another world");
    other.files[1].bytes = Bytes("another house");
    other.files.push_back({"mine/data/new.pac", Bytes("new")});
    // Two files differ and one is new. Refusal must leave all three untouched, as checked below,
    // so conflicts have to be found before any write.
    EXPECT_FALSE(bundle::UnpackBundle(other, worlds, false, result, problem));
    // The refusal message points the user at the -force option.
    EXPECT_NE(problem.find("-force"), std::string::npos) << problem;
    EXPECT_EQ(ReadAll(worlds + "/mine.wrp"), "the world\xC0");
    EXPECT_EQ(ReadAll(worlds + "/mine/data3d/house.p3d"), "a house");
    EXPECT_FALSE(fs::exists(worlds + "/mine/data/new.pac"));

    ASSERT_TRUE(bundle::UnpackBundle(other, worlds, true, result, problem)) << problem;
    EXPECT_EQ(result.written.size(), 3u) << "the rotor was the same and is left";
    EXPECT_EQ(ReadAll(worlds + "/mine.wrp"), "another world");
    EXPECT_EQ(ReadAll(worlds + "/mine/data/new.pac"), "new");
}

}  // namespace
