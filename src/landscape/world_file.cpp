// SPDX-License-Identifier: GPL-3.0-or-later
// The world file: grid, texture names, placed shapes and (through road_net.cpp) the nets.
// Every record is read whole and checked before any of its values is used, and the file is
// replaced only once the new world is safely on disk.
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/file_path.h"
#include "core/float_math.h"
#include "core/report_error.h"
#include "core/safe_file.h"
#include "landscape/landscape.h"
#include "landscape/world_bytes.h"
#include "textures/texture_bank.h"

namespace {

constexpr uint32_t WorldMagic = 0x4B515831;  // the bytes "1XQK"
constexpr size_t GridCells = size_t(Landscape::GridSize) * Landscape::GridSize;
constexpr size_t GridHeaderBytes = 12;
constexpr size_t HeightsOffset = GridHeaderBytes;
constexpr size_t TextureIndexOffset = HeightsOffset + 2 * GridCells;
constexpr size_t GridBlockBytes = TextureIndexOffset + 2 * GridCells;  // 65548
constexpr size_t TextureNameBytes = 32;
constexpr size_t PlacedRecordBytes = 64;
constexpr size_t PlacedNameOffset = 16;
constexpr size_t PlacedNameBytes = PlacedRecordBytes - PlacedNameOffset;
constexpr float FileHeightScale = 0.045f;
constexpr float GridUnit = float(Landscape::CellSize);
constexpr double DegreesPerRadianTurned = -57.29577791868204;  // the file turns the other way
constexpr float DegreesToRadians = 0.017453292f;
constexpr int32_t AngleSearchSteps = 4;
constexpr int32_t MaxFileHeightValue = 32767;

int32_t ReadGrid(Landscape& land, std::istream& in) {
    std::vector<uint8_t> block(GridBlockBytes);
    if (!ReadBytes(in, block.data(), block.size())) return -1;
    if (Uint32At(&block[0]) != WorldMagic || Int32At(&block[4]) != Landscape::GridSize ||
        Int32At(&block[8]) != Landscape::GridSize)
        return -1;
    for (size_t i = 0; i < GridCells; ++i) {
        land.heights[i] = HeightFromFileValue(Int16At(&block[HeightsOffset + 2 * i]));
        // Kept as stored, even outside the slot table: the terrain draws such a cell as
        // an empty slot, and the value is written back unchanged.
        land.textureIndex[i] = Int16At(&block[TextureIndexOffset + 2 * i]);
    }
    return 0;
}

int32_t ReadTextureNames(Landscape& land, std::istream& in) {
    uint8_t record[TextureNameBytes];
    for (int32_t slot = 0; slot < Landscape::TextureSlots; ++slot) {
        if (!ReadBytes(in, record, sizeof record)) return -1;
        if (!HasTerminator(record, sizeof record)) return -1;
        const char* name = reinterpret_cast<const char*>(record);
        if (name[0] != 0) land.SetTexture(slot, name);
    }
    return 0;
}

// The placed-shape records up to the one with an empty name. A record with a value that is
// not a number or infinite cannot be placed anywhere and is dropped.
int32_t ReadPlacedShapes(Landscape& land, std::istream& in) {
    uint8_t record[PlacedRecordBytes];
    for (;;) {
        if (!ReadBytes(in, record, sizeof record)) return -1;
        const uint8_t* nameField = record + PlacedNameOffset;
        if (nameField[0] == 0) return 0;
        if (!HasTerminator(nameField, PlacedNameBytes)) return -1;
        const float x = FloatAt(record) * GridUnit;
        const float z = FloatAt(record + 8) * GridUnit;
        const float lift = FloatAt(record + 4);
        const float angle = FloatAt(record + 12);
        if (!std::isfinite(x) || !std::isfinite(z) || !std::isfinite(lift) || !std::isfinite(angle))
            continue;
        const float y = land.GroundHeightAt(x, z) + lift;
        land.AddPlacedShape(x, y, z, angle, reinterpret_cast<const char*>(nameField));
    }
}

int32_t ReadNets(Landscape& land, std::istream& in) {
    for (;;) {
        const int32_t result = land.ReadNet(in);
        if (result > 0) return 0;
        if (result < 0) return -1;
    }
}

int32_t WriteGrid(Landscape& land, std::ostream& out) {
    std::vector<uint8_t> block(GridBlockBytes);
    PutUint32(&block[0], WorldMagic);
    PutInt32(&block[4], Landscape::GridSize);
    PutInt32(&block[8], Landscape::GridSize);
    for (size_t i = 0; i < GridCells; ++i) {
        PutInt16(&block[HeightsOffset + 2 * i], FileValueForHeight(land.heights[i]));
        PutInt16(&block[TextureIndexOffset + 2 * i], land.textureIndex[i]);
    }
    return WriteBytes(out, block.data(), block.size()) ? 0 : -1;
}

int32_t WriteTextureNames(Landscape& land, std::ostream& out) {
    uint8_t record[TextureNameBytes];
    for (int32_t slot = 0; slot < Landscape::TextureSlots; ++slot) {
        const Texture* texture = land.textures[slot];
        const char* name = texture ? texture->Name() : land.textureNames[slot].c_str();
        if (!PutName(record, sizeof record, name)) return -1;
        if (!WriteBytes(out, record, sizeof record)) return -1;
    }
    return 0;
}

// The reader turns a shape by SetRotationY(degrees * DegreesToRadians).
bool RebuildsRotation(float degrees, const Matrix4& m) {
    Matrix4 rotation;
    rotation.SetRotationY(degrees * DegreesToRadians);
    return rotation.m[0][0] == m.m[0][0] && rotation.m[0][2] == m.m[0][2] &&
           rotation.m[2][0] == m.m[2][0] && rotation.m[2][2] == m.m[2][2];
}

// Of the floats next to `angle`, the nearest that rebuilds the rotation m; false when none.
bool NearbyAngleRebuilding(const Matrix4& m, float angle, float& found) {
    float above = angle, below = angle;
    for (int32_t step = 0; step < AngleSearchSteps; ++step) {
        if (RebuildsRotation(above, m)) return found = above, true;
        if (RebuildsRotation(below, m)) return found = below, true;
        above = nextafterf(above, INFINITY);
        below = nextafterf(below, -INFINITY);
    }
    return false;
}

// The rotation about y in degrees. The angle worked out from the matrix can be a rounding
// step away from the one that was read (or a whole turn away: files may hold 0..360); an
// angle that rebuilds the very same rotation is written, so that a shape does not turn a
// little on every save.
float RotationDegrees(const Matrix4& m) {
    // + 0.0f: an unturned shape is written as +0, not -0.
    const float computed =
        float(double(Atan2F(m.m[0][2], m.m[2][2])) * DegreesPerRadianTurned) + 0.0f;
    float found = computed;
    for (float turn : {0.0f, 360.0f, -360.0f})
        if (NearbyAngleRebuilding(m, computed + turn, found)) return found;
    return computed;
}

int32_t WritePlacedShape(Landscape& land, std::ostream& out, const ShapeDrawable& drawable) {
    uint8_t record[PlacedRecordBytes];
    if (!PutName(record + PlacedNameOffset, PlacedNameBytes, drawable.shape->name)) return -1;
    const Matrix4& m = drawable.transform;
    const Vector3 position = m.Translation();
    // Dividing (rather than multiplying by 0.02) gives back the very world position the
    // reader's multiplication by 50 makes of the value.
    PutFloat(record, position.x / GridUnit);
    PutFloat(record + 4, position.y - land.GroundHeightAt(position.x, position.z));
    PutFloat(record + 8, position.z / GridUnit);
    PutFloat(record + 12, RotationDegrees(m));
    return WriteBytes(out, record, sizeof record) ? 0 : -1;
}

int32_t WritePlacedShapes(Landscape& land, std::ostream& out) {
    for (const PlacedList& cell : land.cells) {
        for (const std::unique_ptr<ShapeDrawable>& drawable : cell.items) {
            if (!drawable->shape || drawable->shape->name[0] == 0) continue;
            if (WritePlacedShape(land, out, *drawable) < 0) return -1;
        }
    }
    const uint8_t end[PlacedRecordBytes] = {};
    return WriteBytes(out, end, sizeof end) ? 0 : -1;
}

}  // namespace

int16_t HeightFromFileValue(int32_t value) {
    const float height = float(value) * FileHeightScale;
    return int16_t(truncf(fmaxf(height, 0.0f)));
}

// The smallest file value the reader turns back into `height`: the reader's scaled value
// rises by less than one per step, so the first value that reaches the height hits it.
int16_t FileValueForHeight(int32_t height) {
    if (height <= 0) return 0;
    if (height > Landscape::MaxHeight) height = Landscape::MaxHeight;
    int32_t value = int32_t(float(height) / FileHeightScale) - 2;
    if (value < 0) value = 0;
    while (value < MaxFileHeightValue && HeightFromFileValue(value) < height) ++value;
    return int16_t(value);
}

int32_t Landscape::ReadWorld(std::istream& in) {
    LoadClouds();
    if (ReadGrid(*this, in) < 0) return -1;
    if (ReadTextureNames(*this, in) < 0) return -1;
    if (ReadPlacedShapes(*this, in) < 0) return -1;
    return ReadNets(*this, in);
}

int32_t Landscape::WriteWorld(std::ostream& out) {
    if (WriteGrid(*this, out) < 0) return -1;
    if (WriteTextureNames(*this, out) < 0) return -1;
    if (WritePlacedShapes(*this, out) < 0) return -1;
    return WriteNets(out);
}

int32_t Landscape::LoadWorld(const char* fileName) {
    std::ifstream in(ResolveDataPath(fileName), std::ios::binary);
    const int32_t result = ReadWorld(in);
    if (result < 0) ReportError("Cannot load world '%s'", fileName);
    return result;
}

bool Landscape::TrySaveWorld(const char* fileName) {
    std::ostringstream content(std::ios::binary);
    if (WriteWorld(content) < 0) return false;
    std::string problem;
    return WriteFileSafely(ResolveDataPath(fileName), content.str(), problem, OldFile::KeepBackup);
}

int32_t Landscape::SaveWorld(const char* fileName) {
    if (!TrySaveWorld(fileName)) ReportError("Cannot save world '%s'", fileName);
    return 0;
}
