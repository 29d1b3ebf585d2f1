// Making records and appending them to the scheme: what scheme generators,
// the exchange-file readers and the tests use to put a scheme together.
// Appending is a put at count + 1 followed by raising the count.
#pragma once

#include <initializer_list>

#include "model/scheme.h"

namespace model {

// Each returns the number of the new record.
int AppendNode(const NodeRecord& node);
int AppendElement(const ElementRecord& element);
int AppendSupport(const SupportRecord& support);

// A node at (x, y, z) with loads (px, py, pz).
NodeRecord MakeNode(double x, double y, double z = 0, double px = 0, double py = 0, double pz = 0);
// An element of a type (kRod ...) on its nodes; F the area or thickness.
ElementRecord MakeElement(int type, std::initializer_list<int> nodes, double F, int material = 1,
                          double Jx = 0);
// A support of a node in a direction (1..DofPerNode) with an imposed
// displacement.
SupportRecord MakeSupport(int node, int direction, double displacement = 0);

// The two steps at once: make the record and append it.
int AddNode(double x, double y, double z = 0, double px = 0, double py = 0, double pz = 0);
int AddElement(int type, std::initializer_list<int> nodes, double F, int material = 1,
               double Jx = 0);
int AddRod(int a, int b, double area);
int AddSupport(int node, int direction, double displacement = 0);

}  // namespace model
