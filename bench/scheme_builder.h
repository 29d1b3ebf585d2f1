// Putting generated schemes into the model stores, record by record. The
// analysis tests build their schemes with it too, so it stays free of any
// test or benchmark framework.
#pragma once

#include <initializer_list>

#include "model/scheme.h"

namespace bench {

// Appends the record behind the last one of its store; returns its number.
inline int StoreNode(const model::NodeRecord& node) {
    model::CurNode = node;
    int i = ++model::Scheme.NodeCount;
    model::UZEL_PUT(i);
    return i;
}

inline int StoreElement(const model::ElementRecord& element) {
    model::CurElem = element;
    int i = ++model::Scheme.ElementCount;
    model::ELEM_PUT(i);
    return i;
}

// A node at (x, y, z) with loads (px, py, pz).
inline model::NodeRecord MakeNode(double x, double y, double z = 0, double px = 0, double py = 0,
                                  double pz = 0) {
    model::NodeRecord node;
    node.X = static_cast<float>(x);
    node.Y = static_cast<float>(y);
    node.Z = static_cast<float>(z);
    node.PX = static_cast<float>(px);
    node.PY = static_cast<float>(py);
    node.PZ = static_cast<float>(pz);
    return node;
}

// type 2 rod, 3 triangle, 4 quadrilateral, 5 solid; F area or thickness.
inline model::ElementRecord MakeElement(int type, std::initializer_list<int> nodes, double F,
                                        int material = 1, double Jx = 0) {
    model::ElementRecord element;
    element.type = type;
    element.nodeCount = static_cast<int>(nodes.size());
    int slot = 0;
    for (int n : nodes) element.nodes[slot++] = n;
    element.F = static_cast<float>(F);
    element.Jx = static_cast<float>(Jx);
    element.material = material;
    return element;
}

inline int AddNode(double x, double y, double z = 0, double px = 0, double py = 0, double pz = 0) {
    return StoreNode(MakeNode(x, y, z, px, py, pz));
}

inline int AddElement(int type, std::initializer_list<int> nodes, double F, int material = 1,
                      double Jx = 0) {
    return StoreElement(MakeElement(type, nodes, F, material, Jx));
}

inline int AddRod(int a, int b, double area) { return AddElement(2, {a, b}, area); }

inline int AddSupport(int node, int direction, double displacement = 0) {
    model::CurSupport = model::SupportRecord{};
    model::CurSupport.node = node;
    model::CurSupport.direction = direction;
    model::CurSupport.displacement = static_cast<float>(displacement);
    int i = ++model::Scheme.SupportCount;
    model::OPOR_PUT(i);
    return i;
}

}  // namespace bench
