/*
 * Reads a PRTL file whole into memory and walks it with a little-endian cursor, in the order
 * header, textures, triangles. The cursor does no bounds checks of its own, so ReadPrtl calls Need
 * before each group it reads. Every problem found (wrong tag or version, bad header or texture,
 * short file, triangle naming a missing texture) ends the read with false and a message in
 * `error`; `scene` may then be partly filled.
 */
#include "prtl_scene.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

class Reader {
public:
    explicit Reader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    bool Need(size_t n) const { return pos_ + n <= bytes_.size(); }
    uint32_t U32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(bytes_[pos_++]) << (8 * i);
        return v;
    }
    uint16_t U16() {
        uint16_t v = uint16_t(bytes_[pos_] | bytes_[pos_ + 1] << 8);
        pos_ += 2;
        return v;
    }
    uint8_t U8() { return bytes_[pos_++]; }
    float F32() {
        uint32_t bits = U32();
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    void Copy(void* out, size_t n) {
        std::memcpy(out, &bytes_[pos_], n);
        pos_ += n;
    }

private:
    const std::vector<uint8_t>& bytes_;
    size_t pos_ = 0;
};

}  // namespace

bool ReadPrtl(const std::string& path, PrtlScene& scene, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Reader r(bytes);
    // The 28 header bytes are the tag, 4 bytes that are skipped, the version, width, height,
    // texture and triangle counts (4 bytes each), three fog bytes and one pad byte.
    if (!r.Need(28) || std::memcmp(bytes.data(), "PRTL", 4) != 0) {
        error = "not a PRTL file";
        return false;
    }
    r.U32();
    if (r.U32() != 1) {
        error = "unknown PRTL version";
        return false;
    }
    scene.width = int(r.U32());
    scene.height = int(r.U32());
    const uint32_t textureCount = r.U32(), triangleCount = r.U32();
    for (int i = 0; i < 3; ++i) scene.fog[i] = r.U8();
    r.U8();
    // The cap of 65536 matches the 16-bit texture numbers that triangles carry.
    if (scene.width <= 0 || scene.height <= 0 || textureCount > 65536) {
        error = "bad PRTL header";
        return false;
    }
    for (uint32_t t = 0; t < textureCount; ++t) {
        PrtlTexture tex;
        // Running out here only stops the loop. The count check after the loop then reports the
        // short file.
        if (!r.Need(4)) break;
        tex.width = r.U16();
        tex.height = r.U16();
        // Both sides must be powers of two from 1 to 4096. Each texture is a 768-byte palette
        // followed by width * height texel bytes.
        const bool pow2 = tex.width > 0 && tex.height > 0 && (tex.width & (tex.width - 1)) == 0 &&
                          (tex.height & (tex.height - 1)) == 0 && tex.width <= 4096 && tex.height <= 4096;
        const size_t size = size_t(tex.width) * tex.height;
        if (!pow2 || !r.Need(768 + size)) {
            error = "bad texture " + std::to_string(t);
            return false;
        }
        r.Copy(tex.palette, 768);
        tex.texels.resize(size);
        r.Copy(tex.texels.data(), size);
        scene.textures.push_back(std::move(tex));
    }
    // Each triangle takes 100 bytes: a 2-byte texture number, level and flags bytes, then three
    // vertices of eight floats.
    if (scene.textures.size() != textureCount || !r.Need(size_t(triangleCount) * 100)) {
        error = "file ends early";
        return false;
    }
    scene.triangles.resize(triangleCount);
    for (auto& tri : scene.triangles) {
        tri.texture = r.U16();
        tri.level = r.U8();
        tri.flags = r.U8();
        for (auto& v : tri.v) {
            v.x = r.F32();
            v.y = r.F32();
            v.q = r.F32();
            v.oow = r.F32();
            v.u = r.F32();
            v.v = r.F32();
            v.intensity = r.F32();
            v.fog = r.F32();
        }
        // The texture number is checked after the whole triangle has been read. The first bad one
        // ends the read, leaving the triangles after it in the resized vector unread.
        if (tri.texture >= textureCount) {
            error = "triangle with a bad texture number";
            return false;
        }
    }
    return true;
}
