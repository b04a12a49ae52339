#include "content/picture_file.h"

#include <png.h>

#include <cstdio>

namespace content {
namespace {

// Sides beyond this are not pictures anyone converts for the program, and would only make
// the allocation of a damaged header enormous.
constexpr png_uint_32 MaxSide = 16384;

// The rest of a read once the header is in: the picture as RGBA, or the problem.
std::string FinishRead(png_image& image, const std::string& name, RgbaPicture& picture) {
    if (image.width > MaxSide || image.height > MaxSide) {
        png_image_free(&image);
        return name + " is larger than " + std::to_string(MaxSide) + " pixels a side";
    }
    // Every kind of PNG becomes 8-bit RGBA in the sRGB encoding.
    image.format = PNG_FORMAT_RGBA;
    RgbaPicture result(int(image.width), int(image.height));
    if (!png_image_finish_read(&image, nullptr, result.rgba.data(), 0, nullptr))
        return name + " is a damaged PNG file (" + image.message + ")";
    picture = std::move(result);
    return "";
}

}  // namespace

std::string ReadPngRgba(const std::string& path, RgbaPicture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        FILE* file = fopen(path.c_str(), "rb");
        if (!file) return "cannot open " + path;
        fclose(file);
        return path + " is not a readable PNG file (" + image.message + ")";
    }
    return FinishRead(image, path, picture);
}

std::string ReadPngRgba(const uint8_t* bytes, size_t size, const std::string& name,
                        RgbaPicture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes, size))
        return name + " is not a readable PNG picture (" + image.message + ")";
    return FinishRead(image, name, picture);
}

bool WritePngRgba(const std::string& path, const RgbaPicture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(picture.width);
    image.height = png_uint_32(picture.height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(image, size, 0, picture.rgba.data(), 0, nullptr))
        return false;
    std::vector<uint8_t> bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, picture.rgba.data(), 0, nullptr))
        return false;
    bytes.resize(size);
    return WriteWholeFile(path, bytes);
}

bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::string temp = path + ".tmp";
    FILE* file = fopen(temp.c_str(), "wb");
    if (!file) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = fflush(file) == 0 && ok;
    ok = fclose(file) == 0 && ok;
    if (!ok || rename(temp.c_str(), path.c_str()) != 0) {
        remove(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace content
