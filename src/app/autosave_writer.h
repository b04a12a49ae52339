// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// Writes the editor's autosaves on a thread of its own through the safe save, so that the
// main thread only hands over the bytes. A write handed over while one is waiting replaces it.
class AutosaveWriter {
public:
    AutosaveWriter();
    ~AutosaveWriter();  // finishes the write under way and the one waiting
    AutosaveWriter(const AutosaveWriter&) = delete;
    AutosaveWriter& operator=(const AutosaveWriter&) = delete;

    void Write(const std::string& path, std::string bytes);
    // Returns once nothing is waiting or being written.
    void WaitUntilIdle();
    // The path of the last write that failed since the last call, or empty.
    std::string TakeFailure();

private:
    void Run();

    std::mutex mutex_;
    std::condition_variable changed_;
    // Guarded by mutex_:
    std::string path_;
    std::string bytes_;
    bool waiting_ = false;
    bool writing_ = false;
    bool stopping_ = false;
    std::string failedPath_;
    std::thread thread_;  // last: starts once the members above exist
};
