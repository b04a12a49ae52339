// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/run_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "app/command_line.h"
#include "core/settings.h"

namespace {

constexpr int KeptLogs = 2;  // ostrel.log.1 and ostrel.log.2 beside the new one

// Writes all of [data, data + size) to `fd`, going on after interruptions.
void WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        data += written;
        size -= size_t(written);
    }
}

// The stream stderr becomes: every write goes straight to the terminal and to the log, so
// that nothing waits in a buffer when the process ends at once (a fatal error, a crash).
struct StderrCopy {
    int terminal;
    int log;
};

[[maybe_unused]] ssize_t WriteBoth(void* cookie, const char* data, size_t size) {
    const auto* copy = static_cast<const StderrCopy*>(cookie);
    WriteAll(copy->terminal, data, size);
    WriteAll(copy->log, data, size);
    return ssize_t(size);
}

[[maybe_unused]] void RotateLogs(const std::filesystem::path& log) {
    std::error_code ignored;
    for (int n = KeptLogs; n >= 1; --n) {
        const std::string older = log.string() + "." + std::to_string(n);
        const std::string newer = n == 1 ? log.string() : log.string() + "." + std::to_string(n - 1);
        std::filesystem::rename(newer, older, ignored);
    }
}

// An argument as a shell would need it: in single quotes when it holds a space or a quote.
std::string Quoted(const char* argument) {
    std::string text = argument;
    if (!text.empty() && text.find_first_of(" \t'\"") == std::string::npos) return text;
    text.insert(text.begin(), '\'');
    text.push_back('\'');
    return text;
}

}  // namespace

bool RunLogWanted(bool headless) {
    const char* asked = getenv("OSTREL_LOG");
    if (asked && strcmp(asked, "0") == 0) return false;
    if (asked && strcmp(asked, "1") == 0) return true;
    return !headless;
}

std::string RunLogFolder() {
    const char* state = getenv("XDG_STATE_HOME");
    const char* home = getenv("HOME");
    if (state && state[0] == '/') return std::string(state) + "/Ostrel";
    if (home && home[0]) return std::string(home) + "/.local/state/Ostrel";
    return "";
}

RunLog StartRunLog(const std::string& folder) {
#if !defined(__GLIBC__)
    // The copy of stderr is a stream of the C library's own (a cookie stream); without one (the
    // browser, whose console keeps stderr) the run writes no log.
    (void)folder;
    return {};
#else
    if (folder.empty()) return {};
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::filesystem::path path = std::filesystem::path(folder) / "ostrel.log";
    RotateLogs(path);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int terminal = fd < 0 ? -1 : fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    // Unbuffered, like the stderr it stands for; it lives as long as the process.
    FILE* both = terminal < 0 ? nullptr
                              : fopencookie(new StderrCopy{terminal, fd}, "w", {nullptr, WriteBoth, nullptr, nullptr});
    if (!both) {
        fprintf(stderr, "No log of this run: cannot write '%s': %s.\n", path.c_str(), strerror(errno));
        if (fd >= 0) close(fd);
        return {};
    }
    setvbuf(both, nullptr, _IONBF, 0);
    fflush(stderr);
    stderr = both;
    return {folder, fd};
#endif
}

std::string RunSetUpText(int argc, char** argv, const CommandLine& commandLine, const Settings& values) {
    char started[64];
    const time_t now = time(nullptr);
    tm local{};
    strftime(started, sizeof started, "%Y-%m-%d %H:%M:%S %z", localtime_r(&now, &local));
    std::string text = std::string("Ostrel ") + OSTREL_VERSION + ", started " + started + "\n";
    text += "command line: ostrel";
    for (int i = 1; i < argc; ++i) text.append(" ").append(Quoted(argv[i]));
    text += "\ndisplay mode: " + std::to_string(commandLine.requestedWidth) + "x" +
            std::to_string(commandLine.requestedHeight) +
            (commandLine.headless ? ", headless" : commandLine.windowed ? ", in a window"
                                                                        : ", full screen") +
            (commandLine.frameSizeGiven ? "" : " (or the one kept in the settings)") + "\n";
    const SettingTexts chosen = SettingsAsText(values);
    const SettingTexts defaults = SettingsAsText(Settings{});
    std::string changed;
    for (size_t i = 0; i < chosen.size() && i < defaults.size(); ++i)
        if (chosen[i].second != defaults[i].second) changed += "  " + chosen[i].first + "=" + chosen[i].second + "\n";
    text += changed.empty() ? "settings: the defaults\n" : "settings that differ from the defaults:\n" + changed;
    return text + "\n";
}

void WriteToRunLog(const RunLog& log, const std::string& text) {
    if (log.fd >= 0) WriteAll(log.fd, text.data(), text.size());
}
