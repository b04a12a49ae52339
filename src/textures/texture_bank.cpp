// SPDX-License-Identifier: GPL-3.0-or-later
#include "textures/texture_bank.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>
#include <string>

#include "core/file_buffer.h"
#include "core/file_mutex.h"
#include "core/report_error.h"
#include "core/settings.h"

namespace {
// The per-frame counter never wraps, however many large levels one frame loads.
void AddBytes(int32_t& counter, int32_t bytes) {
    // Example: a counter at INT32_MAX - 10 plus 65536 bytes stays at INT32_MAX.
    counter = counter > INT32_MAX - bytes ? INT32_MAX : counter + bytes;
}

// Reads a texture's file again for one of its levels, up to its first level; false when it
// cannot be read again or its palette is unreadable.
bool ReopenAtLevels(FileBuffer& file, const char* name) {
    // Leaves the position at the first level's header, where SkipLevel and Load expect it.
    file.Load(name);
    return !file.failed && SkipPalette(file) == 0;
}

// On the main thread such a file ends the program, as at the first load.
void ReopenOrReport(FileBuffer& file, const char* name) {
    if (!ReopenAtLevels(file, name)) ReportError("Cannot load texture %s.", name);
}
}  // namespace

// ---- Texture ------------------------------------------------------------------------------

Texture::Texture(TextBankRamp* owner, int32_t slotIndex, uint32_t serialNumber)
    : bank(owner), slot(slotIndex), serial(serialNumber) {}

Texture::~Texture() = default;

int Texture::LoadLevelNow(int32_t level) {
    if (level < 0 || level >= levelCount) return -1;
    // The lock is held across the reservation and the load so that the worker cannot publish the
    // same level in between.
    std::lock_guard<TextureLoader> hold(bank->Loader());
    // A present level is not read again: a second list node would outlive the texture.
    if (levels[level].block) return 0;
    // One byte per texel; room is made as on the drawing thread, pinned levels included once their
    // drawing is finished.
    bank->ReserveMemory(levels[level].width * levels[level].height);
    return bank->LoadLevelLocked(this, level);
}

bool Texture::IsTranslucent() const { return false; }

const char* Texture::Name() const { return name; }

void Texture::RequestLevel(int32_t level) {
    // Checked against MaxLevels, not levelCount; LoadQueuedLevel drops levels the texture does not
    // have.
    if (level < 0 || level >= MaxLevels) return;
    std::lock_guard<TextureLoader> hold(bank->Loader());
    // A level already marked requested is not queued a second time.
    if (!requested[level]) bank->Loader().Enqueue(this, level);
}

void Texture::CancelRequest(int32_t level) {
    if (level < 0 || level >= MaxLevels) return;
    std::lock_guard<TextureLoader> hold(bank->Loader());
    if (requested[level]) bank->Loader().Cancel(this, level);
}

// ---- LruList ------------------------------------------------------------------------------

LruList::~LruList() {
    while (First() != End()) Remove(First());
}

// New nodes go to the back, the most recently used end; eviction starts from First.
LruNode* LruList::Add(Texture* texture, int32_t level) {
    auto* node = new LruNode{texture, level, nullptr, nullptr};
    Append(node);
    return node;
}

void LruList::Remove(LruNode* node) {
    Unlink(node);
    delete node;
}

// Touching keeps recently drawn levels away from the front, where MakeRoom evicts first.
void LruList::Touch(LruNode* node) {
    if (node == end_.prev) return;
    Unlink(node);
    Append(node);
}

// Append sets both links of every node, so Unlink needs no null checks.
void LruList::Unlink(LruNode* node) {
    node->prev->next = node->next;
    node->next->prev = node->prev;
}

void LruList::Append(LruNode* node) {
    node->prev = end_.prev;
    node->next = &end_;
    end_.prev->next = node;
    end_.prev = node;
}

// ---- TextBankRamp -------------------------------------------------------------------------

TextBankRamp::TextBankRamp(int32_t* bytesThisFrame, const PixelFormat& format)
    : TextBankRamp(bytesThisFrame, format,
                   size_t(settings.textureHeapMB > 0 ? settings.textureHeapMB : 0) * 1048576u) {}

TextBankRamp::TextBankRamp(int32_t* bytesThisFrame, const PixelFormat& format, size_t heapBytes)
    : heap_(heapBytes), shadeTables_(format) {
    // A null pointer gives the bank a counter of its own, so BytesThisFrame always has one.
    bytesThisFrame_ = bytesThisFrame ? bytesThisFrame : &ownBytesThisFrame_;
    loader_ = std::make_unique<TextureLoader>(*this);
}

TextBankRamp::~TextBankRamp() {
    // The worker ends first so that no background load can touch a deleted texture; the
    // loader itself stays until then, since a finishing load takes its lock.
    loader_->Stop();
    // Textures are deleted whatever their reference counts.
    for (int32_t i = 0; i < SlotCount; ++i) {
        if (slots_[i]) {
            DeleteTexture(slots_[i]);
            slots_[i] = nullptr;
            refCounts_[i] = 0;
        }
    }
}

Texture* TextBankRamp::Load(const char* requestedName) {
    if (!requestedName) return nullptr;
    std::lock_guard<TextureLoader> hold(*loader_);
    // A name already loaded gives the same texture with one more reference.
    for (int32_t i = 0; i < SlotCount; ++i) {
        if (slots_[i] && strcmp(slots_[i]->name, requestedName) == 0) {
            ++refCounts_[i];
            return slots_[i];
        }
    }
    int32_t slot = 0;
    while (slot < SlotCount && slots_[slot]) ++slot;
    // With every slot taken the result is null, not an error.
    if (slot == SlotCount) return nullptr;

    const std::string fileName = PacFileName(requestedName);
    // A longer name would be cut and could name another file.
    if (fileName.size() > size_t(TextureNameMax))
        ReportError("Cannot load texture %s.", fileName.c_str());

    // Each new texture gets the next serial, so a later texture in the same slot, even at the same
    // address, fails IsAlive for a request made for the old one.
    auto texture = std::unique_ptr<Texture>(new Texture(this, slot, nextSerial_++));
    memcpy(texture->name, fileName.c_str(), fileName.size() + 1);

    FileBuffer file;
    file.Load(texture->name);
    if (file.failed || ReadPalette(file, texture->palette) != 0)
        ReportError("Cannot load texture %s.", texture->name);
    int32_t count = 0;
    // Only headers are read here; each ScanHeader seeks past its level's packed texels, so no
    // texels are loaded until a level is asked for.
    for (; count < Texture::MaxLevels; ++count) {
        PacLevel& level = texture->levels[count];
        const int result = level.ScanHeader(file, 0);
        if (result < 0) ReportError("Cannot load texture %s.", texture->name);
        // The terminator, or a level narrower or shorter than 2 texels, ends the list; that level
        // is reset and not counted. Example: levels 8 x 8, 4 x 4, 2 x 2, 1 x 1 give levelCount 3.
        if (result == 1 || level.width < 2 || level.height < 2) {
            level = PacLevel{};
            break;
        }
    }
    texture->levelCount = count;

    texture->ramp = FindOrMakeRamp(texture->palette);
    for (int32_t i = 0; i < count; ++i) {
        // Every level shares the palette's transparent index, the ramp's shade rows and the bank's
        // heap, which Load and Free use.
        texture->levels[i].transparentIndex = texture->palette.transparentIndex;
        texture->levels[i].shadeRows = texture->ramp->rows->data();
        texture->levels[i].heap = &heap_;
    }
    slots_[slot] = texture.release();
    refCounts_[slot] = 1;
    return slots_[slot];
}

ShadeRamp* TextBankRamp::FindOrMakeRamp(const TexturePalette& palette) {
    for (Texture* other : slots_) {
        if (!other || !other->ramp) continue;
        ShadeRamp* ramp = other->ramp;
        // A ramp is shared when its first palette.count colours match, even if it holds more.
        if (ramp->count >= palette.count &&
            memcmp(ramp->colours, palette.colours, sizeof(uint32_t) * size_t(palette.count)) == 0) {
            ++ramp->refCount;
            return ramp;
        }
    }
    auto* ramp = new ShadeRamp;
    ramp->count = palette.count;
    for (int32_t i = 0; i < palette.count; ++i) {
        ramp->colours[i] = palette.colours[i];
        ramp->tables[i] = shadeTables_.TableFor(palette.colour15[i]);
    }
    // Indices the palette does not have use colour 0's table, so damaged texels never
    // reach an undefined table.
    const uint16_t* fallback = palette.count > 0 ? ramp->tables[0] : shadeTables_.TableFor(0);
    for (int32_t i = palette.count; i < 256; ++i) ramp->tables[i] = fallback;
    BuildShadeRows(ramp->tables, ramp->rows->data());
    ramp->refCount = 1;
    return ramp;
}

void TextBankRamp::ReleaseRamp(ShadeRamp* ramp) {
    // The last texture to release a ramp deletes it.
    if (ramp && --ramp->refCount <= 0) delete ramp;
}

int32_t TextBankRamp::AddRef(int32_t slot) {
    std::lock_guard<TextureLoader> hold(*loader_);
    // An invalid or empty slot is returned unchanged with no count taken.
    if (slot >= 0 && slot < SlotCount && slots_[slot]) ++refCounts_[slot];
    return slot;
}

void TextBankRamp::Release(int32_t slot) {
    std::lock_guard<TextureLoader> hold(*loader_);
    if (slot < 0 || slot >= SlotCount || !slots_[slot]) return;
    // The texture goes when its last reference is released.
    if (--refCounts_[slot] > 0) return;
    DeleteTexture(slots_[slot]);
    slots_[slot] = nullptr;
    refCounts_[slot] = 0;
}

void TextBankRamp::DeleteTexture(Texture* texture) {
    // A pinned level may still be read by drawing in progress, so that drawing is finished before
    // anything is freed.
    for (const PacLevel& level : texture->levels)
        if (level.lruNode && Pinned(static_cast<const LruNode*>(level.lruNode))) FinishDrawing();
    // Queued requests would otherwise reach the worker with a deleted texture.
    loader_->CancelAll(texture);
    ReleaseRamp(texture->ramp);
    texture->ramp = nullptr;
    // Every level up to MaxLevels is visited, not only the first levelCount.
    for (int32_t i = Texture::MaxLevels - 1; i >= 0; --i) {
        PacLevel& level = texture->levels[i];
        if (level.lruNode) {
            lru_.Remove(static_cast<LruNode*>(level.lruNode));
            level.lruNode = nullptr;
        }
        level.Free();
    }
    texture->palette.Clear();
    delete texture;
}

bool TextBankRamp::IsAlive(const Texture* texture, int32_t slot, uint32_t serial) const {
    return slot >= 0 && slot < SlotCount && slots_[slot] == texture && texture->serial == serial;
}

void TextBankRamp::Publish(Texture* texture, int32_t level) {
    // Callers set the level's block first; LoadLevelNow and LoadQueuedLevel check block so a level
    // gets a single node.
    texture->levels[level].lruNode = lru_.Add(texture, level);
}

void TextBankRamp::Touch(PacLevel& level) {
    if (level.lruNode) lru_.Touch(static_cast<LruNode*>(level.lruNode));
}

void TextBankRamp::Evict(LruNode* node) {
    // Only the texels go; the level keeps its size and can be loaded again.
    PacLevel& level = node->texture->levels[node->level];
    level.Free();
    level.lruNode = nullptr;
    lru_.Remove(node);
}

void TextBankRamp::ReserveMemory(int32_t bytes) { MakeRoom(bytes, true); }

void TextBankRamp::MakeRoom(int32_t bytes, bool onDrawingThread) {
    std::lock_guard<TextureLoader> hold(*loader_);
    // Eviction runs from the least recently used node until the largest free block holds the
    // request; a 256 x 256 level needs 65536 bytes in one block.
    LruNode* node = lru_.First();
    while (heap_.LargestFree() < bytes) {
        // Off the drawing thread pinned levels are passed over rather than waited for.
        if (!onDrawingThread)
            while (node != lru_.End() && Pinned(node)) node = node->next;
        if (node == lru_.End()) {
            // The caller's allocation may still fail after this.
            Trace("TextBankRamp::ReserveMemory has nothing to release.");
            return;
        }
        // The same level goes as without pins, once the drawing that reads it is done.
        if (Pinned(node)) FinishDrawing();
        // The next node is taken before Evict deletes this one.
        LruNode* next = node->next;
        Evict(node);
        node = next;
    }
}

void TextBankRamp::SetDrawingFence(std::function<void()> fence) {
    std::lock_guard<TextureLoader> hold(*loader_);
    drawingFence_ = std::move(fence);
}

void TextBankRamp::PinLevel(const PacLevel& level) {
    // Triangles in a row mostly share their level, and a pinned level stays pinned (and in
    // place) until UnpinLevels: no need to take the lock again for it.
    if (&level == lastPinned_) return;
    std::lock_guard<TextureLoader> hold(*loader_);
    // A level that is not loaded has no node and nothing to pin.
    if (!level.lruNode) return;
    // The node keeps the generation current at pinning; UnpinLevels moves the generation on
    // instead of clearing each node.
    static_cast<LruNode*>(level.lruNode)->pin = pinGeneration_;
    anyPinned_ = true;
    lastPinned_ = &level;
}

void TextBankRamp::UnpinLevels() {
    std::lock_guard<TextureLoader> hold(*loader_);
    ++pinGeneration_;
    anyPinned_ = false;
    lastPinned_ = nullptr;
}

bool TextBankRamp::IsPinned(const PacLevel& level) {
    std::lock_guard<TextureLoader> hold(*loader_);
    return level.lruNode && Pinned(static_cast<const LruNode*>(level.lruNode));
}

void TextBankRamp::FinishDrawing() {
    // With nothing pinned there is no drawing to wait for, and the fence is not called.
    if (!anyPinned_) return;
    if (drawingFence_) drawingFence_();
    UnpinLevels();
}

int TextBankRamp::LoadLevelLocked(Texture* texture, int32_t level) {
    FileBuffer file;
    // The caller holds the bank lock; an unreadable file ends the program, a damaged level returns
    // -1 with nothing published.
    ReopenOrReport(file, texture->name);
    for (int32_t i = 0; i < level; ++i)
        if (PacLevel{}.SkipLevel(file) != 0) return -1;
    if (texture->levels[level].Load(file, heap_, texture->palette) != 0) return -1;
    Publish(texture, level);
    return 0;
}

void TextBankRamp::LoadQueuedLevel(Texture* texture, int32_t slot, uint32_t serial,
                                   int32_t level) {
    std::string name;
    int32_t width = 0, height = 0;
    HeapBlock* block = nullptr;
    {
        std::lock_guard<TextureLoader> hold(*loader_);
        // Nothing is done for a deleted texture, a level it lacks, or a level already loaded.
        if (!IsAlive(texture, slot, serial) || level < 0 || level >= texture->levelCount ||
            texture->levels[level].block)
            return;
        width = texture->levels[level].width;
        height = texture->levels[level].height;
        // Passing false keeps this thread from waiting on drawing; pinned levels stay.
        MakeRoom(width * height, false);
        block = heap_.Allocate(width * height);
        if (!block) {
            Trace("PacLevel::Load out of memory");
            return;
        }
        // The name is copied because the texture may be deleted once the lock is released.
        name = texture->name;
    }
    // Counts every load that got a block, including ones that fail later.
    backgroundLoads_.fetch_add(1);

    // The block is not published yet, so it is read and filled without the bank lock.
    FileBuffer file;
    if (!ReopenAtLevels(file, name.c_str())) {
        std::lock_guard<TextureLoader> hold(*loader_);
        heap_.Free(block);
        // The error is left for ReportLoadFailure, which raises it on the main thread.
        failedFile_ = name;
        loadFailed_.store(true);
        return;
    }
    int result = 0;
    for (int32_t i = 0; i < level && result == 0; ++i)
        if (PacLevel{}.SkipLevel(file) != 0) result = -1;
    if (result == 0) {
        std::unique_lock<std::timed_mutex> files(fileMutex, std::try_to_lock);
        result = DecodePacLevel(file, block->address, width, height);
    }

    std::lock_guard<TextureLoader> hold(*loader_);
    // Checked again because the texture or the level may have changed while the lock was released.
    if (result != 0 || !IsAlive(texture, slot, serial) || texture->levels[level].block) {
        heap_.Free(block);  // failed, deleted meanwhile, or loaded by the drawing thread
        return;
    }
    PacLevel& target = texture->levels[level];
    target.heap = &heap_;
    target.block = block;
    target.data = block->address;
    Publish(texture, level);
}

void TextBankRamp::ReportLoadFailure() {
    // An atomic check first; the name is copied under the lock and the error raised after
    // releasing it.
    if (!loadFailed_.load()) return;
    std::string name;
    {
        std::lock_guard<TextureLoader> hold(*loader_);
        name = failedFile_;
    }
    ReportError("Cannot load texture %s.", name.c_str());
}

PacLevel* TextBankRamp::GetLevel(Texture* texture, int32_t level, int32_t minLevel) {
    // Locked by hand, not by a guard: a non-null result keeps the lock held until the caller's
    // Unlock, once the texels have been read; a null result leaves it released.
    loader_->Lock();
    if (!texture || level < 0 || level >= texture->levelCount) {
        loader_->Unlock();
        return nullptr;
    }
    if (minLevel < 0) minLevel = 0;
    // A finer level that is already present wins.
    for (int32_t i = minLevel; i < level; ++i) {
        if (texture->levels[i].block) {
            Touch(texture->levels[i]);
            return &texture->levels[i];
        }
    }
    PacLevel& wanted = texture->levels[level];
    if (wanted.block) {
        Touch(wanted);
        return &wanted;
    }
    const int32_t bytes = wanted.width * wanted.height;
    PacLevel* substitute = nullptr;
    for (int32_t i = level + 1; i < texture->levelCount && !substitute; ++i)
        if (texture->levels[i].block) substitute = &texture->levels[i];
    for (int32_t i = level - 1; i >= 0 && !substitute; --i)
        if (texture->levels[i].block) substitute = &texture->levels[i];

    int32_t& spent = BytesThisFrame();
    if (substitute) {
        // Queued for the worker while the frame's budget allows; the first request of a frame
        // always passes. Example: with nothing spent, a 512 x 512 level (262144 bytes) is queued
        // even if that exceeds the budget.
        if (int64_t(bytes) + spent <= FrameBudgetBytes || spent == 0) {
            texture->RequestLevel(level);
            AddBytes(spent, bytes);
        }
        Touch(*substitute);
        return substitute;
    }
    ReserveMemory(bytes);
    if (texture->requested[level]) texture->CancelRequest(level);
    if (LoadLevelLocked(texture, level) != 0) {
        loader_->Unlock();
        return nullptr;
    }
    // Counted whether or not it exceeds the budget.
    AddBytes(spent, bytes);
    return &wanted;
}

// Releases the lock that a successful GetLevel left held.
void TextBankRamp::Unlock() { loader_->Unlock(); }

void TextBankRamp::PreloadSmallLevels() {
    std::lock_guard<TextureLoader> hold(*loader_);
    for (Texture* texture : slots_) {
        if (!texture) continue;
        FileBuffer file;
        ReopenOrReport(file, texture->name);
        for (int32_t i = 0; i < texture->levelCount; ++i) {
            PacLevel& level = texture->levels[i];
            // Levels already loaded or larger than PreloadMaxSide on either side are skipped over,
            // keeping the file position at the next record.
            if (level.block || level.width > PreloadMaxSide || level.height > PreloadMaxSide) {
                if (PacLevel{}.SkipLevel(file) != 0) break;
                continue;
            }
            ReserveMemory(level.width * level.height);
            // A failure ends this texture's preload; its remaining levels load on demand.
            if (level.Load(file, heap_, texture->palette) != 0) break;
            Publish(texture, i);
        }
    }
}

void TextBankRamp::SetFogColor(const float rgba[4]) {
    std::lock_guard<TextureLoader> hold(*loader_);
    FinishDrawing();  // the tables are rebuilt in place
    shadeTables_.SetFogColor(rgba);
    std::vector<ShadeRamp*> rebuilt;  // a ramp shared by several textures is built once
    for (Texture* texture : slots_) {
        if (!texture || !texture->ramp) continue;
        if (std::find(rebuilt.begin(), rebuilt.end(), texture->ramp) != rebuilt.end()) continue;
        BuildShadeRows(texture->ramp->tables, texture->ramp->rows->data());
        rebuilt.push_back(texture->ramp);
    }
}

Texture* TextBankRamp::SlotTexture(int32_t slot) {
    std::lock_guard<TextureLoader> hold(*loader_);
    // Out-of-range slots give null here, and 0 in RefCount.
    return slot >= 0 && slot < SlotCount ? slots_[slot] : nullptr;
}

int32_t TextBankRamp::RefCount(int32_t slot) {
    std::lock_guard<TextureLoader> hold(*loader_);
    return slot >= 0 && slot < SlotCount ? refCounts_[slot] : 0;
}

std::vector<std::pair<const Texture*, int32_t>> TextBankRamp::LruOrder() {
    std::lock_guard<TextureLoader> hold(*loader_);
    std::vector<std::pair<const Texture*, int32_t>> order;
    // Front to back: least recently used first, the order MakeRoom evicts in.
    for (const LruNode* n = lru_.First(); n != lru_.End(); n = n->next) order.emplace_back(n->texture, n->level);
    return order;
}
