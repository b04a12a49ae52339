#include "shapes/shape.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "core/byte_fields.h"
#include "core/file_buffer.h"
#include "core/report_error.h"
#include "engine/engine.h"
#include "textures/texture_bank.h"

uint32_t VertexFlagsFromFile(uint32_t fileFlags) { return (fileFlags & 0x0F) << 8; }

uint32_t FaceFlagsFromFile(uint32_t fileFlags) {
    uint32_t flags = ProjectedShadow;
    if (fileFlags & FileFullBright) flags |= FaceFullBright;
    if (fileFlags & FileNoDiffuse) flags |= FaceNoDiffuse;
    if (fileFlags & FileFullLight) flags |= FaceFullLight;
    if (fileFlags & FileSunFacing) flags |= FaceSunFacing;
    if (fileFlags & FileNoShadow) flags &= ~ProjectedShadow;
    return flags;
}

void AddTextureRef(Engine* engine, Texture* texture) {
    if (!texture || !engine) return;
    if (TextBankRamp* bank = engine->GetTextureBank()) bank->AddRef(texture->Slot());
}

void ReleaseTextureRef(Engine* engine, Texture* texture) {
    if (!texture || !engine) return;
    if (TextBankRamp* bank = engine->GetTextureBank()) bank->Release(texture->Slot());
}

VertexTable::VertexTable(const VertexTable& other) {
    AllocateTables(other.nVertices, other.nNormals);
    if (nVertices) memcpy(vertices, other.vertices, sizeof(ShapeVertex) * size_t(nVertices));
    if (nNormals) memcpy(normals, other.normals, sizeof(Vector3) * size_t(nNormals));
}

VertexTable::~VertexTable() { FreeTables(); }

void VertexTable::FreeTables() {
    delete[] vertices;
    delete[] normals;
    vertices = nullptr;
    normals = nullptr;
    nVertices = 0;
    nNormals = 0;
}

void VertexTable::AllocateTables(int32_t vertexCount, int32_t normalCount) {
    FreeTables();
    nVertices = vertexCount > 0 ? vertexCount : 0;
    nNormals = normalCount > 0 ? normalCount : 0;
    if (nVertices) vertices = new ShapeVertex[size_t(nVertices)];
    if (nNormals) normals = new Vector3[size_t(nNormals)];
}

Shape::Shape(const Shape& other) : RefCount(), VertexTable(other) {
    engine = other.engine;
    boundsMin = other.boundsMin;
    boundsMax = other.boundsMax;
    radius = other.radius;
    flags = other.flags;
    CopyFaces(other.faces, other.nFaces);
    memcpy(name, other.name, sizeof name);
}

Shape::~Shape() { Clear(); }

void Shape::Clear() {
    FreeTables();
    for (int32_t i = 0; i < nFaces; ++i) ReleaseTextureRef(engine, faces[i].texture);
    delete[] faces;
    faces = nullptr;
    nFaces = 0;
}

void Shape::SetVertices(const ShapeVertex* vertexArray, int32_t vertexCount,
                        const Vector3* normalArray, int32_t normalCount) {
    AllocateTables(vertexCount, normalCount);
    if (nVertices) memcpy(vertices, vertexArray, sizeof(ShapeVertex) * size_t(nVertices));
    if (nNormals) memcpy(normals, normalArray, sizeof(Vector3) * size_t(nNormals));
}

void Shape::CopyFaces(const Face* faceArray, int32_t faceCount) {
    nFaces = faceCount > 0 ? faceCount : 0;
    faces = nFaces ? new Face[size_t(nFaces)] : nullptr;
    for (int32_t i = 0; i < nFaces; ++i) {
        const Face& src = faceArray[i];
        Face& dst = faces[i];
        dst.texture = src.texture;
        AddTextureRef(engine, dst.texture);
        dst.mipLevel = src.mipLevel;
        dst.minMipLevel = src.minMipLevel;
        dst.flags = src.flags;
        dst.n = src.n < 0 ? 0 : (src.n > 4 ? 4 : src.n);
        for (int32_t k = 0; k < dst.n; ++k) dst.corners[k] = src.corners[k];
    }
}

void Shape::SetFaces(const Face* faceArray, int32_t faceCount) {
    // Faces already present are given back rather than leaked.
    for (int32_t i = 0; i < nFaces; ++i) ReleaseTextureRef(engine, faces[i].texture);
    delete[] faces;
    CopyFaces(faceArray, faceCount);
}

void Shape::SetFlags(uint32_t value) {
    flags = value;
    for (int32_t i = 0; i < nFaces; ++i) faces[i].flags = value;
}

void Shape::OrFlags(uint32_t mask) {
    flags |= mask;
    for (int32_t i = 0; i < nFaces; ++i) faces[i].flags |= mask;
}

void Shape::AndFlags(uint32_t mask) {
    flags &= mask;
    for (int32_t i = 0; i < nFaces; ++i) faces[i].flags &= mask;
}

void Shape::CalculateBounds() {
    constexpr float Big = 3.4028235e38f;
    boundsMin = {Big, Big, Big};
    boundsMax = {-Big, -Big, -Big};
    float radius2 = 0;
    for (int32_t i = 0; i < nFaces; ++i) {
        const Face& face = faces[i];
        for (int32_t k = 0; k < face.n; ++k) {
            int32_t index = face.corners[k].vertex;
            if (index < 0 || index >= nVertices) continue;
            const ShapeVertex& v = vertices[index];
            if (v.x < boundsMin.x) boundsMin.x = v.x;
            if (v.y < boundsMin.y) boundsMin.y = v.y;
            if (v.z < boundsMin.z) boundsMin.z = v.z;
            if (v.x > boundsMax.x) boundsMax.x = v.x;
            if (v.y > boundsMax.y) boundsMax.y = v.y;
            if (v.z > boundsMax.z) boundsMax.z = v.z;
            float d2 = v.x * v.x + v.y * v.y + v.z * v.z;
            if (d2 > radius2) radius2 = d2;
        }
    }
    radius = sqrtf(radius2);
}

namespace {

constexpr int32_t FaceRecordSizeShort = 100;
constexpr int32_t FaceRecordSizeLong = 104;
}  // namespace

void Shape::Load(Engine* engineToUse, const char* fileName) {
    Clear();
    snprintf(name, sizeof name, "%s", fileName);

    FileBuffer file;
    file.Load(fileName);
    if (file.failed) ReportError("Cannot open object %s", fileName);

    engine = engineToUse;
    flags = ProjectedShadow;

    uint8_t header[28];
    bool extended = false;
    int32_t vertexCount, normalCount, faceCount;
    file.Read(header, 28);
    if (!file.failed && memcmp(header, "SP3X", 4) == 0) {
        extended = true;
        file.Seek(int32_t(Uint32At(header + 4)));
        vertexCount = int32_t(Uint32At(header + 12));
        normalCount = int32_t(Uint32At(header + 16));
        faceCount = int32_t(Uint32At(header + 20));
    } else {
        // The failure flag of the longer read is kept: a file shorter than 28 bytes is
        // never a valid shape.
        file.position = 0;
        file.Read(header, 16);
        if (file.failed || memcmp(header, "SP3D", 4) != 0)
            ReportWarning("Bad file format %s", fileName);
        vertexCount = int32_t(Uint32At(header + 4));
        normalCount = int32_t(Uint32At(header + 8));
        faceCount = int32_t(Uint32At(header + 12));
    }

    // Counts that are negative or cannot fit in the file would make the tables meaningless
    // (or enormous); such a file is a bad object before anything is allocated.
    const int32_t vertexSize = extended ? 16 : 12;
    const int32_t faceSize = extended ? FaceRecordSizeLong : FaceRecordSizeShort;
    int64_t needed = int64_t(vertexCount) * vertexSize + int64_t(normalCount) * 12 +
                     int64_t(faceCount) * faceSize;
    if (vertexCount < 0 || normalCount < 0 || faceCount < 0 || needed > int64_t(file.size))
        ReportWarning("Bad object %s", fileName);

    if (faceCount > 0) {
        faces = new Face[size_t(faceCount)];
        nFaces = faceCount;
    }
    AllocateTables(vertexCount, normalCount);

    uint8_t record[FaceRecordSizeLong];
    for (int32_t i = 0; i < nVertices; ++i) {
        file.Read(record, vertexSize);
        if (file.failed) break;
        ShapeVertex& v = vertices[i];
        v.x = FloatAt(record);
        v.y = FloatAt(record + 4);
        v.z = FloatAt(record + 8);
        v.flags = extended ? VertexFlagsFromFile(Uint32At(record + 12)) : 0;
    }
    for (int32_t i = 0; i < nNormals; ++i) {
        file.Read(record, 12);
        if (file.failed) break;
        normals[i] = {FloatAt(record), FloatAt(record + 4), FloatAt(record + 8)};
    }

    TextBankRamp* bank = engine ? engine->GetTextureBank() : nullptr;
    for (int32_t i = 0; i < nFaces; ++i) {
        Face& face = faces[i];
        // A short face record, a corner count other than 3 or 4, or an index outside its
        // table is a bad object: nothing is ever read outside a table.
        bool before = file.failed;
        file.failed = false;
        file.Read(record, faceSize);
        bool shortRecord = file.failed;
        file.failed = file.failed || before;
        if (shortRecord) ReportWarning("Bad object %s", fileName);

        int32_t n = int32_t(Uint32At(record + 32));
        if (n < 3 || n > 4) ReportWarning("Bad object %s", fileName);
        FaceVertex corners[4];
        for (int k = 0; k < 4; ++k) {
            const uint8_t* c = record + 36 + 16 * k;
            corners[k] = {int32_t(Uint32At(c)), int32_t(Uint32At(c + 4)),
                          FloatAt(c + 8), FloatAt(c + 12)};
        }
        // The file runs the corners in the opposite rotational sense.
        if (n == 4) {
            std::swap(corners[0], corners[1]);
            std::swap(corners[2], corners[3]);
        } else {
            std::swap(corners[1], corners[2]);
        }
        for (int k = 0; k < n; ++k) {
            if (corners[k].vertex < 0 || corners[k].vertex >= vertexCount ||
                corners[k].normal < 0 || corners[k].normal >= normalCount)
                ReportWarning("Bad object %s", fileName);
        }

        char textureName[33];
        memcpy(textureName, record, 32);
        textureName[32] = 0;
        if (textureName[0] == 0) strcpy(textureName, "data\\default.pac");
        face.texture = bank ? bank->Load(textureName) : nullptr;
        for (int k = 0; k < n; ++k) face.corners[k] = corners[k];
        face.n = n;
        uint32_t faceFlags = FaceFlagsFromFile(extended ? (Uint32At(record + 100) & 0xFF) : 0);
        if (face.texture && face.texture->IsTranslucent()) faceFlags |= FaceTextureFlag;
        face.flags = faceFlags;
    }

    if (file.failed) ReportWarning("Bad object %s", fileName);
    CalculateBounds();
}
