#include "core/frame_checksum.h"

namespace {
constexpr uint64_t Fnv1a64Prime = 0x100000001b3ull;
constexpr int32_t BitsPerByte = 8;
}  // namespace

uint64_t Fnv1a64(const void* bytes, size_t count, uint64_t state) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < count; ++i) {
        state ^= p[i];
        state *= Fnv1a64Prime;
    }
    return state;
}

uint64_t FrameChecksum(const uint16_t* pixels, int32_t width, int32_t height, int32_t pitchBytes,
                       uint64_t state) {
    const auto* base = reinterpret_cast<const uint8_t*>(pixels);
    for (int32_t y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint16_t*>(base + size_t(y) * size_t(pitchBytes));
        for (int32_t x = 0; x < width; ++x) {
            state ^= uint8_t(row[x]);
            state *= Fnv1a64Prime;
            state ^= uint8_t(row[x] >> BitsPerByte);
            state *= Fnv1a64Prime;
        }
    }
    return state;
}
