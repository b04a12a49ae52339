// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Files built byte by byte for the readers' tests, damaged ones included: integers in either
// byte order, floats, text and zero-padded names. A file format's own builder derives from
// ByteBuilder<itself> and adds its records.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

template <class Builder>
struct ByteBuilder {
    std::vector<uint8_t> bytes;

    Builder& U8(uint32_t v) {
        bytes.push_back(uint8_t(v));
        return static_cast<Builder&>(*this);
    }
    Builder& Le16(uint32_t v) { return U8(v).U8(v >> 8); }
    Builder& Le24(uint32_t v) { return Le16(v).U8(v >> 16); }
    Builder& Le32(uint32_t v) { return Le16(v).Le16(v >> 16); }
    Builder& Be16(uint32_t v) { return U8(v >> 8).U8(v); }
    Builder& Be32(uint32_t v) { return Be16(v >> 16).Be16(v); }
    Builder& F32(float f) {
        uint32_t bits;
        memcpy(&bits, &f, 4);
        return Le32(bits);
    }
    Builder& Text(const std::string& s) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        return static_cast<Builder&>(*this);
    }
    Builder& Append(const std::vector<uint8_t>& more) {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return static_cast<Builder&>(*this);
    }
    // `size` bytes: the text, then zeros. A text of `size` characters has no terminator.
    Builder& Padded(const std::string& text, size_t size) {
        for (size_t i = 0; i < size; ++i) U8(i < text.size() ? uint8_t(text[i]) : 0);
        return static_cast<Builder&>(*this);
    }

    std::string Str() const { return std::string(bytes.begin(), bytes.end()); }
    void WriteTo(const std::string& path) const {
        FILE* f = fopen(path.c_str(), "wb");
        if (!f) return;
        if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
};

// For files without records of their own.
struct Bytes : ByteBuilder<Bytes> {};
