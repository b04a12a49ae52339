// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>

#include <cmath>
#include <csignal>
#include <fstream>
#include <memory>
#include <sstream>

#include "landscape/landscape.h"
#include "landscape/wrp_fixture.h"
#include "shapes/test_engine.h"
#include "textures/pac_bytes.h"
#include "textures/texture_bank.h"

namespace {

// The reader's height rule, worked out independently: the smallest file value of each height.
std::vector<int> SmallestFileValues() {
    // One entry per height from 0 to MaxHeight; -1 marks a height no file value has reached yet.
    std::vector<int> smallest(Landscape::MaxHeight + 1, -1);
    for (int v = 0; v <= 32767; ++v) {
        // File values run upward through every non-negative 16-bit value and are truncated toward
        // zero after scaling, e.g. 978 * 0.045 = 44.01 gives 44 while 977 gives 43.965 and so 43,
        // so the smallest file value for height 44 is 978.
        const int h = int(truncf(float(v) * 0.045f));
        // The loop counts upward, so the first value to reach a height is its smallest; the `< 0`
        // check keeps later values from replacing it, and heights above MaxHeight are ignored.
        if (h <= Landscape::MaxHeight && smallest[size_t(h)] < 0) smallest[size_t(h)] = v;
    }
    return smallest;
}

std::string Written(Landscape& land) {
    std::ostringstream out(std::ios::binary);
    // EXPECT rather than ASSERT, so a failed write is recorded but the caller still gets whatever
    // bytes were written.
    EXPECT_EQ(land.WriteWorld(out), 0);
    return out.str();
}

int FileHeightAt(const std::string& file, int index) {
    // Heights start after a 12-byte header at two bytes per cell, so cell i is at byte 12 + 2i;
    // e.g. cell 3 is at bytes 18 and 19.
    const size_t at = 12 + 2 * size_t(index);
    // Low byte first; the int16_t cast turns values of 0x8000 and above back into negative file
    // values.
    return int16_t(uint8_t(file[at]) | uint8_t(file[at + 1]) << 8);
}

std::vector<const ShapeDrawable*> NamedPlaced(const Landscape& land) {
    std::vector<const ShapeDrawable*> found;
    // Visits cells in order and each cell's items in list order, keeping only drawables with a
    // shape whose name is not empty; the tests rely on this order to index the result.
    for (const PlacedList& cell : land.cells)
        for (const auto& d : cell.items)
            if (d->shape && d->shape->name[0]) found.push_back(d.get());
    return found;
}

// A shape name of 47 characters, the longest a placed-shape record holds.
const std::string LongShapeName = "data3d\\" + std::string(36, 'b') + ".p3d";

// Every test starts with the three square textures, the triangle shape under the 47-character name
// (written with '/' where the world records use '\\') and a Worlds folder.
class WorldFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteSquareTexture("default", {4, 2});  // the texture of the shapes' faces
        WriteSquareTexture("ground", {4, 2});
        WriteSquareTexture("water", {4, 2});
        WriteTriangleShape("data3d/" + std::string(36, 'b') + ".p3d");
        mkdir("Worlds", 0755);
    }
    InWorldDirectory directory_;
    RecordingEngine engine_;  // no texture bank
};

TEST_F(WorldFileTest, EveryHeightSurvivesASaveAndTheFileValueIsTheSmallest) {
    const std::vector<int> smallest = SmallestFileValues();
    Landscape land(&engine_);
    // Cycles heights 0..MaxHeight over all 16384 cells, so every height is saved at least once.
    for (int i = 0; i < 128 * 128; ++i) land.heights[i] = int16_t(i % (Landscape::MaxHeight + 1));
    const std::string file = Written(land);
    Landscape back(&engine_);
    std::istringstream in(file, std::ios::binary);
    ASSERT_EQ(back.ReadWorld(in), 0);
    for (int i = 0; i < 128 * 128; ++i) {
        ASSERT_EQ(back.heights[i], land.heights[i]) << i;
        // The writer must choose the smallest file value that reads back as the same height, not
        // just any such value.
        ASSERT_EQ(FileHeightAt(file, i), smallest[size_t(land.heights[i])]) << i;
    }
}

TEST_F(WorldFileTest, FileHeightsReadAsWholeUnitsAndWriteBackReadingTheSame) {
    struct Case {
        int fileValue, height, written;
    } cases[] = {{1000, 45, 1000}, {999, 44, 978}, {-5, 0, 0}, {0, 0, 0}, {32767, 1474, 32756}};
    WrpBytes bytes;
    // The height lambda ignores z, so every row begins with the five case values; only cells 0 to
    // 4 are checked.
    bytes.Grid([&](int, int x) { return x < 5 ? cases[x].fileValue : 0; }, [](int, int) { return 0; })
        .EmptySections();
    Landscape land(&engine_);
    auto in = bytes.Stream();
    ASSERT_EQ(land.ReadWorld(in), 0);
    const std::string file = Written(land);
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(land.heights[x], cases[x].height) << cases[x].fileValue;
        EXPECT_EQ(FileHeightAt(file, x), cases[x].written) << cases[x].fileValue;
    }
}

TEST_F(WorldFileTest, AnUneditedWorldIsWrittenBackByteForByte) {
    const std::vector<int> smallest = SmallestFileValues();
    WrpBytes bytes;
    // Only smallest file values are stored, and (z * 131 + x * 7) % 1475 reaches heights 0 to
    // 1474, so any height the writer rounds differently would break the byte comparison at the
    // end.
    bytes.Grid([&](int z, int x) { return smallest[size_t((z * 131 + x * 7) % 1475)]; },
               // out-of-table indices are kept as stored
               [](int z, int x) { return x == 3 ? 300 : (z == 2 ? -1 : (x + z) % 2); });
    // Slots 1 and 7 name the same file; the reader must resolve them to one texture, which is
    // checked further down.
    bytes.Textures({{0, "data\\water.pac"}, {1, "data\\ground.pac"}, {7, "data\\ground.pac"}});
    // In cell order; two shapes share cell (20, 10) in list order.
    bytes.Placed(64, 0, 3, 0, LongShapeName)
        .Placed(66, 0, 3, 0, LongShapeName)
        .Placed(10.5f, 2.0f, 20.25f, 0, "data3d\\house.p3d")
        .Placed(10.75f, 0.5f, 20.5f, 0, "data3d\\house.p3d")
        .PlacedEnd();
    // Derived node fields as the builder makes them: outer width slopeWidth1 at heights up to
    // slopeHeight1, v = 0.25 per grid unit of path.
    bytes.NetHeader("data\\ground.pac", 0, 2.5f, 1.0f, 4.0f, 0.25f)
        .Node(10, 10, 1, 2, 2.5f, 0, 7, 9)
        .Node(10, 14, 1, 3, 2.5f, 1)
        .NodeEnd();
    // A second net that has no nodes at all, which the reader and writer must also keep.
    bytes.NetHeader("data\\water.pac", 2, 1, 1, 1, 0).NodeEnd().EndOfNets();

    TextBankRamp bank(nullptr, Rgb565(), 1 << 20);
    RecordingEngine engine(&bank);
    Landscape land(&engine);
    auto in = bytes.Stream();
    ASSERT_EQ(land.ReadWorld(in), 0);
    const auto placed = NamedPlaced(land);
    ASSERT_EQ(placed.size(), 4u);
    EXPECT_EQ(placed[0]->shape.Get(), placed[1]->shape.Get());  // the long name is shared whole
    EXPECT_EQ(land.textures[1], land.textures[7]);
    // Heights, texture indices (including 300 and -1), both copies of the long name, shape order
    // within a cell and both nets must all come back unchanged.
    EXPECT_EQ(Written(land), bytes.Str());
}

TEST_F(WorldFileTest, SlotsTheFullBankCannotTakeKeepTheirNamesForTheSave) {
    TextBankRamp bank(nullptr, Rgb565(), 1 << 20);
    std::vector<Texture*> filling;  // all slots of the bank but one
    // Loads SlotCount - 1 textures, so the bank has exactly one free slot left when the world is
    // read.
    for (int i = 0; i + 1 < TextBankRamp::SlotCount; ++i) {
        Texture* texture = bank.Load(WriteSquareTexture("fill" + std::to_string(i), {2}).c_str());
        ASSERT_TRUE(texture) << i;
        filling.push_back(texture);
    }
    WrpBytes bytes;
    bytes.FlatGrid()
        .Textures({{0, "data\\water.pac"}, {1, "data\\ground.pac"}, {7, "data\\default.pac"}})
        .PlacedEnd()
        .EndOfNets();
    RecordingEngine engine(&bank);
    {
        Landscape land(&engine);
        auto in = bytes.Stream();
        ASSERT_EQ(land.ReadWorld(in), 0);
        // The clouds read first took the last slot for the default texture, which slot 7 shares.
        EXPECT_EQ(land.textures[0], nullptr);
        EXPECT_EQ(land.textures[1], nullptr);
        EXPECT_NE(land.textures[7], nullptr);
        // Slots that got no texture still keep their names, so the save still writes all three
        // names.
        EXPECT_EQ(Written(land), bytes.Str());
    }
    // The inner scope destroys the landscape first; only then are the filler slots released, so
    // the bank is left as the test found it.
    for (Texture* texture : filling) bank.Release(texture->Slot());
}

TEST_F(WorldFileTest, PlacedShapeRecords) {
    const float nan = std::nanf("");
    WrpBytes bytes;
    bytes.FlatGrid().Textures();
    bytes.Placed(1.5f, 3, 2.5f, 30, "data3d\\house.p3d")
        .Placed(nan, 0, 1, 0, "data3d\\house.p3d")  // cannot be placed: dropped
        .Placed(1, 0, 1, INFINITY, "data3d\\house.p3d")
        .Placed(130, 0, 1, 0, "data3d\\house.p3d")  // beyond the map: not kept
        .Placed(-1, 0, 1, 0, "data3d\\house.p3d")
        .PlacedEnd()
        .EndOfNets()                               // read as the nets section
        .Placed(5, 0, 5, 0, "data3d\\house.p3d");  // after the end: never read
    Landscape land(&engine_);
    auto in = bytes.Stream();
    ASSERT_EQ(land.ReadWorld(in), 0);
    const auto placed = NamedPlaced(land);
    ASSERT_EQ(placed.size(), 1u);
    // From the expected values, x and z are scaled by 50 and y is not: 1.5 becomes 75, 2.5 becomes
    // 125 and 3 stays 3.
    const Vector3 at = placed[0]->transform.Translation();
    EXPECT_FLOAT_EQ(at.x, 75);
    EXPECT_FLOAT_EQ(at.y, 3);
    EXPECT_FLOAT_EQ(at.z, 125);

    // Written back: the one shape, its rotation in degrees as read.
    const std::string file = Written(land);
    // The placed records begin after the 12-byte header, 128 * 128 cells of two 16-bit values
    // (65548 bytes) and 256 texture names of 32 bytes each.
    const size_t record = 65548 + 256 * 32;
    WrpBytes expected;
    expected.Placed(1.5f, 3, 2.5f, 0, "data3d\\house.p3d");
    // The first 12 bytes hold the position and must match exactly; the rotation that follows comes
    // back from the stored transform and is compared within a tolerance.
    EXPECT_EQ(file.substr(record, 12), expected.Str().substr(0, 12));
    float degrees;
    memcpy(&degrees, file.data() + record + 12, 4);
    EXPECT_NEAR(degrees, 30, 1e-4);
    // Records are 64 bytes long, and the 64 bytes after the single written record are all zero,
    // where the end marker goes.
    EXPECT_EQ(file.substr(record + 64, 64), std::string(64, '\0'));
}

TEST_F(WorldFileTest, RotationsAreWrittenBackAsRead) {
    // Angles whose rotation matrix turns back into a neighbouring float.
    const float angles[] = {-108.83587646484375f, 169.60263061523438f, -10.102275848388672f,
                            343.49993896484375f, 30, 0};
    WrpBytes bytes;
    bytes.FlatGrid().Textures();
    // Each shape stands in its own spot, two units apart along x, so the records keep this order.
    for (int i = 0; i < 6; ++i) bytes.Placed(2.5f + 2 * float(i), 0, 2.5f, angles[i], "data3d\\house.p3d");
    bytes.PlacedEnd().EndOfNets();
    Landscape land(&engine_);
    auto in = bytes.Stream();
    ASSERT_EQ(land.ReadWorld(in), 0);
    EXPECT_EQ(Written(land), bytes.Str());
}

TEST_F(WorldFileTest, DamagedFilesFail) {
    auto grid = [] { return WrpBytes().FlatGrid(); };
    // Takes the builder by value, so each case cuts its own copy and the shared grid stays intact.
    auto cut = [](WrpBytes b, size_t drop) {
        b.bytes.resize(b.bytes.size() - drop);
        return b;
    };
    const std::string unterminatedNet(44, 'n');
    struct Case {
        const char* what;
        WrpBytes bytes;
    } cases[] = {
        {"empty file", WrpBytes()},
        {"bad magic", WrpBytes().Grid([](int, int) { return 0; }, [](int, int) { return 0; }, "1XQL").EmptySections()},
        {"width 127", WrpBytes().Grid([](int, int) { return 0; }, [](int, int) { return 0; }, "1XQK", 127).EmptySections()},
        {"short grid", cut(grid(), 1)},
        {"short names", cut(grid().Textures(), 1)},
        {"unterminated texture name", grid().Textures({{3, std::string(32, 't')}}).PlacedEnd().EndOfNets()},
        {"short placed record", cut(grid().Textures().Placed(1, 0, 1, 0, "data3d\\house.p3d"), 1)},
        {"unterminated shape name", grid().Textures().Placed(1, 0, 1, 0, std::string(48, 's')).PlacedEnd().EndOfNets()},
        {"no nets section", grid().Textures().PlacedEnd()},
        {"short net header", cut(grid().Textures().PlacedEnd().EndOfNets(), 1)},
        {"unterminated net name", grid().Textures().PlacedEnd().NetHeader(unterminatedNet, 2, 1, 1, 1, 1).NodeEnd().EndOfNets()},
        {"node list cut short", cut(grid().Textures().PlacedEnd().NetHeader("n", 2, 1, 1, 1, 1).Node(1, 1, 1, 0).NodeEnd(), 5)},
        {"no end of nets", grid().Textures().PlacedEnd().NetHeader("n", 2, 1, 1, 1, 1).NodeEnd()},
    };
    for (Case& c : cases) {
        Landscape land(&engine_);
        auto in = c.bytes.Stream();
        // Every damaged file, whether cut short or holding a name without its terminator, must
        // give -1 rather than a partly read world.
        EXPECT_EQ(land.ReadWorld(in), -1) << c.what;
    }
}

TEST_F(WorldFileTest, LoadWorldReportsAFileItCannotRead) {
    // The expected message is a regex, so each backslash of the file name is doubled.
    EXPECT_EXIT(Landscape(&engine_).LoadWorld("Worlds\\missing.wrp"), testing::ExitedWithCode(1),
                "Cannot load world 'Worlds\\\\missing.wrp'");
    WrpBytes().FlatGrid().Textures().PlacedEnd().WriteTo("Worlds/nonets.wrp");
    // A file that opens but has no nets section ends the process in the same way as a file that
    // cannot be found.
    EXPECT_EXIT(Landscape(&engine_).LoadWorld("worlds\\NoNets.wrp"), testing::ExitedWithCode(1),
                "Cannot load world");
}

// Writes beyond `bytes` in any file fail (as on a full disk) instead of ending the process.
void LimitFileSize(rlim_t bytes) {
    // With SIGXFSZ ignored, a write past the limit returns an error instead of the process being
    // killed by the signal.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
}

// Saving: the old world stays whole until the new one is complete on disk.
class SaveWorldTest : public WorldFileTest {
protected:
    // Each test gets a fresh folder holding a flat old world, and a landscape with one raised
    // height, so its save differs from the old file.
    void SetUp() override {
        WorldFileTest::SetUp();
        ASSERT_EQ(system("rm -rf Worlds/save && mkdir -p Worlds/save"), 0);
        old_ = WrpBytes().FlatGrid().EmptySections();
        old_.WriteTo(path_);
        land_ = std::make_unique<Landscape>(&engine_);
        land_->heights[5] = 100;
    }
    // After a failure the world file must still hold the old bytes and no half-written temp file
    // may remain.
    void ExpectOldWorldKept() {
        EXPECT_EQ(ReadFileBytes(path_), old_.Str());
        EXPECT_FALSE(FileExists(path_ + ".tmp"));
    }
    const std::string path_ = "Worlds/save/a.wrp";
    // The name as the game gives it; path_ is the same file as it is stored on disk.
    const char* name_ = "Worlds\\save\\a.wrp";
    WrpBytes old_;
    std::unique_ptr<Landscape> land_;
};

TEST_F(SaveWorldTest, ReplacesTheWorldAndKeepsThePreviousOneAsBak) {
    EXPECT_EQ(land_->SaveWorld(name_), 0);
    const std::string first = ReadFileBytes(path_);
    EXPECT_EQ(first, Written(*land_));
    EXPECT_EQ(ReadFileBytes(path_ + ".bak"), old_.Str());
    EXPECT_FALSE(FileExists(path_ + ".tmp"));

    land_->heights[5] = 200;
    EXPECT_TRUE(land_->TrySaveWorld(name_));
    EXPECT_EQ(ReadFileBytes(path_), Written(*land_));
    // Only one backup is kept: the second save makes the first saved world the backup.
    EXPECT_EQ(ReadFileBytes(path_ + ".bak"), first);  // the older backup is replaced
}

TEST_F(SaveWorldTest, AFailedSaveLeavesTheOldWorld) {
    // The backup cannot be put in place (a folder holds its name).
    ASSERT_EQ(system("mkdir -p Worlds/save/a.wrp.bak/full"), 0);
    EXPECT_FALSE(land_->TrySaveWorld(name_));
    ExpectOldWorldKept();
    ASSERT_EQ(system("rm -rf Worlds/save/a.wrp.bak"), 0);

    // A folder that does not exist.
    EXPECT_FALSE(land_->TrySaveWorld("Worlds\\nowhere\\a.wrp"));
    // A failed save must not create the missing folder.
    EXPECT_FALSE(FileExists("Worlds/nowhere"));

    // The disk fills up while the new world is written.
    EXPECT_EXIT(
        {
            LimitFileSize(4096);
            land_->SaveWorld(name_);
        },
        testing::ExitedWithCode(1), "Cannot save world 'Worlds\\\\save\\\\a.wrp'");
    ExpectOldWorldKept();
    // The save stops before the backup step, so no backup is made.
    EXPECT_FALSE(FileExists(path_ + ".bak"));
}

// Root writes into any folder: the save then runs as nobody.
void GiveUpRoot() {
    constexpr uid_t Nobody = 65534;
    // The group is changed first, because after setuid gives up root the process may no longer
    // change its group; if either call fails, exit code 3 fails the death test.
    if (geteuid() == 0 && (setgid(Nobody) != 0 || setuid(Nobody) != 0)) _exit(3);
}

TEST_F(SaveWorldTest, AnUnwritableFolderLeavesTheOldWorldAndNamesTheFile) {
    // Lets the unprivileged child reach the world file; the 0555 on the save folder then denies it
    // any change there.
    ASSERT_EQ(chmod(".", 0755), 0);  // nobody may reach the world, not change it
    ASSERT_EQ(chmod("Worlds/save", 0555), 0);
    EXPECT_EXIT(
        {
            GiveUpRoot();
            land_->SaveWorld(name_);
        },
        testing::ExitedWithCode(1), "Cannot save world 'Worlds\\\\save\\\\a.wrp'");
    ASSERT_EQ(chmod("Worlds/save", 0755), 0);
    ExpectOldWorldKept();
    EXPECT_FALSE(FileExists(path_ + ".bak"));
}

void WriteIdMap(const char* file, const std::string& line) {
    std::ofstream(file) << line;
}

// A tmpfs of `bytes` on `dir`, seen by this process alone (in a user namespace of its own
// when not root). False where the system allows neither.
bool MountSmallDisk(const char* dir, size_t bytes) {
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    if (uid != 0) {
        // Without root, a new user namespace maps this user to root inside it, and that is what
        // lets it mount.
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        // Writing "deny" to setgroups is needed before an unprivileged process may write its
        // gid_map.
        WriteIdMap("/proc/self/setgroups", "deny");
        WriteIdMap("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
        WriteIdMap("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
    } else if (unshare(CLONE_NEWNS) != 0) {
        return false;
    }
    // Makes every mount private, so the tmpfs below stays out of the parent's mount namespace.
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    const std::string options = "size=" + std::to_string(bytes);
    return mount("ostrel-test", dir, "tmpfs", 0, options.c_str()) == 0;
}

// Fills the disk holding `filler`, then frees `room` bytes (rounded up to whole blocks).
bool LeaveRoom(const std::string& filler, size_t room) {
    const int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    const std::string block(4096, 'x');
    off_t size = 0;
    // Writes 4096-byte blocks until a write fails, counting the bytes that landed.
    for (ssize_t n; (n = write(fd, block.data(), block.size())) > 0;) size += n;
    struct statvfs disk;
    const bool full = fstatvfs(fd, &disk) == 0 && disk.f_bavail == 0;
    // Rounds the room up to whole file-system blocks, e.g. 5000 bytes with 4096-byte blocks frees
    // 8192.
    const off_t freed = off_t((room + disk.f_bsize - 1) / disk.f_bsize * disk.f_bsize);
    // Succeeds only if the disk really had no free blocks and the file is large enough to give
    // back what was asked.
    const bool ok = full && freed <= size && ftruncate(fd, size - freed) == 0;
    return close(fd) == 0 && ok;
}

// A code that no save fault can produce, so the parent can tell that no small disk could be set
// up.
constexpr int NoSmallDisk = 77;

// In a child of its own: the new world fails to fit, then fits but its backup does not, then
// the disk has room again. Prints each fault; the exit code counts them.
int SaveOnFullDisk(Landscape& land, const char* name, const std::string& path, const std::string& old) {
    if (!MountSmallDisk("Worlds/disk", 1 << 20)) return NoSmallDisk;
    std::ofstream(path, std::ios::binary) << old;
    std::ostringstream content(std::ios::binary);
    land.WriteWorld(content);
    const size_t newBytes = content.str().size();
    int faults = 0;
    auto expect = [&](bool holds, const char* what) {
        if (!holds) fprintf(stderr, "Full disk: %s\n", what);
        faults += !holds;
    };
    const std::string filler = "Worlds/disk/filler";
    // Half the new world's size stops its temp file partway; newBytes + 4096 lets the new world
    // fit but leaves too little for the backup beside it.
    for (size_t room : {newBytes / 2, newBytes + 4096}) {
        expect(LeaveRoom(filler, room), "the disk could not be filled");
        expect(!land.TrySaveWorld(name), "a save on a full disk succeeded");
        expect(ReadFileBytes(path) == old, "the old world was not kept");
        for (const char* left : {".tmp", ".bak", ".bak.tmp"})
            expect(!FileExists(path + left), "a file was left beside the world");
    }
    // Deleting the filler frees the disk, so the third save must succeed and keep the old world as
    // its backup.
    unlink(filler.c_str());
    expect(land.TrySaveWorld(name), "the save with room again failed");
    expect(ReadFileBytes(path) == content.str(), "the new world is not in place");
    expect(ReadFileBytes(path + ".bak") == old, "the backup is not the old world");
    return faults;
}

TEST_F(SaveWorldTest, AFullDiskLeavesTheOldWorldAndNothingBesideIt) {
    ASSERT_EQ(system("mkdir -p Worlds/disk"), 0);
    // The mount and its namespace live only in the child, so the test process keeps its own view
    // of the file system.
    const pid_t child = fork();
    // _exit returns the fault count straight away, without running the child's copy of the test
    // framework's teardown.
    if (child == 0) _exit(SaveOnFullDisk(*land_, "Worlds\\disk\\a.wrp", "Worlds/disk/a.wrp", old_.Str()));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // Exit code 77 means no small file system could be mounted here, so the test is skipped rather
    // than failed.
    if (WEXITSTATUS(status) == NoSmallDisk) GTEST_SKIP() << "no file system of its own here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "faults, as printed above";
}

}  // namespace
