// SPDX-License-Identifier: GPL-3.0-or-later
#include "run_watch.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "input_plan.h"

namespace {

// The child duplicates the pipe's write end onto this descriptor, so whatever the program writes
// to "/dev/fd/3" reaches ReadLog through the pipe.
constexpr int LogDescriptor = 3;  // the child writes its log to "/dev/fd/3"
// Values per log line after the frame and object numbers: values[0] is the time and values[1..3]
// the position.
constexpr int LoggedValues = 10;  // time, position, three angles, velocity

// Reads VmRSS from the process's /proc status file; atof skips the spaces after the colon and
// stops at " kB". It returns 0 when the process or the line is gone, which SampleMemory takes as
// no sample.
double ResidentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmRSS:")) return atof(line.c_str() + 6);
    return 0;
}

// Runs in the forked child and leaves only through execv or _exit: 126 when the setup fails, 127
// when the exec fails.
[[noreturn]] void StartProgram(const std::string& program, const std::string& workDir,
                               std::vector<std::string> args, const std::string& name, int logWrite) {
    if (chdir(workDir.c_str()) != 0) _exit(126);
    FILE* errors = freopen((name + ".stderr").c_str(), "w", stderr);
    if (!errors || dup2(logWrite, LogDescriptor) < 0) _exit(126);
    // Only descriptor 3 may keep the pipe open, or the parent's read would not see the end when
    // the program exits.
    if (logWrite != LogDescriptor) close(logWrite);
    // Every sanitizer finding ends the run; the caller's own options win. A small quarantine
    // of freed blocks: the default one grows the resident set by up to 256 MB, which would
    // hide (or fake) growth of the program's own.
    setenv("ASAN_OPTIONS", "detect_leaks=1:halt_on_error=1:quarantine_size_mb=16", 0);
    setenv("UBSAN_OPTIONS", "halt_on_error=1:print_stacktrace=1", 0);
    // Unlike the sanitizer options, these two always override the caller's environment.
    setenv("OSTREL_NO_DIALOGS", "1", 1);
    setenv("OSTREL_SETTINGS", "soak-has-no-settings.conf", 1);  // the defaults, not the user's
    args.insert(args.begin(), program);
    args.push_back("-log=/dev/fd/" + std::to_string(LogDescriptor));
    std::vector<char*> argv;
    // The pointers point into `args`, which outlives the execv call.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
}

// One log line: "frame,time,object,x,y,z,heading,pitch,bank,vx,vy,vz". False when it does not
// read as such.
bool ParseLogLine(const char* line, int64_t& frame, int& object, double (&values)[LoggedValues]) {
    char* end = nullptr;
    frame = strtoll(line, &end, 10);
    if (*end != ',') return false;
    values[0] = strtod(end + 1, &end);
    if (*end != ',') return false;
    object = int(strtol(end + 1, &end, 10));
    for (int i = 1; i < LoggedValues; ++i) {
        if (*end != ',') return false;
        values[i] = strtod(end + 1, &end);
    }
    // The line either ends in the newline that getline keeps or the string ends right after the
    // last value.
    return *end == '\n' || *end == 0;
}

void TakeLine(const char* line, const GroundHeight& groundAt, RunFigures& figures) {
    int64_t frame = 0;
    int object = 0;
    double values[LoggedValues];
    // An unreadable line counts as not finite. Because of the &&, isfinite never reads the values
    // the parser did not fill.
    bool finite = ParseLogLine(line, frame, object, values);
    for (double value : values) finite = finite && std::isfinite(value);
    figures.values += LoggedValues;
    if (!finite) {
        if (figures.badValues++ == 0) figures.firstBadLine = line;
        return;
    }
    // The frame count follows the last good line, so it stays where it was after a bad line.
    figures.frames = frame + 1;
    if (object != 0) return;
    const Vector3 at{float(values[1]), float(values[2]), float(values[3])};
    figures.low = {std::min(figures.low.x, at.x), std::min(figures.low.y, at.y), std::min(figures.low.z, at.z)};
    figures.high = {std::max(figures.high.x, at.x), std::max(figures.high.y, at.y), std::max(figures.high.z, at.z)};
    // A y of 120 over ground at 20 gives 100; negative means below the ground or water as loaded.
    const float aboveGround = at.y - groundAt(at.x, at.z);
    figures.lowestAboveGround = std::min(figures.lowestAboveGround, aboveGround);
    figures.highestAboveGround = std::max(figures.highestAboveGround, aboveGround);
}

void SampleMemory(pid_t pid, int64_t frame, RunFigures& figures) {
    const double kb = ResidentKb(pid);
    if (kb <= 0) return;
    figures.rssEndKb = kb;
    // Before frame 3750 (one simulated minute) a sample only updates the end figure.
    if (frame < FramesPerMinute) return;
    if (figures.rssFirstMinuteKb == 0) figures.rssFirstMinuteKb = kb;
    figures.rssPeakAfterFirstMinuteKb = std::max(figures.rssPeakAfterFirstMinuteKb, kb);
    // The first five-minute sample comes at frame 18750 or later, the second at 37500 or later,
    // and so on.
    if (frame >= int64_t(figures.rssEveryFiveMinutesKb.size() + 1) * 5 * FramesPerMinute)
        figures.rssEveryFiveMinutesKb.push_back(kb);
}

void ReadLog(pid_t pid, int logRead, const GroundHeight& groundAt, RunFigures& figures) {
    FILE* log = fdopen(logRead, "r");
    char* line = nullptr;
    size_t capacity = 0;
    // With samples spaced FramesPerSecond (62) frames apart, memory is read about once a simulated
    // second.
    int64_t nextSample = 0;
    if (getline(&line, &capacity, log) < 0) {  // the header
        fclose(log);
        return;
    }
    while (getline(&line, &capacity, log) >= 0) {
        TakeLine(line, groundAt, figures);
        // Before any good line this is -1, which is below nextSample, so nothing is sampled yet.
        const int64_t frame = figures.frames - 1;
        if (frame >= nextSample) {
            SampleMemory(pid, frame, figures);
            nextSample = frame + FramesPerSecond;
        }
    }
    free(line);
    fclose(log);
}

std::string FirstSanitizerLine(const std::string& path) {
    std::ifstream errors(path);
    std::string line;
    while (std::getline(errors, line))
        if (line.find("Sanitizer") != std::string::npos || line.find("runtime error") != std::string::npos)
            return line;
    return {};
}

}  // namespace

RunFigures WatchRun(const std::string& program, const std::string& workDir,
                    const std::vector<std::string>& args, const std::string& name,
                    const GroundHeight& groundAt) {
    RunFigures figures;
    int log[2];
    // Without a pipe the figures stay at their defaults, so exitedCleanly is false and the run is
    // reported as failed.
    if (pipe(log) != 0) return figures;
    // Empties the stdio buffers so no pending output is copied into the child.
    fflush(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        close(log[0]);
        StartProgram(program, workDir, args, name, log[1]);
    }
    // The parent must close its copy of the write end, or ReadLog would never reach the end of the
    // log.
    close(log[1]);
    // The log is drained until it ends before waitpid, so the child never blocks on a full pipe.
    ReadLog(pid, log[0], groundAt, figures);
    int status = 0;
    waitpid(pid, &status, 0);
    figures.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Only exit code 0 counts; a sanitizer halt or a signal does not.
    figures.exitedCleanly = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    figures.exitText = WIFEXITED(status) ? "exit code " + std::to_string(WEXITSTATUS(status))
                                         : "signal " + std::to_string(WTERMSIG(status));
    // The same file StartProgram redirected stderr to, relative to workDir.
    figures.sanitizerLine = FirstSanitizerLine(workDir + "/" + name + ".stderr");
    return figures;
}
