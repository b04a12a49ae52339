// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>

// A whole file in memory with a bounds-checked little-endian cursor. `failed` is sticky:
// set when loading did not succeed or a read ran past the end.
struct FileBuffer {
    uint8_t* data = nullptr;
    int32_t size = 0;
    int32_t position = 0;
    bool failed = true;

    FileBuffer() = default;
    FileBuffer(const FileBuffer&) = delete;
    FileBuffer& operator=(const FileBuffer&) = delete;
    ~FileBuffer() { Free(); }

    // Reads the whole file (name as the program gives it, see OpenDataFile). On any failure
    // nothing changes. An empty file counts as a failure.
    void Load(const char* fileName);
    void Free();

    int32_t ReadByte();                       // -1 and failed at the end
    void Read(void* destination, int32_t n);  // all n bytes or nothing (failed)
    int32_t ReadInt32();
    void Seek(int32_t offset);
};
