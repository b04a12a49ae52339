// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "textures/texture_heap.h"

namespace {

int32_t Offset(const TextureHeap& heap, const HeapBlock* b) { return int32_t(b->address - heap.Base()); }

TEST(TextureHeap, SplitsFromTheFrontAndRoundsToTheGranularity) {
    TextureHeap heap(1000);
    ASSERT_EQ(heap.TotalSize(), 1000);
    ASSERT_EQ(reinterpret_cast<uintptr_t>(heap.Base()) % 4, 0u);
    HeapBlock* a = heap.Allocate(10);
    HeapBlock* b = heap.Allocate(4);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->size, 12);
    EXPECT_EQ(Offset(heap, a), 0);
    EXPECT_EQ(Offset(heap, b), 12);
    EXPECT_EQ(heap.LargestFree(), 1000 - 16);
    EXPECT_EQ(heap.Allocate(0), nullptr);
    EXPECT_EQ(heap.Allocate(-4), nullptr);
    EXPECT_EQ(heap.Allocate(985), nullptr);
    HeapBlock* rest = heap.Allocate(984);
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(heap.FreeBlockCount(), 0);
    EXPECT_EQ(heap.Allocate(1), nullptr);
}

TEST(TextureHeap, BestFitWithTheEarlierBlockWinningTies) {
    TextureHeap heap(2000);
    // Used blocks between the holes keep the holes from merging.
    HeapBlock* h1 = heap.Allocate(200);
    HeapBlock* s1 = heap.Allocate(4);
    HeapBlock* h2 = heap.Allocate(120);
    HeapBlock* s2 = heap.Allocate(4);
    HeapBlock* h3 = heap.Allocate(120);
    HeapBlock* s3 = heap.Allocate(4);
    HeapBlock* h4 = heap.Allocate(100);
    HeapBlock* s4 = heap.Allocate(4);
    ASSERT_TRUE(h1 && s1 && h2 && s2 && h3 && s3 && h4 && s4);
    const int32_t o1 = Offset(heap, h1), o2 = Offset(heap, h2), o3 = Offset(heap, h3),
                  o4 = Offset(heap, h4);
    // Freed blocks go to the head of the free list: order h4, h3, h2, h1, rest.
    heap.Free(h1);
    heap.Free(h2);
    heap.Free(h3);
    heap.Free(h4);
    EXPECT_EQ(heap.FreeBlockCount(), 5);

    // 116 fits h3 and h2 equally well: h3 comes first in the list. 100 fits h4 exactly;
    // 150 leaves less of h1 than of the rest of the pool.
    HeapBlock* a = heap.Allocate(116);
    EXPECT_EQ(Offset(heap, a), o3);
    HeapBlock* b = heap.Allocate(116);
    EXPECT_EQ(Offset(heap, b), o2);
    HeapBlock* c = heap.Allocate(100);
    EXPECT_EQ(Offset(heap, c), o4);
    EXPECT_EQ(c->size, 100);
    HeapBlock* d = heap.Allocate(150);
    EXPECT_EQ(Offset(heap, d), o1);
    // The remainders of split blocks stay where they were, after the taken part; an exact
    // fit is taken at once (h3's remainder comes first in the list).
    HeapBlock* e = heap.Allocate(4);
    EXPECT_EQ(Offset(heap, e), o3 + 116);
    HeapBlock* f = heap.Allocate(40);
    EXPECT_EQ(Offset(heap, f), o1 + 152);
}

TEST(TextureHeap, FreeingMergesWithBothNeighbours) {
    TextureHeap heap(400);
    HeapBlock* a = heap.Allocate(100);
    HeapBlock* b = heap.Allocate(100);
    HeapBlock* c = heap.Allocate(100);
    HeapBlock* d = heap.Allocate(100);
    ASSERT_TRUE(a && b && c && d);
    heap.Free(a);
    heap.Free(c);
    EXPECT_EQ(heap.FreeBlockCount(), 2);
    EXPECT_EQ(heap.LargestFree(), 100);
    heap.Free(b);  // joins a before it and c after it
    EXPECT_EQ(heap.FreeBlockCount(), 1);
    EXPECT_EQ(heap.LargestFree(), 300);
    EXPECT_EQ(heap.UsedBlockCount(), 1);
    heap.Free(d);
    EXPECT_EQ(heap.FreeBlockCount(), 1);
    EXPECT_EQ(heap.LargestFree(), 400);
    HeapBlock* all = heap.Allocate(400);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->address, heap.Base());
    heap.Free(nullptr);
}

TEST(TextureHeap, AHeapWithoutMemoryRefusesEverything) {
    TextureHeap heap(0);
    EXPECT_EQ(heap.TotalSize(), 0);
    EXPECT_EQ(heap.Allocate(4), nullptr);
    EXPECT_EQ(heap.LargestFree(), 0);
}

}  // namespace
