// SPDX-License-Identifier: GPL-3.0-or-later
// The run's log and the crash reports, each in a child process: both change what the process
// does with stderr and with crash signals.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/crash_report.h"
#include "app/run_log.h"
#include "core/settings.h"
#include "test_folder.h"

namespace fs = std::filesystem;

namespace {

// A missing file leaves the stream failed, so the range is empty and the result is an empty
// string.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// rfind with position 0 only matches at the start, which makes it a prefix test for files named
// crash-.
std::vector<fs::path> CrashReports(const std::string& folder) {
    std::vector<fs::path> reports;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind("crash-", 0) == 0) reports.push_back(entry.path());
    return reports;
}

// A run's log in a child: the set-up of a windowed run with one setting changed, one message.
[[noreturn]] void LogOneRun(const std::string& folder) {
    // Runs in the death-test child. _exit ends it without running exit handlers, and its code is 0
    // only if the log's descriptor opened.
    const RunLog log = StartRunLog(folder);
    Settings changed;
    changed.landscapeVisibility = 900;
    CommandLine line;
    line.windowed = true;
    char program[] = "ostrel", world[] = "Worlds/my world.wrp";
    char* argv[] = {program, world, nullptr};
    // Passes argc 2 with a null-terminated argv. The world's name has a space, which the log must
    // show quoted.
    WriteToRunLog(log, RunSetUpText(2, argv, line, changed));
    fprintf(stderr, "a message of the run\n");
    _exit(log.fd >= 0 ? 0 : 2);
}

// The three existing logs must shift by one: ostrel.log becomes .1, .1 becomes .2, the old .2 is
// dropped, and no .3 appears.
TEST(RunLogTest, CopiesStderrAfterTheSetUpAndKeepsTheTwoLogsBefore) {
    TestFolder folder("ostrel-log");
    std::ofstream(folder.File("ostrel.log")) << "run three\n";
    std::ofstream(folder.File("ostrel.log.1")) << "run two\n";
    std::ofstream(folder.File("ostrel.log.2")) << "run one\n";
    // EXPECT_EXIT matches the child's stderr, so the message must still reach stderr as well as
    // the log file.
    EXPECT_EXIT(LogOneRun(folder.Path()), testing::ExitedWithCode(0), "a message of the run")
        << "still on the terminal too";
    const std::string log = ReadAll(folder.File("ostrel.log"));
    EXPECT_NE(log.find("Ostrel " OSTREL_VERSION), std::string::npos) << log;
    EXPECT_NE(log.find("command line: ostrel 'Worlds/my world.wrp'"), std::string::npos) << log;
    EXPECT_NE(log.find("display mode: 320x200, in a window"), std::string::npos) << log;
    EXPECT_NE(log.find("  Landscape Visibility=900\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Object Visibility"), std::string::npos) << "a default value is not listed";
    // The set-up text, ending with the changed setting, must come before anything the run printed.
    EXPECT_LT(log.find("Landscape Visibility"), log.find("a message of the run")) << log;
    EXPECT_EQ(ReadAll(folder.File("ostrel.log.1")), "run three\n");
    EXPECT_EQ(ReadAll(folder.File("ostrel.log.2")), "run two\n");
    EXPECT_FALSE(fs::exists(folder.File("ostrel.log.3")));
}

TEST(RunLogTest, IsWrittenByRunsWithADisplayOrWhenAsked) {
    struct Case {
        const char* variable;  // OSTREL_LOG; null: unset
        bool headless;
        bool wanted;
    };
    // Copies the old value into a string because setenv and unsetenv may invalidate the pointer
    // getenv returned. The value is put back after the cases.
    const char* before = getenv("OSTREL_LOG");
    const std::string kept = before ? before : "";
    // Unset means a log only with a display. "1" forces a log even when headless, and "0" turns it
    // off even with a display.
    for (const Case& c : {Case{nullptr, false, true}, Case{nullptr, true, false}, Case{"1", true, true},
                          Case{"0", false, false}}) {
        if (c.variable)
            setenv("OSTREL_LOG", c.variable, 1);
        else
            unsetenv("OSTREL_LOG");
        EXPECT_EQ(RunLogWanted(c.headless), c.wanted) << (c.variable ? c.variable : "unset") << " " << c.headless;
    }
    if (before)
        setenv("OSTREL_LOG", kept.c_str(), 1);
    else
        unsetenv("OSTREL_LOG");
}

// A crash of each kind in a child: the report is named on stderr and holds the version, the
// signal and a backtrace; the process still ends by its signal.
TEST(CrashReportTest, ACrashSignalWritesAReportAndEndsByItsSignal) {
    // Each crash gets a new folder, so exactly one report is expected per kind.
    const std::vector<std::pair<const char*, int>> crashes = {
        {"segv", SIGSEGV}, {"fpe", SIGFPE}, {"bus", SIGBUS}, {"ill", SIGILL}, {"abort", SIGABRT}};
    for (const auto& [kind, signalNumber] : crashes) {
        TestFolder folder("ostrel-crash");
        // Nothing in the block crashes directly, so the child's death by the signal comes from
        // those calls made with OSTREL_CRASH_TEST set. stderr must name a report file stamped with
        // the date and time.
        EXPECT_EXIT(
            {
                setenv("OSTREL_CRASH_TEST", kind, 1);
                InstallCrashReports(folder.Path(), -1);
                NoteRunWorld("Worlds/test.wrp", false);
            },
            testing::KilledBySignal(signalNumber), "Ostrel crashed: SIG.*A report was written to '.*/crash-[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{2}-[0-9]{2}-[0-9]{2}\\.txt'")
            << kind;
        const std::vector<fs::path> reports = CrashReports(folder.Path());
        ASSERT_EQ(reports.size(), 1u) << kind;
        const std::string report = ReadAll(reports[0]);
        EXPECT_EQ(report.rfind("Ostrel " OSTREL_VERSION " crash report\n", 0), 0u) << report;
        // sigabbrev_np returns the name without its SIG prefix: SIGSEGV gives "SEGV", so the
        // report must hold "Crash: signal SIGSEGV (".
        EXPECT_NE(report.find(std::string("Crash: signal SIG") + sigabbrev_np(signalNumber) + " ("), std::string::npos) << report;
        EXPECT_NE(report.find("Backtrace"), std::string::npos) << report;
        EXPECT_NE(report.find("[0x"), std::string::npos) << "at least one frame: " << report;
        // NoteRunWorld was told false, meaning no editor run, so the report must say nothing about
        // unsaved edits.
        EXPECT_EQ(report.find("unsaved edits"), std::string::npos) << "not an editor run";
    }
}

// A fatal error in the editor: the report names the error and the newer of the world's
// autosave and recover files.
TEST(CrashReportTest, AFatalErrorInTheEditorNamesTheNewestUnsavedEdits) {
    TestFolder folder("ostrel-crash");
    const std::string world = folder.File("mine.wrp");
    std::ofstream(world + ".recover") << "older";
    // The recover file is set one hour back and the autosave is written after it, so the autosave
    // is the newer of the two.
    fs::last_write_time(world + ".recover", fs::file_time_type::clock::now() - std::chrono::hours(1));
    std::ofstream(world + ".autosave") << "newer";
    // The child prints the path WriteFatalReport returned and exits with 2 if that path is empty,
    // so only a written report passes.
    EXPECT_EXIT(
        {
            InstallCrashReports(folder.Path(), -1);
            NoteRunWorld(world, true);
            const std::string report = WriteFatalReport("Cannot read data\\rock.pac.");
            fprintf(stderr, "report=%s\n", report.c_str());
            _exit(report.empty() ? 2 : 0);
        },
        testing::ExitedWithCode(0), "report=.*/crash-");
    const std::vector<fs::path> reports = CrashReports(folder.Path());
    ASSERT_EQ(reports.size(), 1u);
    const std::string report = ReadAll(reports[0]);
    EXPECT_NE(report.find("Fatal error: Cannot read data\\rock.pac."), std::string::npos) << report;
    EXPECT_NE(report.find("unsaved edits are in '" + world + ".autosave'"), std::string::npos) << report;
}

}  // namespace
