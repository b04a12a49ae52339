// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Builds texture files byte by byte, including damaged ones, and gives every test program
// run a scratch working directory so that short relative names ("data\a.pac") can be used.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "byte_builder.h"
#include "raster/frame_buffer.h"
#include "test_folder.h"

// The 5-6-5 layout (the record's defaults), without the engine library.
inline PixelFormat Rgb565() { return PixelFormat{}; }

struct PacBytes : ByteBuilder<PacBytes> {
    // count, then the entries as blue, green, red
    PacBytes& Palette(const std::vector<uint32_t>& rgb) {
        Le16(uint32_t(rgb.size()));
        for (uint32_t c : rgb) U8(c & 0xFF).U8((c >> 8) & 0xFF).U8((c >> 16) & 0xFF);
        return *this;
    }
    PacBytes& Level(int width, int height, const std::vector<uint8_t>& packed) {
        return Le16(uint32_t(width)).Le16(uint32_t(height)).Le24(uint32_t(packed.size())).Append(packed);
    }
    // A level whose texel t has the value pattern(t), coded as literal packets.
    template <class F>
    PacBytes& LevelOf(int width, int height, F pattern) {
        return Level(width, height, Literals(width * height, pattern));
    }
    PacBytes& Terminator() { return Le16(0).Le16(0); }

    template <class F>
    static std::vector<uint8_t> Literals(int n, F pattern) {
        std::vector<uint8_t> out;
        for (int start = 0; start < n; start += 128) {
            const int k = n - start < 128 ? n - start : 128;
            out.push_back(uint8_t(k - 1));
            for (int i = 0; i < k; ++i) out.push_back(uint8_t(pattern(start + i)));
        }
        return out;
    }
};

// A texture with square levels of the given sides, a 4-colour palette and texel value
// (level + t) & 3.
inline PacBytes SquareLevels(const std::vector<int>& sides) {
    PacBytes p;
    p.Palette({0x102030, 0x405060, 0x708090, 0xA0B0C0});
    for (size_t l = 0; l < sides.size(); ++l)
        p.LevelOf(sides[l], sides[l], [l](int t) { return int((l + size_t(t)) & 3); });
    return p.Terminator();
}

// Writes data/<name>.pac with square levels of the given sides; returns its path.
inline std::string WriteSquareTexture(const std::string& name, const std::vector<int>& sides) {
    const std::string path = "data/" + name + ".pac";
    SquareLevels(sides).WriteTo(path);
    return path;
}

// Makes "data/" in a fresh scratch directory and changes into it, once per program run.
inline void EnterScratchDirectory() {
    static bool done = false;
    if (done) return;
    done = true;
    static const TestFolder folder("ostrel-textures");
    if (folder.Made() && chdir(folder.Path().c_str()) == 0) mkdir(folder.File("data").c_str(), 0755);
}
