// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/matrix4.h"
#include "core/ref_count.h"
#include "landscape/net.h"
#include "shapes/shape.h"

class Landscape;

// A placed shape as a value: what one entry of a cell list holds, without the drawable.
struct PlacedValue {
    Ref<Shape> shape;
    Matrix4 transform;
    void* tag = nullptr;  // the Net of a road piece
};

// Everything an editor edit can change in a Landscape, as values: heights, texture indices,
// the texture slots' names, the cell lists in their order, and the road nets of the net table (up to its first empty
// slot). Two captures compare equal exactly when the world saves to the same bytes: the road
// pieces of a cell, which are made from the nets and not saved, compare by their geometry and
// in any order.
struct LandscapeContents {
    std::vector<int16_t> heights;
    std::vector<int16_t> textureIndex;
    std::vector<std::string> textureNames;
    std::vector<std::vector<PlacedValue>> cells;
    std::vector<Net> nets;
};

LandscapeContents CaptureContents(const Landscape& land);

// The difference between two captures: for each vertex, cell or net that differs, its value
// before and after.
struct LandscapeChange {
    template <class T>
    struct Item {
        int32_t index = 0;
        T before;
        T after;
    };
    std::vector<Item<int16_t>> heights;
    std::vector<Item<int16_t>> textureIndex;
    std::vector<Item<std::string>> textureNames;
    std::vector<Item<std::vector<PlacedValue>>> cells;
    std::vector<Item<Net>> nets;

    bool Empty() const;
    // The memory the change holds, generated road shapes included.
    size_t Bytes() const;
};

LandscapeChange DiffContents(const LandscapeContents& before, const LandscapeContents& after);

// Puts the `after` values of the change (or the `before` values when `undo`) into both the
// landscape and the capture that mirrors it. Cell lists are rebuilt with new drawables.
void ApplyChange(Landscape& land, LandscapeContents& mirror, const LandscapeChange& change,
                 bool undo);

// Reads a world file into a capture that fits `land`: named shapes share land's shape cache
// and road pieces are tagged with land's own nets. False with a problem text when the file
// cannot be read or holds another world (another number of nets).
bool ReadContentsFor(Landscape& land, const std::string& fileName, LandscapeContents& out,
                     std::string& problem);
