// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/prtl_scene.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>

#include "core/byte_fields.h"
#include "core/safe_file.h"

namespace {

// The fixed header: the tag, the version, width, height, texture and triangle counts (six u32),
// then three fog bytes and one pad byte, 28 bytes in all.
constexpr size_t HeaderBytes = 28;
constexpr size_t PaletteBytes = 768;
// Texture number (u16), level and depth bias (a byte each), then three vertices of eight f32 each:
// 4 + 96 = 100 bytes.
constexpr size_t TriangleBytes = 100;
constexpr char FogTag[4] = {'F', 'O', 'G', 'C'};
constexpr size_t FogTrailerBytes = 16;

// Reads fields in order from a byte vector that must outlive the reader. Advance checks no bounds,
// so every read in this file comes after a Need that covers it. Next compares a tag without moving
// past it.
class Reader {
public:
    explicit Reader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    bool Need(size_t n) const { return pos_ + n <= bytes_.size(); }
    bool Next(const char (&tag)[4]) const { return Need(4) && std::memcmp(&bytes_[pos_], tag, 4) == 0; }
    uint32_t U32() { return Uint32At(Advance(4)); }
    uint16_t U16() { return Uint16At(Advance(2)); }
    uint8_t U8() { return *Advance(1); }
    float F32() { return FloatAt(Advance(4)); }
    void Copy(void* out, size_t n) { std::memcpy(out, Advance(n), n); }

private:
    const uint8_t* Advance(size_t n) {
        const uint8_t* p = &bytes_[pos_];
        pos_ += n;
        return p;
    }

    const std::vector<uint8_t>& bytes_;
    size_t pos_ = 0;
};

// Appends fields in order to a growing vector; Take moves the bytes out.
class Writer {
public:
    void U32(uint32_t v) { PutUint32(Grow(4), v); }
    void U16(uint16_t v) { PutInt16(Grow(2), int16_t(v)); }
    void U8(uint8_t v) { *Grow(1) = v; }
    void F32(float v) { PutFloat(Grow(4), v); }
    void Bytes(const void* data, size_t n) { std::memcpy(Grow(n), data, n); }
    std::vector<uint8_t> Take() { return std::move(bytes_); }

private:
    uint8_t* Grow(size_t n) {
        bytes_.resize(bytes_.size() + n);
        return &bytes_[bytes_.size() - n];
    }

    std::vector<uint8_t> bytes_;
};

void ReadVertex(Reader& r, PrtlVertex& v) {
    v.x = r.F32();
    v.y = r.F32();
    v.q = r.F32();
    v.oow = r.F32();
    v.u = r.F32();
    v.v = r.F32();
    v.intensity = r.F32();
    v.fog = r.F32();
}

void WriteVertex(Writer& w, const PrtlVertex& v) {
    for (float f : {v.x, v.y, v.q, v.oow, v.u, v.v, v.intensity, v.fog}) w.F32(f);
}

// Each texture is a u16 width and height, a 768-byte palette and one byte per texel: a 64x32
// texture takes 4 + 768 + 2048 = 2820 bytes. Sides must be powers of two up to 4096. Running out
// before the size fields ends the loop, and the count check below reports it.
bool ReadTextures(Reader& r, uint32_t count, PrtlScene& scene, std::string& error) {
    for (uint32_t t = 0; t < count; ++t) {
        PrtlTexture tex;
        if (!r.Need(4)) break;
        tex.width = r.U16();
        tex.height = r.U16();
        const bool pow2 = tex.width > 0 && tex.height > 0 && (tex.width & (tex.width - 1)) == 0 &&
                          (tex.height & (tex.height - 1)) == 0 && tex.width <= 4096 && tex.height <= 4096;
        const size_t size = size_t(tex.width) * tex.height;
        if (!pow2 || !r.Need(PaletteBytes + size)) {
            error = "bad texture " + std::to_string(t);
            return false;
        }
        r.Copy(tex.palette, PaletteBytes);
        tex.texels.resize(size);
        r.Copy(tex.texels.data(), size);
        scene.textures.push_back(std::move(tex));
    }
    if (scene.textures.size() != count) {
        error = "file ends early";
        return false;
    }
    return true;
}

bool ReadTriangles(Reader& r, uint32_t count, PrtlScene& scene, std::string& error) {
    // The whole block is checked before resizing, so a huge count in a short file is refused
    // without allocating for it.
    if (!r.Need(size_t(count) * TriangleBytes)) {
        error = "file ends early";
        return false;
    }
    scene.triangles.resize(count);
    for (auto& tri : scene.triangles) {
        tri.texture = r.U16();
        tri.level = r.U8();
        // The byte is taken as signed: 255 gives -1.
        tri.depthBias = int8_t(r.U8());
        for (auto& v : tri.v) ReadVertex(r, v);
        // Only the texture number is checked, against the textures already read; level and bias
        // are kept as stored.
        if (tri.texture >= scene.textures.size()) {
            error = "triangle with a bad texture number";
            return false;
        }
    }
    return true;
}

void ReadFogColour(Reader& r, PrtlScene& scene) {
    // The trailer counts only when it directly follows the triangles. Without it the colour comes
    // from the header bytes, so a byte of 128 gives 128 / 255.
    if (r.Need(FogTrailerBytes) && r.Next(FogTag)) {
        r.U32();
        for (float& c : scene.fogColour) c = r.F32();
    } else {
        for (int i = 0; i < 3; ++i) scene.fogColour[i] = scene.fog[i] / 255.0f;
    }
}

uint8_t FogByte(float c) {
    // Clamped to 0..1 and rounded with lrintf: under the default rounding mode, 0.5 gives 127.5
    // and then 128.
    const float clamped = c >= 0.0f ? (c <= 1.0f ? c : 1.0f) : 0.0f;  // NaN gives 0
    return uint8_t(lrintf(clamped * 255.0f));
}

}  // namespace

bool ReadPrtl(const std::string& path, PrtlScene& scene, std::string& error) {
    std::string text;
    if (!ReadWholeFile(path, text)) {
        error = "cannot open " + path;
        return false;
    }
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    Reader r(bytes);
    if (!r.Need(HeaderBytes) || std::memcmp(bytes.data(), "PRTL", 4) != 0) {
        error = "not a PRTL file";
        return false;
    }
    r.U32();
    if (r.U32() != 1) {
        error = "unknown PRTL version";
        return false;
    }
    // A u32 above INT_MAX turns negative in the cast and is refused by the check below.
    scene.width = int(r.U32());
    scene.height = int(r.U32());
    const uint32_t textureCount = r.U32(), triangleCount = r.U32();
    for (int i = 0; i < 3; ++i) scene.fog[i] = r.U8();
    r.U8();
    // 65536 is the most textures a u16 texture number can address.
    if (scene.width <= 0 || scene.height <= 0 || textureCount > 65536) {
        error = "bad PRTL header";
        return false;
    }
    if (!ReadTextures(r, textureCount, scene, error) || !ReadTriangles(r, triangleCount, scene, error))
        return false;
    ReadFogColour(r, scene);
    return true;
}

std::vector<uint8_t> EncodePrtl(const PrtlScene& scene) {
    Writer w;
    w.Bytes("PRTL", 4);
    w.U32(1);
    w.U32(uint32_t(scene.width));
    w.U32(uint32_t(scene.height));
    w.U32(uint32_t(scene.textures.size()));
    w.U32(uint32_t(scene.triangles.size()));
    // The header bytes are rounded from fogColour; scene.fog is not used when writing.
    for (float c : scene.fogColour) w.U8(FogByte(c));
    w.U8(0);
    for (const PrtlTexture& tex : scene.textures) {
        w.U16(uint16_t(tex.width));
        w.U16(uint16_t(tex.height));
        w.Bytes(tex.palette, PaletteBytes);
        w.Bytes(tex.texels.data(), tex.texels.size());
    }
    for (const PrtlTriangle& tri : scene.triangles) {
        w.U16(tri.texture);
        w.U8(tri.level);
        w.U8(uint8_t(tri.depthBias));
        for (const PrtlVertex& v : tri.v) WriteVertex(w, v);
    }
    // The trailer is always written, and ReadFogColour takes the exact colour back from it.
    w.Bytes(FogTag, 4);
    for (float c : scene.fogColour) w.F32(c);
    return w.Take();
}

bool WritePrtl(const std::string& path, const PrtlScene& scene, std::string& error) {
    const std::vector<uint8_t> bytes = EncodePrtl(scene);
    // errno is cleared so that a value left over from earlier calls is not reported. A stream need
    // not set it, hence the fallback message.
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closing is checked too, because buffered bytes may fail to reach the file only at that
    // point.
    if (out) out.close();
    if (!out) {
        error = errno ? std::strerror(errno) : "write failed";
        return false;
    }
    return true;
}
