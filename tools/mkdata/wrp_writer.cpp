// SPDX-License-Identifier: GPL-3.0-or-later
#include "mkdata/wrp_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "landscape/world_bytes.h"

namespace wrp {
namespace {

// Writes the low byte first, so 0x1234 becomes the bytes 0x34 then 0x12.
void Put16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

// Little-endian like Put16: the byte for bits 0 to 7 comes first, then 8 to 15, and so on up to
// bits 24 to 31.
void Put32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

// Copies the float's bit pattern into an integer with memcpy rather than a pointer cast, then
// writes those four bytes little-endian.
void PutFloat(std::vector<uint8_t>& out, float value) {
    uint32_t bits;
    memcpy(&bits, &value, 4);
    Put32(out, bits);
}

// The name zero-padded to `size` bytes; it must leave room for its terminator.
void PutName(std::vector<uint8_t>& out, const std::string& name, size_t size) {
    // Longer names are cut to `size` bytes with no terminator. CheckWorld rejects any name that
    // long before anything is encoded.
    for (size_t i = 0; i < size; ++i) out.push_back(i < name.size() ? uint8_t(name[i]) : 0);
}

// Returns false so callers can `return Fail(...)` directly; `error` may be null, and then the
// message is dropped.
bool Fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

// Runs before a single byte is produced, so EncodeWorld never emits a half-built file. Only the
// first broken rule is reported.
bool CheckWorld(const World& world, std::string* error) {
    if (world.heights.size() != size_t(GridSize * GridSize) ||
        world.textureIndex.size() != size_t(GridSize * GridSize))
        return Fail(error, "grid is not 128 x 128");
    for (int16_t h : world.heights)
        if (h < 0 || h > MaxHeight) return Fail(error, "height " + std::to_string(h) + " out of range");
    // The range test comes before `textureNames[t]` so that a negative or too-large index is never
    // used to read the table.
    for (int16_t t : world.textureIndex)
        if (t < 0 || t >= TextureSlots || world.textureNames[t].empty())
            return Fail(error, "cell uses empty texture slot " + std::to_string(t));
    for (const std::string& name : world.textureNames)
        if (name.size() >= TextureNameBytes) return Fail(error, "texture name too long: " + name);
    // An empty name would end the shape list early, because the writer ends that list with an
    // all-zero record.
    for (const PlacedShape& s : world.shapes)
        if (s.name.empty() || s.name.size() >= ShapeNameBytes)
            return Fail(error, "bad shape name '" + s.name + "'");
    for (const Net& net : world.nets) {
        // EndOfNetsName is reserved because PutNets closes the net list with a header of that
        // name, so a net called that would hide all nets after it.
        if (net.name.empty() || net.name.size() >= NetNameBytes || net.name == EndOfNetsName)
            return Fail(error, "bad net name '" + net.name + "'");
        // The reader divides by slopeHeight1 and ends a node list at a width that is not >= 0.
        if (!(net.slopeHeight1 > 0)) return Fail(error, "net slopeHeight1 must be above 0");
        for (const NetNode& node : net.nodes)
            if (!(node.width >= 0)) return Fail(error, "net node width must be >= 0");
    }
    return true;
}

// Writes the four marker bytes, the width and height, then every height converted by
// FileHeightValue, then every texture index, each as 16 bits in grid order.
void PutGrid(std::vector<uint8_t>& out, const World& world) {
    out.insert(out.end(), {'1', 'X', 'Q', 'K'});
    Put32(out, uint32_t(GridSize));
    Put32(out, uint32_t(GridSize));
    for (int16_t h : world.heights) Put16(out, uint16_t(FileHeightValue(h)));
    for (int16_t t : world.textureIndex) Put16(out, uint16_t(t));
}

void PutShape(std::vector<uint8_t>& out, const PlacedShape& shape) {
    PutFloat(out, shape.x);
    PutFloat(out, shape.heightAboveGround);
    PutFloat(out, shape.z);
    PutFloat(out, shape.rotationDegrees);
    PutName(out, shape.name, ShapeNameBytes);
}

void PutNetHeader(std::vector<uint8_t>& out, const std::string& name, int32_t roadType,
                  float slopeWidth1, float slopeWidth0, float slopeHeight1, float textureScale) {
    PutName(out, name, NetNameBytes);
    Put32(out, uint32_t(roadType));
    PutFloat(out, slopeWidth1);
    PutFloat(out, slopeWidth0);
    PutFloat(out, slopeHeight1);
    PutFloat(out, textureScale);
}

void PutNode(std::vector<uint8_t>& out, const NetNode& node) {
    PutFloat(out, node.x);
    PutFloat(out, node.z);
    PutFloat(out, node.outerWidth);
    PutFloat(out, node.width);
    PutFloat(out, node.height);
    PutFloat(out, node.v);
    Put32(out, node.reserved[0]);
    Put32(out, node.reserved[1]);
}

// Each net's nodes are followed by a node whose widths are -1. That is the end mark the reader
// looks for, and it is why CheckWorld requires real widths to be at least 0.
void PutNets(std::vector<uint8_t>& out, const std::vector<Net>& nets) {
    for (const Net& net : nets) {
        PutNetHeader(out, net.name, net.roadType, net.slopeWidth1, net.slopeWidth0,
                     net.slopeHeight1, net.textureScale);
        for (const NetNode& node : net.nodes) PutNode(out, node);
        NetNode terminator;
        terminator.outerWidth = -1;
        terminator.width = -1;
        terminator.height = -1;
        PutNode(out, terminator);
    }
    PutNetHeader(out, EndOfNetsName, 0, 0, 0, 0, 0);
}

}  // namespace

// The program's own conversion, so that the generated heights read back exactly.
int32_t HeightFromFileValue(int16_t value) { return ::HeightFromFileValue(value); }

int16_t FileHeightValue(int32_t height) { return FileValueForHeight(height); }

// Writes in this order: grid, all texture name slots, shape records, an empty record, nets. The
// output goes into a local buffer and moves into `bytes` only on success, so `bytes` is untouched
// on failure. The reserve leaves out the nets.
bool EncodeWorld(const World& world, std::vector<uint8_t>& bytes, std::string* error) {
    if (!CheckWorld(world, error)) return false;
    std::vector<uint8_t> out;
    out.reserve(GridBlockBytes + TextureSlots * TextureNameBytes +
                (world.shapes.size() + 1) * ShapeRecordBytes);
    PutGrid(out, world);
    for (const std::string& name : world.textureNames) PutName(out, name, TextureNameBytes);
    for (const PlacedShape& shape : world.shapes) PutShape(out, shape);
    out.insert(out.end(), ShapeRecordBytes, 0);  // the record with an empty name ends the list
    PutNets(out, world.nets);
    bytes = std::move(out);
    return true;
}

// The whole file is encoded before it is opened, so a failed check creates no file. fclose is also
// checked because buffered data can fail to reach the disk when the file is closed.
bool WriteWorld(const std::string& path, const World& world, std::string* error) {
    std::vector<uint8_t> bytes;
    if (!EncodeWorld(world, bytes, error)) return false;
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return Fail(error, "cannot create " + path);
    const bool written = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    const bool closed = fclose(f) == 0;
    if (!written || !closed) return Fail(error, "cannot write " + path);
    return true;
}

}  // namespace wrp
