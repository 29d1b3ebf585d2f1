// Loads of the scheme as the loads menu sets them: nodal forces, a line
// load spread over a chain of nodes, and the clearing of loads and results.
//
// A line load q on the segment P1 -> P2 of a chain gives each end half of
// q times the segment, turned to the left of the chain's direction within
// the chosen plane: in the plane Z = const the segment (dx, dy) gives
// (-dy, dx) * q / 2, and the planes X = const and Y = const follow by
// turning the axes round (Y, Z and Z, X take the places of X, Y).
#pragma once

namespace model {

// The plane of a line load: X = const, Y = const or Z = const.
enum class LoadPlane { X, Y, Z };

// The increment both ends of the segment p1 -> p2 receive.
void LineLoadIncrement(LoadPlane plane, float q, const float p1[3], const float p2[3],
                       float increment[3]);

// Adds the increment of the segment from node a to node b to the loads of
// both nodes. False, with nothing changed, when a node cannot be read.
bool AddLineLoad(int a, int b, LoadPlane plane, float q);

// Replaces the nodal load (PX, PY, PZ) of a node; false when it cannot be read.
bool SetNodeLoad(int node, const float load[3]);

// Loads and results to zero: every node's loads and displacements, the
// scheme-wide moments and rotations, every element's forces, every
// support's imposed displacement and reaction. These are the loads of the
// current load case; the other cases keep theirs, and the results of every
// case are dropped. False when a store failed.
bool ClearLoadsAndResults();

}  // namespace model
