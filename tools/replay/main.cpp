// SPDX-License-Identifier: GPL-3.0-or-later
// Replays a recorded frame through the software rasterizer at a given size and reports the
// frame rate and fill rate:  ostrel-replay FILE.prtl WxH [-out=FILE.png] [-seconds=S] [-frames=N] [-threads=N]
// (-frames: exactly N timed frames instead of S seconds, for instruction and cycle counts)
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <time.h>

#include "common/tool_args.h"
#include "core/png_writer.h"
#include "engine/prtl_scene.h"
#include "raster/band_renderer.h"
#include "raster/shade_tables.h"
#include "raster/triangle.h"

namespace {

// The most levels a mip chain can have, the full-size picture included.
constexpr int MaxLevels = 8;

// A texture with its mip chain (box filtered in colour, mapped back to its own palette).
struct ReplayTexture {
    // One palette-index picture per level. Level 0 is a copy of the source texels.
    std::vector<std::vector<uint8_t>> texels;
    // These hold pointers into `texels` and `rows`. main keeps each ReplayTexture behind a
    // unique_ptr so those pointers stay valid while the vector of textures grows.
    std::vector<TexelLevel> levels;
    std::array<const uint16_t*, 256> tables{};
    std::unique_ptr<ShadeRows> rows = std::make_unique<ShadeRows>();  // the tables index-major
};

// Squared RGB distance over all 256 entries. Only a strictly smaller distance replaces the best,
// so ties go to the lowest index.
int NearestEntry(const uint8_t (*palette)[3], float r, float g, float b) {
    int best = 0;
    float bestDistance = 1e30f;
    for (int i = 0; i < 256; ++i) {
        const float dr = palette[i][0] - r, dg = palette[i][1] - g, db = palette[i][2] - b;
        const float d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) bestDistance = d, best = i;
    }
    return best;
}

// The transparent index is the last palette entry that is exactly FF00FF or 00FFFF, or -1 when
// there is none. Every level shares it.
void BuildTexture(const PrtlTexture& src, ShadeTableCache& cache, ReplayTexture& out) {
    int transparent = -1;
    for (int i = 0; i < 256; ++i) {
        const uint8_t* c = src.palette[i];
        const uint32_t rgb = uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
        if (rgb == 0xFF00FF || rgb == 0x00FFFF) transparent = i;
        // Shade tables are keyed by a 15-bit colour of 5 bits per channel. For example, (255, 128,
        // 0) gives 31 << 10 | 16 << 5 | 0 = 32256.
        out.tables[i] = cache.TableFor(uint16_t((c[0] >> 3) << 10 | (c[1] >> 3) << 5 | (c[2] >> 3)));
    }
    BuildShadeRows(out.tables.data(), out.rows->data());
    int w = src.width, h = src.height;
    // A float copy of the colours to average from. It is replaced by the unrounded averages at
    // each level, so rounding to the palette does not build up down the chain.
    std::vector<float> rgb(size_t(w) * h * 3);
    for (size_t i = 0; i < src.texels.size(); ++i)
        for (int k = 0; k < 3; ++k) rgb[i * 3 + k] = src.palette[src.texels[i]][k];
    out.texels.push_back(src.texels);
    // Halving continues while both sides are at least 4. A 64x16 texture gives 64x16, 32x8, 16x4
    // and 8x2, then stops because the height has reached 2.
    while (int(out.texels.size()) < MaxLevels && w >= 4 && h >= 4) {
        const int nw = w / 2, nh = h / 2;
        std::vector<float> next(size_t(nw) * nh * 3);
        std::vector<uint8_t> indices(size_t(nw) * nh);
        for (int y = 0; y < nh; ++y)
            for (int x = 0; x < nw; ++x) {
                float c[3];
                for (int k = 0; k < 3; ++k) {
                    // Each new texel is the plain mean of the 2x2 block beneath it in the previous
                    // level's colours.
                    c[k] = 0.25f * (rgb[(size_t(2 * y) * w + 2 * x) * 3 + k] + rgb[(size_t(2 * y) * w + 2 * x + 1) * 3 + k] +
                                    rgb[(size_t(2 * y + 1) * w + 2 * x) * 3 + k] +
                                    rgb[(size_t(2 * y + 1) * w + 2 * x + 1) * 3 + k]);
                    next[(size_t(y) * nw + x) * 3 + k] = c[k];
                }
                indices[size_t(y) * nw + x] = uint8_t(NearestEntry(src.palette, c[0], c[1], c[2]));
            }
        rgb.swap(next);
        w = nw;
        h = nh;
        out.texels.push_back(std::move(indices));
    }
    // The sizes are recomputed by halving from the source, which repeats the sizes the loop above
    // produced.
    w = src.width;
    h = src.height;
    for (auto& data : out.texels) {
        TexelLevel level;
        level.data = data.data();
        level.SetSize(w, h);
        level.transparentIndex = transparent;
        level.shadeRows = out.rows->data();
        out.levels.push_back(level);
        w /= 2;
        h /= 2;
    }
}

// The level at which one texel covers at least one pixel.
int LevelFromAreas(const PolyVertex (&v)[3], const PrtlTexture& tex, int levels) {
    const float screen = std::fabs((v[1].sx - v[0].sx) * (v[2].sy - v[0].sy) - (v[2].sx - v[0].sx) * (v[1].sy - v[0].sy));
    const float texels = std::fabs((v[1].u - v[0].u) * (v[2].v - v[0].v) - (v[2].u - v[0].u) * (v[1].v - v[0].v)) *
                         float(tex.width) * float(tex.height);
    int level = 0;
    if (screen > 0 && texels > 0)
        while (level + 1 < levels && texels > screen * float(1 << (2 * level))) ++level;
    return level;
}

// A triangle ready to draw, with the texture level chosen once before timing starts.
struct Draw {
    PolyVertex v[3];
    const TexelLevel* level;
    int32_t depthBias;
};

// Processor time of the process (all drawing threads): on a shared machine it tells how fast
// a frame is when the processors are ours, next to the wall-clock figure.
double ProcessorSeconds() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + 1e-9 * double(ts.tv_nsec);
}

// Takes a copy and sorts it. With an even count the upper of the two middle values is used. main
// always times at least one frame, so `values` is never empty.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// FNV-1a over the colour and depth of the last frame: two builds that draw the same frame
// print the same figure.
uint64_t FrameChecksum(const std::vector<uint16_t>& colour, const std::vector<int32_t>& depth) {
    // The standard 64-bit FNV-1a offset basis and prime. Colour is mixed first, then depth.
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* data, size_t bytes) {
        const auto* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
    };
    mix(colour.data(), colour.size() * sizeof(uint16_t));
    mix(depth.data(), depth.size() * sizeof(int32_t));
    return h;
}

// The first figure in /proc/loadavg. It is printed from before and after the timing, to show how
// busy the machine was.
double LoadAverage() {
    std::ifstream in("/proc/loadavg");
    double a = -1;
    in >> a;
    return a;
}

const char* const Usage = "usage: ostrel-replay FILE.prtl WxH [-out=FILE.png] [-seconds=S] [-frames=N] [-threads=N]\n";

}  // namespace

int main(int argc, char** argv) {
    const tools::ToolArgs args(argc, argv, Usage);
    args.Allow({"out", "seconds", "frames", "threads"});
    int32_t width = 0, height = 0;
    // Exactly two words, the file and a WxH size with each side from 1 to 16384.
    if (args.Words().size() != 2 || !tools::ParseSize(args.Words()[1], 1, 16384, width, height)) args.FailUsage();
    const std::string path = args.Words()[0];
    const std::string outPath = args.Text("out").value_or("");
    // Three seconds of timing when neither -seconds nor -frames is given.
    const double seconds = args.Number("seconds", 0, HUGE_VAL, "a time in seconds").value_or(3.0);
    // One thread by default, which draws the frame directly without a BandRenderer.
    const int threads = int(args.Whole("threads", 1, BandRenderer::MaxThreads, "a number of threads").value_or(1));
    // 0: as many as fit in `seconds`
    const int frames = int(args.Whole("frames", 0, INT32_MAX, "a number of frames").value_or(0));

    PrtlScene scene;
    std::string error;
    if (!ReadPrtl(path, scene, error)) tools::Fail(error);

    // RGB 5:6:5, with shifts 11, 5, 0 and channel maxima 31, 63, 31.
    const PixelFormat format{11, 5, 0, 31, 63, 31};
    ShadeTableCache cache(format);
    const float fog[4] = {scene.fogColour[0], scene.fogColour[1], scene.fogColour[2], 0.0f};
    cache.SetFogColor(fog);
    std::vector<std::unique_ptr<ReplayTexture>> textures;
    for (const auto& t : scene.textures) {
        textures.push_back(std::make_unique<ReplayTexture>());
        BuildTexture(t, cache, *textures.back());
    }

    // Vertices scaled to the frame, front faces only, levels chosen once.
    const float scaleX = float(width) / float(scene.width), scaleY = float(height) / float(scene.height);
    std::vector<Draw> draws;
    for (const auto& tri : scene.triangles) {
        Draw d;
        for (int k = 0; k < 3; ++k) {
            const PrtlVertex& s = tri.v[k];
            d.v[k] = ScreenVertex(s.x * scaleX, s.y * scaleY, s.q, s.u, s.v, s.intensity, s.fog);
        }
        // The sign of the turn from v0 to v1 to v2. Triangles of the other winding are not
        // dropped: two of their vertices are swapped, so every triangle reaches the rasterizer in
        // one order.
        const float turn = (d.v[1].sy - d.v[0].sy) * (d.v[2].sx - d.v[0].sx) - (d.v[2].sy - d.v[0].sy) * (d.v[1].sx - d.v[0].sx);
        if (turn < 0) std::swap(d.v[1], d.v[2]);
        const ReplayTexture& tex = *textures[tri.texture];
        const int levels = int(tex.levels.size());
        // A recorded level of 255 is derived from the areas. Any other level is clamped to the
        // last level this texture's chain has.
        const int level = tri.level == 255 ? LevelFromAreas(d.v, scene.textures[tri.texture], levels)
                                           : std::min<int>(tri.level, levels - 1);
        d.level = &tex.levels[level];
        d.depthBias = tri.depthBias;
        draws.push_back(d);
    }

    // Pitches are in bytes: 2 per colour pixel and 4 per depth value.
    std::vector<uint16_t> colour(size_t(width) * height);
    std::vector<int32_t> depth(size_t(width) * height);
    FrameBuffer frame;
    frame.colour = colour.data();
    frame.depth = depth.data();
    frame.width = width;
    frame.height = height;
    frame.colourPitch = width * 2;
    frame.depthPitch = width * 4;
    // The fog bytes, 0..255, are scaled to 5, 6 and 5 bits. For example, green 128 gives
    // lrintf(128 * 63 / 255) = lrintf(31.6) = 32.
    const uint16_t clearColour = format.Pack(int(lrintf(scene.fog[0] * 31 / 255.0f)), int(lrintf(scene.fog[1] * 63 / 255.0f)),
                                             int(lrintf(scene.fog[2] * 31 / 255.0f)));

    // -threads=N above 1: drawn in bands of rows by N threads.
    std::unique_ptr<BandRenderer> bands = threads > 1 ? std::make_unique<BandRenderer>(threads) : nullptr;
    // Returns the count of pixels written. The single-thread path clears every row, then draws the
    // triangles in file order.
    auto drawFrame = [&] {
        int64_t written = 0;
        if (!bands) {
            ClearFrameRows(frame, 0, height, clearColour);
            for (const Draw& d : draws) written += DrawTriangle(frame, d.depthBias, d.v[0], d.v[1], d.v[2], *d.level);
            return written;
        }
        bands->Begin(frame, clearColour);  // each band clears its rows
        for (const Draw& d : draws) bands->Add(d.v[0], d.v[1], d.v[2], *d.level, d.depthBias);
        return bands->Finish();
    };

    using Clock = std::chrono::steady_clock;
    const double load0 = LoadAverage();
    // The first frame is drawn before timing starts and is not counted.
    int64_t pixelsPerFrame = drawFrame();  // warm-up
    std::vector<double> frameSeconds, frameCpuSeconds;
    const auto start = Clock::now();
    // With -frames, exactly N frames are timed. Otherwise timing runs until `seconds` have passed,
    // but never ends with fewer than 5 frames.
    auto more = [&] {
        if (frames > 0) return frameSeconds.size() < size_t(frames);
        return std::chrono::duration<double>(Clock::now() - start).count() < seconds || frameSeconds.size() < 5;
    };
    while (more()) {
        const auto t0 = Clock::now();
        const double c0 = ProcessorSeconds();
        pixelsPerFrame = drawFrame();
        frameCpuSeconds.push_back(ProcessorSeconds() - c0);
        frameSeconds.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    // The median frame time sets the fps printed last, on the line with the bare fps= and mpix=
    // figures.
    const double fps = 1.0 / Median(frameSeconds);
    const double cpuFps = 1.0 / Median(frameCpuSeconds);
    std::printf("scene=%s size=%dx%d triangles=%zu textures=%zu frames=%zu pixels/frame=%lld load=%.2f..%.2f\n",
                path.c_str(), width, height, draws.size(), textures.size(), frameSeconds.size(),
                (long long)pixelsPerFrame, load0, LoadAverage());
    std::printf("checksum=%016llx\n", (unsigned long long)FrameChecksum(colour, depth));
    std::printf("by processor time: fps=%.1f mpix=%.1f\n", cpuFps, double(pixelsPerFrame) * cpuFps / 1e6);
    // The fastest frame: the least disturbed by other work on a shared machine.
    const double bestFps = 1.0 / *std::min_element(frameSeconds.begin(), frameSeconds.end());
    std::printf("fastest frame: fps=%.1f mpix=%.1f\n", bestFps, double(pixelsPerFrame) * bestFps / 1e6);
    // The PNG is written from the last drawn frame's colour buffer, as 5:6:5 at shifts 11, 5, 0.
    if (!outPath.empty() &&
        !WritePng16(outPath, width, height, colour.data(), width * 2, 11, 5, 0, 5, 6, 5))
        tools::Fail("cannot write " + outPath);
    std::printf("fps=%.1f mpix=%.1f\n", fps, double(pixelsPerFrame) * fps / 1e6);
    return 0;
}
