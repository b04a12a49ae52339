#pragma once
#include <cstddef>
#include <cstdint>

// FNV-1a, 64 bits: the checksum of recorded worlds and of frames. Chaining is allowed: pass
// the result of one call as `state` of the next to checksum several pieces as one.
constexpr uint64_t Fnv1a64Start = 0xcbf29ce484222325ull;
uint64_t Fnv1a64(const void* bytes, size_t count, uint64_t state = Fnv1a64Start);

// The checksum of a 16-bit frame: FNV-1a 64 over its pixels row by row, each pixel as two
// bytes, low byte first (the padding of a row beyond `width` is not included). Playback and
// the timedemo print these; chain with `state` for a whole run.
uint64_t FrameChecksum(const uint16_t* pixels, int32_t width, int32_t height, int32_t pitchBytes,
                       uint64_t state = Fnv1a64Start);
