/*
 * Builds node, element and support records from plain numbers and adds them at the end of the
 * shared Scheme. The Make functions only fill a record, the Append functions store one, and the
 * Add functions do both. Records are numbered from 1, and the number returned is what elements and
 * supports use to refer to a node, so nodes are added first.
 */
#include "model/builder.h"

namespace model {

// The count goes up whether or not the put succeeded; a caller that must notice a failure checks
// the store error, as StoreNew in edit.cpp does.
int AppendNode(const NodeRecord& node) {
    int i = Scheme.NodeCount + 1;
    PutNode(i, node);
    Scheme.NodeCount = i;
    return i;
}

int AppendElement(const ElementRecord& element) {
    int i = Scheme.ElementCount + 1;
    PutElement(i, element);
    Scheme.ElementCount = i;
    return i;
}

int AppendSupport(const SupportRecord& support) {
    int i = Scheme.SupportCount + 1;
    PutSupport(i, support);
    Scheme.SupportCount = i;
    return i;
}

NodeRecord MakeNode(double x, double y, double z, double px, double py, double pz) {
    NodeRecord node;
    node.X = static_cast<float>(x);
    node.Y = static_cast<float>(y);
    node.Z = static_cast<float>(z);
    node.PX = static_cast<float>(px);
    node.PY = static_cast<float>(py);
    node.PZ = static_cast<float>(pz);
    return node;
}

ElementRecord MakeElement(int type, std::initializer_list<int> nodes, double F, int material,
                          double Jx) {
    ElementRecord element;
    element.type = type;
    element.nodeCount = static_cast<int>(nodes.size());
    int slot = 0;
    // Only eight node slots exist, so further numbers in the list are not stored; slots beyond a
    // shorter list keep the record's initial values.
    for (int n : nodes)
        if (slot < 8) element.nodes[slot++] = n;
    element.F = static_cast<float>(F);
    element.Jx = static_cast<float>(Jx);
    element.material = material;
    return element;
}

SupportRecord MakeSupport(int node, int direction, double displacement) {
    SupportRecord support;
    support.node = node;
    support.direction = direction;
    support.displacement = static_cast<float>(displacement);
    return support;
}

int AddNode(double x, double y, double z, double px, double py, double pz) {
    return AppendNode(MakeNode(x, y, z, px, py, pz));
}

int AddElement(int type, std::initializer_list<int> nodes, double F, int material, double Jx) {
    return AppendElement(MakeElement(type, nodes, F, material, Jx));
}

int AddRod(int a, int b, double area) { return AddElement(kRod, {a, b}, area); }

int AddSupport(int node, int direction, double displacement) {
    return AppendSupport(MakeSupport(node, direction, displacement));
}

}  // namespace model
