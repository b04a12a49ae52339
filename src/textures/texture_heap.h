// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

// One range of the texture pool. `address` comes first: the span routines read the texels
// through the block.
struct HeapBlock {
    uint8_t* address = nullptr;
    int32_t size = 0;
    HeapBlock* next = nullptr;
    HeapBlock** prevNext = nullptr;  // the `next` field (or list head) that points here
};

// A fixed pool for texture levels and the font atlas. Best fit with the earlier block
// winning ties, split on allocation, merge with both neighbours on free; blocks never move.
// The lists have their own small lock so that the font (which allocates outside the bank
// lock) and the texture worker cannot corrupt them.
class TextureHeap {
public:
    static constexpr int32_t Granularity = 4;

    explicit TextureHeap(size_t bytes);
    ~TextureHeap();
    TextureHeap(const TextureHeap&) = delete;
    TextureHeap& operator=(const TextureHeap&) = delete;

    // A block of at least `bytes` (rounded up to the granularity), or null.
    HeapBlock* Allocate(int32_t bytes);
    // Gives a block back; null is ignored.
    void Free(HeapBlock* block);

    int32_t LargestFree() const;
    int32_t TotalFree() const;
    int32_t TotalSize() const { return totalSize_; }
    uint8_t* Base() const { return base_; }
    // Expires when the heap is destroyed: lets a holder of a block (the font) tell whether it
    // may still give the block back.
    std::weak_ptr<const int> Lifetime() const { return lifetime_; }
    int32_t FreeBlockCount() const;
    int32_t UsedBlockCount() const;

private:
    static void Unlink(HeapBlock* block);
    static void PushFront(HeapBlock*& head, HeapBlock* block);

    std::shared_ptr<const int> lifetime_ = std::make_shared<const int>(0);
    mutable std::mutex mutex_;
    void* memory_ = nullptr;
    uint8_t* base_ = nullptr;
    int32_t totalSize_ = 0;
    HeapBlock* freeList_ = nullptr;
    HeapBlock* usedList_ = nullptr;
};
