// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/pac_writer.h"

#include <string>

#include "core/safe_file.h"

std::vector<uint8_t> PackTexels(const uint8_t* texels, int n) {
    std::vector<uint8_t> out;
    int i = 0;
    while (i < n) {
        int run = 1;
        while (i + run < n && run < 128 && texels[i + run] == texels[i]) ++run;
        if (run >= 2) {
            // A run of n stores n-1 with the high bit set: a run of 5 gives 0x84 followed by the
            // value.
            out.push_back(uint8_t(0x80 | (run - 1)));
            out.push_back(texels[i]);
            i += run;
            continue;
        }
        // Literals up to the next pair of equal values.
        int start = i, count = 0;
        // Literal texels are collected until the next texel starts an equal pair, which is then
        // encoded as a run. At least one texel is always taken, because the run branch was not
        // chosen.
        while (i < n && count < 128) {
            if (i + 1 < n && texels[i + 1] == texels[i]) break;
            ++i;
            ++count;
        }
        // count - 1 lies in 0..127, so the high bit stays clear and a reader tells literals from
        // runs.
        out.push_back(uint8_t(count - 1));
        out.insert(out.end(), texels + start, texels + start + count);
    }
    return out;
}

std::vector<uint8_t> EncodePac(const std::vector<uint32_t>& palette,
                               const std::vector<PacImage>& levels) {
    std::vector<uint8_t> out;
    auto put16 = [&](int v) {
        out.push_back(uint8_t(v & 0xFF));
        out.push_back(uint8_t((v >> 8) & 0xFF));
    };
    put16(int(palette.size()));
    for (uint32_t c : palette) {
        // Each colour is 3 bytes, low byte first, so 0x00RRGGBB is stored as blue, green, red.
        out.push_back(uint8_t(c & 0xFF));
        out.push_back(uint8_t((c >> 8) & 0xFF));
        out.push_back(uint8_t((c >> 16) & 0xFF));
    }
    for (const PacImage& level : levels) {
        const std::vector<uint8_t> packed = PackTexels(level.indices.data(), level.width * level.height);
        put16(level.width);
        put16(level.height);
        const int size = int(packed.size());
        // Each level's packed size is stored in 3 little-endian bytes, after its 16-bit width and
        // height.
        out.push_back(uint8_t(size & 0xFF));
        out.push_back(uint8_t((size >> 8) & 0xFF));
        out.push_back(uint8_t((size >> 16) & 0xFF));
        out.insert(out.end(), packed.begin(), packed.end());
    }
    // A level header with width 0 and height 0 ends the file.
    put16(0);
    put16(0);
    return out;
}

bool WritePac(const std::string& path, const std::vector<uint32_t>& palette,
              const std::vector<PacImage>& levels) {
    std::string problem;
    // Only success or failure is returned; the problem text is dropped.
    return WriteFileSafely(path, EncodePac(palette, levels), problem);
}
