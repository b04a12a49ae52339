// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The content importers' fuzz targets take what a library would have decoded (picture
// samples, sound samples) from the fuzz input: fields are taken off its front, missing bytes
// read as zero.
#include <cstdint>
#include <cstring>
#include <string>

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint16_t Uint16() { return uint16_t(Byte() | Byte() << 8); }
    uint32_t Uint32() { return uint32_t(Uint16()) | uint32_t(Uint16()) << 16; }
    float Float() {
        const uint32_t bits = Uint32();
        float value;
        memcpy(&value, &bits, sizeof value);
        return value;
    }
    // Text up to a zero byte (or the end).
    std::string Text() {
        std::string text;
        while (at_ < size_ && data_[at_] != 0) text.push_back(char(data_[at_++]));
        if (at_ < size_) ++at_;
        return text;
    }
    size_t Left() const { return size_ - at_; }
    const uint8_t* Rest() const { return data_ + at_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};
