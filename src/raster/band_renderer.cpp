// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/band_renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <time.h>

// The thread sanitizer does not see streamed stores, so its builds store as usual and check
// the hand-over of the triangles.
#if defined(__SANITIZE_THREAD__)
#define OSTREL_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define OSTREL_THREAD_SANITIZER 1
#endif
#endif
#if defined(__SSE2__) && !defined(OSTREL_THREAD_SANITIZER) && !defined(OSTREL_RASTER_PLAIN)
#define OSTREL_STREAM_TRIANGLES 1
#include <immintrin.h>
#endif

#include "raster/triangle.h"

namespace {

// Processor time of the calling thread: what a band's drawing cost, however often the
// machine's other work interrupted it.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// How long a thread about to sleep until another's signal first watches for it. On the
// virtual machines we measure on, waking a sleeping processor took 15-60 us, and both ends
// of every frame wait so (the bands for its start, the recording thread for their end);
// watching first made two-thread frames at 640x480 about 5 % faster. Longer waits (a frame
// held for the display) still sleep.
constexpr auto SpinBeforeSleep = std::chrono::microseconds(200);

// The lock-free look is only a hint: the caller then waits under the lock as before.
template <typename Ready>
void SpinBriefly(Ready ready) {
    const auto until = std::chrono::steady_clock::now() + SpinBeforeSleep;
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (ready()) return;
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();  // lets the other thread of a shared core run meanwhile
#endif
        }
        if (std::chrono::steady_clock::now() >= until) return;
    }
}

// Writes a recorded triangle past the caches. Its two lines were last read by a band, on
// another processor: an ordinary store would wait for them to come back to this one, and
// later work on this thread would stall behind those stores.
void StreamTriangle(RecordedTriangle& slot, const RecordedTriangle& triangle) {
#if defined(OSTREL_STREAM_TRIANGLES)
    static_assert(sizeof(RecordedTriangle) % sizeof(__m128i) == 0);
    const auto* from = reinterpret_cast<const __m128i*>(&triangle);
    auto* to = reinterpret_cast<__m128i*>(&slot);
    for (size_t i = 0; i < sizeof(RecordedTriangle) / sizeof(__m128i); ++i)
        _mm_stream_si128(to + i, _mm_load_si128(from + i));
#else
    slot = triangle;
#endif
}

// Streamed stores are ordered only by a fence: they must be in memory before a band is told
// that their triangles are there.
void FenceStreamedTriangles() {
#if defined(OSTREL_STREAM_TRIANGLES)
    _mm_sfence();
#endif
}

RecordedCorner Recorded(const PolyVertex& p) { return {p.sx, p.sy, p.q, p.c0, p.fog, p.u, p.v}; }

PolyVertex Screen(const RecordedCorner& p) { return ScreenVertex(p.sx, p.sy, p.q, p.u, p.v, p.c0, p.fog); }

std::vector<int32_t> EvenBandEdges(size_t bands, int32_t height) {
    std::vector<int32_t> edges(bands + 1);
    for (size_t i = 0; i <= bands; ++i) edges[i] = int32_t(int64_t(height) * int64_t(i) / int64_t(bands));
    return edges;
}

// Holds inner edges ascending with at least `gap` rows between neighbours.
void KeepApart(std::vector<int32_t>& edges, int32_t gap) {
    const size_t n = edges.size() - 1;
    for (size_t k = 1; k < n; ++k) edges[k] = std::max(edges[k], edges[k - 1] + gap);
    for (size_t k = n - 1; k >= 1; --k) edges[k] = std::min(edges[k], edges[k + 1] - gap);
    for (size_t k = 1; k < n; ++k) edges[k] = std::clamp(edges[k], edges[0], edges[n]);
}

}  // namespace

std::vector<int32_t> BalancedBandEdges(const std::vector<int32_t>& edges, const std::vector<double>& costs,
                                       int32_t height) {
    const size_t n = costs.size();
    if (n == 0) return {0, height};
    double total = 0;
    for (double c : costs) total += std::max(c, 0.0);
    if (edges.size() != n + 1 || edges.front() != 0 || edges.back() != height || !(total > 0) ||
        !std::isfinite(total))
        return EvenBandEdges(n, height);
    std::vector<int32_t> result(n + 1);
    result[0] = 0;
    result[n] = height;
    size_t i = 0;
    double before = 0;  // cost of the old bands before band i
    for (size_t k = 1; k < n; ++k) {
        const double target = total * double(k) / double(n);
        while (i + 1 < n && before + std::max(costs[i], 0.0) < target) before += std::max(costs[i++], 0.0);
        const double cost = std::max(costs[i], 0.0);
        const double fraction = cost > 0 ? std::clamp((target - before) / cost, 0.0, 1.0) : 0.0;
        result[k] = edges[i] + int32_t(std::lround(fraction * double(edges[i + 1] - edges[i])));
    }
    KeepApart(result, height >= int32_t(n) ? 1 : 0);
    return result;
}

std::vector<int32_t> EdgesHalfwayTowards(const std::vector<int32_t>& edges, const std::vector<int32_t>& target) {
    if (edges.size() != target.size() || edges.empty() || edges.front() != target.front() ||
        edges.back() != target.back())
        return target;
    std::vector<int32_t> result(edges.size());
    for (size_t k = 0; k < edges.size(); ++k) {
        const int32_t step = target[k] - edges[k];
        result[k] = edges[k] + (step + (step > 0) - (step < 0)) / 2;  // a step of one row is taken whole
    }
    KeepApart(result, result.back() - result.front() >= int32_t(result.size()) - 1 ? 1 : 0);
    return result;
}

BandRenderer::BandRenderer(int32_t threadCount)
    : bands_(size_t(std::clamp(threadCount, 1, MaxThreads))),
      watchBeforeSleep_(bands_.size() <= std::thread::hardware_concurrency()) {
    edges_ = EvenBandEdges(bands_.size(), 0);
    for (size_t i = 0; i + 1 < bands_.size(); ++i) bands_[i].thread = std::thread([this, i] { Run(int32_t(i)); });
}

BandRenderer::~BandRenderer() {
    Finish();
    {
        std::lock_guard<std::mutex> hold(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (Band& band : bands_)
        if (band.thread.joinable()) band.thread.join();
}

void BandRenderer::Begin(const FrameBuffer& frame, std::optional<uint16_t> clearColour) {
    Finish();
    {
        std::lock_guard<std::mutex> hold(mutex_);
        std::vector<double> costs;
        for (Band& band : bands_) {
            costs.push_back(band.seconds);
            band.seconds = 0;
            band.written = 0;
        }
        const int32_t height = std::max(frame.height, 0);
        if (fixedEdges_.size() == bands_.size() + 1 && fixedEdges_.back() == height)
            edges_ = fixedEdges_;
        else
            edges_ = EdgesHalfwayTowards(edges_, BalancedBandEdges(edges_, costs, height));
        frame_ = frame;
    }
    open_ = true;
    StartRound(clearColour);
}

void BandRenderer::Add(const PolyVertex& a, const PolyVertex& b, const PolyVertex& c, const TexelLevel& level,
                       int32_t depthBias) {
    if (!open_) return;
    const size_t block = recorded_ / PieceTriangles;
    if (block == blocks_.size()) {
        std::lock_guard<std::mutex> hold(mutex_);
        blocks_.push_back(std::make_unique<Block>());
    }
    RecordedTriangle triangle;
    triangle.a = Recorded(a);
    triangle.b = Recorded(b);
    triangle.c = Recorded(c);
    triangle.depthBias = depthBias;
    triangle.level = level;
    StreamTriangle(blocks_[block]->triangles[recorded_ % PieceTriangles], triangle);
    if (++recorded_ % PieceTriangles == 0) Publish();
}

void BandRenderer::Flush() {
    if (!open_) return;
    EndRound();
    StartRound(std::nullopt);
}

int64_t BandRenderer::Finish() {
    if (!open_) return 0;
    EndRound();
    open_ = false;
    std::lock_guard<std::mutex> hold(mutex_);
    int64_t written = 0;
    for (const Band& band : bands_) written += band.written;
    return written;
}

std::vector<int32_t> BandRenderer::BandEdges() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return edges_;
}

void BandRenderer::FixBandEdges(std::vector<int32_t> edges) { fixedEdges_ = std::move(edges); }

// A round: the bands draw what is published until the round is closed. A frame is one round,
// or several when it is flushed.
void BandRenderer::StartRound(std::optional<uint16_t> clearColour) {
    recorded_ = 0;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        clearColour_ = clearColour;
        published_ = 0;
        closing_ = false;
        bandsDone_ = 0;
        ++round_;
    }
    wake_.notify_all();
    roundStartSeconds_ = ThreadSeconds();
}

// Hands over the rest, draws the recording thread's band and waits for the others.
void BandRenderer::EndRound() {
    const int32_t own = int32_t(bands_.size()) - 1;
    FenceStreamedTriangles();
    BandWork work;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        published_ = recorded_;
        closing_ = true;
        bands_[size_t(own)].seconds += ThreadSeconds() - roundStartSeconds_;
        work = WorkOf(own);
    }
    wake_.notify_all();
    DrawRound(own, work);
    const int32_t bands = int32_t(bands_.size());
    if (watchBeforeSleep_) SpinBriefly([&] { return bandsDone_.load(std::memory_order_relaxed) == bands; });
    std::unique_lock<std::mutex> hold(mutex_);
    done_.wait(hold, [&] { return bandsDone_ == bands; });
}

void BandRenderer::Publish() {
    FenceStreamedTriangles();
    {
        std::lock_guard<std::mutex> hold(mutex_);
        published_ = recorded_;
    }
    wake_.notify_all();
}

void BandRenderer::RunOnEveryThread(const Job& job) {
    Finish();
    {
        std::lock_guard<std::mutex> hold(mutex_);
        job_ = &job;
        bandsDone_ = 0;
        ++round_;
    }
    wake_.notify_all();
    const int32_t parts = ThreadCount();
    RunJob(parts - 1, job);
    if (watchBeforeSleep_) SpinBriefly([&] { return bandsDone_.load(std::memory_order_relaxed) == parts; });
    std::unique_lock<std::mutex> hold(mutex_);
    done_.wait(hold, [&] { return bandsDone_ == parts; });
    job_ = nullptr;
}

void BandRenderer::RunJob(int32_t part, const Job& job) {
    job(part, ThreadCount());
    {
        std::lock_guard<std::mutex> hold(mutex_);
        ++bandsDone_;
    }
    done_.notify_one();
}

void BandRenderer::Run(int32_t band) {
    uint64_t seen = 0;
    for (;;) {
        BandWork work;
        const Job* job = nullptr;
        if (watchBeforeSleep_) SpinBriefly([&] { return round_.load(std::memory_order_relaxed) != seen; });
        {
            std::unique_lock<std::mutex> hold(mutex_);
            wake_.wait(hold, [&] { return stop_ || round_ != seen; });
            if (stop_) return;
            seen = round_;
            job = job_;
            if (!job) work = WorkOf(band);
        }
        if (job)
            RunJob(band, *job);
        else
            DrawRound(band, work);
    }
}

BandRenderer::BandWork BandRenderer::WorkOf(int32_t band) const {
    return BandWork{frame_, edges_[size_t(band)], edges_[size_t(band) + 1], clearColour_};
}

void BandRenderer::DrawRound(int32_t band, const BandWork& work) {
    size_t drawn = 0;
    int64_t written = 0;
    // Processor time, so the waits for more triangles do not count; the clear does, as it
    // costs by the row as the band edges assume.
    const double start = ThreadSeconds();
    if (work.clearColour) ClearFrameRows(work.frame, work.firstRow, work.endRow, *work.clearColour);
    for (;;) {
        const RecordedTriangle* piece = nullptr;
        size_t count = 0;
        {
            std::unique_lock<std::mutex> hold(mutex_);
            wake_.wait(hold, [&] { return published_ > drawn || closing_; });
            if (published_ == drawn) {
                Band& own = bands_[size_t(band)];
                own.seconds += ThreadSeconds() - start;
                own.written += written;
                ++bandsDone_;
                hold.unlock();
                done_.notify_one();
                return;
            }
            const size_t block = drawn / PieceTriangles;
            piece = blocks_[block]->triangles + drawn % PieceTriangles;
            count = std::min(published_, (block + 1) * PieceTriangles) - drawn;
        }
        for (const RecordedTriangle* t = piece; t != piece + count; ++t) {
            // Most triangles lie in one band: the others skip them before unpacking them.
            if (TriangleMissesRows(t->a.sy, t->b.sy, t->c.sy, work.firstRow, work.endRow)) continue;
            written += DrawTriangleRows(work.frame, t->depthBias, Screen(t->a), Screen(t->b), Screen(t->c), t->level,
                                        work.firstRow, work.endRow);
        }
        drawn += count;
    }
}
