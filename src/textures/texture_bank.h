// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "raster/frame_buffer.h"
#include "raster/shade_tables.h"
#include "textures/pac_level.h"
#include "textures/texture_heap.h"
#include "textures/texture_loader.h"
#include "textures/texture_palette.h"

class TextBankRamp;
struct PolyVertex;

// Per palette index, the shading table of its colour; shared by textures with equal palettes.
// rows holds the same tables index-major, as the levels hand them to the rasterizer: built
// with the ramp, built again when the fog colour changes the tables.
struct ShadeRamp {
    const uint16_t* tables[256] = {};
    std::unique_ptr<ShadeRows> rows = std::make_unique<ShadeRows>();
    int32_t count = 0;
    uint32_t colours[256] = {};
    int32_t refCount = 0;
};

// A node of the bank's list of loaded levels.
struct LruNode {
    Texture* texture = nullptr;
    int32_t level = 0;
    LruNode* prev = nullptr;
    LruNode* next = nullptr;
    uint64_t pin = 0;  // pinned while equal to the bank's pin generation
};

// The loaded levels in the order of their last use, least recently used first: a ring of
// nodes through a sentinel. The list owns its nodes.
class LruList {
public:
    LruList() { end_.next = end_.prev = &end_; }
    ~LruList();
    LruList(const LruList&) = delete;
    LruList& operator=(const LruList&) = delete;

    // A new node for the level, as the most recently used.
    LruNode* Add(Texture* texture, int32_t level);
    // Unlinks and deletes the node.
    void Remove(LruNode* node);
    // Makes the node the most recently used.
    void Touch(LruNode* node);
    // Walking: from First() along `next` until End().
    LruNode* First() const { return end_.next; }
    const LruNode* End() const { return &end_; }

private:
    void Unlink(LruNode* node);
    void Append(LruNode* node);

    LruNode end_;
};

// One texture of the bank: palette, ramp and up to eight mip levels (level 0 the largest).
class Texture final {
public:
    static constexpr int32_t MaxLevels = 8;

    // The three size queries are written here so that the per-polygon level choice inlines them.
    virtual int32_t Width(int32_t level) const {  // 0
        return level >= 0 && level < MaxLevels ? levels[level].width : 0;
    }
    virtual int32_t Height(int32_t level) const {  // 1
        return level >= 0 && level < MaxLevels ? levels[level].height : 0;
    }
    virtual int32_t LevelCount() const { return levelCount; }                             // 2
    virtual int LoadLevelNow(int32_t level);                                              // 3: reserve memory, then load (0 = loaded)
    virtual bool HasTransparentColor() const { return levels[0].transparentIndex >= 0; }  // 4
    virtual bool IsTranslucent() const;                                                   // 5
    virtual const char* Name() const;                                                     // 6
    virtual ~Texture();                                                                   // 7

    // Asks the worker for the level unless a request is queued already.
    void RequestLevel(int32_t level);
    // Withdraws a queued request.
    void CancelRequest(int32_t level);

    int32_t Slot() const { return slot; }
    uint32_t Serial() const { return serial; }
    const PacLevel& Level(int32_t level) const { return levels[level]; }
    const TexturePalette& Palette() const { return palette; }
    const ShadeRamp* Ramp() const { return ramp; }
    bool IsRequested(int32_t level) const { return requested[level] != 0; }

private:
    friend class TextBankRamp;
    friend class TextureLoader;
    Texture(TextBankRamp* owner, int32_t slotIndex, uint32_t serialNumber);

    TextBankRamp* bank = nullptr;
    int32_t slot = -1;
    uint8_t requested[MaxLevels] = {};  // written only under the bank lock
    TexturePalette palette;
    ShadeRamp* ramp = nullptr;
    int32_t levelCount = 0;
    PacLevel levels[MaxLevels];
    char name[TextureNameMax + 1] = {};
    uint32_t serial = 0;  // tells a deleted texture from a new one at the same address
};

// Owns every texture: loads them by name and shares them, keeps their decoded levels in a
// fixed pool with per-level LRU eviction, loads missing levels in the background and owns
// the shading tables the palettes map to.
class TextBankRamp {
public:
    static constexpr int32_t SlotCount = 1024;
    static constexpr int32_t FrameBudgetBytes = 16384;
    static constexpr int32_t PreloadMaxSide = 64;

    // The pool takes settings.textureHeapMB megabytes. Levels loaded in a frame are counted
    // in `bytesThisFrame` (the engine's, reset by it each frame); null (tools, tests): the
    // bank keeps its own counter.
    TextBankRamp(int32_t* bytesThisFrame, const PixelFormat& format);
    TextBankRamp(int32_t* bytesThisFrame, const PixelFormat& format, size_t heapBytes);

    virtual Texture* Load(const char* name);  // 0
    virtual int32_t AddRef(int32_t slot);     // 1
    virtual void Release(int32_t slot);       // 2
    // The level to draw with, with the bank lock held; null (lock released) when none.
    virtual PacLevel* GetLevel(Texture* texture, int32_t level, int32_t minLevel);  // 3
    virtual void Unlock();                                                          // 4
    virtual void PreloadSmallLevels();                                              // 5
    virtual ~TextBankRamp();                                                        // 6

    // Evicts least recently used levels until a free block of `bytes` exists (drawing
    // thread: a pinned level goes only after the drawing fence).
    void ReserveMemory(int32_t bytes);

    // Pinning for drawing that runs behind the submission (bands of rows on other threads):
    // a pinned level is neither evicted nor freed, and the shading tables are not rebuilt,
    // until the drawing thread has called the fence, which must finish every drawing that
    // may read them. The fence is called with the bank lock held; UnpinLevels follows it.
    void SetDrawingFence(std::function<void()> fence);
    // Pins a loaded level (one returned by GetLevel) until UnpinLevels.
    void PinLevel(const PacLevel& level);
    // Gives every pinned level back: nothing drawn later reads them.
    void UnpinLevels();
    bool IsPinned(const PacLevel& level);
    // Stores the fog colour and rebuilds every cached shading table.
    void SetFogColor(const float rgba[4]);

    TextureHeap& Heap() { return heap_; }
    TextureLoader& Loader() { return *loader_; }
    ShadeTableCache& ShadeTables() { return shadeTables_; }
    // The counter given at construction (or the bank's own one).
    int32_t& BytesThisFrame() { return *bytesThisFrame_; }

    Texture* SlotTexture(int32_t slot);
    int32_t RefCount(int32_t slot);
    // Loaded levels, least recently used first (takes the lock).
    std::vector<std::pair<const Texture*, int32_t>> LruOrder();
    int64_t BackgroundLoads() const { return backgroundLoads_.load(); }

    // The worker's load of a queued level: reserve and allocate under the lock, read and
    // decode without it, publish under it. Does nothing when the texture is gone. A file that
    // cannot be read again is kept for ReportLoadFailure: the worker cannot end the program
    // while the main thread is in the middle of a frame.
    void LoadQueuedLevel(Texture* texture, int32_t slot, uint32_t serial, int32_t level);
    // On the main thread, between frames: a texture file the worker could not read again
    // (it vanished or was damaged since the first load) ends the program here, through
    // ReportError and its orderly shut-down, with the message the first load gives.
    void ReportLoadFailure();

private:
    friend class Texture;

    ShadeRamp* FindOrMakeRamp(const TexturePalette& palette);
    void ReleaseRamp(ShadeRamp* ramp);
    void DeleteTexture(Texture* texture);
    // Loads one level from the file into the heap; the lock must be held. 0 = loaded.
    int LoadLevelLocked(Texture* texture, int32_t level);
    void Publish(Texture* texture, int32_t level);
    void Touch(PacLevel& level);
    void Evict(LruNode* node);
    // ReserveMemory; the worker, which cannot wait for the drawing, passes pinned levels by.
    void MakeRoom(int32_t bytes, bool onDrawingThread);
    bool Pinned(const LruNode* node) const { return node->pin == pinGeneration_; }
    // Runs the fence when anything is pinned.
    void FinishDrawing();
    bool IsAlive(const Texture* texture, int32_t slot, uint32_t serial) const;

    int32_t ownBytesThisFrame_ = 0;
    int32_t* bytesThisFrame_ = nullptr;
    Texture* slots_[SlotCount] = {};
    int32_t refCounts_[SlotCount] = {};
    TextureHeap heap_;
    ShadeTableCache shadeTables_;
    LruList lru_;
    uint32_t nextSerial_ = 1;
    uint64_t pinGeneration_ = 1;
    bool anyPinned_ = false;
    const PacLevel* lastPinned_ = nullptr;  // pinned in this generation; drawing thread only
    std::function<void()> drawingFence_;
    std::atomic<int64_t> backgroundLoads_{0};
    std::atomic<bool> loadFailed_{false};
    std::string failedFile_;                 // the file the worker could not read; under the bank lock
    std::unique_ptr<TextureLoader> loader_;  // created last, deleted first
};

// The level a textured polygon is drawn with. `level` < 0 asks for the automatic choice from
// the screen and texture areas of the polygon's triangles (in the order they are drawn);
// `sizeCap` is the largest texture side allowed (the "Object Textures" setting for shapes);
// `dropFactor` (FrameValues) moves the automatic choice up to "Drop Down Textures" coarser.
struct TextureLevelChoice {
    int32_t level = 0;
    int32_t minLevel = 0;
};
TextureLevelChoice ChooseTextureLevel(const Texture& texture, int32_t level, int32_t minLevel,
                                      int32_t faceFlags, const PolyVertex* vertices,
                                      int32_t vertexCount, int32_t sizeCap, float dropFactor);

// Chooses the level and locks it in the bank (GetLevel); null when nothing can be drawn
// (the lock is then not held). Unlock the bank after drawing.
PacLevel* LockTextureLevel(TextBankRamp& bank, Texture* texture, int32_t level, int32_t minLevel,
                           int32_t faceFlags, const PolyVertex* vertices, int32_t vertexCount,
                           int32_t sizeCap, float dropFactor);

// Face flag: a shadow face; without a transparent colour it keeps the coarsest level.
constexpr int32_t FaceFlagShadowLevel = 0x40000;
