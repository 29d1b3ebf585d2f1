// Putting generated schemes into the model stores, record by record.
#pragma once

#include "model/scheme.h"

namespace bench {

inline int AddNode(double x, double y, double z, double px, double py, double pz) {
    model::CurNode = model::NodeRecord{};
    model::CurNode.X = static_cast<float>(x);
    model::CurNode.Y = static_cast<float>(y);
    model::CurNode.Z = static_cast<float>(z);
    model::CurNode.PX = static_cast<float>(px);
    model::CurNode.PY = static_cast<float>(py);
    model::CurNode.PZ = static_cast<float>(pz);
    int i = ++model::Scheme.NodeCount;
    model::UZEL_PUT(i);
    return i;
}

inline void AddRod(int a, int b, double area) {
    model::CurElem = model::ElementRecord{};
    model::CurElem.type = 2;
    model::CurElem.nodeCount = 2;
    model::CurElem.nodes[0] = a;
    model::CurElem.nodes[1] = b;
    model::CurElem.material = 1;
    model::CurElem.F = static_cast<float>(area);
    int i = ++model::Scheme.ElementCount;
    model::ELEM_PUT(i);
}

inline void AddSupport(int node, int direction) {
    model::CurSupport = model::SupportRecord{};
    model::CurSupport.node = node;
    model::CurSupport.direction = direction;
    int i = ++model::Scheme.SupportCount;
    model::OPOR_PUT(i);
}

}  // namespace bench
