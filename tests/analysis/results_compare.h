// The results of one analysis taken from the records or as the analysis
// computed them, the comparison of two such sets (displacements, reactions
// and element forces each within a fraction of the largest value of their
// kind), and the equilibrium of loads and reactions.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/analysis.h"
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
        model::NodeRecord n = model::Node(i);
        r.nodes.push_back(n);
        r.displacements.insert(r.displacements.end(), {n.UX, n.UY, n.UZ});
    }
    for (int i = 1; i <= model::Scheme.SupportCount; ++i) {
        model::SupportRecord s = model::Support(i);
        r.supports.push_back(s);
        r.reactions.push_back(s.reaction);
    }
    for (int i = 1; i <= model::Scheme.ElementCount; ++i) {
        model::ElementRecord e = model::Element(i);
        r.elements.push_back(e);
        r.forces.insert(r.forces.end(), {e.N, e.QX, e.MX});
    }
    return r;
}

// The results of the last analysis in double precision (forces of
// elements without a formula as 0).
inline ResultSet TakePreciseResults() {
    const analysis::PreciseResults& p = analysis::LastResults();
    EXPECT_TRUE(p.written);
    ResultSet r;
    r.displacements = p.displacements;
    r.reactions = p.reactions;
    for (const analysis::ElementForces& f : p.forces)
        r.forces.insert(r.forces.end(), {f.N, f.QX, f.MX});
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
                        double tolerance = 1e-9) {
    EXPECT_LE(RelativeDifference(a.displacements, b.displacements), tolerance)
        << what << " displacements";
    EXPECT_LE(RelativeDifference(a.reactions, b.reactions), tolerance) << what << " reactions";
    EXPECT_LE(RelativeDifference(a.forces, b.forces), tolerance) << what << " forces";
}

// The largest sum of loads and reactions over the force directions of the
// last analysis, over the largest load; in a plane frame also the sum of
// their moments about the origin, over the largest load times the largest
// coordinate.
inline double EquilibriumResidual() {
    const analysis::PreciseResults& p = analysis::LastResults();
    const model::SchemeData& s = model::Scheme;
    bool frame = model::CurrentSchemeKind() == model::SchemeKind::PlaneFrame;
    int forces = frame ? 2 : std::min(s.DofPerNode, 3);
    double sum[4] = {0, 0, 0, 0}, largest = 0, span = 1;
    auto add = [&](const model::NodeRecord& n, int direction, double value) {
        if (direction <= forces) sum[direction - 1] += value;
        if (frame) sum[3] += direction == 1 ? -n.Y * value : direction == 2 ? n.X * value : value;
    };
    for (int i = 1; i <= s.NodeCount; ++i) {
        const model::NodeRecord n = model::Node(i);
        const float load[3] = {n.PX, n.PY, n.PZ};
        span = std::max(
            {span, std::fabs(static_cast<double>(n.X)), std::fabs(static_cast<double>(n.Y))});
        for (int c = 1; c <= std::min(s.DofPerNode, 3); ++c) {
            add(n, c, load[c - 1]);
            if (c <= forces)
                largest = std::max(largest, std::fabs(static_cast<double>(load[c - 1])));
        }
    }
    for (int k = 1; k <= s.SupportCount; ++k) {
        const model::SupportRecord sup = model::Support(k);
        if (sup.direction >= 1 && sup.direction <= s.DofPerNode)
            add(model::Node(sup.node), sup.direction, p.reactions.at(k - 1));
    }
    if (largest == 0) largest = 1;
    double worst = std::fabs(sum[3]) / (largest * span);
    for (int c = 0; c < 3; ++c) worst = std::max(worst, std::fabs(sum[c]) / largest);
    return worst;
}

}  // namespace build
