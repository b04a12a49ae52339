// SPDX-License-Identifier: GPL-3.0-or-later
#include "textures/texture_heap.h"

#include <cstdlib>

#include "core/report_error.h"

// Sizes are kept in int32_t, so the pool is clamped to INT32_MAX bytes. The start is rounded up to
// the granularity and the usable size rounded down: a block at 0x1002 of 100 bytes gives base
// 0x1004 and (100 - 2) & ~3 = 96 usable bytes.
TextureHeap::TextureHeap(size_t bytes) {
    if (bytes > size_t(INT32_MAX)) bytes = size_t(INT32_MAX);
    // A pool that cannot be had leaves the heap empty; every level load then fails.
    memory_ = bytes >= size_t(Granularity) ? std::malloc(bytes) : nullptr;
    if (!memory_) return;
    const uintptr_t start = reinterpret_cast<uintptr_t>(memory_);
    const uintptr_t aligned = (start + Granularity - 1) & ~uintptr_t(Granularity - 1);
    const size_t usable = (bytes - (aligned - start)) & ~size_t(Granularity - 1);
    base_ = reinterpret_cast<uint8_t*>(aligned);
    totalSize_ = int32_t(usable);
    // When nothing usable is left after alignment, the free list stays empty.
    if (totalSize_ > 0) {
        auto* block = new HeapBlock{base_, totalSize_, nullptr, nullptr};
        PushFront(freeList_, block);
    }
}

// Used blocks are deleted here as well, so a pointer still held outside the heap must not be freed
// afterwards; Lifetime tells its holder this.
TextureHeap::~TextureHeap() {
    for (HeapBlock* list : {freeList_, usedList_}) {
        while (list) {
            HeapBlock* next = list->next;
            delete list;
            list = next;
        }
    }
    std::free(memory_);
}

// Works on either list without knowing which, because prevNext points at the list head or at the
// previous block's next field. The block must be linked.
void TextureHeap::Unlink(HeapBlock* block) {
    *block->prevNext = block->next;
    if (block->next) block->next->prevNext = block->prevNext;
    block->next = nullptr;
    block->prevNext = nullptr;
}

void TextureHeap::PushFront(HeapBlock*& head, HeapBlock* block) {
    block->next = head;
    if (head) head->prevNext = &block->next;
    block->prevNext = &head;
    head = block;
}

// Rejects sizes that are not positive or whose rounding would overflow; 10 bytes becomes a request
// of 12. An exact fit ends the search at once. Otherwise the strict < keeps the earliest of
// equally sized larger blocks.
HeapBlock* TextureHeap::Allocate(int32_t bytes) {
    if (bytes <= 0 || bytes > INT32_MAX - Granularity) return nullptr;
    const int32_t request = (bytes + Granularity - 1) & ~(Granularity - 1);
    std::lock_guard<std::mutex> hold(mutex_);
    HeapBlock* best = nullptr;
    for (HeapBlock* b = freeList_; b; b = b->next) {
        if (b->size == request) {
            best = b;
            break;
        }
        if (b->size > request && (!best || b->size < best->size)) best = b;
    }
    if (!best) return nullptr;
    HeapBlock* taken = best;
    if (best->size == request) {
        Unlink(best);
    } else {
        // The front of the free block is handed out. The remainder keeps its place in the free
        // list, with its address and size moved on.
        taken = new HeapBlock{best->address, request, nullptr, nullptr};
        best->address += request;
        best->size -= request;
    }
    PushFront(usedList_, taken);
    return taken;
}

// The freed record is reused: it absorbs each neighbour and is pushed on the free list. Freeing
// [120,+8] next to a free [100,+20] gives a record [100,+28].
void TextureHeap::Free(HeapBlock* block) {
    if (!block) return;
    std::lock_guard<std::mutex> hold(mutex_);
    Unlink(block);
    // Free blocks are never adjacent to each other, so one pass finds both neighbours.
    HeapBlock* b = freeList_;
    while (b) {
        HeapBlock* next = b->next;
        if (b->address + b->size == block->address) {
            block->address = b->address;
            block->size += b->size;
            Unlink(b);
            delete b;
        } else if (block->address + block->size == b->address) {
            block->size += b->size;
            Unlink(b);
            delete b;
        }
        b = next;
    }
    PushFront(freeList_, block);
}

int32_t TextureHeap::LargestFree() const {
    std::lock_guard<std::mutex> hold(mutex_);
    int32_t largest = 0;
    for (HeapBlock* b = freeList_; b; b = b->next)
        if (b->size > largest) largest = b->size;
    return largest;
}

// Counts all free space, including fragments too small for any single request.
int32_t TextureHeap::TotalFree() const {
    std::lock_guard<std::mutex> hold(mutex_);
    int32_t total = 0;
    for (HeapBlock* b = freeList_; b; b = b->next) total += b->size;
    return total;
}

int32_t TextureHeap::FreeBlockCount() const {
    std::lock_guard<std::mutex> hold(mutex_);
    int32_t n = 0;
    for (HeapBlock* b = freeList_; b; b = b->next) ++n;
    return n;
}

int32_t TextureHeap::UsedBlockCount() const {
    std::lock_guard<std::mutex> hold(mutex_);
    int32_t n = 0;
    for (HeapBlock* b = usedList_; b; b = b->next) ++n;
    return n;
}
