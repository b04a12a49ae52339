// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>

// The stop request of a worker thread that sleeps between its rounds: the owner requests the
// stop and then joins the thread; the thread's waits end at once when the stop comes.
class StopSignal {
public:
    // Sets the request and wakes every wait.
    void Request();
    // Clears the request, before a thread is started again.
    void Clear();
    bool Requested();
    // Waits `time` unless the stop is requested first; true when it was (at once when it
    // already had been).
    bool WaitFor(std::chrono::steady_clock::duration time);

private:
    std::mutex lock_;
    std::condition_variable signal_;
    bool requested_ = false;  // guarded by lock_
};
