// SPDX-License-Identifier: GPL-3.0-or-later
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

// The low four file bits move up to the vertex terrain bits, and higher file bits are dropped. For
// example, file 0x09 gives 0x900: on surface and follows the terrain.
uint32_t VertexFlagsFromFile(uint32_t fileFlags) { return (fileFlags & 0x0F) << 8; }

uint32_t FaceFlagsFromFile(uint32_t fileFlags) {
    // Every face starts with a projected shadow. Only FileNoShadow removes it, whatever else is
    // set.
    uint32_t flags = ProjectedShadow;
    if (fileFlags & FileFullBright) flags |= FaceFullBright;
    if (fileFlags & FileNoDiffuse) flags |= FaceNoDiffuse;
    if (fileFlags & FileFullLight) flags |= FaceFullLight;
    if (fileFlags & FileSunFacing) flags |= FaceSunFacing;
    if (fileFlags & FileNoShadow) flags &= ~ProjectedShadow;
    return flags;
}

void AddTextureRef(Engine* engine, Texture* texture) {
    // With no engine or no texture, nothing was counted, so nothing is added or given back.
    if (!texture || !engine) return;
    if (TextBankRamp* bank = engine->GetTextureBank()) bank->AddRef(texture->Slot());
}

void ReleaseTextureRef(Engine* engine, Texture* texture) {
    if (!texture || !engine) return;
    if (TextBankRamp* bank = engine->GetTextureBank()) bank->Release(texture->Slot());
}

VertexTable::VertexTable(const VertexTable& other) {
    // Allocates tables of the other table's sizes before copying, so each copy owns its own
    // arrays.
    AllocateTables(other.nVertices, other.nNormals);
    if (nVertices) memcpy(vertices, other.vertices, sizeof(ShapeVertex) * size_t(nVertices));
    if (nNormals) memcpy(normals, other.normals, sizeof(Vector3) * size_t(nNormals));
}

VertexTable::~VertexTable() { FreeTables(); }

void VertexTable::FreeTables() {
    // Deleting null is harmless, so this may run on an empty or already freed table.
    delete[] vertices;
    delete[] normals;
    vertices = nullptr;
    normals = nullptr;
    nVertices = 0;
    nNormals = 0;
}

void VertexTable::AllocateTables(int32_t vertexCount, int32_t normalCount) {
    FreeTables();
    // A negative count becomes zero and leaves that table null.
    nVertices = vertexCount > 0 ? vertexCount : 0;
    nNormals = normalCount > 0 ? normalCount : 0;
    if (nVertices) vertices = new ShapeVertex[size_t(nVertices)];
    if (nNormals) normals = new Vector3[size_t(nNormals)];
}

// RefCount is default-constructed, so the copy starts its own count.
Shape::Shape(const Shape& other) : RefCount(), VertexTable(other) {
    // engine must be set before CopyFaces, because CopyFaces adds each texture's reference through
    // it.
    engine = other.engine;
    boundsMin = other.boundsMin;
    boundsMax = other.boundsMax;
    radius = other.radius;
    flags = other.flags;
    CopyFaces(other.faces, other.nFaces);
    // Copies the whole buffer, terminator included.
    memcpy(name, other.name, sizeof name);
}

Shape::~Shape() { Clear(); }

void Shape::Clear() {
    // Gives back one reference for each face texture through the engine that counted it. The
    // engine pointer itself is kept.
    FreeTables();
    for (int32_t i = 0; i < nFaces; ++i) ReleaseTextureRef(engine, faces[i].texture);
    delete[] faces;
    faces = nullptr;
    nFaces = 0;
}

void Shape::SetVertices(const ShapeVertex* vertexArray, int32_t vertexCount,
                        const Vector3* normalArray, int32_t normalCount) {
    AllocateTables(vertexCount, normalCount);
    // The arrays must hold at least the given counts. A zero or negative count copies nothing.
    if (nVertices) memcpy(vertices, vertexArray, sizeof(ShapeVertex) * size_t(nVertices));
    if (nNormals) memcpy(normals, normalArray, sizeof(Vector3) * size_t(nNormals));
}

void Shape::CopyFaces(const Face* faceArray, int32_t faceCount) {
    // Each corner count is clamped to 0..4, so a copied face never reads past its four corner
    // slots. Each texture gains one reference.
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
    // Overwrites the flag word of the shape and of every face, including bits that loading set,
    // such as ProjectedShadow and FaceTextureFlag.
    flags = value;
    for (int32_t i = 0; i < nFaces; ++i) faces[i].flags = value;
}

void Shape::OrFlags(uint32_t mask) {
    flags |= mask;
    for (int32_t i = 0; i < nFaces; ++i) faces[i].flags |= mask;
}

void Shape::AndFlags(uint32_t mask) {
    // Clears, on the shape and on each face, every bit that is absent from the mask.
    flags &= mask;
    for (int32_t i = 0; i < nFaces; ++i) faces[i].flags &= mask;
}

void Shape::CalculateBounds() {
    // The bounds start inverted so that the first vertex sets both of them. With no valid corner
    // they stay inverted and the radius stays 0.
    constexpr float Big = 3.4028235e38f;
    boundsMin = {Big, Big, Big};
    boundsMax = {-Big, -Big, -Big};
    float radius2 = 0;
    for (int32_t i = 0; i < nFaces; ++i) {
        const Face& face = faces[i];
        for (int32_t k = 0; k < face.n; ++k) {
            int32_t index = face.corners[k].vertex;
            // Only vertices that some face uses are counted, and indices outside the table are
            // skipped.
            if (index < 0 || index >= nVertices) continue;
            const ShapeVertex& v = vertices[index];
            if (v.x < boundsMin.x) boundsMin.x = v.x;
            if (v.y < boundsMin.y) boundsMin.y = v.y;
            if (v.z < boundsMin.z) boundsMin.z = v.z;
            if (v.x > boundsMax.x) boundsMax.x = v.x;
            if (v.y > boundsMax.y) boundsMax.y = v.y;
            if (v.z > boundsMax.z) boundsMax.z = v.z;
            // The radius is measured from the model origin, not from the centre of the bounds. For
            // example, a vertex at (3, 0, 4) gives 5.
            float d2 = v.x * v.x + v.y * v.y + v.z * v.z;
            if (d2 > radius2) radius2 = d2;
        }
    }
    radius = sqrtf(radius2);
}

namespace {

// Face record sizes in bytes. A long record adds a 4-byte flag word at offset 100.
constexpr int32_t FaceRecordSizeShort = 100;
constexpr int32_t FaceRecordSizeLong = 104;
constexpr int32_t HeaderSizeLong = 28;
constexpr int32_t HeaderSizeShort = 16;
constexpr int32_t NormalSize = 12;
constexpr int32_t FaceCornersOffset = 32;  // after the texture name
// Each corner holds a vertex index, a normal index, u and v, at 4 bytes each. Four corner slots
// follow the count at offset 32 and end at byte 100.
constexpr int32_t CornerSize = 16;
constexpr int32_t FaceFlagsOffset = 100;  // long records only

// The counts and the layout a shape file's header gives.
struct ShapeFileHeader {
    bool extended = false;  // "SP3X": flags per vertex and face, vertices at a given offset
    int32_t vertexCount = 0, normalCount = 0, faceCount = 0;
    // An extended vertex carries a 4-byte flag word after x, y and z.
    int32_t VertexSize() const { return extended ? 16 : 12; }
    int32_t FaceSize() const { return extended ? FaceRecordSizeLong : FaceRecordSizeShort; }
};

// Reads the header and leaves the file at the vertex table. Neither magic ends the program.
ShapeFileHeader ReadShapeHeader(FileBuffer& file, const char* fileName) {
    ShapeFileHeader header;
    uint8_t bytes[HeaderSizeLong];
    // Reads the longer header first; its magic decides which layout applies.
    file.Read(bytes, HeaderSizeLong);
    if (!file.failed && memcmp(bytes, "SP3X", 4) == 0) {
        header.extended = true;
        // The word at offset 4 is the vertex table's position in the file. The counts sit at
        // offsets 12, 16 and 20.
        file.Seek(int32_t(Uint32At(bytes + 4)));
        header.vertexCount = int32_t(Uint32At(bytes + 12));
        header.normalCount = int32_t(Uint32At(bytes + 16));
        header.faceCount = int32_t(Uint32At(bytes + 20));
        return header;
    }
    // The failure flag of the longer read is kept: a file shorter than 28 bytes is never a
    // valid shape.
    file.position = 0;
    // After rewinding, the first 16 bytes are read again as the short header, with counts at
    // offsets 4, 8 and 12.
    file.Read(bytes, HeaderSizeShort);
    // A short read or a magic other than SP3D is reported as a bad format.
    if (file.failed || memcmp(bytes, "SP3D", 4) != 0) ReportWarning("Bad file format %s", fileName);
    header.vertexCount = int32_t(Uint32At(bytes + 4));
    header.normalCount = int32_t(Uint32At(bytes + 8));
    header.faceCount = int32_t(Uint32At(bytes + 12));
    return header;
}

// Counts that are negative or cannot fit in the file would make the tables meaningless (or
// enormous); such a file is a bad object before anything is allocated.
void CheckCounts(const ShapeFileHeader& header, const FileBuffer& file, const char* fileName) {
    // The products are 64-bit, because a count near 2^31 times 16 would wrap in 32 bits. For
    // example, 2 vertices, 1 normal and 1 face in the short layout need 24 + 12 + 100 = 136 bytes.
    // That is compared with the whole file size, header included, so it is only a lower bound.
    const int64_t needed = int64_t(header.vertexCount) * header.VertexSize() +
                           int64_t(header.normalCount) * NormalSize +
                           int64_t(header.faceCount) * header.FaceSize();
    if (header.vertexCount < 0 || header.normalCount < 0 || header.faceCount < 0 ||
        needed > int64_t(file.size))
        ReportWarning("Bad object %s", fileName);
}

// Both tables stop at the first short read; the caller reports it once all is read.
void ReadVertices(FileBuffer& file, const ShapeFileHeader& header, ShapeVertex* vertices, int32_t count) {
    uint8_t record[16];
    for (int32_t i = 0; i < count; ++i) {
        // Reads 12 or 16 bytes into the 16-byte record, according to the layout.
        file.Read(record, header.VertexSize());
        // Entries after a short read keep their zero defaults, and the failure stays set for Load
        // to report.
        if (file.failed) break;
        ShapeVertex& v = vertices[i];
        v.x = FloatAt(record);
        v.y = FloatAt(record + 4);
        v.z = FloatAt(record + 8);
        // Vertices in the short layout have no terrain flags.
        v.flags = header.extended ? VertexFlagsFromFile(Uint32At(record + 12)) : 0;
    }
}

void ReadNormals(FileBuffer& file, Vector3* normals, int32_t count) {
    uint8_t record[NormalSize];
    for (int32_t i = 0; i < count; ++i) {
        file.Read(record, NormalSize);
        if (file.failed) break;
        normals[i] = {FloatAt(record), FloatAt(record + 4), FloatAt(record + 8)};
    }
}

// The corners of a face record in drawing order (the file runs them in the opposite
// rotational sense). A corner count other than 3 or 4, or an index outside its table, is a
// bad object: nothing is ever read outside a table.
int32_t ReadCorners(const uint8_t* record, const ShapeFileHeader& header, const char* fileName,
                    FaceVertex (&corners)[4]) {
    const int32_t n = int32_t(Uint32At(record + FaceCornersOffset));
    if (n < 3 || n > 4) ReportWarning("Bad object %s", fileName);
    for (int k = 0; k < 4; ++k) {
        // All four slots are decoded even for a triangle; the fourth slot lies inside both record
        // sizes.
        const uint8_t* c = record + FaceCornersOffset + 4 + CornerSize * k;
        corners[k] = {int32_t(Uint32At(c)), int32_t(Uint32At(c + 4)), FloatAt(c + 8), FloatAt(c + 12)};
    }
    // A quad's file order a b c d becomes b a d c, and a triangle's a b c becomes a c b. Each is
    // the same cycle run backwards.
    if (n == 4) {
        std::swap(corners[0], corners[1]);
        std::swap(corners[2], corners[3]);
    } else {
        std::swap(corners[1], corners[2]);
    }
    // Only the n corners in use are checked against the header's counts.
    for (int k = 0; k < n; ++k) {
        if (corners[k].vertex < 0 || corners[k].vertex >= header.vertexCount ||
            corners[k].normal < 0 || corners[k].normal >= header.normalCount)
            ReportWarning("Bad object %s", fileName);
    }
    return n;
}

// One face record: its corners, its texture (the default one for an empty name) and flags.
void ReadFace(FileBuffer& file, const ShapeFileHeader& header, TextBankRamp* bank,
              const char* fileName, Face& face) {
    // A short record is a bad object; the failure flag of the tables before it is kept.
    uint8_t record[FaceRecordSizeLong];
    // A short table earlier in the file must not make every face look short. So the flag is
    // cleared for this read and ORed back afterwards.
    const bool before = file.failed;
    file.failed = false;
    file.Read(record, header.FaceSize());
    const bool shortRecord = file.failed;
    file.failed = file.failed || before;
    if (shortRecord) ReportWarning("Bad object %s", fileName);

    FaceVertex corners[4];
    const int32_t n = ReadCorners(record, header, fileName, corners);
    // The name fills the first 32 bytes and may lack a terminator, hence the 33rd byte.
    char textureName[33];
    memcpy(textureName, record, 32);
    textureName[32] = 0;
    if (textureName[0] == 0) strcpy(textureName, "data\\default.pac");
    // Without a bank the face gets no texture, and DrawPolygon then skips it.
    face.texture = bank ? bank->Load(textureName) : nullptr;
    for (int k = 0; k < n; ++k) face.corners[k] = corners[k];
    face.n = n;
    // Only the low byte of a long record's flag word is used. Short records get
    // FaceFlagsFromFile(0), which is just ProjectedShadow.
    uint32_t faceFlags = FaceFlagsFromFile(header.extended ? (Uint32At(record + FaceFlagsOffset) & 0xFF) : 0);
    // A translucent texture marks its face with FaceTextureFlag.
    if (face.texture && face.texture->IsTranslucent()) faceFlags |= FaceTextureFlag;
    face.flags = faceFlags;
}

}  // namespace

void Shape::Load(Engine* engineToUse, const char* fileName) {
    // Clear runs before engine is replaced, so the old faces' textures go back to the bank that
    // counted them.
    Clear();
    // snprintf keeps at most 47 characters and always terminates the name.
    snprintf(name, sizeof name, "%s", fileName);

    FileBuffer file;
    file.Load(fileName);
    if (file.failed) ReportError("Cannot open object %s", fileName);

    engine = engineToUse;
    // The shape's flags start as ProjectedShadow, as the faces' flags from FaceFlagsFromFile do.
    flags = ProjectedShadow;

    const ShapeFileHeader header = ReadShapeHeader(file, fileName);
    // The counts are checked before anything is allocated.
    CheckCounts(header, file, fileName);
    // nFaces is set only for a positive count, so Clear and the read loop never walk a
    // negative-sized array.
    if (header.faceCount > 0) {
        faces = new Face[size_t(header.faceCount)];
        nFaces = header.faceCount;
    }
    // Vertices, then normals, then faces are read in file order, each continuing from where the
    // last stopped.
    AllocateTables(header.vertexCount, header.normalCount);
    ReadVertices(file, header, vertices, nVertices);
    ReadNormals(file, normals, nNormals);
    TextBankRamp* bank = engine ? engine->GetTextureBank() : nullptr;
    for (int32_t i = 0; i < nFaces; ++i) ReadFace(file, header, bank, fileName, faces[i]);

    // Any short read in the tables or the faces is reported once, here.
    if (file.failed) ReportWarning("Bad object %s", fileName);
    // The bounds and radius come from the vertices that the newly read faces use.
    CalculateBounds();
}
