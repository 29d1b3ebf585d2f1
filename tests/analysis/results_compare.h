// The results of one analysis taken from the records, and the comparison
// of two such sets: displacements, reactions and element forces each within
// a fraction of the largest value of their kind.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "model/scheme.h"

namespace build {

struct ResultSet {
    std::vector<double> displacements, reactions, forces;
    std::vector<model::NodeRecord> nodes;
    std::vector<model::ElementRecord> elements;
    std::vector<model::SupportRecord> supports;
};

inline ResultSet TakeResults() {
    ResultSet r;
    for (int i = 1; i <= model::Scheme.NodeCount; ++i) {
        model::UZEL_GET(i);
        r.nodes.push_back(model::CurNode);
        r.displacements.insert(r.displacements.end(),
                               {model::CurNode.UX, model::CurNode.UY, model::CurNode.UZ});
    }
    for (int i = 1; i <= model::Scheme.SupportCount; ++i) {
        model::OPOR_GET(i);
        r.supports.push_back(model::CurSupport);
        r.reactions.push_back(model::CurSupport.reaction);
    }
    for (int i = 1; i <= model::Scheme.ElementCount; ++i) {
        model::ELEM_GET(i);
        r.elements.push_back(model::CurElem);
        r.forces.insert(r.forces.end(), {model::CurElem.N, model::CurElem.QX, model::CurElem.MX});
    }
    return r;
}

// Largest difference over the largest magnitude of a (0 when both are zero).
inline double RelativeDifference(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return INFINITY;
    double largest = 0, difference = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        largest = std::max(largest, std::fabs(a[i]));
        difference = std::max(difference, std::fabs(a[i] - b[i]));
    }
    return largest > 0 ? difference / largest : difference;
}

inline double LargestMagnitude(const std::vector<double>& a) {
    double largest = 0;
    for (double v : a) largest = std::max(largest, std::fabs(v));
    return largest;
}

inline void ExpectAgree(const ResultSet& a, const ResultSet& b, const std::string& what,
                        double forceTolerance = 1e-6) {
    EXPECT_LT(RelativeDifference(a.displacements, b.displacements), 1e-6)
        << what << " displacements";
    EXPECT_LT(RelativeDifference(a.reactions, b.reactions), 1e-6) << what << " reactions";
    EXPECT_LT(RelativeDifference(a.forces, b.forces), forceTolerance) << what << " forces";
}

}  // namespace build
