// A small reader of world files for the map: it checks every size against the file.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "world_map.h"

namespace {

constexpr int32_t Grid = MapWorld::GridSize;
// The block is a 12-byte header followed by two 16-bit values per grid cell: first all the
// heights, then all the texture indices.
constexpr size_t GridBlockBytes = 12 + 4 * Grid * Grid;
constexpr size_t TextureNameBytes = 32;
constexpr int32_t TextureSlots = 256;
constexpr size_t ShapeRecordBytes = 64;
constexpr size_t NetHeaderBytes = 64;
constexpr size_t NetNameBytes = 44;
constexpr size_t NetNodeBytes = 32;

// The cursor reads at offsets from at and holds a reference, so the byte vector must outlive it.
// Callers check Has before every read.
struct Cursor {
    const std::vector<uint8_t>& bytes;
    size_t at = 0;
    bool Has(size_t n) const { return at + n <= bytes.size(); }
    uint32_t U32(size_t offset) const {
        uint32_t v = 0;
        // The value is little-endian and the loop starts from the highest byte, so bytes 01 02 03
        // 04 give 0x04030201.
        for (int i = 3; i >= 0; --i) v = v << 8 | bytes[at + offset + size_t(i)];
        return v;
    }
    // Two bytes are read little-endian and taken as signed, so FF FF gives -1.
    int16_t I16(size_t offset) const { return int16_t(bytes[at + offset] | bytes[at + offset + 1] << 8); }
    float F32(size_t offset) const {
        const uint32_t bits = U32(offset);
        float v;
        memcpy(&v, &bits, 4);
        return v;
    }
    std::string Name(size_t offset, size_t size) const {
        const char* p = reinterpret_cast<const char*>(&bytes[at + offset]);
        // strnlen stops at the first zero or after size bytes, so a field filled to its end with
        // no terminator still gives a bounded name.
        return std::string(p, strnlen(p, size));
    }
};

bool ReadGrid(Cursor& c, MapWorld& world, std::string& error) {
    // The block must fit in the file, start with the four-character tag, and give the grid size as
    // both width and height.
    if (!c.Has(GridBlockBytes) || c.Name(0, 4) != "1XQK" || c.U32(4) != uint32_t(Grid) || c.U32(8) != uint32_t(Grid)) {
        error = "not a 128 x 128 world file";
        return false;
    }
    world.heights.resize(Grid * Grid);
    world.textureIndex.resize(Grid * Grid);
    for (size_t i = 0; i < size_t(Grid * Grid); ++i) {
        // Each height is scaled by 0.045, clamped at 0, and its fraction dropped: a stored 1000
        // gives 45, and -200 gives 0.
        world.heights[i] = int32_t(std::trunc(std::fmax(float(c.I16(12 + 2 * i)) * 0.045f, 0.0f)));
        world.textureIndex[i] = c.I16(12 + 2 * size_t(Grid * Grid) + 2 * i);
    }
    c.at += GridBlockBytes;
    return true;
}

bool ReadShapes(Cursor& c, MapWorld& world, std::string& error) {
    while (c.Has(ShapeRecordBytes)) {
        // Each record holds two floats at offsets 0 and 8 and a name of up to 48 bytes starting at
        // offset 16.
        MapShape shape{c.F32(0), c.F32(8), c.Name(16, 48)};
        c.at += ShapeRecordBytes;
        // A record with an empty name ends the list. It has already been stepped over, so the nets
        // start right after it.
        if (shape.name.empty()) return true;
        world.shapes.push_back(shape);
    }
    error = "the placed shapes run to the end of the file";
    return false;
}

bool ReadNets(Cursor& c, MapWorld& world, std::string& error) {
    while (c.Has(NetHeaderBytes)) {
        MapNet net;
        net.name = c.Name(0, NetNameBytes);
        // The header holds a 44-byte name, then the road type as a 32-bit value at offset 44.
        net.roadType = int32_t(c.U32(44));
        c.at += NetHeaderBytes;
        if (net.name == "EndOfNets") return true;
        for (;;) {
            if (!c.Has(NetNodeBytes)) {
                error = "a road net is cut short";
                return false;
            }
            const float width = c.F32(12);
            // A negative width ends the net's nodes, and !(width >= 0) catches NaN as well.
            if (!(width >= 0)) break;
            net.x.push_back(c.F32(0));
            net.z.push_back(c.F32(4));
            net.width.push_back(width);
            c.at += NetNodeBytes;
        }
        // This steps over the end node, which the break left unconsumed.
        c.at += NetNodeBytes;
        world.nets.push_back(net);
    }
    error = "the road nets have no end record";
    return false;
}

}  // namespace

bool ReadMapWorld(const std::string& path, MapWorld& world, std::string& error) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) {
        error = "cannot open " + path;
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    // The whole file is read in 64 KiB chunks until fread returns nothing.
    for (size_t n; (n = fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
    fclose(f);
    Cursor c{bytes};
    if (!ReadGrid(c, world, error)) return false;
    // 256 slots of 32 bytes follow the grid. Every slot is kept, empty ones as empty names, so
    // positions in the list match slot numbers.
    if (!c.Has(TextureSlots * TextureNameBytes)) {
        error = "the texture names are cut short";
        return false;
    }
    world.textureNames.clear();
    for (int32_t i = 0; i < TextureSlots; ++i) world.textureNames.push_back(c.Name(size_t(i) * TextureNameBytes, TextureNameBytes));
    c.at += TextureSlots * TextureNameBytes;
    // The shape list must end before the nets begin, and the first failure's message stays in
    // error.
    return ReadShapes(c, world, error) && ReadNets(c, world, error);
}
