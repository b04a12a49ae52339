// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/report_error.h"

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <thread>

namespace {
FatalHandler& Handler() {
    static FatalHandler handler;
    return handler;
}

// A fatal report from a second thread while the first is still reporting must not run the
// clean-up twice; it waits for the first one to end the process.
std::atomic_flag reporting = ATOMIC_FLAG_INIT;
std::thread::id reportingThread;
// The clean-up touches what the main thread owns; a report from another thread only tells
// and ends the process.
std::thread::id handlerThread;

[[noreturn]] void Report(bool isWarning, const char* format, va_list args) {
    char message[256];  // longer messages are cut, never overrun
    vsnprintf(message, sizeof message, format, args);
#ifdef OSTREL_FUZZ
    FatalReport report;
    snprintf(report.message, sizeof report.message, "%s", message);
    throw report;
#endif
    if (reporting.test_and_set()) {
        // A fault inside the clean-up: the message is out, end now.
        if (reportingThread == std::this_thread::get_id()) std::_Exit(1);
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    reportingThread = std::this_thread::get_id();
    Trace(isWarning ? "Warning Message: %s" : "ErrorMessage: %s", message);
    fprintf(stderr, "%s\n", message);
    fflush(stderr);
    if (Handler() && handlerThread == std::this_thread::get_id()) Handler()(message, isWarning);
    std::_Exit(1);
}

void OutOfMemory() { ReportError("Out of memory"); }
}  // namespace

void ReportError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Report(false, format, args);
}

void ReportWarning(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Report(true, format, args);
}

bool TraceEnabled() {
    static const bool enabled = getenv("OSTREL_TRACE") != nullptr;
    return enabled;
}

void Trace(const char* format, ...) {
    if (!TraceEnabled()) return;
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
    fputc('\n', stderr);
}

void SetFatalHandler(FatalHandler handler) {
    Handler() = std::move(handler);
    handlerThread = std::this_thread::get_id();
}

void InstallOutOfMemoryHandler() { std::set_new_handler(OutOfMemory); }

void* AllocateOrDie(size_t bytes) {
    void* block = malloc(bytes == 0 ? 1 : bytes);
    if (!block) OutOfMemory();
    return block;
}
