// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>

// Fills n 16- or 32-bit values, as the per-frame colour and depth clears do. On x86-64 a
// string store: for a buffer of megabytes the processor then writes whole cache lines without
// reading them first, which saves about half the memory traffic against ordinary stores.
template <typename T>
inline void FillMemory(T* p, size_t n, T value) {
    static_assert(sizeof(T) == 2 || sizeof(T) == 4);
#if defined(__x86_64__) && defined(__GNUC__)
    if constexpr (sizeof(T) == 2)
        asm volatile("rep stosw"
                     : "+D"(p), "+c"(n)
                     : "a"(value)
                     : "memory");
    else
        asm volatile("rep stosl"
                     : "+D"(p), "+c"(n)
                     : "a"(value)
                     : "memory");
#else
    std::fill(p, p + n, value);
#endif
}
