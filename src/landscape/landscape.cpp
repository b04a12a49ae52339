// SPDX-License-Identifier: GPL-3.0-or-later
#include "landscape/landscape.h"

#include <cmath>
#include <cstring>

#include "core/float_math.h"
#include "engine/engine.h"
#include "landscape/terrain_buffers.h"
#include "textures/texture_bank.h"

namespace {

constexpr float DegreesToRadians = 0.017453292f;
// A water vertex rises between 0 and 2 * WaveAmplitude above its stored height. WaveFrequency
// applies per grid step of x + z, and WaveSpeed applies per second.
constexpr float WaveAmplitude = 2.5f;
constexpr float WaveFrequency = 0.2f;
constexpr float WaveSpeed = 1.5f;
constexpr float SlopePerUnit = TerrainCellsPerUnit;  // height difference per world unit
// With a radius of 0 this becomes the search limit; its square, 1e20, is still a finite float.
constexpr float SearchAllLimit = 1e10f;
// Larger than any cell index of interest and still exact as an integer.
constexpr float CellIndexLimit = 1e9f;

bool InGrid(int32_t z, int32_t x) {
    return z >= 0 && z < Landscape::GridSize && x >= 0 && x < Landscape::GridSize;
}

int32_t ClampToGrid(int32_t i) {
    return i < 0 ? 0 : (i >= Landscape::GridSize ? Landscape::GridSize - 1 : i);
}

bool IsFinite(const Vector3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Interpolated height over the two triangles of a cell, split along the diagonal from
// corner (cz, cx + 1) to corner (cz + 1, cx).
template <class VertexHeightOf>
float InterpolateHeight(float x, float z, float* slopeX, float* slopeZ, VertexHeightOf H) {
    // CellIndex gives the cell below the point, so fx and fz are its place inside that cell,
    // normally 0..1.
    const int32_t cz = CellIndex(z), cx = CellIndex(x);
    const float fx = x / float(Landscape::CellSize) - float(cx);
    const float fz = z / float(Landscape::CellSize) - float(cz);
    const float h00 = H(cz, cx), h01 = H(cz, cx + 1);
    const float h10 = H(cz + 1, cx), h11 = H(cz + 1, cx + 1);
    float height, sx, sz;
    // fx + fz above 1 is the far triangle, interpolated from corner h11. For example, fx 0.75 and
    // fz 0.5 give h11 + 0.25 * (h10 - h11) + 0.5 * (h01 - h11). On the diagonal both formulas
    // agree, so the surface has no step. The slopes are constant over each triangle.
    if (fx > 1.0f - fz) {
        height = h11 + (h10 - h11) * (1.0f - fx) + (h01 - h11) * (1.0f - fz);
        sx = (h11 - h10) * SlopePerUnit;
        sz = (h11 - h01) * SlopePerUnit;
    } else {
        height = h00 + fx * (h01 - h00) + fz * (h10 - h00);
        sx = (h01 - h00) * SlopePerUnit;
        sz = (h10 - h00) * SlopePerUnit;
    }
    if (slopeX) *slopeX = sx;
    if (slopeZ) *slopeZ = sz;
    return height;
}

}  // namespace

int32_t CellIndex(float v) {
    // Subtracting 0.5 before rounding to nearest gives the floor. For example, 2.3 cells gives 2
    // and -0.2 cells gives -1. lrintf rounds ties with the current rounding mode, so a point
    // exactly on a cell edge can land on either side.
    const float scaled = v / float(Landscape::CellSize) - 0.5f;
    // Not-a-number and huge values fall far outside every grid instead of into cell 0.
    if (!(scaled > -CellIndexLimit)) return -int32_t(CellIndexLimit);
    if (!(scaled < CellIndexLimit)) return int32_t(CellIndexLimit);
    return int32_t(lrintf(scaled));
}

Landscape::Landscape(Engine* engineToUse) : engine(engineToUse) {}

Landscape::Landscape(Engine* engineToUse, const char* worldFileName, bool editor)
    : engine(engineToUse), editorMode(editor) {
    // The editor flag is already set when LoadWorld runs.
    LoadWorld(worldFileName);
}

Landscape::~Landscape() {
    // The drawables go first: road pieces carry their net as tag.
    for (PlacedList& cell : cells) cell.items.clear();
    // Each slot's reference is given back and its pointer cleared.
    for (Texture*& texture : textures) {
        ReleaseTextureRef(engine, texture);
        texture = nullptr;
    }
}

float Landscape::VertexHeight(int32_t z, int32_t x) const {
    // Vertices off the grid read as height 0.
    return InGrid(z, x) ? float(heights[z * GridSize + x]) : 0.0f;
}

void Landscape::SetHeight(int32_t z, int32_t x, float height) {
    if (!InGrid(z, x)) return;
    // Not-a-number compares false both ways and ends up as 0.
    float kept = height > float(MaxHeight) ? float(MaxHeight) : (height > 0 ? height : 0.0f);
    heights[z * GridSize + x] = int16_t(lrintf(kept));
}

Texture* Landscape::CellTexture(int32_t z, int32_t x) const {
    // Beyond the grid every cell counts as the water texture, so edge vertices can be water.
    if (!InGrid(z, x)) return textures[0];
    const int32_t slot = textureIndex[z * GridSize + x];
    // An index beyond the slot table names an empty slot.
    return slot >= 0 && slot < TextureSlots ? textures[slot] : nullptr;
}

bool Landscape::IsWaterVertex(int32_t z, int32_t x) const {
    // A vertex is water only when all four cells around it hold the slot 0 texture. With no water
    // texture loaded, nothing is water.
    Texture* water = textures[0];
    return water && CellTexture(z - 1, x - 1) == water && CellTexture(z - 1, x) == water &&
           CellTexture(z, x - 1) == water && CellTexture(z, x) == water;
}

float Landscape::SurfaceVertexHeight(int32_t z, int32_t x, bool* isWater) const {
    const bool water = IsWaterVertex(z, x);
    if (isWater) *isWater = water;
    float height = VertexHeight(z, x);
    if (water) {
        const float phase = WaveFrequency * (float(x + z) + WaveSpeed * timeSeconds);
        height += WaveAmplitude * (SinF(phase) + 1.0f);
    }
    return height;
}

// This height ignores waves. HeightAt, below, interpolates the wave surface instead.
float Landscape::GroundHeightAt(float x, float z, float* slopeX, float* slopeZ) const {
    return InterpolateHeight(x, z, slopeX, slopeZ,
                             [this](int32_t cz, int32_t cx) { return VertexHeight(cz, cx); });
}

float Landscape::HeightAt(float x, float z, float* slopeX, float* slopeZ) const {
    return InterpolateHeight(x, z, slopeX, slopeZ, [this](int32_t cz, int32_t cx) {
        return SurfaceVertexHeight(cz, cx);
    });
}

void Landscape::SetTexture(int32_t slot, const char* fileName) {
    if (slot < 0 || slot >= TextureSlots) return;
    TextBankRamp* bank = engine ? engine->GetTextureBank() : nullptr;
    // The new texture is taken before the old one is given back, so a slot set to the
    // texture it holds never drops it from the bank.
    Texture* loaded = bank && fileName && fileName[0] ? bank->Load(fileName) : nullptr;
    Texture* old = textures[slot];
    textures[slot] = loaded;
    textureNames[slot] = fileName ? fileName : "";
    ReleaseTextureRef(engine, old);
}

void Landscape::AddPlacedShape(float x, float y, float z, float angleDegrees, const char* name) {
    if (!name || !IsFinite({x, y, z}) || !std::isfinite(angleDegrees)) return;
    PlaceShape({x, y, z}, angleDegrees, CachedShape(name), nullptr);
}

// A linear search by file name comes first. A new shape takes the first empty cache slot whatever
// Load did. When the cache is full the shape is returned uncached, and the next call loads it
// again.
Ref<Shape> Landscape::CachedShape(const char* name) {
    for (const Ref<Shape>& cached : shapeCache)
        if (cached && strcmp(cached->name, name) == 0) return cached;
    Ref<Shape> loaded = Ref<Shape>::Adopt(new Shape);  // freed should the load fail
    loaded->Load(engine, name);
    for (Ref<Shape>& slot : shapeCache) {
        if (!slot) {
            slot = loaded;
            break;
        }
    }
    return loaded;
}

void Landscape::PlaceShape(const Vector3& position, float angleDegrees, Ref<Shape> shape,
                           void* tag) {
    if (!IsFinite(position) || !std::isfinite(angleDegrees)) return;
    auto drawable = std::make_unique<ShapeDrawable>(shape.Get(), tag);
    // A zero angle leaves the transform's rotation as constructed.
    if (angleDegrees != 0) drawable->transform.SetRotationY(angleDegrees * DegreesToRadians);
    drawable->SetPosition(position);
    PlaceDrawable(std::move(drawable));
}

// A drawable whose position falls outside the grid is destroyed here, and null is returned.
// Otherwise its cell's list owns it, and the pointer stays valid until it is taken or erased.
ShapeDrawable* Landscape::PlaceDrawable(std::unique_ptr<ShapeDrawable> drawable) {
    if (!drawable) return nullptr;
    const Vector3 p = drawable->transform.Translation();
    const int32_t z = CellIndex(p.z), x = CellIndex(p.x);
    if (!InGrid(z, x)) return nullptr;
    return cells[z * GridSize + x].items.emplace_back(std::move(drawable)).get();
}

std::unique_ptr<ShapeDrawable> Landscape::TakeDrawable(const ShapeDrawable* drawable) {
    std::unique_ptr<ShapeDrawable> taken;
    if (!drawable) return taken;
    auto takeFrom = [drawable, &taken](PlacedList& list) {
        for (auto it = list.items.begin(); it != list.items.end(); ++it) {
            if (it->get() == drawable) {
                taken = std::move(*it);
                list.items.erase(it);
                return true;
            }
        }
        return false;
    };
    const Vector3 p = drawable->transform.Translation();
    const int32_t z = CellIndex(p.z), x = CellIndex(p.x);
    // The cell of its current position is searched first. A drawable taken from nowhere yields an
    // empty pointer.
    if (InGrid(z, x) && takeFrom(cells[z * GridSize + x])) return taken;
    // Moved before it was taken out: the other lists are searched as well.
    for (PlacedList& list : cells)
        if (takeFrom(list)) break;
    return taken;
}

ShapeDrawable* Landscape::FindNearestPlaced(const Vector3& point, float radius,
                                            int32_t kindMask) {
    int32_t x0 = 0, x1 = GridSize - 1, z0 = 0, z1 = GridSize - 1;
    float limit = SearchAllLimit;
    // A radius of 0 searches every cell with no distance limit. Otherwise only the cells around
    // the point are searched, the high ends widened by one and clamped to the grid, and the
    // distance must be below `radius`.
    if (radius != 0) {
        limit = radius;
        x0 = ClampToGrid(CellIndex(point.x - radius));
        x1 = ClampToGrid(CellIndex(point.x + radius) + 1);
        z0 = ClampToGrid(CellIndex(point.z - radius));
        z1 = ClampToGrid(CellIndex(point.z + radius) + 1);
    }
    float best = limit * limit;
    ShapeDrawable* nearest = nullptr;
    for (int32_t z = z0; z <= z1; ++z) {
        for (int32_t x = x0; x <= x1; ++x) {
            for (const std::unique_ptr<ShapeDrawable>& item : cells[z * GridSize + x].items) {
                ShapeDrawable* drawable = item.get();
                const bool named = drawable->shape && drawable->shape->name[0] != 0;
                // Each drawable counts as NamedShapes or RoadPieces by whether its shape has a
                // name, and kindMask selects among them.
                if (!((named ? NamedShapes : RoadPieces) & kindMask)) continue;
                const Vector3 p = drawable->transform.Translation();
                const float dx = p.x - point.x, dy = p.y - point.y, dz = p.z - point.z;
                const float distance2 = dx * dx + dy * dy + dz * dz;
                // The comparison is strict, so among equal distances the first found, in z then x
                // order, is kept.
                if (distance2 < best) {
                    best = distance2;
                    nearest = drawable;
                }
            }
        }
    }
    return nearest;
}

float Landscape::HeadingDegrees(const Matrix4& transform) {
    constexpr double RadiansToNegativeDegrees = -57.29577791868204;
    // The heading is the negated atan2 of two matrix entries, in degrees in -180..180.
    // CaptureRegion stores it with each shape.
    return float(Atan2F(transform.m[0][2], transform.m[2][2]) * RadiansToNegativeDegrees);
}
