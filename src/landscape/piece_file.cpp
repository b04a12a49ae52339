// SPDX-License-Identifier: GPL-3.0-or-later
#include "landscape/piece_file.h"

#include <cmath>
#include <cstring>

#include "core/byte_fields.h"
#include "core/frame_checksum.h"
#include "core/safe_file.h"
#include "landscape/landscape.h"

namespace {

// The first eight bytes of every piece file; ParsePiece rejects any byte string that does not
// start with them.
constexpr char Magic[8] = {'O', 'S', 'T', 'P', 'I', 'E', 'C', 'E'};
// The trailing FNV-1a sum, written low byte first by EncodePiece and read back in the same order
// by ParsePiece.
constexpr size_t ChecksumBytes = 8;
constexpr uint32_t MaxSide = Landscape::GridSize;
// EncodePiece cuts longer slot names to this length, and ParseBody rejects any that are longer.
constexpr size_t MaxSlotName = 31;  // a world file's name record less its end
constexpr size_t MaxShapeName = Shape::NameSize - 1;
constexpr float MaxLift = 100000;  // far beyond any placed shape

// Appends fields to out in little-endian order, so EncodePiece can build the whole file in memory
// before a single write.
class Writer {
public:
    void Bytes(const void* p, size_t n) { out.insert(out.end(), (const uint8_t*)p, (const uint8_t*)p + n); }
    void U8(uint8_t v) { out.push_back(v); }
    void U32(uint32_t v) {
        uint8_t b[4];
        PutUint32(b, v);
        Bytes(b, 4);
    }
    void I16(int16_t v) {
        uint8_t b[2];
        PutInt16(b, v);
        Bytes(b, 2);
    }
    void F32(float v) {
        uint8_t b[4];
        PutFloat(b, v);
        Bytes(b, 4);
    }
    // The length goes into one byte and would wrap above 255, so EncodePiece cuts every name
    // before passing it in.
    void Name(const std::string& s) {
        U8(uint8_t(s.size()));
        Bytes(s.data(), s.size());
    }
    std::vector<uint8_t> out;
};

// Reads fields from a fixed span. Every call returns false without moving when too few bytes are
// left, so a short file fails at its first missing field instead of reading past the end.
class Reader {
public:
    Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
    // at_ only advances after a successful check, so it never passes n_ and the subtraction cannot
    // wrap.
    bool Has(size_t count) const { return n_ - at_ >= count; }
    size_t Left() const { return n_ - at_; }
    bool U8(uint8_t& v) {
        if (!Has(1)) return false;
        v = p_[at_++];
        return true;
    }
    bool U32(uint32_t& v) {
        return Take(4, [&](const uint8_t* b) { v = Uint32At(b); });
    }
    bool I16(int16_t& v) {
        return Take(2, [&](const uint8_t* b) { v = Int16At(b); });
    }
    bool F32(float& v) {
        return Take(4, [&](const uint8_t* b) { v = FloatAt(b); });
    }
    bool Name(std::string& s, size_t maxLength) {
        uint8_t length = 0;
        // The length is checked against maxLength before the bytes are taken; the characters
        // themselves are checked afterwards by SafeName.
        if (!U8(length) || length > maxLength || !Has(length)) return false;
        s.assign((const char*)p_ + at_, length);
        at_ += length;
        return true;
    }

private:
    template <class F>
    bool Take(size_t count, F f) {
        if (!Has(count)) return false;
        f(p_ + at_);
        at_ += count;
        return true;
    }
    const uint8_t* p_;
    size_t n_;
    size_t at_ = 0;
};

// A relative data name of printable characters that does not climb out of the data set.
bool SafeName(const std::string& name) {
    // An empty name passes here; ParseBody rejects empty shape names itself, but slot names may be
    // empty.
    if (name.empty()) return true;
    if (name[0] == '/' || name[0] == '\\') return false;
    for (char c : name)
        if ((unsigned char)c < 0x20 || c == 0x7F) return false;
    // Splits on both separators and rejects a part that is exactly "..": "a/../b" fails on its
    // second part, while "a..b" passes because its only part is the whole name.
    size_t start = 0;
    // The condition is <= so that after a trailing separator the empty last part is still examined
    // before the loop ends.
    while (start <= name.size()) {
        const size_t end = name.find_first_of("/\\", start);
        const std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part == "..") return false;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return true;
}

bool Fail(std::string& problem, const char* text) {
    problem = text;
    return false;
}

// Reads the fields in the order EncodePiece writes them and checks each range as it goes. It stops
// at the first failure, which can leave piece partly filled; ParsePiece clears it.
bool ParseBody(Reader& in, LandRegion& piece, std::string& problem) {
    uint32_t width = 0, depth = 0;
    if (!in.U32(width) || !in.U32(depth)) return Fail(problem, "it is cut short");
    // Capping both sides keeps the vector sizes small: at the largest side of 128 there are 129 *
    // 129 = 16641 heights.
    if (width < 1 || depth < 1 || width > MaxSide || depth > MaxSide) return Fail(problem, "its size is out of range");
    piece.width = int32_t(width);
    piece.depth = int32_t(depth);
    piece.heights.resize(size_t((width + 1) * (depth + 1)));
    for (int16_t& h : piece.heights) {
        if (!in.I16(h)) return Fail(problem, "it is cut short");
        if (h < 0 || h > Landscape::MaxHeight) return Fail(problem, "a height is out of range");
    }
    uint32_t slotCount = 0;
    if (!in.U32(slotCount)) return Fail(problem, "it is cut short");
    if (slotCount < 1 || slotCount > uint32_t(Landscape::TextureSlots)) return Fail(problem, "its texture count is out of range");
    piece.slotNames.resize(slotCount);
    for (std::string& name : piece.slotNames)
        if (!in.Name(name, MaxSlotName) || !SafeName(name)) return Fail(problem, "a texture name is damaged");
    piece.cellSlots.resize(size_t(width * depth));
    for (uint8_t& slot : piece.cellSlots)
        if (!in.U8(slot) || slot >= slotCount) return Fail(problem, "a cell's texture is damaged");
    uint32_t shapeCount = 0;
    if (!in.U32(shapeCount)) return Fail(problem, "it is cut short");
    // Four floats and a length byte, plus at least one name byte because empty shape names fail:
    // 18 bytes.
    constexpr size_t SmallestShape = 4 * 4 + 2;
    // Bounding the count by the bytes left stops a forged count from allocating a huge vector;
    // with 180 bytes left, at most 10 shapes are allowed.
    if (shapeCount > in.Left() / SmallestShape) return Fail(problem, "its shape count is out of range");
    piece.shapes.resize(shapeCount);
    for (RegionShape& s : piece.shapes) {
        if (!in.F32(s.x) || !in.F32(s.z) || !in.F32(s.lift) || !in.F32(s.headingDegrees) ||
            !in.Name(s.name, MaxShapeName))
            return Fail(problem, "it is cut short");
        // The far edges count as inside, so a shape may sit at x == width.
        const bool inside = s.x >= 0 && s.z >= 0 && s.x <= float(width) && s.z <= float(depth);
        const bool sane = std::isfinite(s.lift) && std::fabs(s.lift) <= MaxLift && std::isfinite(s.headingDegrees);
        if (!inside || !sane) return Fail(problem, "a shape's place is damaged");
        if (s.name.empty() || !SafeName(s.name)) return Fail(problem, "a shape's name is damaged");
    }
    // The body must end exactly where the checksum begins.
    if (in.Left() != 0) return Fail(problem, "it has bytes after its end");
    return true;
}

}  // namespace

// Writes the layout described with ParsePiece without checking any ranges. Names are cut to the
// limits the parser accepts, and the checksum covers the magic and the version too.
std::vector<uint8_t> EncodePiece(const LandRegion& piece) {
    Writer w;
    w.Bytes(Magic, sizeof Magic);
    w.U32(PieceFormatVersion);
    w.U32(uint32_t(piece.width));
    w.U32(uint32_t(piece.depth));
    for (int16_t h : piece.heights) w.I16(h);
    w.U32(uint32_t(piece.slotNames.size()));
    for (const std::string& name : piece.slotNames) w.Name(name.substr(0, MaxSlotName));
    w.Bytes(piece.cellSlots.data(), piece.cellSlots.size());
    w.U32(uint32_t(piece.shapes.size()));
    for (const RegionShape& s : piece.shapes) {
        w.F32(s.x);
        w.F32(s.z);
        w.F32(s.lift);
        w.F32(s.headingDegrees);
        w.Name(s.name.substr(0, MaxShapeName));
    }
    const uint64_t sum = Fnv1a64(w.out.data(), w.out.size());
    for (int32_t i = 0; i < 8; ++i) w.U8(uint8_t(sum >> (8 * i)));
    return std::move(w.out);
}

bool ParsePiece(const std::vector<uint8_t>& bytes, LandRegion& piece, std::string& problem) {
    // Cleared first, so a failure never leaves the caller's earlier contents behind.
    piece = {};
    constexpr size_t Header = sizeof Magic + 4;
    if (bytes.size() < Header || memcmp(bytes.data(), Magic, sizeof Magic) != 0)
        return Fail(problem, "it is not a piece file");
    // The version is read before the length and checksum checks, so a newer-format file reports
    // its version rather than damage.
    const uint32_t version = Uint32At(bytes.data() + sizeof Magic);
    if (version > PieceFormatVersion) {
        problem = "it was written by a newer version of the program (piece format " + std::to_string(version) + ")";
        return false;
    }
    if (version < 1) return Fail(problem, "its format version is damaged");
    // The smallest input that can get past this check is the 12-byte header plus the 8-byte
    // checksum; an empty body then fails inside ParseBody.
    if (bytes.size() < Header + ChecksumBytes) return Fail(problem, "it is cut short");
    const size_t bodyEnd = bytes.size() - ChecksumBytes;
    uint64_t stored = 0;
    for (int32_t i = 0; i < 8; ++i) stored |= uint64_t(bytes[bodyEnd + size_t(i)]) << (8 * i);
    if (Fnv1a64(bytes.data(), bodyEnd) != stored) return Fail(problem, "it is damaged (its checksum does not match)");
    // The reader sees only the body: it starts after the magic and version and ends before the
    // checksum.
    Reader in(bytes.data() + Header, bodyEnd - Header);
    if (ParseBody(in, piece, problem)) return true;
    // Drops whatever ParseBody filled in before it failed.
    piece = {};
    return false;
}

bool SavePieceFile(const std::string& path, const LandRegion& piece, std::string& problem) {
    if (WriteFileSafely(path, EncodePiece(piece), problem)) return true;
    problem = "Cannot save piece '" + path + "': " + problem;
    return false;
}

bool LoadPieceFile(const std::string& path, LandRegion& piece, std::string& problem) {
    std::string text;
    if (!ReadWholeFile(path, text)) {
        problem = "Cannot load piece '" + path + "': it cannot be read";
        return false;
    }
    // The text's bytes are copied unchanged into a vector for ParsePiece.
    if (ParsePiece(std::vector<uint8_t>(text.begin(), text.end()), piece, problem)) return true;
    problem = "Cannot load piece '" + path + "': " + problem;
    return false;
}
