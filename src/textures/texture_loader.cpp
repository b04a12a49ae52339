// SPDX-License-Identifier: GPL-3.0-or-later
#include "textures/texture_loader.h"

#include <system_error>

#include "core/report_error.h"
#include "textures/texture_bank.h"

// Waits until the worker has recorded its thread id and set started_, so WorkerId is valid once
// the constructor returns.
TextureLoader::TextureLoader(TextBankRamp& bank) : bank_(bank) {
    try {
        thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        ReportError("Win32 multithreading error.");
    }
    std::unique_lock<std::mutex> hold(signalMutex_);
    signal_.wait(hold, [this] { return started_; });
}

TextureLoader::~TextureLoader() { Stop(); }

void TextureLoader::Stop() {
    {
        std::lock_guard<std::mutex> hold(signalMutex_);
        stop_ = true;
    }
    signal_.notify_all();
    // A load in progress finishes before the worker sees the stop.
    if (thread_.joinable()) thread_.join();
}

// Each entry is taken under the bank lock, then loaded without it. LoadQueuedLevel takes the lock
// for its own phases. Clearing busy_ afterwards wakes WaitUntilIdle.
void TextureLoader::Run() {
    {
        std::lock_guard<std::mutex> hold(signalMutex_);
        threadId_ = std::this_thread::get_id();
        started_ = true;
    }
    signal_.notify_all();
    for (;;) {
        if (!WaitForWork()) return;
        Entry entry;
        uint32_t serial = 0;
        int32_t slot = -1;
        {
            std::lock_guard<std::recursive_mutex> bankLock(lock_);
            // readIndex_ wraps just before use, while writeIndex_ wraps right after its increment.
            // Both follow the same order: after index 31 is read, readIndex_ is 32 and becomes 0
            // on the next take.
            if (readIndex_ >= RingSize) readIndex_ = 0;
            entry = entries_[readIndex_];
            entries_[readIndex_] = Entry{};  // a taken entry can no longer be cancelled
            ++readIndex_;
            --queued_;
            // A cancelled entry still uses up one wake-up and one queued_ count, but loads
            // nothing.
            if (entry.texture) {
                entry.texture->requested[entry.level] = 0;
                // Serial and slot are read under the lock, so LoadQueuedLevel can tell whether the
                // texture was deleted while unlocked.
                serial = entry.texture->Serial();
                slot = entry.texture->Slot();
            }
            taken_.fetch_add(1);
        }
        if (entry.texture) bank_.LoadQueuedLevel(entry.texture, slot, serial, entry.level);
        {
            std::lock_guard<std::mutex> hold(signalMutex_);
            busy_ = false;
        }
        signal_.notify_all();
    }
}

// busy_ is set in the same critical section that takes the wake-up. WaitUntilIdle therefore never
// sees pending 0 and not busy before the entry is loaded.
bool TextureLoader::WaitForWork() {
    std::unique_lock<std::mutex> hold(signalMutex_);
    signal_.wait(hold, [this] { return stop_ || pending_ > 0; });
    if (stop_) return false;  // stop wins when both are signalled
    --pending_;
    busy_ = true;
    return true;
}

// Eight is Texture::MaxLevels. When the ring is full the request is dropped and requested stays
// clear, so the level can be asked for again.
void TextureLoader::Enqueue(Texture* texture, int32_t level) {
    if (!texture || level < 0 || level >= 8) return;
    std::lock_guard<std::recursive_mutex> bankLock(lock_);
    // Counted against the stored entries, not the wake-up count: a worker that has woken but
    // not yet taken its entry must not have that entry overwritten.
    if (queued_ >= RingSize) return;
    entries_[writeIndex_] = Entry{texture, level};
    texture->requested[level] = 1;
    writeIndex_ = (writeIndex_ + 1) % RingSize;
    ++queued_;
    {
        std::lock_guard<std::mutex> hold(signalMutex_);
        ++pending_;
    }
    signal_.notify_all();
}

// Clears only the first matching entry. That entry stays in the ring and counts in queued_ until
// the worker takes it.
void TextureLoader::Cancel(Texture* texture, int32_t level) {
    if (!texture || level < 0 || level >= 8) return;
    std::lock_guard<std::recursive_mutex> bankLock(lock_);
    for (Entry& entry : entries_) {
        if (entry.texture == texture && entry.level == level) {
            entry.texture = nullptr;
            entry.level = 0;
            texture->requested[level] = 0;
            return;
        }
    }
}

void TextureLoader::CancelAll(Texture* texture) {
    std::lock_guard<std::recursive_mutex> bankLock(lock_);
    for (Entry& entry : entries_) {
        if (entry.texture == texture) {
            texture->requested[entry.level] = 0;
            entry.texture = nullptr;
            entry.level = 0;
        }
    }
}

void TextureLoader::WaitUntilIdle() {
    std::unique_lock<std::mutex> hold(signalMutex_);
    signal_.wait(hold, [this] { return pending_ == 0 && !busy_; });
}

int32_t TextureLoader::Queued() {
    std::lock_guard<std::recursive_mutex> bankLock(lock_);
    return queued_;
}

// The mutex is recursive so that the drawing thread, which holds it from GetLevel to Unlock, can
// call Enqueue.
void TextureLoader::Lock() { lock_.lock(); }
void TextureLoader::Unlock() { lock_.unlock(); }
