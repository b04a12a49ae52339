// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cmath>

#include "core/float_math.h"
#include "core/settings.h"
#include "engine/engine.h"
#include "landscape/crt_random.h"
#include "landscape/landscape.h"
#include "landscape/terrain_buffers.h"
#include "shapes/camera.h"
#include "shapes/polygon.h"
#include "shapes/scene.h"
#include "textures/texture_bank.h"

namespace {

constexpr float CellUnits = float(Landscape::CellSize);
constexpr float NormalRun = -50.0f;  // the y of a terrain normal before normalizing
constexpr float WaveShift = 0.15f;   // texture shift of water, grid units
constexpr float WaveShiftSpeed = 0.4f;
constexpr float JitterScale = 1.0f / 2048.0f;  // 2^-11 grid units per step
constexpr int32_t JitterMask = 0xFF;
constexpr int32_t WideTexture = 256;  // texels at level 0; narrower textures get less jitter
constexpr float PixelsPerTexelRange = 37.5f;
constexpr float InsideMargin = 0.0078125f;  // 1/128 of a cell

// Face flags of terrain faces (nothing in the drawing reads them, so a terrain corner shades
// as one without flags).
constexpr uint32_t TerrainWide = 0x1000000;
constexpr uint32_t TerrainInsideU = 0x2000000;
constexpr uint32_t TerrainInsideV = 0x4000000;

// Far sea beyond this many cells around the grid is not drawn, so that an enormous
// "Landscape Visibility" cannot make the tables enormous.
constexpr int32_t SeaMarginCells = 256;

// The vertex rectangle of a cell rectangle: (x1 - x0 + 1) x (z1 - z0 + 1) vertices, row by row,
// and the same with a one-vertex margin for the neighbours of the border vertices.
struct VertexGrid {
    explicit VertexGrid(const CellRect& r)
        : x0(r.x0), z0(r.z0), nx(r.x1 - r.x0 + 1), nz(r.z1 - r.z0 + 1) {}
    int32_t Index(int32_t z, int32_t x) const { return (z - z0) * nx + (x - x0); }
    int32_t MarginIndex(int32_t z, int32_t x) const { return (z - z0 + 1) * (nx + 2) + (x - x0 + 1); }
    int32_t Count() const { return nx * nz; }
    int32_t MarginCount() const { return (nx + 2) * (nz + 2); }

    int32_t x0, z0, nx, nz;
};

bool IsNarrow(const Texture* texture) { return !texture || texture->Width(0) < WideTexture; }

int32_t ClampCell(long index, int32_t low, int32_t high) {
    return int32_t(std::clamp(index, long(low), long(high)));
}

}  // namespace

CellRect Landscape::ViewRect(const Scene& scene, float distance, float cellSize) {
    CellRect rect;
    if (!scene.camera) return rect;
    Camera& camera = *scene.camera;
    Matrix4 landscapeToCamera, cameraToLandscape;
    landscapeToCamera.SetMultiply(camera.GetInverse(), transform);
    cameraToLandscape.SetInvertRigid(landscapeToCamera);

    const float X = camera.fovX * distance, Y = camera.fovY * distance;
    const float k = distance / sqrtf(distance * distance + X * X + Y * Y);
    const Vector3 points[5] = {{X * k, Y * k, distance * k},
                               {-X * k, Y * k, distance * k},
                               {X * k, -Y * k, distance * k},
                               {-X * k, -Y * k, distance * k},
                               {0, 0, distance}};
    const Vector3 eye = cameraToLandscape.Translation();
    float minX = eye.x, maxX = eye.x, minZ = eye.z, maxZ = eye.z;
    for (const Vector3& point : points) {
        const Vector3 p = TransformPoint(cameraToLandscape, point);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.z);
        maxZ = std::max(maxZ, p.z);
    }
    // Kept well inside the int32 range before rounding.
    const float limit = 1e8f;
    auto low = [&](float v) { return lrintf(std::clamp(v / cellSize, -limit, limit) - 0.5f) - 1; };
    auto high = [&](float v) { return lrintf(std::clamp(v / cellSize, -limit, limit) + 0.5f) + 1; };
    rect.x0 = int32_t(low(minX));
    rect.x1 = int32_t(high(maxX));
    rect.z0 = int32_t(low(minZ));
    rect.z1 = int32_t(high(maxZ));
    return rect;
}

void Landscape::Draw(Engine& engine, Scene& scene, int32_t clip) {
    DrawClouds(engine, scene, clip);
    DrawVisibleTerrain(engine, scene, clip);
    ListVisibleShapes(scene);
}

void Landscape::DrawVisibleTerrain(Engine& engine, Scene& scene, int32_t clip) {
    if (!scene.camera) return;
    CellRect terrain = ViewRect(scene, settings.landscapeVisibility, CellUnits);
    const int32_t lowest = -SeaMarginCells, highest = GridSize + SeaMarginCells;
    terrain.x0 = ClampCell(terrain.x0, lowest, highest);
    terrain.x1 = ClampCell(terrain.x1, lowest, highest);
    terrain.z0 = ClampCell(terrain.z0, lowest, highest);
    terrain.z1 = ClampCell(terrain.z1, lowest, highest);
    DrawTerrain(engine, scene, clip, terrain);
}

void Landscape::ListVisibleShapes(Scene& scene) {
    if (!scene.camera) return;
    CellRect objects = ViewRect(scene, settings.objectVisibility, CellUnits);
    objects.x0 = ClampCell(objects.x0, 0, GridSize);
    objects.x1 = ClampCell(objects.x1, 0, GridSize);
    objects.z0 = ClampCell(objects.z0, 0, GridSize);
    objects.z1 = ClampCell(objects.z1, 0, GridSize);
    ListPlacedShapes(scene, objects);
}

void Landscape::ListPlacedShapes(Scene& scene, const CellRect& rect) {
    for (int32_t z = rect.z0; z < rect.z1; ++z)
        for (int32_t x = rect.x0; x < rect.x1; ++x)
            for (const std::unique_ptr<ShapeDrawable>& drawable : cells[z * GridSize + x].items)
                scene.AddToDrawList(*drawable);
}

namespace {

// Surface heights and water flags of every vertex of the rectangle and its margin.
void FillSurface(const Landscape& land, const VertexGrid& g, TerrainBuffers& b) {
    b.surface.resize(size_t(g.MarginCount()));
    b.water.resize(size_t(g.MarginCount()));
    for (int32_t z = g.z0 - 1; z <= g.z0 + g.nz; ++z) {
        for (int32_t x = g.x0 - 1; x <= g.x0 + g.nx; ++x) {
            bool water = false;
            const size_t i = size_t(g.MarginIndex(z, x));
            b.surface[i] = land.SurfaceVertexHeight(z, x, &water);
            b.water[i] = water;
        }
    }
}

// View positions and clip codes against all six planes, once per vertex.
void TransformGrid(const Matrix4& modelToView, const Camera& camera, const VertexGrid& g,
                   TerrainBuffers& b) {
    TransformedShape& t = b.view;
    t.vertexCount = t.normalCount = g.Count();
    t.vertices.resize(size_t(g.Count()));
    t.screen.resize(size_t(g.Count()));
    t.normals.resize(size_t(g.Count()));
    for (int32_t z = g.z0; z < g.z0 + g.nz; ++z) {
        for (int32_t x = g.x0; x < g.x0 + g.nx; ++x) {
            const Vector3 world{CellUnits * float(x), b.surface[size_t(g.MarginIndex(z, x))],
                                CellUnits * float(z)};
            const Vector3 v = TransformPoint(modelToView, world);
            t.vertices[size_t(g.Index(z, x))] = {
                v.x, v.y, v.z, uint32_t(OutCode(v, camera.near, camera.far) & ClipAll)};
        }
    }
}

// Culls the cells wholly outside one plane of the mask (and those without a texture) and
// marks the corners of the rest.
void MarkCells(const Landscape& land, const VertexGrid& g, const CellRect& r, int32_t clip,
               TerrainBuffers& b) {
    const int32_t cellsX = r.x1 - r.x0;
    b.culled.resize(size_t(cellsX * (r.z1 - r.z0)));
    b.marked.assign(size_t(g.Count()), 0);
    const auto& v = b.view.vertices;
    for (int32_t z = r.z0; z < r.z1; ++z) {
        for (int32_t x = r.x0; x < r.x1; ++x) {
            const int32_t i00 = g.Index(z, x), i10 = g.Index(z + 1, x);
            const uint32_t both = v[size_t(i00)].flags & v[size_t(i00 + 1)].flags &
                                  v[size_t(i10)].flags & v[size_t(i10 + 1)].flags;
            const bool culled = (both & uint32_t(clip)) != 0 || !land.CellTexture(z, x);
            b.culled[size_t((z - r.z0) * cellsX + (x - r.x0))] = culled;
            if (culled) continue;
            b.marked[size_t(i00)] = b.marked[size_t(i00 + 1)] = 1;
            b.marked[size_t(i10)] = b.marked[size_t(i10 + 1)] = 1;
        }
    }
}

Vector3 VertexNormal(const Landscape& land, const VertexGrid& g, const TerrainBuffers& b,
                     int32_t z, int32_t x) {
    float dX, dZ;
    if (b.water[size_t(g.MarginIndex(z, x))]) {
        auto H = [&](int32_t vz, int32_t vx) { return b.surface[size_t(g.MarginIndex(vz, vx))]; };
        dX = H(z, x + 1) - H(z, x - 1);
        dZ = H(z + 1, x) - H(z - 1, x);
    } else {
        dX = land.VertexHeight(z, x + 1) - land.VertexHeight(z, x - 1);
        dZ = land.VertexHeight(z + 1, x) - land.VertexHeight(z - 1, x);
    }
    return RotateVector(land.transform, Normalized({dX, NormalRun, dZ}));
}

// The vertex's own jitter of the texture coordinates: doubled where all four cells around
// it are wide; otherwise pointing away from narrow neighbours, or none across them.
void VertexJitter(const Landscape& land, int32_t z, int32_t x, float& ju, float& jv) {
    CrtSeed(CellSeed(x, z, 0));
    ju = float(CrtRand() & JitterMask) * JitterScale;
    jv = float(CrtRand() & JitterMask) * JitterScale;
    const bool sA = IsNarrow(land.CellTexture(z - 1, x - 1));
    const bool sB = IsNarrow(land.CellTexture(z - 1, x));
    const bool sC = IsNarrow(land.CellTexture(z, x - 1));
    const bool sD = IsNarrow(land.CellTexture(z, x));
    if (!sA && !sB && !sC && !sD) {
        ju *= 2;
        jv *= 2;
        return;
    }
    const bool lowZ = sA || sB, highZ = sC || sD, lowX = sA || sC, highX = sB || sD;
    jv = lowZ && highZ ? 0.0f : (lowZ ? -jv : jv);
    ju = lowX && highX ? 0.0f : (lowX ? -ju : ju);
}

// Normal, texture coordinates and screen position of every marked vertex.
void PrepareMarkedVertices(const Landscape& land, const Camera& camera, const VertexGrid& g,
                           TerrainBuffers& b) {
    b.u.resize(size_t(g.Count()));
    b.v.resize(size_t(g.Count()));
    const Matrix4& vp = camera.viewport;
    for (int32_t z = g.z0; z < g.z0 + g.nz; ++z) {
        for (int32_t x = g.x0; x < g.x0 + g.nx; ++x) {
            const size_t i = size_t(g.Index(z, x));
            if (!b.marked[i]) continue;
            b.view.normals[i] = VertexNormal(land, g, b, z, x);
            const bool water = b.water[size_t(g.MarginIndex(z, x))];
            const float w = water ? WaveShift * SinF(float(x + z) + WaveShiftSpeed * land.timeSeconds) : 0;
            float ju, jv;
            VertexJitter(land, z, x, ju, jv);
            b.u[i] = float(x) + 0.5f * w + ju;
            b.v[i] = float(z) + jv + w;
            const TransformedShape::Vertex& t = b.view.vertices[i];
            if (t.flags & ClipAll) continue;
            b.view.screen[i] = {(t.x * vp.m[0][0] + t.z * vp.m[0][2]) / t.z,
                                (t.y * vp.m[1][1] + t.z * vp.m[1][2]) / t.z,
                                (t.z * vp.m[2][2] + vp.m[2][3]) / t.z};
        }
    }
}

// Light and fog of every marked vertex, for all the faces around it at once.
void ShadeMarkedVertices(const Scene& scene, TerrainBuffers& b) {
    TransformedShape& t = b.view;
    t.shades.resize(size_t(t.vertexCount));
    for (size_t i = 0; i < size_t(t.vertexCount); ++i) {
        if (!b.marked[i]) continue;
        const TransformedShape::Vertex& v = t.vertices[i];
        t.shades[i] = scene.ShadeCorner({v.x, v.y, v.z}, t.normals[i], 0);
    }
}

// Mip level and smallest allowed level of a cell's texture for its nearest corner, the level
// coarser by the frame's drop factor.
void ChooseCellLevels(const Texture& texture, float nearestDepth, int32_t screenWidth, float dropFactor,
                      int32_t& level, int32_t& minLevel) {
    const int32_t levels = std::max(texture.LevelCount(), 1);
    const float t = float(texture.Width(0)) * nearestDepth;
    float s = PixelsPerTexelRange * float(screenWidth);
    int32_t k = 0;
    while (s < t && k < levels - 1) {
        s *= 2;
        ++k;
    }
    int32_t side = std::max(texture.Width(k), texture.Height(k));
    minLevel = k;
    while (side > settings.landscapeTextures) {
        side /= 2;
        ++minLevel;
    }
    // The size cap cannot ask for a level the texture does not have.
    minLevel = std::min(minLevel, levels - 1);
    level = k + int32_t(lrintf(float(settings.dropDownShift) * dropFactor));
    level = std::clamp(level, 0, levels - 1);
}

struct CellFaces {
    Face faces[2];
    uint32_t clipOr = 0;
};

// The two triangles of cell (z, x), with coordinates local to the cell.
void BuildCellFaces(Texture* texture, const VertexGrid& g, const TerrainBuffers& b, int32_t z,
                    int32_t x, int32_t screenWidth, float dropFactor, CellFaces& out) {
    const int32_t a = g.Index(z, x + 1), c0 = g.Index(z, x), c1 = g.Index(z + 1, x),
                  d = g.Index(z + 1, x + 1);
    const int32_t corners[2][3] = {{a, c0, c1}, {a, c1, d}};
    uint32_t flags = TerrainInsideU | TerrainInsideV;
    float nearest = 3.4e38f;
    out.clipOr = 0;
    for (int32_t i : {a, c0, c1, d}) {
        const float u = b.u[size_t(i)] - float(x), v = b.v[size_t(i)] - float(z);
        if (u < -InsideMargin || u > 1 + InsideMargin) flags &= ~TerrainInsideU;
        if (v < -InsideMargin || v > 1 + InsideMargin) flags &= ~TerrainInsideV;
        nearest = std::min(nearest, b.view.vertices[size_t(i)].z);
        out.clipOr |= b.view.vertices[size_t(i)].flags & ClipAll;
    }
    int32_t level, minLevel;
    ChooseCellLevels(*texture, nearest, screenWidth, dropFactor, level, minLevel);
    if (texture->Width(0) >= WideTexture) flags = TerrainWide;
    for (int32_t f = 0; f < 2; ++f) {
        Face& face = out.faces[f];
        face.texture = texture;
        face.mipLevel = level;
        face.minMipLevel = minLevel;
        face.flags = flags;
        face.n = 3;
        for (int32_t k = 0; k < 3; ++k) {
            const int32_t i = corners[f][k];
            face.corners[k] = {i, i, b.u[size_t(i)] - float(x), b.v[size_t(i)] - float(z)};
        }
    }
}

}  // namespace

void Landscape::DrawTerrain(Engine& engine, Scene& scene, int32_t clip, const CellRect& rect) {
    if (rect.x0 >= rect.x1 || rect.z0 >= rect.z1 || !scene.camera) return;
    if (!terrain_) terrain_ = std::make_unique<TerrainBuffers>();
    TerrainBuffers& b = *terrain_;
    const Camera& camera = *scene.camera;
    const VertexGrid grid(rect);
    Matrix4 modelToView;
    modelToView.SetMultiply(scene.worldToView, transform);

    FillSurface(*this, grid, b);
    TransformGrid(modelToView, camera, grid, b);
    MarkCells(*this, grid, rect, clip, b);
    PrepareMarkedVertices(*this, camera, grid, b);
    ShadeMarkedVertices(scene, b);

    // The textures stay held by their slots while the faces use them.
    const int32_t screenWidth = engine.GetWidth();
    const int32_t cellsX = rect.x1 - rect.x0;
    CellFaces cell;
    for (int32_t z = rect.z0; z < rect.z1; ++z) {
        for (int32_t x = rect.x0; x < rect.x1; ++x) {
            if (b.culled[size_t((z - rect.z0) * cellsX + (x - rect.x0))]) continue;
            BuildCellFaces(CellTexture(z, x), grid, b, z, x, screenWidth, scene.frame.textureDropFactor, cell);
            DrawFace(cell.faces[0], b.view, engine, scene, int32_t(cell.clipOr));
            DrawFace(cell.faces[1], b.view, engine, scene, int32_t(cell.clipOr));
        }
    }
}
