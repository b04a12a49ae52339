// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <functional>

// Fatal conditions end the program through these two: the message is traced, written to
// stderr, the installed clean-up runs (shutdown, window, message box) and the process exits
// with code 1. Neither returns.
[[noreturn]] void ReportError(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void ReportWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));

#ifdef OSTREL_FUZZ
// Fuzz builds only: both reporters throw this instead of ending the process, so that a fuzz
// target survives the fatal message of a damaged input and goes on with the next one.
struct FatalReport {
    char message[256];
};
#endif

// Diagnostic lines ("Normal mode set."); written to stderr when OSTREL_TRACE is set.
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Whether trace lines are written (OSTREL_TRACE is set).
bool TraceEnabled();

// What the two reporters do between the trace line and the exit: the application shell
// installs its shutdown and message box here. `isWarning` tells which reporter called.
using FatalHandler = std::function<void(const char* message, bool isWarning)>;
void SetFatalHandler(FatalHandler handler);

// Makes every failed allocation (new and the plain allocator) end with "Out of memory".
void InstallOutOfMemoryHandler();
// The plain allocator the program uses: never returns null.
void* AllocateOrDie(size_t bytes);
