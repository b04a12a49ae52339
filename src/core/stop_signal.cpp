// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/stop_signal.h"

void StopSignal::Request() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        requested_ = true;
    }
    // Because the flag is set under the lock, a WaitFor that is between its check and its sleep
    // cannot miss it. The notify comes after the unlock.
    signal_.notify_all();
}

void StopSignal::Clear() {
    std::lock_guard<std::mutex> hold(lock_);
    requested_ = false;
}

bool StopSignal::Requested() {
    std::lock_guard<std::mutex> hold(lock_);
    return requested_;
}

bool StopSignal::WaitFor(std::chrono::steady_clock::duration time) {
    std::unique_lock<std::mutex> hold(lock_);
    // The predicate form makes spurious wakeups harmless.
    return signal_.wait_for(hold, time, [this] { return requested_; });
}
