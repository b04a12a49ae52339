// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/png_image.h"

#include <png.h>

#include <cstdio>
#include <memory>

#include "core/safe_file.h"

namespace content {
namespace {

// What a read builds up; on the heap, so that a libpng error's jump back leaves nothing
// half-changed on the stack.
struct ReadState {
    // Owned here and closed by the destructor, whether the read ends normally or through
    // ReadError's jump.
    FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<png_bytep> rows;
    std::vector<uint8_t> pixels;
    // ReadError overwrites this; the starting text is what ReadPng reports when libpng's
    // structures cannot be made.
    char message[256] = "not a PNG file";
    ~ReadState() {
        png_destroy_read_struct(&png, &info, nullptr);
        if (file) fclose(file);
    }
};

// Installed as libpng's error function for reads. It copies the message, cut to 255 characters,
// into the ReadState given to png_create_read_struct, then jumps back to the setjmp in Decode,
// which returns false.
void ReadError(png_structp png, png_const_charp message) {
    auto* state = static_cast<ReadState*>(png_get_error_ptr(png));
    snprintf(state->message, sizeof state->message, "%s", message);
    png_longjmp(png, 1);
}

// Warnings are dropped and the read goes on.
void IgnoreWarning(png_structp, png_const_charp) {}

// Sets the transforms: palette to colour unless indices are kept, grey below 8 bits to 8,
// transparency chunks to an alpha channel.
void ChooseLayout(ReadState& s, bool keepIndices, bool& indexed) {
    // Example: a 4-bit palette file with a tRNS chunk, read without keepIndices, is expanded to
    // 8-bit RGBA. With keepIndices, packing spreads the 4-bit indices to one byte a pixel instead.
    const int colourType = png_get_color_type(s.png, s.info);
    const int bitDepth = png_get_bit_depth(s.png, s.info);
    indexed = keepIndices && colourType == PNG_COLOR_TYPE_PALETTE;
    if (indexed) {
        if (bitDepth < 8) png_set_packing(s.png);
        return;
    }
    png_set_expand(s.png);
    if (bitDepth < 8 && colourType != PNG_COLOR_TYPE_PALETTE) png_set_expand_gray_1_2_4_to_8(s.png);
}

// Runs after png_read_end, so chunks stored after the image data are included too; a chunk without
// text gives an empty string.
void TakeTexts(ReadState& s, PngImage& image) {
    png_textp texts = nullptr;
    int count = 0;
    png_get_text(s.png, s.info, &texts, &count);
    for (int i = 0; i < count; ++i)
        image.texts.emplace_back(texts[i].key, texts[i].text ? std::string(texts[i].text, texts[i].text_length) : "");
}

// Packs each entry as 0xRRGGBB, e.g. (255, 128, 0) becomes 0xFF8000.
void TakePalette(ReadState& s, PngImage& image) {
    png_colorp colours = nullptr;
    int count = 0;
    png_get_PLTE(s.png, s.info, &colours, &count);
    for (int i = 0; i < count; ++i)
        image.palette.push_back(uint32_t(colours[i].red) << 16 | uint32_t(colours[i].green) << 8 | colours[i].blue);
}

void TakeSamples(ReadState& s, PngImage& image, bool indexed) {
    // One value per channel per pixel; an indexed read has one channel, so this is one index a
    // pixel.
    const size_t count = size_t(image.width) * size_t(image.height) * size_t(image.channels);
    if (indexed) {
        image.indices.assign(s.pixels.begin(), s.pixels.begin() + ptrdiff_t(count));
        return;
    }
    // 16-bit samples arrive big-endian, two bytes each: bytes 0x12, 0x34 give 0x1234. 8-bit bytes
    // are copied as they are.
    image.samples.resize(count);
    for (size_t i = 0; i < count; ++i)
        image.samples[i] = image.bitDepth == 16 ? uint16_t(s.pixels[2 * i] << 8 | s.pixels[2 * i + 1]) : s.pixels[i];
}

// The libpng part of a read; false (and the problem in state.message) on any error.
bool Decode(ReadState& s, PngImage& image, bool keepIndices) {
    // Every libpng error below lands here through ReadError, with the message already in
    // s.message.
    if (setjmp(png_jmpbuf(s.png))) return false;
    png_init_io(s.png, s.file);
    // A side above MaxPngSide makes png_read_info fail through ReadError.
    png_set_user_limits(s.png, MaxPngSide, MaxPngSide);
    png_read_info(s.png, s.info);
    bool indexed = false;
    ChooseLayout(s, keepIndices, indexed);
    // Lets png_read_image deliver interlaced files as whole rows.
    png_set_interlace_handling(s.png);
    // Applies the chosen transforms to info, so the channels, bit depth and row size read next
    // describe the output, not the file. A 16-bit RGB file gives 3 channels and 6 bytes a pixel.
    png_read_update_info(s.png, s.info);
    image.width = int32_t(png_get_image_width(s.png, s.info));
    image.height = int32_t(png_get_image_height(s.png, s.info));
    image.channels = png_get_channels(s.png, s.info);
    image.bitDepth = png_get_bit_depth(s.png, s.info);
    const size_t rowBytes = png_get_rowbytes(s.png, s.info);
    s.pixels.resize(rowBytes * size_t(image.height));
    s.rows.resize(size_t(image.height));
    // Row pointers into one buffer, top row first, so s.pixels ends up holding all rows back to
    // back.
    for (int32_t y = 0; y < image.height; ++y) s.rows[size_t(y)] = s.pixels.data() + size_t(y) * rowBytes;
    png_read_image(s.png, s.rows.data());
    png_read_end(s.png, s.info);
    TakeTexts(s, image);
    if (indexed) TakePalette(s, image);
    TakeSamples(s, image, indexed);
    return true;
}

using WriteRows = std::vector<std::vector<uint8_t>>;

// The picture as libpng takes it, prepared before the jump point of a write.
struct WriteLayout {
    int32_t width = 0, height = 0;
    int colourType = 0, bitDepth = 0;
    std::vector<png_color> palette;
    std::vector<png_text> texts;
};

// The libpng part of a write into an open file.
bool Encode(FILE* file, const WriteLayout& layout, const WriteRows& rows) {
    // No error functions are given, so libpng's default handler jumps to the setjmp below on an
    // error.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A later libpng error jumps back into this branch, which frees the structures and reports
    // failure. The layout and rows were built before this point.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(layout.width), png_uint_32(layout.height), layout.bitDepth,
                 layout.colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!layout.palette.empty()) png_set_PLTE(png, info, layout.palette.data(), int(layout.palette.size()));
    if (!layout.texts.empty()) png_set_text(png, info, layout.texts.data(), int(layout.texts.size()));
    png_write_info(png, info);
    // Rows are written top first; each must hold width times the bytes of one pixel for the colour
    // type and depth.
    for (const std::vector<uint8_t>& row : rows) png_write_row(png, row.data());
    // With null info, nothing further is written after the image data.
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool WritePng(const std::string& path, int32_t width, int32_t height, int colourType, int bitDepth,
              const WriteRows& rows, const std::vector<uint32_t>* palette, const PngTexts& texts,
              std::string& problem) {
    // The png_text and png_color entries are built here, before Encode sets its jump point.
    WriteLayout layout{width, height, colourType, bitDepth, {}, {}};
    // Each 0xRRGGBB value is split into bytes; png_byte keeps the low 8 bits of each shift, so
    // 0xFF8000 gives (255, 128, 0).
    if (palette)
        for (uint32_t c : *palette) layout.palette.push_back({png_byte(c >> 16), png_byte(c >> 8), png_byte(c)});
    for (const auto& [key, text] : texts) {
        png_text chunk{};
        chunk.compression = PNG_TEXT_COMPRESSION_NONE;
        // png_text's fields are non-const pointers; they point into `texts`, which outlives the
        // write.
        chunk.key = const_cast<char*>(key.c_str());
        chunk.text = const_cast<char*>(text.c_str());
        layout.texts.push_back(chunk);
    }
    // Encode writes into the temporary file, which WriteFileSafely renames onto `path` only when
    // every step succeeded.
    return WriteFileSafely(path, problem, [&](FILE* file) { return Encode(file, layout, rows); });
}

}  // namespace

const std::string* PngImage::Text(const std::string& keyword) const {
    // Linear search; if a keyword repeats, the first one wins.
    for (const auto& [key, text] : texts)
        if (key == keyword) return &text;
    return nullptr;
}

bool ReadPng(const std::string& path, PngImage& image, std::string& problem, bool keepIndices) {
    auto state = std::make_unique<ReadState>();
    state->file = fopen(path.c_str(), "rb");
    // Sets the problem and returns false in one statement.
    if (!state->file) return problem = "cannot open " + path, false;
    // state.get() becomes the error pointer that ReadError reads back.
    state->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, state.get(), ReadError, IgnoreWarning);
    state->info = state->png ? png_create_info_struct(state->png) : nullptr;
    // Cleared first, because TakeTexts and TakePalette append to the image.
    image = PngImage{};
    if (!state->info || !Decode(*state, image, keepIndices)) {
        // Cleared again, so a failed read leaves no partial picture.
        image = PngImage{};
        problem = path + ": " + state->message;
        return false;
    }
    return true;
}

bool WritePngGrey16(const std::string& path, int32_t width, int32_t height, const std::vector<uint16_t>& grey,
                    const PngTexts& texts, std::string& problem) {
    // Two bytes a sample; grey must hold width * height values, row y starting at y * width.
    WriteRows rows(size_t(height), std::vector<uint8_t>(size_t(width) * 2));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const uint16_t value = grey[size_t(y) * size_t(width) + size_t(x)];
            rows[size_t(y)][size_t(2 * x)] = uint8_t(value >> 8);  // PNG samples are big-endian
            rows[size_t(y)][size_t(2 * x + 1)] = uint8_t(value);
        }
    return WritePng(path, width, height, PNG_COLOR_TYPE_GRAY, 16, rows, nullptr, texts, problem);
}

bool WritePngIndexed(const std::string& path, int32_t width, int32_t height, const std::vector<uint8_t>& indices,
                     const std::vector<uint32_t>& palette, const PngTexts& texts, std::string& problem) {
    // One byte a palette index, each row cut from indices at y * width; the file is written at 8
    // bits with the given palette.
    WriteRows rows(static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y)
        rows[size_t(y)].assign(indices.begin() + ptrdiff_t(y) * width, indices.begin() + ptrdiff_t(y + 1) * width);
    return WritePng(path, width, height, PNG_COLOR_TYPE_PALETTE, 8, rows, &palette, texts, problem);
}

bool WritePngRgba8(const std::string& path, int32_t width, int32_t height, const std::vector<uint8_t>& rgba,
                   std::string& problem) {
    // Each row is the width * 4 bytes starting at y * width * 4; no text chunks are written.
    WriteRows rows(static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y)
        rows[size_t(y)].assign(rgba.begin() + ptrdiff_t(y) * width * 4, rgba.begin() + ptrdiff_t(y + 1) * width * 4);
    return WritePng(path, width, height, PNG_COLOR_TYPE_RGB_ALPHA, 8, rows, nullptr, {}, problem);
}

}  // namespace content
