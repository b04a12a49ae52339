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

[[noreturn]] void Report(bool isWarning, const char* format, va_list args) {
    char message[256];  // longer messages are cut, never overrun
    vsnprintf(message, sizeof message, format, args);
    if (reporting.test_and_set()) {
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    Trace(isWarning ? "Warning Message: %s" : "ErrorMessage: %s", message);
    fprintf(stderr, "%s\n", message);
    fflush(stderr);
    if (Handler()) Handler()(message, isWarning);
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

void Trace(const char* format, ...) {
    static const bool enabled = getenv("OSTREL_TRACE") != nullptr;
    if (!enabled) return;
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
    fputc('\n', stderr);
}

void SetFatalHandler(FatalHandler handler) { Handler() = std::move(handler); }

void InstallOutOfMemoryHandler() { std::set_new_handler(OutOfMemory); }

void* AllocateOrDie(size_t bytes) {
    void* block = malloc(bytes == 0 ? 1 : bytes);
    if (!block) OutOfMemory();
    return block;
}
