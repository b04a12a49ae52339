// SPDX-License-Identifier: GPL-3.0-or-later
#include "textures/texture_palette.h"

#include <strings.h>

#include "core/file_buffer.h"

namespace {
// A missing byte reads as 0xFF; the buffer is then marked failed.
int32_t Byte(FileBuffer& file) { return file.ReadByte() & 0xFF; }

// Reads a 16-bit count, low byte first, so it lies between 0 and 65535 and is never negative. For
// example, the bytes 0x10 0x01 give 0x110 = 272, which is above 256, so both callers return 1. If
// both bytes are missing, the count reads as 0xFFFF.
int32_t ReadCount(FileBuffer& file) {
    int32_t low = Byte(file);
    return low | Byte(file) << 8;
}

// Reaching the buffer's end counts as ending early even when the last byte was read without error,
// because a palette must have data after it.
bool PaletteEndedEarly(const FileBuffer& file) {
    return file.failed || file.position >= file.size;
}
}  // namespace

// Deleting a null pointer does nothing, so Clear can run on an empty palette, run twice, or run
// from the destructor after an earlier Clear.
void TexturePalette::Clear() {
    delete[] colours;
    delete[] colour15;
    colours = nullptr;
    colour15 = nullptr;
    count = 0;
    transparentIndex = -1;
}

int ReadPalette(FileBuffer& file, TexturePalette& palette) {
    palette.Clear();
    const int32_t count = ReadCount(file);
    if (file.failed) return -1;
    // A count above 256 returns 1 before anything is allocated, and the palette stays cleared.
    if (count > 256) return 1;
    // Both arrays hold at least one slot, so a count of 0 still leaves both pointers non-null.
    palette.colours = new uint32_t[size_t(count > 0 ? count : 1)];
    palette.colour15 = new uint16_t[size_t(count > 0 ? count : 1)];
    palette.count = count;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t blue = uint32_t(Byte(file));
        const uint32_t green = uint32_t(Byte(file));
        const uint32_t red = uint32_t(Byte(file));
        // The file stores blue, green, red in that order. For example, the bytes 0x10 0x20 0x30
        // become 0x302010.
        palette.colours[i] = blue | green << 8 | red << 16;
        palette.colour15[i] = Colour15(palette.colours[i]);
    }
    // The check runs after the loop, so the palette is filled with 0xFF bytes first and then
    // thrown away.
    if (PaletteEndedEarly(file)) {
        palette.Clear();
        return -1;
    }
    // The loop does not stop at a match, so the last index whose colour equals either key colour
    // becomes the transparent one.
    for (int32_t i = 0; i < count; ++i) {
        if (palette.colours[i] == 0xFF00FF || palette.colours[i] == 0x00FFFF)
            palette.transparentIndex = i;
    }
    return 0;
}

int SkipPalette(FileBuffer& file) {
    const int32_t count = ReadCount(file);
    if (file.failed) return -1;
    if (count > 256) return 1;
    // Each entry is 3 bytes, so 10 colours move the position 30 bytes. A count of 0 seeks to the
    // same position.
    file.Seek(file.position + 3 * count);
    return PaletteEndedEarly(file) ? -1 : 0;
}

// The extension starts at the first '.', so "a.b.paa" has the extension ".b.paa" and comes back
// unchanged, while "TREE.PAA" becomes "TREE.pac".
std::string PacFileName(const std::string& name) {
    const size_t dot = name.find('.');
    if (dot != std::string::npos && strcasecmp(name.c_str() + dot, ".paa") == 0)
        return name.substr(0, dot) + ".pac";
    return name;
}
