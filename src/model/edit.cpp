// Deletion works on a copy of the whole scheme (a snapshot of its raw
// records): the copy is changed in memory and written back, and when the
// writing fails the scheme as it was is written back instead.
#include "model/edit.h"

#include <cmath>
#include <cstdlib>
#include <functional>

#include "model/builder.h"
#include "model/load_cases.h"

namespace model {

namespace {

// Appends with a builder function; takes the count back when the put failed.
template <typename Record>
int StoreNew(const Record& record, int (*append)(const Record&), int& count) {
    // Clearing the error first makes the later test speak of this put alone. The count passed in
    // must be the one that append raises, since it is set back on failure; 0 can then mean failure
    // because record numbers start at 1.
    ClearStoreError();
    int before = count;
    int i = append(record);
    if (!StoreFailed()) return i;
    count = before;
    return 0;
}

bool ElementUsesNode(const ElementRecord& e, int node) {
    // The stored node count is held to 0..8, the slots a record has. The sign of a reference is
    // ignored, as a negative one marks a hinge at that node.
    int slots = e.nodeCount < 0 ? 0 : (e.nodeCount > 8 ? 8 : e.nodeCount);
    for (int slot = 0; slot < slots; ++slot)
        if (std::abs(static_cast<long>(e.nodes[slot])) == node) return true;
    return false;
}

// A node reference after node k is gone: references above k move down one,
// keeping the sign that marks a frame hinge.
int32_t Renumbered(int32_t reference, int k) {
    // With node 5 gone, 7 becomes 6, -7 becomes -6 and 3 stays. A zero in an unused slot also
    // stays.
    long n = std::abs(static_cast<long>(reference));
    if (n <= k) return reference;
    return reference < 0 ? reference + 1 : reference - 1;
}

// The loads of the cases that are not current follow their nodes and
// supports; the case results no longer fit the scheme.
template <typename Item, typename Number>
void DropAndRenumber(std::vector<Item>& items, Number Item::*number, int k) {
    std::vector<Item> kept;
    for (Item item : items) {
        if (item.*number == k) continue;
        if (item.*number > k) --(item.*number);
        kept.push_back(item);
    }
    items = std::move(kept);
}

void RenumberAfter(SchemeSnapshot& s, int k) {
    s.nodes.erase(s.nodes.begin() + (k - 1));
    s.scheme.NodeCount--;
    for (ElementRecord& e : s.elements)
        for (int32_t& reference : e.nodes) reference = Renumbered(reference, k);
    // The snapshot is written back raw: the equation is kept in step here.
    for (SupportRecord& support : s.supports) {
        if (support.node <= k) continue;
        support.node--;
        support.equation = (support.node - 1) * s.scheme.DofPerNode + support.direction;
    }
    for (LoadCase& c : s.scheme.LoadCases.cases) DropAndRenumber(c.nodeLoads, &NodeLoad::node, k);
    s.scheme.LoadCases.results.reset();
}

// Changes a copy of the scheme and writes it back; on a failure the
// scheme goes back to what it was.
Deletion Rewrite(const std::function<void(SchemeSnapshot&)>& change) {
    ClearStoreError();
    SchemeSnapshot before;
    if (!TakeSnapshot(before)) return Deletion::StoreFailed;
    // The change is made on a second copy, so the first stays as read and can be written back if
    // storing the new one fails.
    SchemeSnapshot after = before;
    change(after);
    if (RestoreSnapshot(after)) return Deletion::Deleted;
    RestoreSnapshot(before);
    return Deletion::StoreFailed;
}

struct Point3 {
    double v[3];
};

Point3 NodePoint(int node) {
    NodeRecord n = Node(std::abs(node));
    return Point3{{n.X, n.Y, n.Z}};
}

Point3 Minus(const Point3& a, const Point3& b) {
    return Point3{{a.v[0] - b.v[0], a.v[1] - b.v[1], a.v[2] - b.v[2]}};
}

double Length(const Point3& a) {
    return std::sqrt(a.v[0] * a.v[0] + a.v[1] * a.v[1] + a.v[2] * a.v[2]);
}

// The sine of the angle between u and v, 0 for a vector of no length.
double Sine(const Point3& u, const Point3& v) {
    Point3 c{{u.v[1] * v.v[2] - u.v[2] * v.v[1], u.v[2] * v.v[0] - u.v[0] * v.v[2],
              u.v[0] * v.v[1] - u.v[1] * v.v[0]}};
    double lengths = Length(u) * Length(v);
    return lengths > 0 ? Length(c) / lengths : 0;
}

constexpr double kLineSine = 1e-6;

}  // namespace

ElementGeometry CheckElementGeometry(const int* nodes, int count, int& first, int& second) {
    first = second = 0;
    Point3 p[4];
    count = count < 0 ? 0 : (count > 4 ? 4 : count);
    for (int k = 0; k < count; ++k) p[k] = NodePoint(nodes[k]);
    for (int a = 0; a < count; ++a)
        for (int b = a + 1; b < count; ++b) {
            first = a;
            second = b;
            if (std::abs(nodes[a]) == std::abs(nodes[b])) return ElementGeometry::NodeTwice;
            if (Length(Minus(p[a], p[b])) == 0) return ElementGeometry::CornersCoincide;
        }
    first = second = 0;
    if (count < 3) return ElementGeometry::Sound;
    // Every corner on the line through the first two.
    Point3 u = Minus(p[1], p[0]);
    for (int k = 2; k < count; ++k)
        if (Sine(u, Minus(p[k], p[0])) > kLineSine) return ElementGeometry::Sound;
    return ElementGeometry::CornersOnALine;
}

int StoreNewNode(const NodeRecord& node) { return StoreNew(node, AppendNode, Scheme.NodeCount); }
int StoreNewElement(const ElementRecord& element) {
    return StoreNew(element, AppendElement, Scheme.ElementCount);
}
int StoreNewSupport(const SupportRecord& support) {
    return StoreNew(support, AppendSupport, Scheme.SupportCount);
}

// Deletes nothing: here Deleted means that the node is free to go. Elements are checked before
// supports, so a node with both is reported as having elements.
Deletion NodeUse(int node) {
    ClearStoreError();
    for (int i = 1; i <= Scheme.ElementCount; ++i) {
        ElementRecord e;
        if (!ReadElement(i, e)) return Deletion::StoreFailed;
        if (ElementUsesNode(e, node)) return Deletion::NodeHasElements;
    }
    for (int i = 1; i <= Scheme.SupportCount; ++i) {
        SupportRecord s;
        if (!ReadSupport(i, s)) return Deletion::StoreFailed;
        if (s.node == node) return Deletion::NodeHasSupports;
    }
    return Deletion::Deleted;
}

Deletion DeleteNode(int node) {
    if (node < 1 || node > Scheme.NodeCount) return Deletion::NoSuchItem;
    Deletion use = NodeUse(node);
    if (use != Deletion::Deleted) return use;
    // Runs only after the range and use checks, which the renumbering relies on.
    return Rewrite([node](SchemeSnapshot& s) { RenumberAfter(s, node); });
}

Deletion DeleteElement(int element) {
    if (element < 1 || element > Scheme.ElementCount) return Deletion::NoSuchItem;
    return Rewrite([element](SchemeSnapshot& s) {
        s.elements.erase(s.elements.begin() + (element - 1));
        s.scheme.ElementCount--;
        s.scheme.LoadCases.results.reset();
    });
}

Deletion DeleteSupport(int support) {
    if (support < 1 || support > Scheme.SupportCount) return Deletion::NoSuchItem;
    return Rewrite([support](SchemeSnapshot& s) {
        s.supports.erase(s.supports.begin() + (support - 1));
        s.scheme.SupportCount--;
        for (LoadCase& c : s.scheme.LoadCases.cases)
            DropAndRenumber(c.displacements, &ImposedDisplacement::support, support);
        s.scheme.LoadCases.results.reset();
    });
}

// Splits the point into its foot on the axis and a perpendicular arm, then turns the arm by an
// angle in radians. About the axis from (0,0,0) to (0,0,1), a quarter turn takes (1,0,0) to
// (0,-1,0); swapping a and b reverses the sense.
bool TurnAboutAxis(const float p[3], const float a[3], const float b[3], double angle,
                   float out[3]) {
    double e[3], r[3], length = 0;
    for (int k = 0; k < 3; ++k) {
        e[k] = static_cast<double>(b[k]) - a[k];
        length += e[k] * e[k];
        // The result starts as the point itself, so it is usable on both early returns.
        out[k] = p[k];
    }
    length = std::sqrt(length);
    // Two equal points give no axis direction, and dividing by the length would fail.
    if (length == 0) return false;
    double s = 0;
    for (int k = 0; k < 3; ++k) {
        e[k] /= length;
        // The signed distance from a to the foot, measured along the unit axis vector.
        s += (static_cast<double>(p[k]) - a[k]) * e[k];
    }
    double foot[3], rho = 0;
    for (int k = 0; k < 3; ++k) {
        foot[k] = a[k] + s * e[k];
        r[k] = p[k] - foot[k];
        rho += r[k] * r[k];
    }
    rho = std::sqrt(rho);
    if (rho == 0) return true;  // on the axis: the point stays
    for (double& c : r) c /= rho;
    // The cross product of the arm and the axis: a unit vector square to both, towards which a
    // positive angle turns.
    const double t[3] = {r[1] * e[2] - r[2] * e[1], r[2] * e[0] - r[0] * e[2],
                         r[0] * e[1] - r[1] * e[0]};
    double c = std::cos(angle), sn = std::sin(angle);
    for (int k = 0; k < 3; ++k) out[k] = static_cast<float>(foot[k] + rho * (c * r[k] + sn * t[k]));
    return true;
}

// Reads the whole record first, so the loads and other fields survive the change of coordinates.
bool MoveNode(int node, const float to[3]) {
    NodeRecord n;
    if (!ReadNode(node, n)) return false;
    n.X = to[0];
    n.Y = to[1];
    n.Z = to[2];
    PutNode(node, n);
    return !StoreFailed();
}

bool ShiftNode(int node, const float d[3]) {
    NodeRecord n;
    if (!ReadNode(node, n)) return false;
    const float to[3] = {n.X + d[0], n.Y + d[1], n.Z + d[2]};
    return MoveNode(node, to);
}

// Also returns false, with nothing written, when the two axis points coincide.
bool TurnNode(int node, const float a[3], const float b[3], double angle) {
    NodeRecord n;
    if (!ReadNode(node, n)) return false;
    const float p[3] = {n.X, n.Y, n.Z};
    float to[3];
    if (!TurnAboutAxis(p, a, b, angle, to)) return false;
    return MoveNode(node, to);
}

// Writes node by node without a snapshot, so after a failure the nodes already passed keep their
// new coordinates.
bool ScaleCoordinates(float factor) {
    ClearStoreError();
    for (int i = 1; i <= Scheme.NodeCount && !StoreFailed(); ++i) {
        NodeRecord n;
        if (!ReadNode(i, n)) break;
        n.X *= factor;
        n.Y *= factor;
        n.Z *= factor;
        PutNode(i, n);
    }
    return !StoreFailed();
}

int CopyNode(int node, const float d[3]) {
    NodeRecord n;
    if (!ReadNode(node, n)) return 0;
    NodeRecord copy = MakeNode(n.X + d[0], n.Y + d[1], n.Z + d[2], n.PX, n.PY, n.PZ);
    copy.M0 = n.M0;
    copy.MM = n.MM;
    int made = StoreNewNode(copy);
    // The copy carries the node's loads in every case.
    for (LoadCase& c : Scheme.LoadCases.cases) {
        for (size_t a = 0, count = c.nodeLoads.size(); made > 0 && a < count; ++a) {
            if (c.nodeLoads[a].node != node) continue;
            NodeLoad load = c.nodeLoads[a];
            load.node = made;
            c.nodeLoads.push_back(load);
        }
    }
    return made;
}

void ResetScheme() {
    Scheme.NodeCount = Scheme.ElementCount = Scheme.SupportCount = 0;
    Scheme.MaterialCount = 1;
    ResetLoadCases();
}

// Only ever raises the count: from 3, material 5 makes it 5, and material 2 after that changes
// nothing. Numbers outside 1..kMaxMaterials are ignored.
void IncludeMaterial(int material) {
    if (material >= 1 && material <= kMaxMaterials && material > Scheme.MaterialCount)
        Scheme.MaterialCount = material;
}

}  // namespace model
