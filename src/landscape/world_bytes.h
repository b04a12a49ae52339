// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>

#include "core/byte_fields.h"

// The world file's height values: the reader's conversion, and the smallest file value that
// it turns back into a given height (0..Landscape::MaxHeight), so that heights survive a save.
int16_t HeightFromFileValue(int32_t value);
int16_t FileValueForHeight(int32_t height);

// Reading and writing the world file's records whole.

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
