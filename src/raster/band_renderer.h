// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "raster/frame_buffer.h"
#include "raster/poly_vertex.h"
#include "raster/texel_level.h"

// A corner as the bands draw it: the fields of a PolyVertex the rasterizer reads.
struct RecordedCorner {
    float sx, sy, q, c0, fog, u, v;
};

// A triangle as the bands draw it later: its screen corners, the depth bias and the level
// (texels and shading tables by address, which must stay in place until the bands are done).
// Two cache lines: the recording thread writes every one of them and a band then reads it,
// so each line costs a transfer between processors.
struct alignas(64) RecordedTriangle {
    RecordedCorner a, b, c;
    int32_t depthBias = 0;
    TexelLevel level;
};
static_assert(sizeof(RecordedTriangle) == 128);

// Draws a frame's triangles on several threads, each owning a band of rows. The triangles
// are recorded in submission order and handed over in pieces while recording goes on; every
// band draws every triangle clipped to its rows, in that order, so each pixel sees the
// writes DrawTriangle would give it and the frame is bit for bit the one-thread frame.
//
// The recording thread draws the last band itself once the frame is recorded, so that N
// drawing threads are N busy processors, not N + 1 threads sharing N. Band edges move halfway
// towards the edges that would have shared out the time each band took in the frame before;
// the recording thread's time includes its recording, which leaves it the smaller band.
//
// Begin, Add, Flush and Finish belong to one thread (the recording one). The frame buffer
// and the levels of recorded triangles must not be touched otherwise until Flush or Finish
// returns. The other threads live as long as the renderer and sleep while there is nothing
// to draw.
class BandRenderer {
public:
    static constexpr int32_t MaxThreads = 8;
    // Triangles handed to the bands at a time.
    static constexpr int32_t PieceTriangles = 256;

    // threadCount (the recording thread and threadCount - 1 others) is held to 1..MaxThreads.
    explicit BandRenderer(int32_t threadCount);
    ~BandRenderer();
    BandRenderer(const BandRenderer&) = delete;
    BandRenderer& operator=(const BandRenderer&) = delete;

    // Starts recording a frame into `frame` (finishing one still open first). With a clear
    // colour, each band first clears its rows to it at the far depth.
    void Begin(const FrameBuffer& frame, std::optional<uint16_t> clearColour = std::nullopt);
    // Records a triangle of the open frame (DrawTriangle's arguments); ignored when none is.
    void Add(const PolyVertex& a, const PolyVertex& b, const PolyVertex& c, const TexelLevel& level,
             int32_t depthBias);
    // Waits until everything recorded so far is drawn; the frame stays open.
    void Flush();
    // Waits until the whole frame is drawn and closes it. Returns the pixels written since
    // Begin (0 when no frame was open).
    int64_t Finish();

    bool FrameOpen() const { return open_; }
    int32_t ThreadCount() const { return int32_t(bands_.size()); }
    // First row of each band, then the end row of the last (ThreadCount() + 1 entries), of
    // the frame open or the last one.
    std::vector<int32_t> BandEdges() const;
    // Work to be shared out between frames: job(part, parts) for part 0..parts-1, one part on
    // each thread, the calling one included.
    using Job = std::function<void(int32_t part, int32_t parts)>;
    // Runs the job's parts on the renderer's threads (finishing an open frame first) and
    // returns when every part is done. Belongs to the recording thread, like Begin.
    void RunOnEveryThread(const Job& job);

    // Fixes the band edges of every later frame (ThreadCount() + 1 ascending rows from 0 to
    // the frame height; for tests); an empty list returns to edges that follow the costs.
    void FixBandEdges(std::vector<int32_t> edges);

private:
    struct Block {
        RecordedTriangle triangles[PieceTriangles];
    };
    // What a band draws into in a round.
    struct BandWork {
        FrameBuffer frame;
        int32_t firstRow = 0, endRow = 0;
        std::optional<uint16_t> clearColour;
    };
    struct Band {
        std::thread thread;   // none for the recording thread's band
        double seconds = 0;   // drawing time in the frame (guarded by mutex_)
        int64_t written = 0;  // pixels written in the frame (guarded by mutex_)
    };

    void StartRound(std::optional<uint16_t> clearColour);
    void EndRound();
    void Publish();
    void Run(int32_t band);
    BandWork WorkOf(int32_t band) const;  // with mutex_ held
    void DrawRound(int32_t band, const BandWork& work);
    void RunJob(int32_t part, const Job& job);

    // Recording thread only.
    bool open_ = false;
    size_t recorded_ = 0;
    double roundStartSeconds_ = 0;  // the recording thread's processor time at the round's start
    std::vector<int32_t> fixedEdges_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;  // bands: a new round, more triangles, the round's end
    std::condition_variable done_;  // recorder: a band finished its round
    // Grows under mutex_. Slots are written by the recording thread with streaming stores and
    // fenced before their count is published; bands read only published slots.
    std::vector<std::unique_ptr<Block>> blocks_;
    std::vector<Band> bands_;
    // Whether waits watch briefly before sleeping: only while every thread has a processor
    // of its own; with more threads than processors the watch takes time from drawing.
    const bool watchBeforeSleep_;
    std::vector<int32_t> edges_;
    FrameBuffer frame_;
    std::optional<uint16_t> clearColour_;  // of the round: only a frame's first clears
    const Job* job_ = nullptr;             // a round that runs this instead of drawing
    // Change under mutex_; atomic so that a thread about to wait for them can watch them
    // briefly without the lock before it sleeps (SpinBriefly in the .cpp).
    std::atomic<uint64_t> round_ = 0;
    std::atomic<int32_t> bandsDone_ = 0;
    size_t published_ = 0;
    bool closing_ = false;
    bool stop_ = false;
};

// Band edges for `height` rows that give each band an equal share of `costs`, taking each
// band's cost (costs[i] for rows edges[i]..edges[i+1]-1) as spread evenly over its rows.
// Every band keeps at least one row while there are enough; without costs or with edges of
// another height the rows are shared evenly.
std::vector<int32_t> BalancedBandEdges(const std::vector<int32_t>& edges, const std::vector<double>& costs,
                                       int32_t height);

// Each edge moved halfway (rounded away from the old edge) towards the target; the target
// itself when it is for another height or band count. The renderer moves its edges this
// way: a band's cost is seldom even over its rows, so jumping to the balanced edges
// overshoots where the cost is dense, and the edges swung from frame to frame (at 640x480
// between rows 187 and 250, one thread finishing 450 us after the other every frame).
std::vector<int32_t> EdgesHalfwayTowards(const std::vector<int32_t>& edges, const std::vector<int32_t>& target);
