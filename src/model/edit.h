// Changes of the scheme that the editing commands make: new records that
// are only counted once stored, deletion with its refusals and the
// renumbering behind it, the geometric operations on nodes, and the reset.
// Nothing here asks the user; the editor asks and passes the answers in.
#pragma once

#include "model/scheme.h"

namespace model {

// Appends the record and returns its number; 0, with the count unchanged,
// when the store failed (reported by the store).
int StoreNewNode(const NodeRecord& node);
int StoreNewElement(const ElementRecord& element);
int StoreNewSupport(const SupportRecord& support);

enum class Deletion {
    Deleted,
    NodeHasElements,  // an element refers to the node
    NodeHasSupports,  // a support stands on the node
    NoSuchItem,       // the number is outside 1..count
    StoreFailed,      // a store failed; the scheme is as it was
};

// Who holds node k: NodeHasElements, NodeHasSupports or Deleted (free).
Deletion NodeUse(int node);
// A free node is deleted: the nodes behind it move down one place, and
// every element reference and support node above it follows (a frame
// hinge keeps its sign). A node that is held is left alone.
Deletion DeleteNode(int node);
// The elements (supports) behind it move down one place.
Deletion DeleteElement(int element);
Deletion DeleteSupport(int support);

// The point p turned about the axis a -> b by angle (radians): with r the
// radius from the axis to p and e the axis direction, a positive angle
// turns r towards r x e. False, with out = p, when a and b coincide (there
// is no axis).
bool TurnAboutAxis(const float p[3], const float a[3], const float b[3], double angle,
                   float out[3]);

// Node coordinates: set, shifted by d, turned about an axis. Only the
// coordinates change. False when the node cannot be read (or, for the
// turn, when there is no axis).
bool MoveNode(int node, const float to[3]);
bool ShiftNode(int node, const float d[3]);
bool TurnNode(int node, const float a[3], const float b[3], double angle);
// Every node's coordinates times factor.
bool ScaleCoordinates(float factor);

// A copy of node k at its place shifted by d: its loads and the further
// values M0 (mass) and MM come along; the displacements do not, since the
// copy took no part in the analysis. Returns the new node's number, 0 when
// nothing was added.
int CopyNode(int node, const float d[3]);

// Why an element on the given nodes (a rod on 2, a plate on 3 or 4)
// could not be analysed: a node twice over, two corners at one place (the
// first pair found in first and second, 0-based), all corners on one line
// (turned less than a millionth of a radian from it).
enum class ElementGeometry { Sound, NodeTwice, CornersCoincide, CornersOnALine };
ElementGeometry CheckElementGeometry(const int* nodes, int count, int& first, int& second);

// "Новая схема": no nodes, elements or supports, one material, one load
// case.
void ResetScheme();

// The material table's count is raised to take in a material of the table
// (1..kMaxMaterials) that is chosen for elements, so that the scheme check
// and the scheme file know it. Other numbers change nothing.
void IncludeMaterial(int material);

}  // namespace model
