// SPDX-License-Identifier: GPL-3.0-or-later
// Road nets: their section of the world file, and turning their nodes into road pieces.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "landscape/landscape.h"
#include "landscape/road_build.h"
#include "landscape/world_bytes.h"

namespace {

// Name at 0 (44 bytes with its terminator), roadType at 44, then slopeWidth1, slopeWidth0,
// slopeHeight1 and textureScale at 48, 52, 56 and 60. The file stores slopeWidth1 before
// slopeWidth0.
constexpr size_t NetHeaderBytes = 64;
// Matches NetNode: eight 4-byte fields at offsets 0 to 28, in the struct's order.
constexpr size_t NodeRecordBytes = 32;
// The header name that ends the nets section; the rest of that header is zero.
constexpr char EndOfNetsName[] = "EndOfNets";
constexpr float GridUnit = float(Landscape::CellSize);
constexpr float GridUnitsPerWorldUnit = TerrainCellsPerUnit;
// The starting squared distance for FindNearestNode; a node whose squared distance is not below it
// is never found.
constexpr float FarthestNode = 1e20f;

Net NetFromHeader(const uint8_t* header) {
    Net net;
    memcpy(net.name, header, Net::NameSize);  // the caller has checked the terminator
    net.roadType = Int32At(header + 44);
    net.slopeWidth1 = FloatAt(header + 48);
    net.slopeWidth0 = FloatAt(header + 52);
    net.slopeHeight1 = FloatAt(header + 56);
    net.textureScale = FloatAt(header + 60);
    return net;
}

// Zero-fills the header first, so the end marker written with a null net carries only its name.
// Returns false when PutName refuses the name.
bool PutHeader(uint8_t* header, const char* name, const Net* net) {
    memset(header, 0, NetHeaderBytes);
    if (!PutName(header, Net::NameSize, name)) return false;
    if (!net) return true;
    PutInt32(header + 44, net->roadType);
    PutFloat(header + 48, net->slopeWidth1);
    PutFloat(header + 52, net->slopeWidth0);
    PutFloat(header + 56, net->slopeHeight1);
    PutFloat(header + 60, net->textureScale);
    return true;
}

NetNode NodeFromRecord(const uint8_t* record) {
    NetNode node;
    node.x = FloatAt(record);
    node.z = FloatAt(record + 4);
    node.outerWidth = FloatAt(record + 8);
    node.width = FloatAt(record + 12);
    node.height = FloatAt(record + 16);
    node.v = FloatAt(record + 20);
    node.reserved[0] = Uint32At(record + 24);
    node.reserved[1] = Uint32At(record + 28);
    return node;
}

void PutNode(uint8_t* record, const NetNode& node) {
    PutFloat(record, node.x);
    PutFloat(record + 4, node.z);
    PutFloat(record + 8, node.outerWidth);
    PutFloat(record + 12, node.width);
    PutFloat(record + 16, node.height);
    PutFloat(record + 20, node.v);
    PutUint32(record + 24, node.reserved[0]);
    PutUint32(record + 28, node.reserved[1]);
}

// A width of -1 ends a node list; ReadNet stops at any width that is not >= 0.
NetNode EndOfNodes() {
    NetNode end;
    end.outerWidth = -1;
    end.width = -1;
    end.height = -1;
    return end;
}

// Returns -1 at the first failed write, leaving the stream partly written, and 0 otherwise.
int32_t WriteNet(std::ostream& out, const Net& net) {
    uint8_t header[NetHeaderBytes];
    if (!PutHeader(header, net.name, &net) || !WriteBytes(out, header, sizeof header)) return -1;
    uint8_t record[NodeRecordBytes];
    for (const NetNode& node : net.nodes) {
        PutNode(record, node);
        if (!WriteBytes(out, record, sizeof record)) return -1;
    }
    PutNode(record, EndOfNodes());
    return WriteBytes(out, record, sizeof record) ? 0 : -1;
}

// Puts a freshly read net into the first free slot, or when the table is full among the
// nets that are built and drawn but never written back.
Net& AdoptNet(Landscape& land, std::unique_ptr<Net> net) {
    for (std::unique_ptr<Net>& slot : land.nets) {
        if (!slot) {
            slot = std::move(net);
            return *slot;
        }
    }
    land.overflowNets.push_back(std::move(net));
    return *land.overflowNets.back();
}

// The outer width rule divides by slopeHeight1; without a usable divisor (or a usable
// height) the slope foot keeps slopeWidth1, as it does for every height up to slopeHeight1.
float OuterWidth(const Net& net, float height) {
    // Example with slopeWidth0 2, slopeWidth1 4 and slopeHeight1 10: a height of 5 gives 4, and a
    // height of 20 gives 2 + 2 * 20 / 10 = 6. A NaN height fails the > test and also gives 4.
    const float divisor = net.slopeHeight1;
    if (divisor == 0 || !std::isfinite(divisor) || !std::isfinite(height) || !(height > divisor))
        return net.slopeWidth1;
    return net.slopeWidth0 + (net.slopeWidth1 - net.slopeWidth0) * height / divisor;
}

bool HasFinitePosition(const NetNode& node) {
    // Multiplying by GridUnit first catches a coordinate that is finite in grid units but
    // overflows in world units.
    return std::isfinite(node.x * GridUnit) && std::isfinite(node.z * GridUnit);
}

// A node with a value that is not a finite number (or a position that overflows in world
// units) is kept for the file but lies nowhere: it builds no geometry.
bool IsBuildable(const NetNode& node) {
    return HasFinitePosition(node) && std::isfinite(node.width) && std::isfinite(node.height) &&
           std::isfinite(node.outerWidth) && std::isfinite(node.v);
}

// Sets outerWidth from each node's height, and v to textureScale times the horizontal path length
// from the first node, summed in double. A step with a non-finite end adds nothing. Example: nodes
// at (0,0), (3,4) and (3,10) with a scale of 0.5 get v values of 0, 2.5 and 5.5.
void DeriveNodeFields(Net& net) {
    double pathLength = 0;
    for (size_t i = 0; i < net.nodes.size(); ++i) {
        NetNode& node = net.nodes[i];
        node.outerWidth = OuterWidth(net, node.height);
        if (i > 0 && HasFinitePosition(node) && HasFinitePosition(net.nodes[i - 1])) {
            const float dx = node.x - net.nodes[i - 1].x, dz = node.z - net.nodes[i - 1].z;
            pathLength += sqrt(double(dx) * dx + double(dz) * dz);
        }
        node.v = float(double(net.textureScale) * pathLength);
    }
}

// Deletes the generated pieces whose tag is `net`.
void RemovePieces(Landscape& land, const Net& net) {
    for (PlacedList& cell : land.cells) {
        std::erase_if(cell.items, [&net](const std::unique_ptr<ShapeDrawable>& drawable) {
            // Generated pieces have an empty shape name, so named shapes that carry the same tag
            // are kept.
            return drawable->tag == &net && drawable->shape && drawable->shape->name[0] == 0;
        });
    }
}

Vector3 NodePosition(Landscape& land, const NetNode& node) {
    const float x = GridUnit * node.x, z = GridUnit * node.z;
    // y is the terrain height at the node; BuildSegment adds node.height on top of it.
    return {x, land.GroundHeightAt(x, z), z};
}

// `a` mirrored away from `b`: the missing neighbour at an end of the net.
Vector3 MirroredAway(const Vector3& a, const Vector3& b) {
    // Example: a at (10,0,0) and b at (20,0,0) give (0,0,0).
    return {2 * a.x - b.x, 2 * a.y - b.y, 2 * a.z - b.z};
}

// The stretch from node i to node i + 1 with its end caps at the ends of the net.
void BuildStretch(Landscape& land, Net& net, size_t i) {
    const std::vector<NetNode>& nodes = net.nodes;
    const NetNode& p = nodes[i];
    const NetNode& q = nodes[i + 1];
    // A stretch with an unbuildable end builds nothing, including its end caps; an unbuildable
    // neighbour is replaced by a mirrored point.
    if (!IsBuildable(p) || !IsBuildable(q)) return;
    const Vector3 a = NodePosition(land, p), b = NodePosition(land, q);
    const bool hasBefore = i > 0 && IsBuildable(nodes[i - 1]);
    const bool hasAfter = i + 2 < nodes.size() && IsBuildable(nodes[i + 2]);
    const Vector3 s = hasBefore ? NodePosition(land, nodes[i - 1]) : MirroredAway(a, b);
    const Vector3 n = hasAfter ? NodePosition(land, nodes[i + 2]) : MirroredAway(b, a);
    BuildSegment(land, p, q, s, a, b, n, net);
    // Both caps are passed their end node first, so their direction points from the end into the
    // net. A two-node net gets both caps from stretch 0.
    if (i == 0) BuildEndCap(land, p, q, a, b, net);
    if (i + 2 == nodes.size()) BuildEndCap(land, q, p, b, a, net);
}

// Grid units on the map: a dragged node stops at the edge.
float OnMap(float gridUnits) {
    // Negative values and NaN both fail the > test and become 0.
    if (!(gridUnits > 0)) return 0;
    return gridUnits < Landscape::GridSize ? gridUnits : float(Landscape::GridSize);
}

int32_t ClampedCell(float value) {
    // Rounds to the nearest cell, then clamps it to the grid.
    const long cell = lrintf(value);
    return int32_t(std::clamp<long>(cell, 0, Landscape::GridSize - 1));
}

}  // namespace

// Returns 1 at the end marker, 0 after reading a net, and -1 on a short read or an unterminated
// name. The net is adopted before its nodes are read, so a failed read leaves a partial net in the
// table.
int32_t Landscape::ReadNet(std::istream& in) {
    uint8_t header[NetHeaderBytes];
    if (!ReadBytes(in, header, sizeof header)) return -1;
    if (!HasTerminator(header, Net::NameSize)) return -1;
    // The name is compared only after the terminator check, so strcmp stays within the 44 bytes.
    if (strcmp(reinterpret_cast<const char*>(header), EndOfNetsName) == 0) return 1;
    Net& net = AdoptNet(*this, std::make_unique<Net>(NetFromHeader(header)));
    uint8_t record[NodeRecordBytes];
    for (;;) {
        if (!ReadBytes(in, record, sizeof record)) return -1;
        const NetNode node = NodeFromRecord(record);
        // Written as !(>= 0) so that a NaN width also ends the list; the ending record is not
        // kept.
        if (!(node.width >= 0)) break;
        net.nodes.push_back(node);
    }
    // Built once, after all of its nodes have been read.
    BuildNet(net);
    return 0;
}

int32_t Landscape::WriteNets(std::ostream& out) {
    for (const std::unique_ptr<Net>& net : nets) {
        // Stops at the first empty slot, so nets after a gap and those in overflowNets are not
        // written.
        if (!net) break;
        if (WriteNet(out, *net) < 0) return -1;
    }
    uint8_t end[NetHeaderBytes];
    PutHeader(end, EndOfNetsName, nullptr);
    return WriteBytes(out, end, sizeof end) ? 0 : -1;
}

void Landscape::BuildNet(Net& net) {
    // Derives the fields first because the pieces use outerWidth and v, and removes the old pieces
    // before adding new ones.
    DeriveNodeFields(net);
    RemovePieces(*this, net);
    for (size_t i = 0; i + 1 < net.nodes.size(); ++i) BuildStretch(*this, net, i);
}

// Compares squared distances in world units; on a tie the earlier node wins. netSlot and nodeIndex
// are left untouched when no node is found.
bool Landscape::FindNearestNode(const Vector3& p, int32_t& netSlot, int32_t& nodeIndex) const {
    float nearestDistance = FarthestNode;
    bool found = false;
    for (int32_t slot = 0; slot < NetSlots; ++slot) {
        if (!nets[slot]) continue;
        const std::vector<NetNode>& nodes = nets[slot]->nodes;
        for (size_t i = 0; i < nodes.size(); ++i) {
            const float dx = GridUnit * nodes[i].x - p.x, dz = GridUnit * nodes[i].z - p.z;
            const float distance = dx * dx + dz * dz;
            if (distance < nearestDistance) {
                nearestDistance = distance;
                netSlot = slot;
                nodeIndex = int32_t(i);
                found = true;
            }
        }
    }
    return found;
}

Vector3 Landscape::MoveNearestNode(const Vector3& p, const Vector3& d) {
    int32_t slot = 0, index = 0;
    if (!FindNearestNode(p, slot, index)) return p;
    Net& net = *nets[slot];
    NetNode& nearest = net.nodes[size_t(index)];
    // d is in world units and is converted to grid units, and the new position is clamped to the
    // map.
    nearest.x = OnMap(nearest.x + GridUnitsPerWorldUnit * d.x);
    nearest.z = OnMap(nearest.z + GridUnitsPerWorldUnit * d.z);
    nearest.height += GridUnitsPerWorldUnit * d.y;
    BuildNet(net);
    // Returns the node's new position on the ground.
    return NodePosition(*this, nearest);
}

bool Landscape::RefreshArea(float x, float z, float r) {
    // Converts the world-unit square around (x, z) to cells, with a half-cell margin on each side,
    // clamped to the grid.
    const int32_t x0 = ClampedCell((x - r) * GridUnitsPerWorldUnit - 0.5f);
    const int32_t x1 = ClampedCell((x + r) * GridUnitsPerWorldUnit + 0.5f);
    const int32_t z0 = ClampedCell((z - r) * GridUnitsPerWorldUnit - 0.5f);
    const int32_t z1 = ClampedCell((z + r) * GridUnitsPerWorldUnit + 0.5f);
    std::vector<Net*> netsToRebuild;
    bool shapeMoved = false;
    for (int32_t cz = z0; cz <= z1; ++cz) {
        for (int32_t cx = x0; cx <= x1; ++cx) {
            for (const std::unique_ptr<ShapeDrawable>& drawable : cells[cz * GridSize + cx].items) {
                if (!drawable->shape) continue;
                if (drawable->shape->name[0] != 0) {
                    const Vector3 t = drawable->transform.Translation();
                    const float ground = GroundHeightAt(t.x, t.z);
                    // Reports true if any named shape's height actually changed.
                    shapeMoved = shapeMoved || ground != t.y;
                    drawable->SetPosition({t.x, ground, t.z});
                    continue;
                }
                // Shapes with an empty name are the generated pieces, and their tag is the net
                // that PlacePiece gave them; each net is collected once.
                Net* net = static_cast<Net*>(drawable->tag);
                if (net && std::find(netsToRebuild.begin(), netsToRebuild.end(), net) ==
                               netsToRebuild.end())
                    netsToRebuild.push_back(net);
            }
        }
    }
    // Rebuilt only after the scan, because BuildNet erases items from the very cell lists being
    // iterated and adds new ones.
    for (Net* net : netsToRebuild) BuildNet(*net);
    return shapeMoved;
}
