// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <cstring>

// Little-endian fields of the program's files, decoded and encoded byte by byte, whatever the
// machine's own byte order and structure layout.

inline uint16_t Uint16At(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t Uint32At(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline int32_t Int32At(const uint8_t* p) { return int32_t(Uint32At(p)); }
inline int16_t Int16At(const uint8_t* p) { return int16_t(Uint16At(p)); }
inline float FloatAt(const uint8_t* p) {
    uint32_t bits = Uint32At(p);
    float f;
    memcpy(&f, &bits, sizeof f);
    return f;
}

inline void PutUint32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
inline void PutInt32(uint8_t* p, int32_t v) { PutUint32(p, uint32_t(v)); }
inline void PutInt16(uint8_t* p, int16_t v) {
    p[0] = uint8_t(uint16_t(v));
    p[1] = uint8_t(uint16_t(v) >> 8);
}
inline void PutFloat(uint8_t* p, float f) {
    uint32_t bits;
    memcpy(&bits, &f, sizeof bits);
    PutUint32(p, bits);
}
