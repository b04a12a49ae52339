// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "core/ref_count.h"
#include "core/terrain_cell.h"
#include "core/vector3.h"
#include "landscape/net.h"
#include "shapes/shape.h"
#include "shapes/shape_drawable.h"

class Engine;
class Scene;
class Texture;
struct TerrainBuffers;

// The world coordinate v as a cell or vertex index: the nearest integer to v / 50 - 0.5,
// halves to even (floor(v / 50) except on odd cell boundaries, which fall into the cell below).
int32_t CellIndex(float v);

// The placed shapes whose origin lies in one cell.
struct PlacedList {
    std::vector<std::unique_ptr<ShapeDrawable>> items;
};

// Cell range of a view rectangle: cells x0 <= x < x1, z0 <= z < z1 (not clamped).
struct CellRect {
    int32_t x0 = 0, x1 = 0, z0 = 0, z1 = 0;
};

// The ground of the world: a 128 x 128 height field of 50-unit cells with a texture per cell,
// water where slot 0's texture lies, endless sea around it, the shapes placed on it, the road
// nets and the clouds.
class Landscape : public Drawable {
public:
    static constexpr int32_t GridSize = 128;
    static constexpr int32_t CellSize = TerrainCellSize;
    static constexpr int32_t TextureSlots = 256;
    static constexpr int32_t CacheSlots = 256;
    static constexpr int32_t NetSlots = 256;
    static constexpr int32_t MaxHeight = 1474;  // every height in 0..MaxHeight survives a save
    // Kinds of placed shape for FindNearestPlaced, combined as a mask.
    static constexpr int32_t NamedShapes = 1;  // placed shapes with a file name
    static constexpr int32_t RoadPieces = 2;   // generated road pieces

    // Loads the world file at once (a file that cannot be read ends the program).
    Landscape(Engine* engine, const char* worldFileName, bool editorMode);
    // For tests and tools: an empty flat world, nothing loaded.
    explicit Landscape(Engine* engine);
    ~Landscape() override;

    // World file (world_file.cpp). LoadWorld and SaveWorld end the program on failure.
    int32_t LoadWorld(const char* fileName);
    int32_t SaveWorld(const char* fileName);
    int32_t ReadWorld(std::istream& in);
    int32_t WriteWorld(std::ostream& out);
    // Best effort, no report: the current world to fileName (used for "<name>.recover").
    bool TrySaveWorld(const char* fileName);

    // Heights and textures.
    float VertexHeight(int32_t z, int32_t x) const;
    float SurfaceVertexHeight(int32_t z, int32_t x, bool* isWater = nullptr) const;
    Texture* CellTexture(int32_t z, int32_t x) const;
    float GroundHeightAt(float x, float z, float* slopeX = nullptr, float* slopeZ = nullptr) const;
    float HeightAt(float x, float z, float* slopeX = nullptr, float* slopeZ = nullptr) const;
    void SetTexture(int32_t slot, const char* fileName);
    int16_t& Height(int32_t z, int32_t x) { return heights[z * GridSize + x]; }
    // Stores a height kept within 0..MaxHeight (rounded to a whole unit); outside the grid
    // nothing changes.
    void SetHeight(int32_t z, int32_t x, float height);
    // A vertex all four of whose cells lie on slot 0's (non-null) texture; outside the grid
    // every cell counts as slot 0's.
    bool IsWaterVertex(int32_t z, int32_t x) const;

    // Placed shapes.
    void AddPlacedShape(float x, float y, float z, float angleDegrees, const char* name);
    // The cached Shape of that file name, loaded and cached when missing (a file that cannot
    // be loaded ends the program).
    Ref<Shape> CachedShape(const char* name);
    // A drawable of `shape` turned about y and moved to `position`. A position or angle that
    // is not finite, or a position outside the grid, places nothing.
    void PlaceShape(const Vector3& position, float angleDegrees, Ref<Shape> shape, void* tag);
    // The heading of a placed drawable's transform in degrees, as PlaceShape takes it.
    static float HeadingDegrees(const Matrix4& transform);
    // Lists the drawable in the cell of its position and returns it; a position outside the
    // grid lists nothing, and the drawable is deleted (null returned).
    ShapeDrawable* PlaceDrawable(std::unique_ptr<ShapeDrawable> drawable);
    // Takes a listed drawable off the landscape and hands it to the caller; null when it is
    // not listed. Found even when it was moved since it was listed.
    std::unique_ptr<ShapeDrawable> TakeDrawable(const ShapeDrawable* drawable);
    // kindMask: NamedShapes, RoadPieces or both.
    ShapeDrawable* FindNearestPlaced(const Vector3& point, float radius, int32_t kindMask);

    // Drawing: clouds, terrain cells, then the placed shapes into the scene's draw list.
    void Draw(Engine& engine, Scene& scene, int32_t clip) override;
    void DrawClouds(Engine& engine, Scene& scene, int32_t clip);
    // The terrain cells within "Landscape Visibility" (the sea within a margin around the grid).
    void DrawVisibleTerrain(Engine& engine, Scene& scene, int32_t clip);
    // The placed shapes of the cells within "Object Visibility" into the scene's draw list.
    void ListVisibleShapes(Scene& scene);
    // The four cloud shapes; the world file reader calls it first.
    void LoadClouds();
    // Cells x0 <= x < x1, z0 <= z < z1 that can be seen within `distance` of the camera, in
    // cells of `cellSize` units, with one spare cell on every side.
    CellRect ViewRect(const Scene& scene, float distance, float cellSize);
    void DrawTerrain(Engine& engine, Scene& scene, int32_t clip, const CellRect& rect);

    // Road nets (road_net.cpp).
    int32_t ReadNet(std::istream& in);
    int32_t WriteNets(std::ostream& out);
    void BuildNet(Net& net);
    Vector3 MoveNearestNode(const Vector3& p, const Vector3& d);
    // The node of the nets table nearest to p across the ground: false when there is none.
    bool FindNearestNode(const Vector3& p, int32_t& netSlot, int32_t& nodeIndex) const;
    // After a terrain edit: the named shapes of the cells within r of (x, z) back onto the
    // ground, and the nets with pieces there built again. True when a named shape moved (the
    // road pieces, which the world file does not hold, do not count).
    bool RefreshArea(float x, float z, float r);

    Engine* engine = nullptr;
    Texture* textures[TextureSlots] = {};  // one counted reference each; slot 0 is water
    // The name each slot was set to: a slot whose texture the full bank could not take keeps
    // it, so that saving writes the names that were read.
    std::string textureNames[TextureSlots];
    int16_t heights[GridSize * GridSize] = {};
    int16_t textureIndex[GridSize * GridSize] = {};
    PlacedList cells[GridSize * GridSize];
    Ref<Shape> shapeCache[CacheSlots];
    Ref<Shape> clouds[4];
    bool editorMode = false;
    // The run's time (FrameValues), the clock of the waves and the clouds: the World sets it
    // for each frame's simulation and drawing.
    float timeSeconds = 0;
    std::unique_ptr<Net> nets[NetSlots];
    // Nets read while the table was full: built and drawn (their pieces carry them as tag),
    // never written back.
    std::vector<std::unique_ptr<Net>> overflowNets;

private:
    void ListPlacedShapes(Scene& scene, const CellRect& rect);
    std::unique_ptr<TerrainBuffers> terrain_;  // reused from frame to frame
};
