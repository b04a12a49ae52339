// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "core/vector3.h"
#include "landscape/net.h"

class Landscape;

// The generated road pieces of a net, each a small Shape placed on the landscape at the
// middle M of its stretch with the net as tag. A, B (and S, N, the neighbours before A and
// after B) are world positions on the ground.

// The stretch from node p at A to node q at B: a flat strip on the terrain, or for road
// types 0 and 1 a raised surface with slopes down to the ground on both sides.
void BuildSegment(Landscape& land, const NetNode& p, const NetNode& q, const Vector3& S,
                  const Vector3& A, const Vector3& B, const Vector3& N, Net& net);

// Closes the raised road's cross-section at node p (at A; q at B is the next node). Road
// types other than 0 and 1 have no caps.
void BuildEndCap(Landscape& land, const NetNode& p, const NetNode& q, const Vector3& A,
                 const Vector3& B, Net& net);
