// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>

#include "core/ref_count.h"
#include "core/vector3.h"

class Engine;
class Texture;

// Vertex flags: how a vertex follows the terrain when its shape is transformed.
constexpr uint32_t VertexOnSurface = 0x100;
constexpr uint32_t VertexBelowSurface = 0x200;
constexpr uint32_t VertexAboveSurface = 0x400;
constexpr uint32_t VertexFollowTerrain = 0x800;
constexpr uint32_t VertexTerrainMask = 0xF00;

// Face flags; a shape's flag word uses the same values.
constexpr uint32_t FaceSpecialMask = 0x2 | 0x4 | 0x8;  // lies on the ground: draped drawing
// The draped bits the program's own builders set: shadow faces and flat road strips carry
// the first, raised roads the second.
constexpr uint32_t FaceDrapedFlat = 0x2;
constexpr uint32_t FaceDrapedRaised = 0x8;
constexpr uint32_t FaceCloud = 0x20;
constexpr uint32_t FaceOnGround = 0x40;
constexpr uint32_t NoFarClip = 0x80;
constexpr uint32_t FaceNoFog = 0x100;
constexpr uint32_t FaceSkyFog = 0x200;
constexpr uint32_t FaceFullBright = 0x400;
constexpr uint32_t FaceFullLight = 0x800;
constexpr uint32_t FaceNoDiffuse = 0x1000;
constexpr uint32_t BlobShadow = 0x10000;
constexpr uint32_t ProjectedShadow = 0x20000;
constexpr uint32_t FaceSunFacing = 0x40000;  // culled when turned from the sun; coarsest level
constexpr uint32_t FaceTextureFlag = 0x80000;

// Shape file flag bits (the low byte of a vertex's or face's flag word in the file).
constexpr uint32_t FileFullBright = 0x01;  // vertex: on surface
constexpr uint32_t FileNoDiffuse = 0x02;   // vertex: below surface
constexpr uint32_t FileFullLight = 0x04;   // vertex: above surface
constexpr uint32_t FileSunFacing = 0x08;   // vertex: follows the terrain
constexpr uint32_t FileNoShadow = 0x10;

uint32_t VertexFlagsFromFile(uint32_t fileFlags);
uint32_t FaceFlagsFromFile(uint32_t fileFlags);

struct ShapeVertex {
    float x = 0, y = 0, z = 0;
    uint32_t flags = 0;
};

struct FaceVertex {
    int32_t vertex = 0;
    int32_t normal = 0;
    float u = 0, v = 0;
};

struct Face {
    Texture* texture = nullptr;  // one counted reference in the texture's bank
    int32_t mipLevel = -1;       // -1: chosen when drawn
    int32_t minMipLevel = -1;
    uint32_t flags = 0;
    int32_t n = 0;
    FaceVertex corners[4];
};

// The geometry arrays of a shape, each allocated at its exact size.
class VertexTable {
public:
    VertexTable() = default;
    VertexTable(const VertexTable& other);
    VertexTable& operator=(const VertexTable&) = delete;
    virtual ~VertexTable();

    void FreeTables();
    void AllocateTables(int32_t vertexCount, int32_t normalCount);

    int32_t nVertices = 0;
    int32_t nNormals = 0;
    ShapeVertex* vertices = nullptr;
    Vector3* normals = nullptr;
};

// A rigid model: vertices, normals and textured faces of three or four corners. Shared by
// reference counting.
class Shape : public RefCount, public VertexTable {
public:
    Shape() = default;
    Shape(const Shape& other);
    Shape& operator=(const Shape&) = delete;
    ~Shape() override;

    // Reads a .p3d file through the engine's texture bank. A file that cannot be read or
    // parsed ends the program.
    void Load(Engine* engine, const char* fileName);
    void Clear();
    void SetVertices(const ShapeVertex* vertexArray, int32_t vertexCount,
                     const Vector3* normalArray, int32_t normalCount);
    // Copies the faces (one more reference on each texture); for a shape without faces.
    void SetFaces(const Face* faceArray, int32_t faceCount);
    void SetFlags(uint32_t value);
    void OrFlags(uint32_t mask);
    void AndFlags(uint32_t mask);
    void CalculateBounds();

    // The engine whose bank supplied the face textures; builders that store textures in
    // faces set it before SetFaces, so that the references can be counted.
    Engine* engine = nullptr;
    Face* faces = nullptr;
    int32_t nFaces = 0;
    Vector3 boundsMin;
    Vector3 boundsMax;
    float radius = 0;
    uint32_t flags = 0;
    // The file name, up to 47 characters: as long as a world file's placed-shape name.
    static constexpr int32_t NameSize = 48;
    char name[NameSize] = {};

private:
    void CopyFaces(const Face* faceArray, int32_t faceCount);
};

// Adds or gives back one reference of a face texture in the engine's bank.
void AddTextureRef(Engine* engine, Texture* texture);
void ReleaseTextureRef(Engine* engine, Texture* texture);
