// SPDX-License-Identifier: GPL-3.0-or-later
// ostrel-spectrogram INPUT OUTPUT.png [-from=SECONDS] [-length=SECONDS] [-top=HZ] [-loop=START,END]
// Draws a sound as a spectrogram (time to the right, 0 Hz to -top (all 11025 Hz unless given) upwards, loudness as
// colour, with the level over time in a strip below) and prints its figures: level, peak,
// clipping, the jump at a loop seam and, for stereo, how the channels differ.
// INPUT is a 16-bit PCM ".wav" file or, for any other name, headerless 16-bit stereo at
// 22050 frames a second (the music). A WAV file loops over its whole length unless -loop
// gives the seam in frames; raw music has no seam unless -loop gives it.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "common/tool_args.h"
#include "core/png_writer.h"
#include "core/safe_file.h"

namespace {

constexpr int FftSize = 512;
constexpr int Bins = FftSize / 2;
constexpr int LevelStripHeight = 64;
constexpr int MaxColumns = 1600;
constexpr size_t MinColumnFrames = 8;  // short stretches are drawn with overlapping windows
constexpr float FloorDb = -100.0f;
constexpr int RawChannels = 2;
constexpr int RawRate = 22050;

struct SoundData {
    int channels = 0;
    int rate = 0;
    std::vector<float> samples;  // interleaved, -1..1
};

const char* const Usage =
    "usage: ostrel-spectrogram INPUT OUTPUT.png [-from=S] [-length=S] [-top=HZ] [-loop=START,END]\n";

uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

void AppendPcm16(SoundData& sound, const uint8_t* p, size_t bytes) {
    for (size_t i = 0; i + 1 < bytes; i += 2) sound.samples.push_back(float(int16_t(U16(p + i))) / 32768.0f);
}

// The "fmt " and "data" chunks of a 16-bit PCM WAV file; false when they are missing.
bool ParseWav(const std::vector<uint8_t>& bytes, SoundData& sound) {
    if (bytes.size() < 12 || memcmp(bytes.data(), "RIFF", 4) || memcmp(bytes.data() + 8, "WAVE", 4)) return false;
    bool haveFormat = false;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t size = U32(&bytes[at + 4]);
        const size_t body = at + 8, available = bytes.size() - body;
        if (!memcmp(&bytes[at], "fmt ", 4) && size >= 16 && available >= 16) {
            haveFormat = U16(&bytes[body]) == 1 && U16(&bytes[body + 14]) == 16;
            sound.channels = U16(&bytes[body + 2]);
            sound.rate = int(U32(&bytes[body + 4]));
        } else if (!memcmp(&bytes[at], "data", 4)) {
            AppendPcm16(sound, &bytes[body], size < available ? size : available);
        }
        at = body + size + (size & 1);
    }
    return haveFormat && sound.channels > 0 && !sound.samples.empty();
}

void Fft(std::vector<std::complex<float>>& a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t length = 2; length <= n; length <<= 1) {
        const float angle = -2.0f * 3.14159265f / float(length);
        const std::complex<float> unit(cosf(angle), sinf(angle));
        for (size_t i = 0; i < n; i += length) {
            std::complex<float> w(1.0f, 0.0f);
            for (size_t k = 0; k < length / 2; ++k, w *= unit) {
                const std::complex<float> u = a[i + k], v = a[i + k + length / 2] * w;
                a[i + k] = u + v;
                a[i + k + length / 2] = u - v;
            }
        }
    }
}

float Db(float power) { return power > 1e-12f ? 10.0f * log10f(power) : -120.0f; }

// Black through blue, red and yellow to white as the level rises from FloorDb to 0 dB.
void Colour(float db, uint8_t* rgb) {
    const float t = fminf(1.0f, fmaxf(0.0f, (db - FloorDb) / -FloorDb));
    const float r = fminf(1.0f, fmaxf(0.0f, 3.0f * t - 1.0f));
    const float g = fminf(1.0f, fmaxf(0.0f, 3.0f * t - 2.0f));
    const float b = t < 0.33f ? 3.0f * t : fmaxf(0.0f, 2.0f - 3.0f * t) + fmaxf(0.0f, 3.0f * t - 2.0f);
    rgb[0] = uint8_t(255 * r), rgb[1] = uint8_t(255 * g), rgb[2] = uint8_t(255 * fminf(1.0f, b));
}

// The mix of the channels at frame i.
float Mono(const SoundData& sound, size_t frame) {
    float sum = 0;
    for (int c = 0; c < sound.channels; ++c) sum += sound.samples[frame * size_t(sound.channels) + size_t(c)];
    return sum / float(sound.channels);
}

// One column: the windowed spectrum from `first` on, and its RMS level.
void DrawColumn(const SoundData& sound, size_t first, int column, int width, float topBin,
                std::vector<uint8_t>& rgb) {
    std::vector<std::complex<float>> window(FftSize);
    const size_t frames = sound.samples.size() / size_t(sound.channels);
    float power = 0;
    for (int i = 0; i < FftSize; ++i) {
        const float x = first + size_t(i) < frames ? Mono(sound, first + size_t(i)) : 0.0f;
        const float hann = 0.5f - 0.5f * cosf(2.0f * 3.14159265f * float(i) / FftSize);
        window[size_t(i)] = x * hann;
        power += x * x;
    }
    Fft(window);
    for (int row = 0; row < Bins; ++row) {
        const size_t bin = std::min<size_t>(Bins - 1, size_t(float(row) * topBin / Bins));
        const float magnitude = std::norm(window[bin]) * (16.0f / (FftSize * FftSize));
        Colour(Db(magnitude), &rgb[(size_t(Bins - 1 - row) * size_t(width) + size_t(column)) * 3]);
    }
    const float levelDb = Db(power / FftSize);
    const int bar = int(LevelStripHeight * fmaxf(0.0f, (levelDb + 60.0f) / 60.0f));
    for (int y = 0; y < bar && y < LevelStripHeight; ++y) {
        uint8_t* p = &rgb[(size_t(Bins + LevelStripHeight - 1 - y) * size_t(width) + size_t(column)) * 3];
        p[0] = 120, p[1] = 220, p[2] = 120;
    }
}

bool DrawSpectrogram(const SoundData& sound, size_t firstFrame, size_t frameCount, float topHz,
                     const char* path) {
    const float topBin = fminf(float(Bins), topHz / float(sound.rate) * FftSize);
    const int width = int(std::min<size_t>(MaxColumns, std::max<size_t>(1, frameCount / MinColumnFrames)));
    std::vector<uint8_t> rgb(size_t(width) * (Bins + LevelStripHeight) * 3, 0);
    for (int column = 0; column < width; ++column)
        DrawColumn(sound, firstFrame + frameCount * size_t(column) / size_t(width), column, width, topBin, rgb);
    return WritePngRgb(path, width, Bins + LevelStripHeight, rgb.data());
}

void PrintLevels(const SoundData& sound) {
    double sum = 0;
    float peak = 0;
    size_t clipped = 0;
    for (float x : sound.samples) {
        sum += double(x) * x;
        peak = fmaxf(peak, fabsf(x));
        clipped += fabsf(x) >= 32767.0f / 32768.0f;
    }
    const size_t frames = sound.samples.size() / size_t(sound.channels);
    printf("%d channel(s), %d Hz, %zu frames (%.2f s)\n", sound.channels, sound.rate, frames,
           double(frames) / sound.rate);
    printf("RMS %.1f dBFS, peak %.1f dBFS, %zu samples at full scale\n",
           10.0 * log10(sum / double(sound.samples.size()) + 1e-20), 20.0 * log10(peak + 1e-20), clipped);
}

void PrintStereo(const SoundData& sound) {
    if (sound.channels != 2) return;
    double ll = 0, rr = 0, lr = 0, side = 0, mid = 0;
    for (size_t i = 0; i + 1 < sound.samples.size(); i += 2) {
        const double l = sound.samples[i], r = sound.samples[i + 1];
        ll += l * l, rr += r * r, lr += l * r;
        side += (l - r) * (l - r) / 4, mid += (l + r) * (l + r) / 4;
    }
    printf("left/right correlation %.3f, side %.1f dB below mid, left %.1f dB, right %.1f dB\n",
           lr / sqrt(ll * rr + 1e-30), 10.0 * log10(mid / (side + 1e-30)),
           10.0 * log10(ll * 2 / sound.samples.size() + 1e-20), 10.0 * log10(rr * 2 / sound.samples.size() + 1e-20));
}

// The jump from the last frame of the loop to its first, against the jumps inside it.
void PrintSeam(const SoundData& sound, size_t start, size_t end) {
    const size_t frames = sound.samples.size() / size_t(sound.channels);
    if (end > frames || start + 2 >= end) return;
    for (int c = 0; c < sound.channels; ++c) {
        std::vector<float> jumps;
        for (size_t f = start + 1; f < end; ++f)
            jumps.push_back(fabsf(sound.samples[f * sound.channels + c] - sound.samples[(f - 1) * sound.channels + c]));
        const float seam = fabsf(sound.samples[start * sound.channels + c] - sound.samples[(end - 1) * sound.channels + c]);
        size_t above = 0;
        for (float jump : jumps) above += jump > seam;
        std::sort(jumps.begin(), jumps.end());
        printf("channel %d: seam jump %.4f, median jump %.4f, 99%% of jumps below %.4f, %.1f%% of jumps larger\n",
               c, seam, jumps[jumps.size() / 2], jumps[jumps.size() * 99 / 100], 100.0 * above / jumps.size());
    }
}

}  // namespace

int main(int argc, char** argv) {
    const tools::ToolArgs args(argc, argv, Usage);
    args.Allow({"from", "length", "top", "loop"});
    if (args.Words().size() != 2) args.FailUsage();
    const std::string input = args.Words()[0], output = args.Words()[1];
    const double from = args.Number("from", 0, HUGE_VAL, "a time in seconds").value_or(0);
    const double length = args.Number("length", 0, HUGE_VAL, "a time in seconds").value_or(1e9);
    const double topHz = args.PositiveNumber("top", "a frequency in Hz").value_or(1e9);
    std::vector<int64_t> seam;
    if (const std::optional<std::string> loop = args.Text("loop"); loop && !tools::ParseWholeList(*loop, 2, 0, INT64_MAX, seam))
        tools::Fail("-loop=" + *loop + ": the loop is START,END in frames");

    std::string text;
    ReadWholeFile(input, text);  // a file that cannot be read has no samples
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    SoundData sound;
    const bool isWav = ParseWav(bytes, sound);
    if (!isWav) {
        sound = SoundData{RawChannels, RawRate, {}};
        AppendPcm16(sound, bytes.data(), bytes.size());
    }
    const size_t frames = sound.samples.size() / size_t(std::max(1, sound.channels));
    if (frames == 0) tools::Fail("no samples in " + input);
    const size_t loopStart = seam.empty() ? 0 : size_t(seam[0]);
    const size_t loopEnd = seam.empty() ? (isWav ? frames : 0) : size_t(seam[1]);
    const size_t first = std::min(frames - 1, size_t(from * sound.rate));
    const size_t count = std::min(frames - first, size_t(std::min(length, 1e7) * sound.rate));
    PrintLevels(sound);
    PrintStereo(sound);
    if (loopEnd > 0) PrintSeam(sound, loopStart, loopEnd);
    if (!DrawSpectrogram(sound, first, count, float(topHz), output.c_str())) tools::Fail("cannot write " + output);
    return 0;
}
