// SPDX-License-Identifier: GPL-3.0-or-later
#include "textures/pac_level.h"

#include <cstring>
#include <mutex>

#include "core/file_buffer.h"
#include "core/file_mutex.h"
#include "core/report_error.h"
#include "textures/texture_heap.h"
#include "textures/texture_palette.h"

namespace {
// Masks to one byte; a failed read shows up afterwards in file.failed, not in the value.
int32_t Byte(FileBuffer& file) { return file.ReadByte() & 0xFF; }

int32_t Read16(FileBuffer& file) {
    // The low byte gets a statement of its own since the operands of | may be evaluated in either
    // order. Example: bytes 0x34, 0x12 give 0x1234.
    int32_t low = Byte(file);
    return low | Byte(file) << 8;
}

int32_t Read24(FileBuffer& file) {
    int32_t low = Read16(file);
    return low | Byte(file) << 16;
}

bool WidthInRange(int32_t width) { return width >= 2 && width <= 4096; }
}  // namespace

int DecodePacLevel(FileBuffer& file, uint8_t* destination, int32_t width, int32_t height) {
    const int32_t fileWidth = Read16(file);
    const int32_t fileHeight = Read16(file);
    // A 0 x 0 header is the terminator only when both reads succeeded.
    if (fileWidth == 0 && fileHeight == 0 && !file.failed) return 1;
    // The packed size is skipped; decoding stops by texel count instead.
    Read24(file);
    if (file.failed || !WidthInRange(fileWidth)) return -1;
    // The file is read again for each level; a record that no longer matches the scanned
    // size must not write past the block the level was given.
    if (fileWidth != width || fileHeight != height) return -1;

    uint8_t* out = destination;
    int32_t missing = width * height;
    while (missing > 0) {
        const int32_t g = file.ReadByte();
        if (g < 0) return -1;
        // The low seven bits hold the count minus one, 1 to 128 texels; the top bit picks a run of
        // one value over literal bytes. Example: 0x83 then 0x05 writes four 5s; 0x02 copies the
        // next three bytes.
        const int32_t texels = (g & 0x7F) + 1;
        // A packet longer than the texels still missing is cut to them.
        const int32_t used = texels < missing ? texels : missing;
        if (g >= 0x80) {
            const int32_t value = file.ReadByte();
            if (value < 0) return -1;
            memset(out, value, size_t(used));
        } else {
            // The whole literal packet must lie in the buffer even when only part of it is used;
            // the rest is skipped.
            if (texels > file.size - file.position) {
                file.failed = true;
                return -1;
            }
            memcpy(out, file.data + file.position, size_t(used));
            file.position += texels;
        }
        out += used;
        missing -= used;
    }
    // Something (at least the terminator) must follow a well-formed level.
    if (file.failed || file.position >= file.size) return -1;
    return 0;
}

int PacLevel::ScanHeader(FileBuffer& file, int32_t levelFormat) {
    // Reads only the header and seeks past the texels; Load later decodes them using the size kept
    // here.
    format = levelFormat;
    const int32_t fileWidth = Read16(file);
    const int32_t fileHeight = Read16(file);
    if (fileWidth == 0 && fileHeight == 0 && !file.failed) {
        SetSize(0, 0);
        return 1;
    }
    const int32_t packedSize = Read24(file);
    if (file.failed || !WidthInRange(fileWidth)) {
        SetSize(0, 0);
        data = nullptr;
        return -1;
    }
    SetSize(fileWidth, fileHeight);
    // A size running past the end marks the buffer failed; the next read then fails.
    file.Seek(file.position + packedSize);
    return 0;
}

int PacLevel::SkipLevel(FileBuffer& file) {
    // Unlike ScanHeader this stores nothing and checks no width; it only moves past one record.
    const int32_t w = Read16(file);
    const int32_t h = Read16(file);
    if (file.failed) return -1;
    if (w == 0 && h == 0) return 1;
    const int32_t packedSize = Read24(file);
    if (file.failed) return -1;
    file.Seek(file.position + packedSize);
    return file.failed ? -1 : 0;
}

int PacLevel::Load(FileBuffer& file, TextureHeap& textureHeap, const TexturePalette&) {
    if (width <= 0 || height <= 0) return -1;
    if (!block) {
        // One byte per texel; a block kept from an earlier call is decoded into again.
        block = textureHeap.Allocate(width * height);
        if (!block) {
            Trace("PacLevel::Load out of memory");
            return -1;
        }
        heap = &textureHeap;
    }
    int result;
    {
        std::unique_lock<std::timed_mutex> files(fileMutex, std::try_to_lock);
        result = DecodePacLevel(file, block->address, width, height);
    }
    // On failure the block goes back to the heap, so a failed level holds no memory and can be
    // loaded again.
    if (result != 0) {
        heap->Free(block);
        block = nullptr;
        data = nullptr;
        return -1;
    }
    data = block->address;
    return 0;
}

void PacLevel::Free() {
    // On an unloaded level this only clears the pointers.
    if (block && heap) heap->Free(block);
    block = nullptr;
    data = nullptr;
}
