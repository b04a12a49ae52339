// SPDX-License-Identifier: GPL-3.0-or-later
// Texture costs: decoding a level (texels per second) and locking a level that is present.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/file_buffer.h"
#include "textures/pac_level.h"
#include "textures/texture_bank.h"

namespace {

// A 256 x 256 level packed like the generated terrain: short literal stretches between runs.
std::vector<uint8_t> SyntheticLevel(int side) {
    // The seed is fixed at 3, so every call with the same side builds the same texels.
    std::mt19937 random(3);
    std::vector<uint8_t> texels(size_t(side * side));
    for (size_t i = 0; i < texels.size();) {
        // One draw in four gives a run of 2..13 equal values; otherwise a single value. A run is
        // cut short at the end of the level.
        const size_t run = random() % 4 == 0 ? 2 + random() % 12 : 1;
        const uint8_t value = uint8_t(random() % 200);
        for (size_t k = 0; k < run && i < texels.size(); ++k) texels[i++] = value;
    }
    std::vector<uint8_t> packed;
    // A run of 2..128 equal bytes becomes the pair 0x80 | (run - 1) and the value. For example,
    // five 7s become 0x84, 7.
    for (size_t i = 0; i < texels.size();) {
        size_t run = 1;
        while (i + run < texels.size() && run < 128 && texels[i + run] == texels[i]) ++run;
        if (run >= 2) {
            packed.push_back(uint8_t(0x80 | (run - 1)));
            packed.push_back(texels[i]);
            i += run;
            continue;
        }
        size_t start = i, n = 0;
        // A literal stretch stops before any byte that begins a repeat, or at 128 bytes. Its
        // header n - 1 keeps the high bit clear. For example, 3, 7, 7 packs as 0x00, 3, then 0x81,
        // 7.
        while (i < texels.size() && n < 128 && !(i + 1 < texels.size() && texels[i + 1] == texels[i])) {
            ++i;
            ++n;
        }
        packed.push_back(uint8_t(n - 1));
        packed.insert(packed.end(), texels.begin() + long(start), texels.begin() + long(start + n));
    }
    std::vector<uint8_t> record;
    record.reserve(packed.size() + 11);
    // The header holds side twice as little-endian 16-bit values (256 gives 0x00, 0x01, 0x00,
    // 0x01), then the packed length in three little-endian bytes. Four zero bytes follow the data;
    // 11 bytes in all are reserved around it.
    for (int v : {side & 0xFF, side >> 8, side & 0xFF, side >> 8}) record.push_back(uint8_t(v));
    for (int shift : {0, 8, 16}) record.push_back(uint8_t(packed.size() >> shift));
    for (uint8_t b : packed) record.push_back(b);
    for (int i = 0; i < 4; ++i) record.push_back(0);
    return record;
}

void Decode(benchmark::State& state, const std::vector<uint8_t>& record, int side) {
    FileBuffer file;
    // The record is copied into a malloc'd buffer that the FileBuffer points at.
    file.data = static_cast<uint8_t*>(malloc(record.size()));
    memcpy(file.data, record.data(), record.size());
    file.size = int32_t(record.size());
    std::vector<uint8_t> out(size_t(side * side));
    for (auto _ : state) {
        // Rewinding and clearing failed each time lets the same record be decoded again.
        file.position = 0;
        file.failed = false;
        if (DecodePacLevel(file, out.data(), side, side) != 0) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(out.data());
    }
    // Bytes processed counts decoded texels (side × side per iteration), not packed input.
    state.SetBytesProcessed(int64_t(state.iterations()) * side * side);
}

void BM_DecodeLevel256(benchmark::State& state) { Decode(state, SyntheticLevel(256), 256); }
BENCHMARK(BM_DecodeLevel256);

// Level 0 of a generated terrain texture, when the data set has been built.
void BM_DecodeGeneratedGrass(benchmark::State& state) {
    FileBuffer file;
    file.Load(OSTREL_DATA_DIR "/data/grass1.pac");
    // The level record starts where SkipPalette leaves file.position.
    if (file.failed || SkipPalette(file) != 0) {
        state.SkipWithError("generated data not found");
        return;
    }
    const std::vector<uint8_t> record(file.data + file.position, file.data + file.size);
    Decode(state, record, 256);
}
BENCHMARK(BM_DecodeGeneratedGrass);

// One GetLevel / Unlock pair with the wanted level present: what every textured polygon pays.
void BM_GetLevelUnlockPresent(benchmark::State& state) {
    // mkdtemp fills in the XXXXXX. The chdir makes the relative "t.pac" land in that folder and
    // stays in effect for the rest of the process.
    char dir[] = "/tmp/ostrel-bench-XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) {
        state.SkipWithError("no scratch directory");
        return;
    }
    std::vector<uint8_t> file{1, 0, 0x40, 0x80, 0x20};  // one palette entry
    const std::vector<uint8_t> level = SyntheticLevel(64);
    file.insert(file.end(), level.begin(), level.end());
    FILE* f = fopen("t.pac", "wb");
    fwrite(file.data(), 1, file.size(), f);
    fclose(f);
    TextBankRamp bank(nullptr, PixelFormat{}, 1 << 20);
    Texture* t = bank.Load("t.pac");
    // Level 0 is loaded before timing, so every GetLevel in the loop finds it present.
    if (t->LoadLevelNow(0) != 0) {
        state.SkipWithError("level did not load");
        return;
    }
    for (auto _ : state) {
        // Each GetLevel is paired with an Unlock inside the timed loop.
        PacLevel* l = bank.GetLevel(t, 0, 0);
        benchmark::DoNotOptimize(l);
        bank.Unlock();
    }
}
BENCHMARK(BM_GetLevelUnlockPresent);

}  // namespace
