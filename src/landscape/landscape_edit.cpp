// SPDX-License-Identifier: GPL-3.0-or-later
#include "landscape/landscape_edit.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>

#include "core/file_path.h"
#include "landscape/landscape.h"

namespace {

// Bit for bit, so that -0 and +0 (which a save writes differently) count as different.
bool SameBits(const Matrix4& a, const Matrix4& b) { return memcmp(&a, &b, sizeof a) == 0; }

// A count of zero or less is equal without reading either pointer, so empty arrays may be null.
// Otherwise the elements are compared byte for byte.
template <class T>
bool SameArray(const T* a, const T* b, int32_t count) {
    return count <= 0 || memcmp(a, b, size_t(count) * sizeof(T)) == 0;
}

// Road pieces are made again whenever the land under a road is touched, even when nothing
// changed: two pieces with the same geometry are the same piece.
bool SameRoadPiece(const Shape& a, const Shape& b) {
    // Only two unnamed shapes can match here, so a named shape never matches another object even
    // when the two hold the same geometry. Equal counts let a's counts size every array compare.
    return a.name[0] == 0 && b.name[0] == 0 && a.nVertices == b.nVertices && a.nNormals == b.nNormals &&
           a.nFaces == b.nFaces && a.flags == b.flags && SameArray(a.vertices, b.vertices, a.nVertices) &&
           SameArray(a.normals, b.normals, a.nNormals) && SameArray(a.faces, b.faces, a.nFaces);
}

// Named shapes come from the shape cache and match only as the same pointer, as do two nulls. Two
// different pointers match only when both are road pieces with equal geometry.
bool SameShape(const Shape* a, const Shape* b) { return a == b || (a && b && SameRoadPiece(*a, *b)); }

// The tag is compared as a pointer, so a piece that belongs to another net differs even when its
// geometry is equal.
bool SamePlaced(const PlacedValue& a, const PlacedValue& b) {
    return SameShape(a.shape.Get(), b.shape.Get()) && a.tag == b.tag && SameBits(a.transform, b.transform);
}

// A null shape is not a road piece, so SameList compares it in order with the saved shapes.
bool IsRoadPiece(const PlacedValue& value) { return value.shape && value.shape->name[0] == 0; }

// True when every road piece of `a` has one of its own in `b` and the counts agree.
bool SameRoadPieces(const std::vector<PlacedValue>& a, const std::vector<PlacedValue>& b) {
    // Marks which entries of b are already paired, so two equal pieces in a need two equal pieces
    // in b. For example, a = [P, P] and b = [P, Q]: the first P takes b[0], the second finds no
    // free match, and the result is false.
    std::vector<bool> matched(b.size(), false);
    size_t count = 0;
    for (const PlacedValue& piece : a) {
        if (!IsRoadPiece(piece)) continue;
        ++count;
        size_t j = 0;
        while (j < b.size() && (matched[j] || !IsRoadPiece(b[j]) || !SamePlaced(piece, b[j]))) ++j;
        if (j == b.size()) return false;
        matched[j] = true;
    }
    // Pieces of b that nothing in a paired with would still make the lists differ. Comparing the
    // two counts catches them.
    return count == size_t(std::count_if(b.begin(), b.end(), IsRoadPiece));
}

// The shapes a save writes in their order, and the road pieces in any order: a refreshed road
// puts its pieces at the end of the cell's list.
bool SameList(const std::vector<PlacedValue>& a, const std::vector<PlacedValue>& b) {
    // The two cursors skip road pieces independently, and the other entries must pair up in order.
    // For example, a = [tree, piece, rock] and b = [tree, rock, piece] pair tree with tree and
    // rock with rock. The pieces are then checked as an unordered set.
    size_t i = 0, j = 0;
    for (;; ++i, ++j) {
        while (i < a.size() && IsRoadPiece(a[i])) ++i;
        while (j < b.size() && IsRoadPiece(b[j])) ++j;
        // The loop stops when either list runs out. The check below then needs both lists to have
        // ended, so one extra named shape makes the lists differ.
        if (i == a.size() || j == b.size()) break;
        if (!SamePlaced(a[i], b[j])) return false;
    }
    return i == a.size() && j == b.size() && SameRoadPieces(a, b);
}

// The floats are compared by their bits, like the transforms, so -0 and +0 count as different. The
// name is compared over its whole array, including the bytes after its end.
bool SameNet(const Net& a, const Net& b) {
    return memcmp(a.name, b.name, sizeof a.name) == 0 && a.roadType == b.roadType &&
           memcmp(&a.slopeWidth0, &b.slopeWidth0, sizeof(float)) == 0 &&
           memcmp(&a.slopeWidth1, &b.slopeWidth1, sizeof(float)) == 0 &&
           memcmp(&a.slopeHeight1, &b.slopeHeight1, sizeof(float)) == 0 &&
           memcmp(&a.textureScale, &b.textureScale, sizeof(float)) == 0 &&
           a.nodes.size() == b.nodes.size() &&
           (a.nodes.empty() || memcmp(a.nodes.data(), b.nodes.data(), a.nodes.size() * sizeof(NetNode)) == 0);
}

// Null entries are left out. Each value holds its own Ref to the drawable's shape, so the capture
// keeps that shape while the capture exists.
std::vector<PlacedValue> CaptureList(const PlacedList& list) {
    std::vector<PlacedValue> values;
    values.reserve(list.items.size());
    for (const std::unique_ptr<ShapeDrawable>& drawable : list.items)
        if (drawable) values.push_back({drawable->shape, drawable->transform, drawable->tag});
    return values;
}

// Road pieces are made for the edit and held by nothing else: their memory counts too.
size_t ListBytes(const std::vector<PlacedValue>& list) {
    // Counts the vector and its entries, and adds the arrays of each unnamed shape. Named shapes
    // are left out.
    size_t bytes = sizeof list + list.size() * sizeof(PlacedValue);
    for (const PlacedValue& value : list) {
        const Shape* shape = value.shape.Get();
        if (!shape || shape->name[0] != 0) continue;
        bytes += sizeof(Shape) + size_t(shape->nVertices) * sizeof(ShapeVertex) +
                 size_t(shape->nNormals) * sizeof(Vector3) + size_t(shape->nFaces) * sizeof(Face);
    }
    return bytes;
}

// Compares the tables index by index up to the shorter length, and records each difference with
// its index and both values.
template <class T, class Same>
void DiffTables(const std::vector<T>& before, const std::vector<T>& after,
                std::vector<LandscapeChange::Item<T>>& items, Same same) {
    const size_t n = std::min(before.size(), after.size());
    for (size_t i = 0; i < n; ++i)
        if (!same(before[i], after[i])) items.push_back({int32_t(i), before[i], after[i]});
}

// Drops the cell's old drawables and builds one new drawable for each value, with the same shape,
// tag and transform, in the same order.
void SetCell(Landscape& land, int32_t index, const std::vector<PlacedValue>& values) {
    PlacedList& cell = land.cells[index];
    cell.items.clear();
    for (const PlacedValue& value : values) {
        auto drawable = std::make_unique<ShapeDrawable>(value.shape.Get(), value.tag);
        drawable->SetTransform(value.transform);
        cell.items.push_back(std::move(drawable));
    }
}

}  // namespace

// Cells are kept in grid order, index z * GridSize + x. Nets are copied only up to the first empty
// slot, and overflowNets are not captured.
LandscapeContents CaptureContents(const Landscape& land) {
    LandscapeContents c;
    c.heights.assign(std::begin(land.heights), std::end(land.heights));
    c.textureIndex.assign(std::begin(land.textureIndex), std::end(land.textureIndex));
    c.textureNames.assign(std::begin(land.textureNames), std::end(land.textureNames));
    c.cells.reserve(std::size(land.cells));
    for (const PlacedList& cell : land.cells) c.cells.push_back(CaptureList(cell));
    for (const std::unique_ptr<Net>& net : land.nets) {
        if (!net) break;
        c.nets.push_back(*net);
    }
    return c;
}

// True when no vertex, texture index, slot name, cell or net differs.
bool LandscapeChange::Empty() const {
    return heights.empty() && textureIndex.empty() && textureNames.empty() && cells.empty() && nets.empty();
}

// An estimate of the memory held. Height and index items count at a fixed size, names add their
// characters, cells add ListBytes for both sides, and nets add their node arrays.
size_t LandscapeChange::Bytes() const {
    size_t bytes = sizeof *this + (heights.size() + textureIndex.size()) * sizeof(Item<int16_t>);
    for (const auto& name : textureNames) bytes += sizeof name + name.before.size() + name.after.size();
    for (const auto& cell : cells) bytes += ListBytes(cell.before) + ListBytes(cell.after);
    for (const auto& net : nets)
        bytes += sizeof net + (net.before.nodes.size() + net.after.nodes.size()) * sizeof(NetNode);
    return bytes;
}

// Each table is compared with its own test. Cells use SameList, so a cell whose road pieces were
// only rebuilt or reordered yields no item.
LandscapeChange DiffContents(const LandscapeContents& before, const LandscapeContents& after) {
    LandscapeChange change;
    auto same16 = [](int16_t a, int16_t b) { return a == b; };
    DiffTables(before.heights, after.heights, change.heights, same16);
    DiffTables(before.textureIndex, after.textureIndex, change.textureIndex, same16);
    DiffTables(before.textureNames, after.textureNames, change.textureNames, std::equal_to<std::string>());
    DiffTables(before.cells, after.cells, change.cells, SameList);
    DiffTables(before.nets, after.nets, change.nets, SameNet);
    return change;
}

// The mirror receives the same values as the landscape, so a later DiffContents of the mirror
// against a new capture reports only the changes made since. The indices must come from captures
// of this landscape.
void ApplyChange(Landscape& land, LandscapeContents& mirror, const LandscapeChange& change,
                 bool undo) {
    for (const auto& item : change.heights) {
        land.heights[item.index] = undo ? item.before : item.after;
        mirror.heights[size_t(item.index)] = land.heights[item.index];
    }
    for (const auto& item : change.textureIndex) {
        land.textureIndex[item.index] = undo ? item.before : item.after;
        mirror.textureIndex[size_t(item.index)] = land.textureIndex[item.index];
    }
    for (const auto& item : change.textureNames) {
        const std::string& name = undo ? item.before : item.after;
        // The mirror keeps the name even when the bank cannot take the texture, the same way
        // Landscape keeps textureNames.
        land.SetTexture(item.index, name.c_str());
        mirror.textureNames[size_t(item.index)] = name;
    }
    for (const auto& item : change.cells) {
        const std::vector<PlacedValue>& values = undo ? item.before : item.after;
        SetCell(land, item.index, values);
        mirror.cells[size_t(item.index)] = values;
    }
    for (const auto& item : change.nets) {
        const Net& value = undo ? item.before : item.after;
        *land.nets[item.index] = value;
        mirror.nets[size_t(item.index)] = value;
    }
}

namespace {

// The cached Shape of `land` with the name of `shape`, taken into the cache when missing.
Shape* CachedShape(Landscape& land, Shape* shape) {
    // Returns the cached shape with the same name, so the read capture compares equal by pointer
    // with land's captures. Otherwise the shape goes into the first empty slot. When the cache is
    // full, the shape is returned uncached.
    for (const Ref<Shape>& cached : land.shapeCache)
        if (cached && strcmp(cached->name, shape->name) == 0) return cached.Get();
    for (Ref<Shape>& slot : land.shapeCache) {
        if (!slot) {
            slot = shape;
            return shape;
        }
    }
    return shape;
}

// The world's own table must match: the editor does not change the number of nets.
bool SameFrame(const Landscape& land, const Landscape& read, std::string& problem) {
    // Each slot must be empty in both tables or filled in both, and the file may have no overflow
    // nets. Without this, the tag mapping in ReadContentsFor could find no net in land.
    for (int32_t i = 0; i < Landscape::NetSlots; ++i) {
        if ((land.nets[i] == nullptr) != (read.nets[i] == nullptr) || !read.overflowNets.empty()) {
            problem = "its road nets differ from the world's";
            return false;
        }
    }
    return true;
}

}  // namespace

bool ReadContentsFor(Landscape& land, const std::string& fileName, LandscapeContents& out,
                     std::string& problem) {
    // The file is read into a separate empty Landscape, so land is left untouched when reading or
    // checking fails.
    std::ifstream in(ResolveDataPath(fileName), std::ios::binary);
    Landscape read(land.engine);
    if (!in || read.ReadWorld(in) < 0) {
        problem = "it cannot be read";
        return false;
    }
    if (!SameFrame(land, read, problem)) return false;
    out = CaptureContents(read);
    // Named shapes are swapped for land's cached shape of the same name. Road pieces keep their
    // generated shapes, but their tags move from read's net to land's net in the same slot. After
    // this, SamePlaced compares these values with land's own captures.
    for (std::vector<PlacedValue>& cell : out.cells) {
        for (PlacedValue& value : cell) {
            if (value.shape && value.shape->name[0] != 0) {
                value.shape = CachedShape(land, value.shape.Get());
                continue;
            }
            for (int32_t i = 0; i < Landscape::NetSlots; ++i)
                if (value.tag == read.nets[i].get()) value.tag = land.nets[i].get();
        }
    }
    return true;
}
