// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/autosave_writer.h"

#include <utility>

#include "core/safe_file.h"

// The worker starts here and sleeps in Run until Write hands over bytes or the destructor sets
// stopping_.
AutosaveWriter::AutosaveWriter() : thread_([this] { Run(); }) {}

AutosaveWriter::~AutosaveWriter() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Run returns only once nothing is waiting, so a write handed over before this still
        // reaches the disk before join returns.
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void AutosaveWriter::Write(const std::string& path, std::string bytes) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        path_ = path;
        bytes_ = std::move(bytes);
        waiting_ = true;
    }
    changed_.notify_all();
}

void AutosaveWriter::WaitUntilIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Run notifies after each write; both flags must be clear, because a Write made during a write
    // sets waiting_ again.
    changed_.wait(lock, [this] { return !waiting_ && !writing_; });
}

std::string AutosaveWriter::TakeFailure() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(failedPath_, std::string());
}

void AutosaveWriter::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return waiting_ || stopping_; });
        if (!waiting_) return;  // stopping with nothing left to write
        const std::string path = std::move(path_);
        const std::string bytes = std::move(bytes_);
        waiting_ = false;
        writing_ = true;
        // The file is written without the lock, so Write can replace the waiting bytes meanwhile.
        lock.unlock();
        std::string problem;
        const bool written = WriteFileSafely(path, bytes, problem);
        lock.lock();
        writing_ = false;
        // Only the latest failed path is kept; TakeFailure empties it.
        if (!written) failedPath_ = path;
        changed_.notify_all();
    }
}
