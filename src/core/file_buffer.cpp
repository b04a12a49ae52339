// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/file_buffer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/file_path.h"

// The file is read into a fresh block that replaces the old one only after every byte has arrived,
// so a failed load keeps the old contents and `failed` unchanged.
void FileBuffer::Load(const char* fileName) {
    FILE* file = OpenDataFile(fileName, "rb");
    if (!file) return;
    long fileSize = -1;
    if (fseek(file, 0, SEEK_END) == 0) fileSize = ftell(file);
    // A size of zero or less covers both an empty file and an ftell error of -1, and anything
    // above INT32_MAX would not fit `size`.
    if (fileSize <= 0 || fileSize > INT32_MAX || fseek(file, 0, SEEK_SET) != 0) {
        fclose(file);
        return;
    }
    auto* block = static_cast<uint8_t*>(malloc(size_t(fileSize)));
    if (block) {
        if (fread(block, 1, size_t(fileSize), file) == size_t(fileSize)) {
            Free();
            data = block;
            size = int32_t(fileSize);
            position = 0;
            failed = false;
        } else {
            free(block);
        }
    }
    fclose(file);
}

void FileBuffer::Free() {
    free(data);
    data = nullptr;
    size = 0;
    position = 0;
}

int32_t FileBuffer::ReadByte() {
    if (position >= size) {
        failed = true;
        return -1;
    }
    return data[position++];
}

void FileBuffer::Read(void* destination, int32_t n) {
    // The check is n > size - position rather than position + n > size, so a huge n cannot
    // overflow.
    if (n < 0 || n > size - position) {
        failed = true;
        return;
    }
    if (n > 0) memcpy(destination, data + position, size_t(n));
    position += n;
}

int32_t FileBuffer::ReadInt32() {
    // The bytes start as 0xFF, so a read past the end yields -1.
    uint8_t bytes[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    Read(bytes, 4);
    return int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                   uint32_t(bytes[3]) << 24);
}

void FileBuffer::Seek(int32_t offset) {
    // An offset equal to size is accepted: the cursor sits at the end and the next read fails.
    if (offset < 0 || offset > size) {
        failed = true;
        return;
    }
    position = offset;
}
