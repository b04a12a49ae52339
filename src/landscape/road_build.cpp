// SPDX-License-Identifier: GPL-3.0-or-later
// Geometry of the generated road pieces: one small Shape per stretch and per end cap.
#include "landscape/road_build.h"

#include <cmath>
#include <vector>

#include "engine/engine.h"
#include "landscape/landscape.h"
#include "shapes/shape.h"
#include "textures/texture_bank.h"

namespace {

constexpr float HalfWidthPerGridUnit = float(Landscape::CellSize) / 2;  // a width of 1 is one cell across
constexpr uint32_t RoadMeshMark = 0x2000000;                            // nothing in the drawing reads it
constexpr uint32_t FlatRoadFlags = RoadMeshMark | FaceOnGround | FaceDrapedFlat;
constexpr uint32_t RaisedRoadFlags = RoadMeshMark | FaceDrapedRaised;
constexpr float DefaultRoadLift = 0.1f;  // the engines' value, for a landscape without one
constexpr Vector3 Up{0, 1, 0};

Vector3 Middle(const Vector3& a, const Vector3& b) { return Scaled(Add(a, b), 0.5f); }
Vector3 Raised(const Vector3& a, float h) { return {a.x, a.y + h, a.z}; }
Vector3 LeftOf(const Vector3& direction) { return Normalized(CrossProduct(direction, Up)); }

bool IsRaisedRoad(int32_t roadType) { return roadType == 0 || roadType == 1; }
// u of the road surface's edges across the raised cross-section.
float SurfaceStartU(int32_t roadType) { return roadType == 0 ? 0.2f : 0.05f; }
float SurfaceEndU(int32_t roadType) { return roadType == 0 ? 0.8f : 0.95f; }

// The tables of one piece, relative to its origin M.
struct RoadPiece {
    Vector3 origin;
    std::vector<ShapeVertex> vertices;
    std::vector<Vector3> normals;
    std::vector<Face> faces;

    void AddVertex(const Vector3& p, uint32_t flags) { vertices.push_back({p.x, p.y, p.z, flags}); }
    Vector3 VertexAt(int32_t i) const { return {vertices[i].x, vertices[i].y, vertices[i].z}; }
    void AddTriangle(const FaceVertex& a, const FaceVertex& b, const FaceVertex& c) {
        Face face;
        face.n = 3;
        face.corners[0] = a;
        face.corners[1] = b;
        face.corners[2] = c;
        faces.push_back(face);
    }
};

// Terrain height under a piece's vertex, in the piece's coordinates.
float GroundUnder(Landscape& land, const RoadPiece& piece, const ShapeVertex& v) {
    return land.GroundHeightAt(piece.origin.x + v.x, piece.origin.z + v.z) - piece.origin.y;
}

float RoadLift(Landscape& land) {
    return land.engine ? land.engine->GetRoadLift() : DefaultRoadLift;
}

// The road surface never dips into the ground and the slope foot never floats above it.
void KeepOnGround(Landscape& land, RoadPiece& piece) {
    const float lift = RoadLift(land);
    for (ShapeVertex& v : piece.vertices) {
        const float ground = GroundUnder(land, piece, v);
        if (v.flags == VertexAboveSurface && v.y < ground + lift) v.y = ground + lift;
        if (v.flags == VertexBelowSurface && v.y > ground) v.y = ground;
    }
}

// Makes the Shape (every face with the net's texture) and lists it on the landscape.
void PlacePiece(Landscape& land, Net& net, RoadPiece& piece, uint32_t flags) {
    TextBankRamp* bank = land.engine ? land.engine->GetTextureBank() : nullptr;
    Texture* texture = bank ? bank->Load(net.name) : nullptr;
    for (Face& face : piece.faces) face.texture = texture;

    Ref<Shape> shape = Ref<Shape>::Adopt(new Shape);
    shape->engine = land.engine;
    shape->SetVertices(piece.vertices.data(), int32_t(piece.vertices.size()),
                       piece.normals.data(), int32_t(piece.normals.size()));
    shape->SetFaces(piece.faces.data(), int32_t(piece.faces.size()));
    shape->CalculateBounds();
    shape->SetFlags(flags);
    // The faces hold their own references now.
    if (texture) bank->Release(texture->Slot());
    land.PlaceShape(piece.origin, 0.0f, std::move(shape), &net);
}

// Side and normal directions at both ends of a stretch, smoothed with the stretches before
// and after it so that neighbouring pieces share their edges.
struct StretchFrame {
    Vector3 sideA, sideB;      // LA, LB: horizontal, to the left
    Vector3 normalA, normalB;  // HA, HB: down for a level road
};

StretchFrame FrameOf(const Vector3& s, const Vector3& a, const Vector3& b, const Vector3& n) {
    const Vector3 toA = Sub(a, s), alongAB = Sub(b, a), fromB = Sub(n, b);
    const Vector3 leftSA = LeftOf(toA), leftAB = LeftOf(alongAB), leftBN = LeftOf(fromB);
    const Vector3 downAB = CrossProduct(Normalized(alongAB), leftAB);
    const Vector3 downSA = Normalized(CrossProduct(toA, leftSA));
    const Vector3 downBN = Normalized(CrossProduct(fromB, leftBN));
    return {Normalized(Add(leftAB, leftSA)), Normalized(Add(leftBN, leftAB)),
            Normalized(Add(downAB, downSA)), Normalized(Add(downBN, downAB))};
}

void BuildFlatStrip(Landscape& land, RoadPiece& piece, const Vector3& a, const Vector3& b,
                    const Vector3& wa, const Vector3& wb) {
    for (const Vector3& p : {Sub(a, wa), Add(a, wa), Sub(b, wb), Add(b, wb)})
        piece.AddVertex(p, VertexOnSurface);
    for (ShapeVertex& v : piece.vertices) v.y = GroundUnder(land, piece, v);
}

void FlatStripFaces(RoadPiece& piece, float va, float vb) {
    piece.AddTriangle({0, 0, 0, va}, {1, 0, 1, va}, {3, 1, 1, vb});
    piece.AddTriangle({0, 0, 0, va}, {3, 1, 1, vb}, {2, 1, 0, vb});
}

// Normals of the two slopes, from the final vertex positions.
void SlopeNormals(RoadPiece& piece) {
    const Vector3 v0 = piece.VertexAt(0), v1 = piece.VertexAt(1), v2 = piece.VertexAt(2);
    const Vector3 v3 = piece.VertexAt(3), v4 = piece.VertexAt(4), v5 = piece.VertexAt(5);
    const Vector3 v6 = piece.VertexAt(6), v7 = piece.VertexAt(7);
    piece.normals.push_back(Negated(Normalized(CrossProduct(Sub(v4, v6), Sub(v2, v6)))));
    piece.normals.push_back(Negated(Normalized(CrossProduct(Sub(v4, v6), Sub(v0, v4)))));
    piece.normals.push_back(Normalized(CrossProduct(Sub(v5, v7), Sub(v1, v5))));
    piece.normals.push_back(Normalized(CrossProduct(Sub(v5, v7), Sub(v3, v7))));
}

void RaisedRoadFaces(RoadPiece& piece, int32_t roadType, float va, float vb) {
    const float c = SurfaceStartU(roadType), b = SurfaceEndU(roadType);
    piece.AddTriangle({0, 0, c, va}, {1, 0, b, va}, {3, 1, b, vb});
    piece.AddTriangle({0, 0, c, va}, {3, 1, b, vb}, {2, 1, c, vb});
    piece.AddTriangle({0, 0, c, va}, {2, 0, c, vb}, {6, 2, 0, vb});
    piece.AddTriangle({0, 0, c, va}, {6, 2, 0, vb}, {4, 3, 0, va});
    piece.AddTriangle({7, 5, 1, vb}, {3, 0, b, vb}, {1, 0, b, va});
    piece.AddTriangle({5, 4, 1, va}, {7, 5, 1, vb}, {1, 0, b, va});
}

}  // namespace

void BuildSegment(Landscape& land, const NetNode& p, const NetNode& q, const Vector3& S,
                  const Vector3& A, const Vector3& B, const Vector3& N, Net& net) {
    RoadPiece piece;
    piece.origin = Middle(A, B);
    const Vector3 a = Sub(A, piece.origin), b = Sub(B, piece.origin);
    const StretchFrame frame = FrameOf(Sub(S, piece.origin), a, b, Sub(N, piece.origin));
    const Vector3 wa = Scaled(frame.sideA, HalfWidthPerGridUnit * p.width);
    const Vector3 wb = Scaled(frame.sideB, HalfWidthPerGridUnit * q.width);
    piece.normals = {frame.normalA, frame.normalB};

    // v kept small while its difference along the stretch is preserved.
    const float lowV = p.v < q.v ? p.v : q.v;
    const float vOffset = float(lrintf(lowV - 0.5f));
    const float va = p.v - vOffset, vb = q.v - vOffset;

    if (!IsRaisedRoad(net.roadType)) {
        BuildFlatStrip(land, piece, a, b, wa, wb);
        FlatStripFaces(piece, va, vb);
        PlacePiece(land, net, piece, FlatRoadFlags);
        return;
    }
    const Vector3 oa = Scaled(frame.sideA, HalfWidthPerGridUnit * p.outerWidth);
    const Vector3 ob = Scaled(frame.sideB, HalfWidthPerGridUnit * q.outerWidth);
    piece.AddVertex(Raised(Sub(a, wa), p.height), VertexAboveSurface);
    piece.AddVertex(Raised(Add(a, wa), p.height), VertexAboveSurface);
    piece.AddVertex(Raised(Sub(b, wb), q.height), VertexAboveSurface);
    piece.AddVertex(Raised(Add(b, wb), q.height), VertexAboveSurface);
    for (const Vector3& foot : {Sub(a, oa), Add(a, oa), Sub(b, ob), Add(b, ob)})
        piece.AddVertex(foot, VertexBelowSurface);
    KeepOnGround(land, piece);
    SlopeNormals(piece);
    RaisedRoadFaces(piece, net.roadType, va, vb);
    PlacePiece(land, net, piece, RaisedRoadFlags);
}

void BuildEndCap(Landscape& land, const NetNode& p, const NetNode& q, const Vector3& A,
                 const Vector3& B, Net& net) {
    (void)q;
    if (!IsRaisedRoad(net.roadType)) return;
    RoadPiece piece;
    piece.origin = Middle(A, B);
    const Vector3 a = Sub(A, piece.origin), along = Sub(Sub(B, piece.origin), a);
    const Vector3 side = LeftOf(along);
    const Vector3 w = Scaled(side, HalfWidthPerGridUnit * p.width);
    const Vector3 o = Scaled(side, HalfWidthPerGridUnit * p.outerWidth);
    piece.AddVertex(Raised(Sub(a, w), p.height), VertexAboveSurface);
    piece.AddVertex(Raised(Add(a, w), p.height), VertexAboveSurface);
    piece.AddVertex(Sub(a, o), VertexBelowSurface);
    piece.AddVertex(Add(a, o), VertexBelowSurface);
    KeepOnGround(land, piece);
    piece.normals = {Normalized(along)};
    const float c = SurfaceStartU(net.roadType);
    piece.AddTriangle({0, 0, c, 0}, {3, 0, 0, 1}, {1, 0, c, 1});
    piece.AddTriangle({0, 0, c, 0}, {2, 0, 0, 0}, {3, 0, 0, 1});
    PlacePiece(land, net, piece, RaisedRoadFlags);
}
