#include "model/loads.h"

#include "model/case_results.h"
#include "model/load_cases.h"
#include "model/scheme.h"

namespace model {

void LineLoadIncrement(LoadPlane plane, float q, const float p1[3], const float p2[3],
                       float increment[3]) {
    // (u, v) are the two axes of the plane, w its normal: (Y, Z, X) for
    // X = const, (Z, X, Y) for Y = const, (X, Y, Z) for Z = const.
    int u = 0, v = 1, w = 2;
    if (plane == LoadPlane::X) u = 1, v = 2, w = 0;
    if (plane == LoadPlane::Y) u = 2, v = 0, w = 1;
    double half = static_cast<double>(q) / 2;
    double du = static_cast<double>(p2[u]) - p1[u], dv = static_cast<double>(p2[v]) - p1[v];
    increment[u] = static_cast<float>(-dv * half);
    increment[v] = static_cast<float>(du * half);
    increment[w] = 0;
}

bool AddLineLoad(int a, int b, LoadPlane plane, float q) {
    NodeRecord first, second;
    if (!ReadNode(a, first) || !ReadNode(b, second)) return false;
    const float p1[3] = {first.X, first.Y, first.Z}, p2[3] = {second.X, second.Y, second.Z};
    float d[3];
    LineLoadIncrement(plane, q, p1, p2, d);
    first.PX += d[0];
    first.PY += d[1];
    first.PZ += d[2];
    PutNode(a, first);
    // A chain may come back to the node it started from: the second node
    // is read after the first was stored.
    if (!ReadNode(b, second)) return false;
    second.PX += d[0];
    second.PY += d[1];
    second.PZ += d[2];
    PutNode(b, second);
    return !StoreFailed();
}

bool SetNodeLoad(int node, const float load[3]) {
    NodeRecord n;
    if (!ReadNode(node, n)) return false;
    n.PX = load[0];
    n.PY = load[1];
    n.PZ = load[2];
    PutNode(node, n);
    return !StoreFailed();
}

// The results go through a results snapshot, which writes the raw element
// records: an element's own values stay as they are, whatever its section.
bool ClearLoadsAndResults() {
    ClearStoreError();
    ResultsSnapshot results;
    if (!TakeResults(results)) return false;
    for (ResultsSnapshot::NodeValues& n : results.nodes) n.UX = n.UY = n.UZ = 0;
    for (ResultsSnapshot::ElementForces& f : results.elements) f = {0, 0, 0, 0, 0, 0};
    for (float& reaction : results.reactions) reaction = 0;
    if (!RestoreResults(results)) return false;
    for (int i = 1; i <= Scheme.NodeCount && !StoreFailed(); ++i) {
        NodeRecord n;
        if (!ReadNode(i, n)) break;
        n.PX = n.PY = n.PZ = 0;
        PutNode(i, n);
    }
    for (int i = 1; i <= Scheme.SupportCount && !StoreFailed(); ++i) {
        SupportRecord s;
        if (!ReadSupport(i, s)) break;
        s.displacement = 0;
        PutSupport(i, s);
    }
    for (int k = 0; k < 3; ++k) Scheme.MomentLoad[k] = Scheme.Rotation[k] = 0;
    // The results of every case go with them; the loads of the other cases stay.
    DropCaseResults();
    Scheme.LoadCases.shown = ResultSelection{ShownKind::Case, CurrentLoadCase()};
    return !StoreFailed();
}

}  // namespace model
