// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Crash reports: a fatal error, or a crash signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT),
// writes "crash-YYYY-MM-DD_HH-MM-SS.txt" (local time) in the log's folder: the version, the
// message or the signal, a backtrace, and in an editor run the newest autosave or recover
// file of the world, which the next editor run restores with R. The report is named on
// stderr (and so in the log); a fatal error's message box names it too.
//
// A signal handler may call only async-signal-safe functions: everything the report needs
// (the folder, the world's file names, the time zone's offset) is prepared when the handlers
// are installed, and the handler writes with write(2) and glibc's backtrace_symbols_fd.
#include <string>

// Installs the signal handlers; reports go to `folder`, and the line naming one is written to
// stderr and to `logFd` (-1: none). Once per process; an empty folder installs nothing.
void InstallCrashReports(const std::string& folder, int logFd);

// The world file of the run once it is settled; `editing` for an editor run, whose report
// names the world's newest "<world>.autosave" or "<world>.recover". For the tests, the
// environment variable OSTREL_CRASH_TEST (segv, bus, fpe, ill, abort or fatal) makes the run
// crash right here.
void NoteRunWorld(const std::string& worldPath, bool editing);

// For a fatal error: writes the report of `message` now and returns its path; empty when no
// reports are installed or it could not be written.
std::string WriteFatalReport(const char* message);
