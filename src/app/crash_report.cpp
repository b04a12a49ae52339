// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/crash_report.h"

#if __has_include(<execinfo.h>)
#include <execinfo.h>
#endif
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/report_error.h"

namespace {

constexpr size_t PathSize = 4096;

// The browser build's C library has no backtrace: its reports go without one.
#if __has_include(<execinfo.h>)
constexpr int BacktraceFrames = 64;
void WriteBacktrace(int fd) {
    void* frames[BacktraceFrames];
    backtrace_symbols_fd(frames, backtrace(frames, BacktraceFrames), fd);
}
// The first backtrace loads the unwinder, which may allocate: done at installation, not in a
// handler.
void LoadUnwinder() {
    void* frame[1];
    backtrace(frame, 1);
}
#else
void WriteBacktrace(int) {}
void LoadUnwinder() {}
#endif
constexpr int CrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// What the report needs, prepared before any crash: a signal handler can reach it only here.
struct Prepared {
    bool installed = false;
    char folder[PathSize] = {};
    char autosave[PathSize] = {};  // empty outside the editor
    char recover[PathSize] = {};
    long utcOffsetSeconds = 0;  // of the local time, taken at start
    int logFd = -1;
};
Prepared prepared;
// The handler runs here, so that a stack overflow can still be reported.
[[maybe_unused]] alignas(16) char alternateStack[64 * 1024];

// A text being put together in a fixed buffer; what does not fit is cut.
struct Text {
    char* data;
    size_t size;
    size_t length = 0;
    Text& operator<<(const char* text) {
        while (*text && length + 1 < size) data[length++] = *text++;
        data[length] = '\0';
        return *this;
    }
    // `value` in decimal with at least `digits` digits.
    Text& Number(long value, int digits = 1) {
        char reversed[24];
        int count = 0;
        const bool negative = value < 0;
        unsigned long magnitude = negative ? 0ul - (unsigned long)value : (unsigned long)value;
        do reversed[count++] = char('0' + magnitude % 10), magnitude /= 10;
        while (magnitude > 0 || count < digits);
        if (negative) *this << "-";
        char forward[24];
        for (int i = 0; i < count; ++i) forward[i] = reversed[count - 1 - i];
        forward[count] = '\0';
        return *this << forward;
    }
};

void WriteText(int fd, const char* text) {
    size_t left = strlen(text);
    while (left > 0) {
        const ssize_t written = write(fd, text, left);
        if (written <= 0) return;
        text += written;
        left -= size_t(written);
    }
}

// "YYYY-MM-DD_HH-MM-SS" of the local time `seconds` (since 1970, UTC) in the offset taken at
// start: the calendar worked out by hand, as the C library's is not safe in a signal handler.
void AppendTimeName(Text& text, long seconds) {
    seconds += prepared.utcOffsetSeconds;
    long days = seconds / 86400, inDay = seconds % 86400;
    if (inDay < 0) inDay += 86400, --days;
    // Days since 1970-01-01 to the civil date (proleptic Gregorian calendar).
    days += 719468;
    const long era = (days >= 0 ? days : days - 146096) / 146097;
    const long dayOfEra = days - era * 146097;
    const long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long monthIndex = (5 * dayOfYear + 2) / 153;
    const long day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    const long month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    const long year = yearOfEra + era * 400 + (month <= 2);
    text.Number(year, 4) << "-";
    text.Number(month, 2) << "-";
    text.Number(day, 2) << "_";
    text.Number(inDay / 3600, 2) << "-";
    text.Number(inDay / 60 % 60, 2) << "-";
    text.Number(inDay % 60, 2);
}

// The newer of the world's autosave and recover files that exist; null when neither does.
const char* NewestUnsavedEdits() {
    struct stat autosave, recover;
    const bool haveAutosave = prepared.autosave[0] && stat(prepared.autosave, &autosave) == 0;
    const bool haveRecover = prepared.recover[0] && stat(prepared.recover, &recover) == 0;
    if (haveAutosave && haveRecover) {
        const bool recoverNewer = recover.st_mtim.tv_sec > autosave.st_mtim.tv_sec ||
                                  (recover.st_mtim.tv_sec == autosave.st_mtim.tv_sec &&
                                   recover.st_mtim.tv_nsec > autosave.st_mtim.tv_nsec);
        return recoverNewer ? prepared.recover : prepared.autosave;
    }
    return haveAutosave ? prepared.autosave : haveRecover ? prepared.recover
                                                          : nullptr;
}

// Writes the report of `reason` and puts its path into `path`; false when it cannot be
// written. Async-signal-safe once backtrace has been called once (at installation).
bool WriteReport(const char* reason, char* path) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    Text name{path, PathSize};
    name << prepared.folder << "/crash-";
    AppendTimeName(name, long(now.tv_sec));
    name << ".txt";
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    WriteText(fd, "Ostrel " OSTREL_VERSION " crash report\n");
    WriteText(fd, reason);
    WriteText(fd, "\n\nBacktrace, innermost call first (addr2line -f -C -e PROGRAM OFFSET names an offset):\n");
    WriteBacktrace(fd);
    if (const char* edits = NewestUnsavedEdits()) {
        WriteText(fd, "\nThe editor's unsaved edits are in '");
        WriteText(fd, edits);
        WriteText(fd, "': the next editor run of the world offers them, R restores them.\n");
    }
    close(fd);
    return true;
}

const char* SignalName(int signalNumber) {
    switch (signalNumber) {
    case SIGSEGV: return "SIGSEGV (invalid memory access)";
    case SIGBUS: return "SIGBUS (bus error)";
    case SIGFPE: return "SIGFPE (arithmetic fault)";
    case SIGILL: return "SIGILL (illegal instruction)";
    case SIGABRT: return "SIGABRT (aborted)";
    default: return "an unexpected signal";
    }
}

void OnCrashSignal(int signalNumber) {
    static char path[PathSize];
    static char line[PathSize + 128];
    char reason[96];
    Text{reason, sizeof reason} << "Crash: signal " << SignalName(signalNumber);
    Text message{line, sizeof line};
    message << "Ostrel crashed: " << SignalName(signalNumber) << ".";
    if (WriteReport(reason, path)) message << " A report was written to '" << path << "'.";
    message << "\n";
    WriteText(STDERR_FILENO, line);
    if (prepared.logFd >= 0) WriteText(prepared.logFd, line);
    // The signal's own action next: the process ends as it would have without the report.
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

void CopyInto(char (&target)[PathSize], const std::string& text) {
    snprintf(target, sizeof target, "%s", text.size() < PathSize ? text.c_str() : "");
}

// The signals are raised rather than caused: a sanitizer build would stop a real null store or
// division by zero itself, before the handler under test could see the signal.
[[noreturn]] void CrashForTest(const char* kind) {
    if (strcmp(kind, "segv") == 0) raise(SIGSEGV);
    if (strcmp(kind, "fpe") == 0) raise(SIGFPE);
    if (strcmp(kind, "bus") == 0) raise(SIGBUS);
    if (strcmp(kind, "ill") == 0) raise(SIGILL);
    if (strcmp(kind, "abort") == 0) abort();
    ReportError("A test of the crash report (OSTREL_CRASH_TEST=%s).", kind);
}

}  // namespace

void InstallCrashReports(const std::string& folder, int logFd) {
    if (folder.empty() || folder.size() >= PathSize - 64 || prepared.installed) return;
    CopyInto(prepared.folder, folder);
    prepared.logFd = logFd;
    const time_t now = time(nullptr);
    tm local{};
    if (localtime_r(&now, &local)) prepared.utcOffsetSeconds = local.tm_gmtoff;
    LoadUnwinder();
#if !defined(__EMSCRIPTEN__)  // the browser's C library has no alternate signal stack
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    sigaltstack(&stack, nullptr);
#endif
    struct sigaction action {};
    action.sa_handler = OnCrashSignal;
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : CrashSignals) sigaction(signalNumber, &action, nullptr);
    prepared.installed = true;
}

void NoteRunWorld(const std::string& worldPath, bool editing) {
    CopyInto(prepared.autosave, editing ? worldPath + ".autosave" : "");
    CopyInto(prepared.recover, editing ? worldPath + ".recover" : "");
    if (const char* kind = getenv("OSTREL_CRASH_TEST")) CrashForTest(kind);
}

std::string WriteFatalReport(const char* message) {
    if (!prepared.installed) return "";
    char reason[512];
    snprintf(reason, sizeof reason, "Fatal error: %s", message);
    char path[PathSize];
    return WriteReport(reason, path) ? path : "";
}
