// SPDX-License-Identifier: GPL-3.0-or-later
// A PNG encoder without a compression library: the image data is one zlib stream of stored
// (uncompressed) deflate blocks, each row led by filter type 0. Files are larger than
// compressed ones, and every PNG reader takes them.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <vector>

#include "core/png_encoder.h"
#include "core/safe_file.h"

namespace {

// This is the largest length the 16-bit LEN field of a stored deflate block can hold.
constexpr size_t MaxStoredBlock = 65535;

const std::array<uint32_t, 256>& CrcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> entries{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            // 0xEDB88320 is the reflected polynomial of the CRC-32 that PNG chunks use. The table
            // is built once, on first use.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    return table;
}

uint32_t Crc(const uint8_t* bytes, size_t size) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) c = CrcTable()[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

uint32_t Adler32(const std::vector<uint8_t>& bytes) {
    uint32_t a = 1, b = 0;
    for (uint8_t byte : bytes) {
        // 65521, the Adler-32 modulus, is reduced at each step, so a and b never overflow.
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

void PutBigEndian(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

void PutChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
    PutBigEndian(out, uint32_t(data.size()));
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers the chunk type and the data but not the length, as PNG requires.
    PutBigEndian(out, Crc(out.data() + typeAt, out.size() - typeAt));
}

// The zlib stream of the filtered rows, in stored blocks.
std::vector<uint8_t> StoredZlib(const std::vector<uint8_t>& raw) {
    // The zlib header says deflate with a 32 KiB window and no dictionary, and 0x7801 is divisible
    // by 31 as the header check needs.
    std::vector<uint8_t> out = {0x78, 0x01};
    size_t at = 0;
    // Example: 1000 x 1000 RGBA gives 4001000 filtered bytes, which makes 61 full blocks and a
    // last one of 3365. The loop runs at least once, so even empty data gets a final block.
    do {
        const size_t size = std::min(MaxStoredBlock, raw.size() - at);
        const bool last = at + size == raw.size();
        // BFINAL is in bit 0 and BTYPE 00 means stored. LEN and its complement NLEN follow, each
        // low byte first.
        out.push_back(last ? 1 : 0);
        out.push_back(uint8_t(size));
        out.push_back(uint8_t(size >> 8));
        out.push_back(uint8_t(~size));
        out.push_back(uint8_t(~size >> 8));
        out.insert(out.end(), raw.begin() + std::ptrdiff_t(at), raw.begin() + std::ptrdiff_t(at + size));
        at += size;
    } while (at < raw.size());
    // The Adler-32 trailer covers the uncompressed rows and is stored big-endian.
    PutBigEndian(out, Adler32(raw));
    return out;
}

}  // namespace

bool EncodeStoredPng(const std::string& path, int width, int height, const uint8_t* pixels, int channels) {
    // Non-positive sizes, and channel counts other than 3 or 4, are refused before anything is
    // written.
    if (width <= 0 || height <= 0 || (channels != 3 && channels != 4)) return false;
    const size_t rowBytes = size_t(width) * size_t(channels);
    std::vector<uint8_t> raw;
    raw.reserve((rowBytes + 1) * size_t(height));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // filter: none
        raw.insert(raw.end(), pixels + size_t(y) * rowBytes, pixels + size_t(y + 1) * rowBytes);
    }
    std::vector<uint8_t> header;
    PutBigEndian(header, uint32_t(width));
    PutBigEndian(header, uint32_t(height));
    // The header holds bit depth 8, colour type 6 (RGBA) or 2 (RGB), and then compression, filter
    // and interlace methods 0.
    header.insert(header.end(), {8, uint8_t(channels == 4 ? 6 : 2), 0, 0, 0});
    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutChunk(file, "IHDR", header);
    PutChunk(file, "IDAT", StoredZlib(raw));
    PutChunk(file, "IEND", {});
    std::string problem;
    return WriteFileSafely(path, file, problem);
}

#if defined(__EMSCRIPTEN__)
bool EncodePng(const std::string& path, int width, int height, const uint8_t* pixels, int channels) {
    return EncodeStoredPng(path, width, height, pixels, channels);
}
#endif
