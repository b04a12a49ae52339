// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class Texture;
class TextBankRamp;

// Loads requested mip levels in the background: a ring of 32 requests, a count of pending
// ones, one worker thread. Its recursive lock is the bank lock: the drawing thread holds it
// from GetLevel to Unlock and queues requests while holding it.
class TextureLoader {
public:
    static constexpr int32_t RingSize = 32;

    explicit TextureLoader(TextBankRamp& bank);
    virtual ~TextureLoader();                               // 0: stops and joins the worker
    virtual void Run();                                     // 1: body of the worker
    virtual void Enqueue(Texture* texture, int32_t level);  // 2: dropped when 32 are pending
    virtual void Cancel(Texture* texture, int32_t level);   // 3
    virtual void Reserved() {}                              // 4
    virtual void Lock();                                    // 5
    virtual void Unlock();                                  // 6

    // So that the lock works with std::lock_guard.
    void lock() { Lock(); }
    void unlock() { Unlock(); }

    // Asks the worker to end and waits for it; a load in progress finishes first.
    void Stop();
    // Withdraws every queued request of a texture that is being deleted (under the lock).
    void CancelAll(Texture* texture);
    // Blocks until nothing is queued and the worker is not loading. Not with the lock held.
    void WaitUntilIdle();

    int32_t Queued();                                // stored entries not yet taken
    int64_t Taken() const { return taken_.load(); }  // entries the worker has taken so far
    std::thread::id WorkerId() const { return threadId_; }

private:
    struct Entry {
        Texture* texture = nullptr;  // null marks a cancelled entry
        int32_t level = 0;
    };

    // Waits for stop or a pending request; false when the worker is to end.
    bool WaitForWork();

    TextBankRamp& bank_;
    std::recursive_mutex lock_;
    Entry entries_[RingSize];
    int32_t readIndex_ = 0;
    int32_t writeIndex_ = 0;
    int32_t queued_ = 0;  // entries stored and not yet taken (guarded by lock_)

    // The counting semaphore and the stop event, on one mutex and condition variable.
    std::mutex signalMutex_;
    std::condition_variable signal_;
    int32_t pending_ = 0;
    bool stop_ = false;
    bool busy_ = false;
    bool started_ = false;

    std::atomic<int64_t> taken_{0};
    std::thread thread_;
    std::thread::id threadId_;
};
