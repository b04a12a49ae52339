// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/settings.h"
#include "test_folder.h"

namespace {

// Points OSTREL_SETTINGS at a file of its own in a fresh temporary directory for each test.
class SettingsFile : public ::testing::Test {
protected:
    // Pointing OSTREL_SETTINGS at this test's file makes ReadSettings and SettingsFilePath use it
    // instead of the user's real settings.
    void SetUp() override {
        ASSERT_TRUE(dir_.Made());
        setenv("OSTREL_SETTINGS", path_.c_str(), 1);
    }
    // The variable is process-wide, so it is removed and cannot steer later tests.
    void TearDown() override { unsetenv("OSTREL_SETTINGS"); }
    // Each Write replaces the whole file, so table cases do not add up.
    void Write(const std::string& text) {
        FILE* file = std::fopen(path_.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), file), text.size());
        std::fclose(file);
    }
    // Reads settings after filling them with values ReadSettings must overwrite.
    void Read() {
        // Values that are no default and no legal reading, so a field that ReadSettings failed to
        // set shows as -5.
        settings.landscapeVisibility = -5.0f;
        settings.maxObjects = -5;
        settings.invLandscapeVisibilitySq = -5.0f;
        ReadSettings();
    }
    const TestFolder dir_{"ostrel-settings"};
    const std::string path_ = dir_.File("Ostrel.conf");
};

// The inverse visibility is derived from the landscape visibility: 1 / 600² = 1 / 360000.
void ExpectDefaults() {
    EXPECT_EQ(settings.landscapeVisibility, 600.0f);
    EXPECT_EQ(settings.objectVisibility, 400.0f);
    EXPECT_EQ(settings.landscapeTextures, 128);
    EXPECT_EQ(settings.objectTextures, 256);
    EXPECT_EQ(settings.dropDownShift, 2);
    EXPECT_EQ(settings.textureHeapMB, 6);
    EXPECT_FALSE(settings.sky);
    EXPECT_TRUE(settings.clouds);
    EXPECT_EQ(settings.reflections, 0);
    EXPECT_EQ(settings.shadows, 1);
    EXPECT_TRUE(settings.inGameMusic);
    EXPECT_EQ(settings.maxShadows, 32);
    EXPECT_EQ(settings.maxObjects, 48);
    EXPECT_EQ(settings.invLandscapeVisibilitySq, float(1.0 / 360000.0));
}

TEST_F(SettingsFile, NoFileGivesDefaults) {
    Read();  // the file was never written
    ExpectDefaults();
}

// The path names a directory: opening succeeds but reading fails, and the defaults must still come
// out.
TEST_F(SettingsFile, UnreadableFileGivesDefaults) {
    setenv("OSTREL_SETTINGS", dir_.Path().c_str(), 1);  // a directory opens but cannot be read
    Read();
    ExpectDefaults();
}

// Drop Down Textures=8 is stored as the shift 3 (2³ = 8). Reflections=7 is held to 1, and the
// inverse visibility becomes 1 / 1000².
TEST_F(SettingsFile, EveryValueTaken) {
    Write(
        "Landscape Visibility=1000\n"
        "Object Visibility=700\n"
        "Landscape Textures=64\n"
        "Object Textures=512\n"
        "Drop Down Textures=8\n"
        "Texture Heap=16\n"
        "Sky=1\n"
        "Clouds=0\n"
        "Reflections=7\n"
        "Shadows=2\n"
        "InGameMusic=0\n"
        "MaxShadows=5\n"
        "MaxObjects=99\n");
    Read();
    EXPECT_EQ(settings.landscapeVisibility, 1000.0f);
    EXPECT_EQ(settings.objectVisibility, 700.0f);
    EXPECT_EQ(settings.landscapeTextures, 64);
    EXPECT_EQ(settings.objectTextures, 512);
    EXPECT_EQ(settings.dropDownShift, 3);
    EXPECT_EQ(settings.textureHeapMB, 16);
    EXPECT_TRUE(settings.sky);
    EXPECT_FALSE(settings.clouds);
    EXPECT_EQ(settings.reflections, 1);
    EXPECT_EQ(settings.shadows, 2);
    EXPECT_FALSE(settings.inGameMusic);
    EXPECT_EQ(settings.maxShadows, 5);
    EXPECT_EQ(settings.maxObjects, 99);
    EXPECT_EQ(settings.invLandscapeVisibilitySq, float(1.0 / 1000000.0));
}

// One value line at a time against the field it should (or should not) change.
struct Case {
    // A pointer to member lets one table check several int fields of the global settings.
    const char* file;
    int32_t Settings::*field;
    int32_t expected;
};

// Drop Down Textures takes the floor of log2: 1→0, 3→1, 5→2, INT32_MAX→30, while 0 or below keeps
// 2. A read of 0 is refused for MaxObjects but taken for Shadows. Overflow saturates, so the huge
// negative becomes INT32_MIN and is refused. A refused last line also discards the earlier 7.
// Lines with no `=` or a space before it are ignored, the name ends at the first `=`, and `7=8`
// reads as 7.
const Case cases[] = {
    {"Drop Down Textures=1", &Settings::dropDownShift, 0},
    {"Drop Down Textures=2", &Settings::dropDownShift, 1},
    {"Drop Down Textures=3", &Settings::dropDownShift, 1},
    {"Drop Down Textures=5", &Settings::dropDownShift, 2},
    {"Drop Down Textures=2147483647", &Settings::dropDownShift, 30},
    {"Drop Down Textures=0", &Settings::dropDownShift, 2},
    {"Drop Down Textures=-3", &Settings::dropDownShift, 2},
    {"Shadows=0", &Settings::shadows, 0},
    {"Shadows=-1", &Settings::shadows, 1},
    {"MaxShadows=0", &Settings::maxShadows, 32},
    {"Reflections=-2", &Settings::reflections, 0},
    {"Reflections=3", &Settings::reflections, 1},
    // The decimal reading: white space, sign, trailing text, no digits.
    {"MaxObjects=  \t12", &Settings::maxObjects, 12},
    {"MaxObjects=+12", &Settings::maxObjects, 12},
    {"MaxObjects=12abc", &Settings::maxObjects, 12},
    {"MaxObjects=12 34", &Settings::maxObjects, 12},
    {"MaxObjects=0x20", &Settings::maxObjects, 48},  // reads 0: not taken
    {"MaxObjects=abc", &Settings::maxObjects, 48},   // no digits: 0
    {"MaxObjects=", &Settings::maxObjects, 48},
    {"MaxObjects=- 5", &Settings::maxObjects, 48},  // sign without digits: 0
    {"Shadows=abc", &Settings::shadows, 0},         // 0 is taken here
    {"MaxObjects=99999999999999999999999", &Settings::maxObjects, INT32_MAX},
    {"MaxObjects=-99999999999999999999999", &Settings::maxObjects, 48},
    // File syntax: CRLF, CR, case of the name, repeated names, lines that are not values.
    {"MaxObjects=7\r\nShadows=0\r\n", &Settings::maxObjects, 7},
    {"MaxObjects=7\rShadows=0\r", &Settings::shadows, 0},
    {"maxobjects=7", &Settings::maxObjects, 7},
    {"MaxObjects=7\nMaxObjects=9\n", &Settings::maxObjects, 9},
    {"MaxObjects=7\nMaxObjects=0\n", &Settings::maxObjects, 48},  // the last line is the value
    {"MaxObjects 7\n# comment\n\n=5\nMaxObjects =7\nMax=Objects=7", &Settings::maxObjects, 48},
    {"MaxObjects=7=8", &Settings::maxObjects, 7},
};

// Each case rewrites the file and rereads through Read, so every row starts from the sentinels and
// defaults, not from the row before.
TEST_F(SettingsFile, ValueTable) {
    for (const Case& c : cases) {
        Write(c.file);
        Read();
        EXPECT_EQ(settings.*c.field, c.expected) << "file: " << c.file;
    }
}

TEST_F(SettingsFile, EmbeddedZeroEndsTheNumberOnly) {
    // The explicit length of 25 keeps the embedded zero: 13 bytes up to and including it, and 12
    // after. The number stops at the zero, giving 7 rather than 75, and the next line is still
    // read.
    Write(std::string(
        "MaxObjects=7\0"
        "5\nShadows=0\n",
        25));
    Read();
    EXPECT_EQ(settings.maxObjects, 7);
    EXPECT_EQ(settings.shadows, 0);
}

// The MaxObjects value is "77" plus 254 spaces, exactly 256 bytes. The Shadows value is "0" plus
// 256 x's, 257 bytes, and is ignored whole. The 300 nines are likewise refused, keeping 32 instead
// of saturating.
TEST_F(SettingsFile, ValueLongerThan256BytesKeepsTheDefault) {
    // 256 bytes are still read; 257 count as unreadable, also for a value that 0 would change.
    std::string read256 = "MaxObjects=77" + std::string(254, ' ') + "\n";
    std::string fail257 = "Shadows=0" + std::string(256, 'x') + "\n";
    Write(read256 + fail257 + "MaxShadows=" + std::string(300, '9') + "\n");
    Read();
    EXPECT_EQ(settings.maxObjects, 77);
    EXPECT_EQ(settings.shadows, 1);
    EXPECT_EQ(settings.maxShadows, 32);
}

TEST_F(SettingsFile, InverseVisibilityFromTheTakenValue) {
    Write("Landscape Visibility=3\n");
    Read();
    EXPECT_EQ(settings.landscapeVisibility, 3.0f);
    // A visibility of 3 gives 1 / 3² = 1/9.
    EXPECT_EQ(settings.invLandscapeVisibilitySq, float(1.0 / 9.0));
    Write("Landscape Visibility=2147483647\n");
    Read();
    // INT32_MAX rounds to 2147483648 as a float. Its inverse square, about 2.2e-19, is still far
    // above float underflow, so it stays positive.
    EXPECT_EQ(settings.landscapeVisibility, 2147483648.0f);
    EXPECT_GT(settings.invLandscapeVisibilitySq, 0.0f);
}

TEST_F(SettingsFile, BinaryGarbageGivesDefaults) {
    // 4096 bytes of generated binary data must leave every setting at its default.
    std::string garbage;
    for (int i = 0; i < 4096; ++i) garbage += char((i * 131 + 7) & 0xFF);
    Write(garbage);
    Read();
    ExpectDefaults();
}

// The player's options: whole numbers in their range, or the default stands.
TEST_F(SettingsFile, PlayerOptionTable) {
    // Each case formats the options it checks as one string, so one comparison covers pairs such
    // as size and position. Captureless lambdas convert to the function pointer.
    struct PlayerCase {
        const char* file;
        std::string (*field)(const PlayerOptions&);
        const char* expected;
    };
    auto vsync = [](const PlayerOptions& p) { return std::to_string(p.vsync); };
    auto fps = [](const PlayerOptions& p) { return std::to_string(p.maxFps); };
    auto mouse = [](const PlayerOptions& p) { return std::to_string(p.mouseSensitivity) + (p.invertMouse ? "i" : ""); };
    auto volumes = [](const PlayerOptions& p) { return std::to_string(p.soundVolume) + "/" + std::to_string(p.musicVolume); };
    auto scaling = [](const PlayerOptions& p) { return std::to_string(int(p.scaling)) + (p.smoothScaling ? "s" : ""); };
    auto window = [](const PlayerOptions& p) {
        return std::to_string(p.windowWidth) + "x" + std::to_string(p.windowHeight) +
               (p.windowPlaced ? "@" + std::to_string(p.windowX) + "," + std::to_string(p.windowY) : "");
    };
    // VSync takes only 0 or 1; anything else, including "1x", keeps -1. Unlike the earlier
    // settings, trailing text is refused here. Max FPS accepts 0 or 10..1000 with spaces around,
    // else 0. Sensitivity is refused at 9 and 401, keeping 100, volumes stay in 0..100, and
    // scaling names match without case. A bad window size or position (10x10, one number, three
    // numbers) leaves 0x0 and no placement.
    const PlayerCase cases[] = {
        // clang-format off
        {"", vsync, "-1"},                 {"VSync=0", vsync, "0"},
        {"vsync=1", vsync, "1"},           {"VSync=2", vsync, "-1"},
        {"VSync=", vsync, "-1"},           {"VSync=1x", vsync, "-1"},
        {"Max FPS=60", fps, "60"},         {"Max FPS=0", fps, "0"},
        {"Max FPS=9", fps, "0"},           {"Max FPS=10", fps, "10"},
        {"Max FPS=1000", fps, "1000"},     {"Max FPS=1001", fps, "0"},
        {"Max FPS= 75 ", fps, "75"},       {"Max FPS=-60", fps, "0"},
        // clang-format on
        {"Mouse Sensitivity=250\nInvert Mouse=1", mouse, "250i"},
        {"Mouse Sensitivity=9", mouse, "100"},
        {"Mouse Sensitivity=401\nInvert Mouse=2", mouse, "100"},
        {"Sound Volume=0\nMusic Volume=35", volumes, "0/35"},
        {"Sound Volume=101\nMusic Volume=-1", volumes, "100/100"},
        {"Scaling=integer\nSmooth Scaling=1", scaling, "1s"},
        {"Scaling=Stretch", scaling, "2"},
        {"Scaling=zoom", scaling, "0"},
        {"Window Size=1280x720\nWindow Position=-20,40", window, "1280x720@-20,40"},
        {"Window Size=10x10\nWindow Position=20", window, "0x0"},
        {"Window Size=1280x\nWindow Position=1,2,3", window, "0x0"},
    };
    for (const PlayerCase& c : cases) {
        Write(c.file);
        Read();
        EXPECT_EQ(c.field(settings.player), c.expected) << "file: " << c.file;
    }
}

// What the options screen writes reads back as the same settings.
TEST_F(SettingsFile, WrittenSettingsReadBackTheSame) {
    Settings changed;
    changed.landscapeVisibility = 900.0f;
    changed.dropDownShift = 3;
    changed.clouds = false;
    changed.renderThreads = 3;
    changed.player.vsync = 0;
    changed.player.maxFps = 144;
    changed.player.mouseSensitivity = 40;
    changed.player.invertMouse = true;
    changed.player.soundVolume = 0;
    changed.player.musicVolume = 55;
    changed.player.scaling = Scaling::Stretch;
    changed.player.smoothScaling = true;
    changed.player.windowWidth = 800;
    changed.player.windowHeight = 500;
    changed.player.windowPlaced = true;
    changed.player.windowX = -4;
    changed.player.windowY = 30;
    std::string problem;
    // The text written is compared with the text reread, so any field SettingsAsText covers but
    // the reader drops shows as a difference.
    ASSERT_TRUE(RewriteSettingsFile(path_, SettingsAsText(changed), problem)) << problem;
    Read();
    EXPECT_EQ(SettingsAsText(settings), SettingsAsText(changed));
    // The derived inverse is recomputed from what was read: 1 / (900 × 900).
    EXPECT_EQ(settings.invLandscapeVisibilitySq, float(1.0 / (900.0 * 900.0)));
    // Automatic choices are written as empty values and read back as automatic.
    ASSERT_TRUE(RewriteSettingsFile(path_, SettingsAsText(Settings{}), problem)) << problem;
    Read();
    EXPECT_EQ(SettingsAsText(settings), SettingsAsText(Settings{}));
    EXPECT_EQ(settings.player.vsync, PlayerOptions::VSyncByMode);
}

TEST(RewrittenSettingsText, KeepsWhatItDoesNotKnow) {
    struct Case {
        const char* file;
        const char* expected;
    };
    // Two values to place into varied files, in this order.
    const SettingTexts values = {{"Max FPS", "60"}, {"Sound Volume", "40"}};
    // Names match without case and are replaced in place, keeping the file's spelling ("max
    // fps=60"), and every repeat is replaced. Unknown and junk lines stay. Names not found are
    // appended in the order given, using the file's own line end (CRLF or CR). A missing final
    // line end is added, and "Sound Volume Extra" is not taken for "Sound Volume".
    const Case cases[] = {
        {"", "Max FPS=60\nSound Volume=40\n"},
        {"# mine\nmax fps=0\nOther=x\n", "# mine\nmax fps=60\nOther=x\nSound Volume=40\n"},
        {"Max FPS=1\r\njunk line\r\nMax FPS=2", "Max FPS=60\r\njunk line\r\nMax FPS=60\r\nSound Volume=40\r\n"},
        {"Shadows=0\rSound Volume=100\r", "Shadows=0\rSound Volume=40\rMax FPS=60\r"},
        {"Sound Volume Extra=3\n", "Sound Volume Extra=3\nMax FPS=60\nSound Volume=40\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(RewrittenSettingsText(c.file, values), c.expected) << c.file;
}

TEST_F(SettingsFile, RewriteThatFailsLeavesTheFileAndSaysWhy) {
    Write("Clouds=0\n");
    std::string problem;
    // The temporary file cannot be made where a folder of its name stands.
    ASSERT_EQ(mkdir((path_ + ".tmp").c_str(), 0700), 0);
    EXPECT_FALSE(RewriteSettingsFile(path_, {{"Clouds", "1"}}, problem));
    EXPECT_NE(problem.find(path_ + ".tmp"), std::string::npos) << problem;
    rmdir((path_ + ".tmp").c_str());
    // Reading back shows Clouds is still 0, so the old file survived.
    Read();
    EXPECT_FALSE(settings.clouds);
    // A settings path that is a folder is not replaced.
    EXPECT_FALSE(RewriteSettingsFile(dir_.Path(), {{"Clouds", "1"}}, problem));
    EXPECT_NE(problem.find("is not a file"), std::string::npos) << problem;
    // A missing folder is made.
    EXPECT_TRUE(RewriteSettingsFile(dir_.File("Brenmar/Ostrel.conf"), {{"Clouds", "1"}}, problem)) << problem;
}

// Puts an environment variable back as it was when the test ends.
class SavedVariable {
public:
    // The value is copied at once because the pointer getenv returns need not stay valid after
    // later setenv calls. name_ is only a pointer, so the name must outlive the object, as the
    // literals here do.
    explicit SavedVariable(const char* name) : name_(name) {
        const char* value = std::getenv(name);
        if (value) saved_ = value;
        hadValue_ = value != nullptr;
    }
    // A variable that was unset is removed again rather than left set to an empty value.
    ~SavedVariable() {
        if (hadValue_)
            setenv(name_, saved_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::string saved_;
    bool hadValue_;
};

// Precedence shown here: OSTREL_SETTINGS, then a non-empty XDG_CONFIG_HOME, then HOME/.config, and
// with none of them an empty path. An empty XDG_CONFIG_HOME counts as unset.
TEST(SettingsPath, FallsBackFromEnvironment) {
    SavedVariable home("HOME"), config("XDG_CONFIG_HOME"), named("OSTREL_SETTINGS");
    unsetenv("OSTREL_SETTINGS");
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(SettingsFilePath(), "/cfg/Brenmar/Ostrel.conf");
    setenv("XDG_CONFIG_HOME", "", 1);
    setenv("HOME", "/home/u", 1);
    EXPECT_EQ(SettingsFilePath(), "/home/u/.config/Brenmar/Ostrel.conf");
    setenv("OSTREL_SETTINGS", "/elsewhere.conf", 1);
    EXPECT_EQ(SettingsFilePath(), "/elsewhere.conf");
    unsetenv("OSTREL_SETTINGS");
    unsetenv("HOME");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(SettingsFilePath(), "");
    // ReadSettings is called directly, without the fixture's sentinels, and must still leave the
    // defaults when there is no file to read.
    ReadSettings();  // no place to look: the defaults
    ExpectDefaults();
}

// All six C white-space characters are skipped, and one sign is allowed, so "--42" gives 0.
// Reading stops at the first non-digit, and overflow saturates at either end even after 1000
// digits. Leading zeros do not count towards overflow.
TEST(ReadDecimal, Table) {
    struct {
        std::string text;
        int32_t expected;
    } const rows[] = {
        {"", 0},
        {"42", 42},
        {" \t\r\n\v\f42", 42},
        {"-42", -42},
        {"+42", 42},
        {"--42", 0},
        {"4 2", 4},
        {"x42", 0},
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-2147483649", INT32_MIN},
        {std::string(1000, '9'), INT32_MAX},
        {"-" + std::string(1000, '9'), INT32_MIN},
        {"0000000000000000000000000012", 12},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ReadDecimal(row.text.data(), row.text.data() + row.text.size()), row.expected)
            << "text: " << row.text;
    }
    // The range end is honoured: digits past it are not read.
    const char* text = "12345";
    // Only the three characters before the end pointer are read, so "12345" gives 123, and an
    // empty range gives 0.
    EXPECT_EQ(ReadDecimal(text, text + 3), 123);
    EXPECT_EQ(ReadDecimal(text, text), 0);
}

}  // namespace
