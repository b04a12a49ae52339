// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/picture.h"

#include <cstdio>
#include <cstring>

#include "core/file_path.h"

namespace {

// Buffered byte source over an open file; `failed` is sticky once a read came up short.
class ByteReader {
public:
    explicit ByteReader(FILE* file) : file(file) {}

    int Byte() {
        if (next == end && !Refill()) {
            failed = true;
            return -1;
        }
        return *next++;
    }
    // A pixel value, low byte first; -1 when it cannot be read completely.
    int32_t Value() {
        int low = Byte();
        int high = Byte();
        if (low < 0 || high < 0) return -1;
        return low | (high << 8);
    }
    bool Failed() const { return failed; }

private:
    bool Refill() {
        if (failed) return false;
        size_t got = fread(buffer, 1, sizeof buffer, file);
        next = buffer;
        end = buffer + got;
        return got > 0;
    }

    FILE* file;
    uint8_t buffer[65536];
    const uint8_t* next = buffer;
    const uint8_t* end = buffer;
    bool failed = false;
};

struct FileCloser {
    void operator()(FILE* file) const { fclose(file); }
};

// The size of an open file in bytes, or -1 when it cannot be told.
int64_t FileSize(FILE* file) {
    if (fseek(file, 0, SEEK_END) != 0) return -1;
    long size = ftell(file);
    if (size < 0 || fseek(file, 0, SEEK_SET) != 0) return -1;
    return size;
}

// Decodes the runs into `out` (count pixels). A run reaching past the last pixel is cut
// there; what follows the last pixel is never read.
bool DecodeRuns(ByteReader& reader, uint16_t* out, uint64_t count) {
    uint64_t done = 0;
    while (done < count) {
        int control = reader.Byte();
        if (control < 0) return false;
        uint64_t length = uint64_t(control & 0x7F) + 1;
        if (length > count - done) length = count - done;
        if (control < 0x80) {
            for (uint64_t i = 0; i < length; ++i) {
                int32_t value = reader.Value();
                if (value < 0) return false;
                out[done++] = uint16_t(value);
            }
        } else {
            int32_t value = reader.Value();
            if (value < 0) return false;
            for (uint64_t i = 0; i < length; ++i) out[done++] = uint16_t(value);
        }
    }
    return true;
}

}  // namespace

Picture::Picture(const std::string& fileName) {
    std::unique_ptr<FILE, FileCloser> file(OpenDataFile(fileName, "rb"));
    if (!file) {
        status = PictureStatus::CannotOpen;
        return;
    }
    status = PictureStatus::NotLoaded;
    const int64_t fileSize = FileSize(file.get());
    if (fileSize < 4) return;

    auto reader = std::make_unique<ByteReader>(file.get());
    int32_t w = reader->Value();
    int32_t h = reader->Value();
    if (w <= 0 || h <= 0) return;

    // The densest encoding is 128 pixels from 3 bytes; a file that cannot hold the pixels
    // its header claims is rejected before the (up to 8 GB) block is allocated.
    const uint64_t count = uint64_t(w) * uint64_t(h);
    const uint64_t payload = uint64_t(fileSize - 4);
    if (count > (payload / 3 + 1) * 128) return;

    std::unique_ptr<uint16_t[]> block(new uint16_t[count]);
    if (!DecodeRuns(*reader, block.get(), count)) return;

    pixels = std::move(block);
    width = w;
    height = h;
    status = PictureStatus::Loaded;
}

void ConvertPicture555(const uint16_t* src, int srcW, int srcH, const FrameBuffer& frame,
                       const PixelFormat& format) {
    if (!frame.colour || frame.width <= 0 || frame.height <= 0) return;
    if (!src || srcW <= 0 || srcH <= 0) srcW = srcH = 0;
    const int redPos = format.redShift + (format.redMax > 31 ? 1 : 0);
    const int greenPos = format.greenShift + (format.greenMax > 31 ? 1 : 0);
    const int bluePos = format.blueShift + (format.blueMax > 31 ? 1 : 0);

    // Offset of the picture's top-left corner in the frame; negative when it is larger.
    const int left = (frame.width - srcW) / 2;
    const int top = (frame.height - srcH) / 2;
    // Frame columns [x0, x1) are covered by the picture.
    const int x0 = left < 0 ? 0 : left;
    const int x1 = left + srcW < frame.width ? left + srcW : frame.width;

    for (int y = 0; y < frame.height; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(frame.colour) +
                                                size_t(y) * size_t(frame.colourPitch));
        const int sy = y - top;
        if (sy < 0 || sy >= srcH || x0 >= x1) {
            memset(row, 0, size_t(frame.width) * sizeof(uint16_t));
            continue;
        }
        const uint16_t* line = src + size_t(sy) * size_t(srcW);
        for (int x = 0; x < x0; ++x) row[x] = 0;
        for (int x = x0; x < x1; ++x) {
            const uint32_t p = line[x - left];
            row[x] = uint16_t((((p >> 10) & 31) << redPos) | (((p >> 5) & 31) << greenPos) |
                              ((p & 31) << bluePos));
        }
        for (int x = x1; x < frame.width; ++x) row[x] = 0;
    }
}
