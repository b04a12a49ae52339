// SPDX-License-Identifier: GPL-3.0-or-later
// ostrel-soak PROGRAM DATA_DIR [-seed=N] [-play-minutes=M] [-editor-minutes=M] [-work=DIR]
// Runs the program headless for a long stretch of simulated time on a pseudo-random input
// script, first flying, then editing, in a scratch copy of the data set, and checks: a clean
// exit with no sanitizer report, every logged object value finite, memory flat after the
// first minute, and the edited world saved and loaded back byte for byte.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "common/tool_args.h"
#include "core/safe_file.h"
#include "engine/null_engine.h"
#include "input_plan.h"
#include "landscape/landscape.h"
#include "run_watch.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* WorldFile = "Worlds/test.wrp";
constexpr const char* ModeWidth = "-x=320";
constexpr const char* ModeHeight = "-y=200";
// Growth of the resident set after the first minute still called flat: the allocator's and
// the sanitizer's bookkeeping settle in steps of a few megabytes.
constexpr double FlatGrowthKb = 16 * 1024;
constexpr double FlatGrowthShare = 0.05;

struct Options {
    std::string program, dataDir, workDir;
    uint64_t seed = 0;
    double playMinutes = 30;
    double editorMinutes = 10;
};

// The world as it lies in the work folder, for the height above the ground it reports.
class Ground {
public:
    explicit Ground(const fs::path& workDir) {
        const fs::path previous = fs::current_path();
        fs::current_path(workDir);  // the world names its shapes relative to the data folder
        std::ifstream in(WorldFile, std::ios::binary);
        if (land_.ReadWorld(in) < 0) fprintf(stderr, "Cannot read %s; heights are over a flat world\n", WorldFile);
        fs::current_path(previous);
    }
    GroundHeight Function() const {
        return [this](float x, float z) { return land_.HeightAt(x, z); };
    }

private:
    NullEngine engine_;
    Landscape land_{&engine_};
};

const char* const Usage =
    "usage: ostrel-soak PROGRAM DATA_DIR [-seed=N] [-play-minutes=M] [-editor-minutes=M] [-work=DIR]\n";

Options ReadOptions(const tools::ToolArgs& args) {
    args.Allow({"seed", "play-minutes", "editor-minutes", "work"});
    if (args.Words().size() != 2) args.FailUsage();
    Options options;
    options.program = tools::AbsolutePath(args.Words()[0]);
    options.dataDir = args.Words()[1];
    options.seed = uint64_t(args.Whole("seed", 0, INT64_MAX, "a seed").value_or(std::random_device{}()));
    options.playMinutes = args.Number("play-minutes", 0, HUGE_VAL, "a time in minutes").value_or(options.playMinutes);
    options.editorMinutes =
        args.Number("editor-minutes", 0, HUGE_VAL, "a time in minutes").value_or(options.editorMinutes);
    const std::optional<std::string> work = args.Text("work");
    options.workDir = work ? tools::AbsolutePath(*work)
                           : (fs::temp_directory_path() / ("ostrel-soak-" + std::to_string(getpid()))).string();
    return options;
}

// The whole file; empty when it cannot be read.
std::string ReadFile(const fs::path& path) {
    std::string bytes;
    ReadWholeFile(path.string(), bytes);
    return bytes;
}

void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

double Mb(double kb) { return kb / 1024; }

// Memory after the first minute: the end and the highest sample stay within the allowance.
bool MemoryFlat(const RunFigures& run) {
    if (run.rssFirstMinuteKb <= 0) return true;  // too short a run to tell
    const double allowed = run.rssFirstMinuteKb * (1 + FlatGrowthShare) + FlatGrowthKb;
    return run.rssPeakAfterFirstMinuteKb <= allowed;
}

void PrintRun(const char* what, const RunFigures& run) {
    char memory[160];
    if (run.rssFirstMinuteKb > 0)
        snprintf(memory, sizeof memory,
                 "RSS after the first minute %.1f MB, at the end %.1f MB, highest after the first minute %.1f MB",
                 Mb(run.rssFirstMinuteKb), Mb(run.rssEndKb), Mb(run.rssPeakAfterFirstMinuteKb));
    else
        snprintf(memory, sizeof memory, "RSS at the end %.1f MB", Mb(run.rssEndKb));  // shorter than a minute
    printf("%s: %.1f simulated minutes (%" PRId64 " frames) in %.0f s; %s; %" PRId64 " logged values, %" PRId64
           " not finite; object 0 x %.0f..%.0f, y %.0f..%.0f, z %.0f..%.0f, height above the ground "
           "%.1f..%.1f\n",
           what, double(run.frames) / double(FramesPerMinute), run.frames, run.wallSeconds, memory, run.values,
           run.badValues, run.low.x, run.high.x, run.low.y, run.high.y, run.low.z, run.high.z,
           run.lowestAboveGround, run.highestAboveGround);
    if (run.rssEveryFiveMinutesKb.empty()) return;
    printf("%s: RSS at every fifth simulated minute:", what);
    for (double kb : run.rssEveryFiveMinutesKb) printf(" %.1f", Mb(kb));
    printf(" MB\n");
}

// The figures of a run and its checks; false (and why on stderr) when a check failed.
bool ReportRun(const char* what, const RunFigures& run) {
    if (run.frames > 0) PrintRun(what, run);
    bool ok = true;
    auto fail = [&](const std::string& why) {
        fprintf(stderr, "%s: %s\n", what, why.c_str());
        ok = false;
    };
    if (!run.exitedCleanly) fail("the program did not end cleanly (" + run.exitText + ")");
    if (!run.sanitizerLine.empty()) fail("sanitizer report: " + run.sanitizerLine);
    if (run.badValues > 0) fail("value not finite in log line: " + run.firstBadLine);
    if (!MemoryFlat(run)) fail("memory grew after the first minute");
    return ok;
}

bool RunFlight(const Options& options, std::mt19937_64& random) {
    const int64_t frames = int64_t(options.playMinutes * double(FramesPerMinute));
    WriteFile(fs::path(options.workDir) / "flight.txt", FlightScript(random, frames));
    const Ground ground(options.workDir);
    const RunFigures run = WatchRun(options.program, options.workDir,
                                    {"-headless", ModeWidth, ModeHeight, "-frames=" + std::to_string(frames),
                                     "-input=flight.txt"},
                                    "flight", ground.Function());
    return ReportRun("Flight", run);
}

bool Same(const std::string& a, const std::string& b, const char* what) {
    if (a == b) return true;
    fprintf(stderr, "World: %s (%zu bytes against %zu)\n", what, a.size(), b.size());
    return false;
}

// The session's edits are saved at its end; a second session without input loads that file
// with the program's reader and must write it back unchanged.
bool RunEditor(const Options& options, std::mt19937_64& random) {
    const fs::path world = fs::path(options.workDir) / WorldFile;
    const std::string original = ReadFile(world);
    const int64_t frames = int64_t(options.editorMinutes * double(FramesPerMinute));
    WriteFile(fs::path(options.workDir) / "editor.txt", EditorScript(random, frames));
    const Ground ground(options.workDir);
    const RunFigures run = WatchRun(options.program, options.workDir,
                                    {"-editor", "-headless", ModeWidth, ModeHeight,
                                     "-frames=" + std::to_string(frames), "-input=editor.txt"},
                                    "editor", ground.Function());
    const bool runsOk = ReportRun("Editor", run);
    const std::string edited = ReadFile(world);
    bool worldOk = edited != original;
    if (!worldOk) fprintf(stderr, "World: the editor session changed nothing\n");
    worldOk = Same(ReadFile(world.string() + ".bak"), original, "the backup is not the world before the session") &&
              worldOk;
    const RunFigures again = WatchRun(options.program, options.workDir,
                                      {"-editor", "-headless", ModeWidth, ModeHeight, "-frames=3"}, "reload",
                                      ground.Function());
    const bool reloadOk = ReportRun("Editor reload", again);
    worldOk = Same(ReadFile(world), edited, "saving the loaded edits changed the file") && reloadOk && worldOk;
    printf("World: %zu bytes edited (%zu before), saved and loaded back %s\n", edited.size(), original.size(),
           worldOk ? "identical" : "with faults");
    return runsOk && worldOk;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = ReadOptions(tools::ToolArgs(argc, argv, Usage));
    printf("Soak seed %" PRIu64 " (-seed=%" PRIu64 " repeats it); work folder %s\n", options.seed, options.seed,
           options.workDir.c_str());
    fflush(stdout);
    std::error_code error;
    // The folder is emptied at the end of a passing run: it must hold nothing of anyone else's.
    if (fs::exists(options.workDir, error) && !fs::is_empty(options.workDir, error)) {
        fprintf(stderr, "The work folder %s is not empty; give a new or empty one with -work=DIR\n",
                options.workDir.c_str());
        return 1;
    }
    fs::copy(options.dataDir, options.workDir, fs::copy_options::recursive, error);
    if (error) {
        fprintf(stderr, "Cannot copy %s to %s: %s\n", options.dataDir.c_str(), options.workDir.c_str(),
                error.message().c_str());
        return 1;
    }
    std::mt19937_64 random(options.seed);
    bool ok = options.playMinutes <= 0 || RunFlight(options, random);
    ok = (options.editorMinutes <= 0 || RunEditor(options, random)) && ok;
    printf("Soak %s (seed %" PRIu64 ")\n", ok ? "passed" : "FAILED", options.seed);
    if (ok) fs::remove_all(options.workDir, error);
    return ok ? 0 : 1;
}
