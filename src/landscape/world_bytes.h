#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <istream>
#include <ostream>

// Fields of the world file: little-endian numbers decoded and encoded one by one, whatever
// the machine's own byte order and structure layout.

inline uint32_t Uint32At(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline int32_t Int32At(const uint8_t* p) { return int32_t(Uint32At(p)); }
inline int16_t Int16At(const uint8_t* p) { return int16_t(uint16_t(p[0] | p[1] << 8)); }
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

// All n bytes or failure: a short read counts as a failed stream.
inline bool ReadBytes(std::istream& in, uint8_t* destination, size_t n) {
    in.read(reinterpret_cast<char*>(destination), std::streamsize(n));
    return !in.fail() && size_t(in.gcount()) == n;
}

inline bool WriteBytes(std::ostream& out, const uint8_t* source, size_t n) {
    out.write(reinterpret_cast<const char*>(source), std::streamsize(n));
    return !out.fail();
}

// A name field is usable only when its terminator lies inside the field.
inline bool HasTerminator(const uint8_t* field, size_t size) {
    return memchr(field, 0, size) != nullptr;
}

// Copies a zero-terminated name into a field of `size` bytes, zero-padded. False (field
// left empty) when the name and its terminator do not fit: a cut name could name another
// file.
inline bool PutName(uint8_t* field, size_t size, const char* name) {
    memset(field, 0, size);
    const size_t length = strnlen(name, size);
    if (length >= size) return false;
    memcpy(field, name, length);
    return true;
}
