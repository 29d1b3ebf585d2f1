// The load cases of one analysis: every case's loads and imposed
// displacements as columns over the equations, the solutions the path
// finds for them with its one factor, their residuals for the correction,
// and the reactions and element forces of every case.
//
// The path assembles and factorises once. Each case differs only in its
// right-hand side: its nodal loads, and its imposed displacements, which
// the path moves to the right-hand side as it does for the records' case.
// The records take the current case's results as from an analysis of one
// case; the results of every case, in double precision, go into the scheme
// (model::SetCaseResults) when the analysis has ended well.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <utility>

#include "analysis/internal.h"
#include "base/parallel.h"
#include "model/case_results.h"
#include "model/load_cases.h"
#include "model/scheme.h"

namespace analysis {

using model::Scheme;

namespace {

struct CaseRun {
    bool active = false;  // every case solved together
    int count = 0, current = 0, neq = 0;
    CaseColumns loads;                            // count columns of neq
    std::vector<std::vector<HeldValue>> imposed;  // by column
    CaseColumns solutions;                        // count columns of neq
    std::vector<char> singular;                   // by column
    std::shared_ptr<model::CaseResults> made;     // once RecordCaseResults has run
};

CaseRun run;

// A case's nodal loads over the equations (in a plane frame PZ is the
// moment; a plane truss has no Z).
void PutNodeLoads(const std::vector<model::NodeLoad>& loads, double* column) {
    const int dof = Scheme.DofPerNode;
    for (const model::NodeLoad& load : loads) {
        if (load.node < 1 || load.node > Scheme.NodeCount) continue;
        for (int c = 0; c < dof && c < 3; ++c)
            column[static_cast<int64_t>(load.node - 1) * dof + c] = load.P[c];
    }
}

// The supports that apply, by support number (0 for one that does not).
bool SupportEquations(std::vector<int>& equation) {
    equation.assign(static_cast<size_t>(std::max(Scheme.SupportCount, 0)) + 1, 0);
    for (int s = 1; s <= Scheme.SupportCount && !model::StoreFailed(); ++s) {
        const model::SupportRecord sup = model::Support(s);
        if (SupportApplies(sup, run.neq)) equation[s] = sup.equation;
    }
    return !model::StoreFailed();
}

// The walks over every element that fill equations (first, last] alone
// (kEquationsPerPart of them a part): each part adds to its own equations
// in element order, as one walk of the elements does, so the sums are the
// same bits on any number of threads.
constexpr int64_t kEquationsPerPart = int64_t{1} << 16;

// What a 32-bit record and the files can hold.
bool Storable(double value) { return std::isfinite(value) && std::fabs(value) <= FLT_MAX; }

bool AllStorable(const model::CaseResult& r) {
    for (const std::vector<double>* values : {&r.displacements, &r.reactions, &r.forces})
        for (double v : *values)
            if (!Storable(v)) return false;
    return true;
}

// The force values an element of the scheme's kind has: the axial force in
// a truss; axial force, shear and moment in a plane frame.
int ForcesPerElement() {
    return model::CurrentSchemeKind() == model::SchemeKind::PlaneFrame ? 3 : 1;
}

}  // namespace

void StartCaseRun(const AnalysisOptions& options) {
    run = CaseRun{};
    run.active = model::KeepsCaseResults() || options.keepCaseResults;
}

bool SolvingCases() { return run.active; }

bool GatherCases(const std::vector<NodeData>& nodes, int neq) {
    run.neq = neq;
    run.count = model::LoadCaseCount();
    run.current = model::CurrentLoadCase() - 1;
    run.loads.assign(static_cast<size_t>(neq) * run.count, 0.0);
    run.imposed.assign(run.count, {});
    run.singular.assign(run.count, 0);
    run.made.reset();
    std::vector<int> equation;
    if (!SupportEquations(equation) || !HoldAnalysisElements()) return false;
    const int dof = Scheme.DofPerNode;
    for (int c = 0; c < run.count; ++c) {
        double* column = &run.loads[static_cast<size_t>(c) * neq];
        std::vector<HeldValue>& held = run.imposed[c];
        if (c == run.current) {
            for (int n = 1; n <= Scheme.NodeCount; ++n)
                for (int k = 0; k < dof && k < 3; ++k)
                    column[static_cast<int64_t>(n - 1) * dof + k] = nodes[n].values[k];
            for (int s = 1; s <= Scheme.SupportCount && !model::StoreFailed(); ++s) {
                const model::SupportRecord sup = model::Support(s);
                if (equation[s] != 0 && sup.displacement != 0)
                    held.push_back({equation[s], sup.displacement});
            }
            continue;
        }
        model::CaseLoads loads;
        model::ReadCaseLoads(c + 1, loads);
        PutNodeLoads(loads.nodeLoads, column);
        for (const model::ImposedDisplacement& d : loads.displacements)
            if (d.support >= 1 && d.support <= Scheme.SupportCount && equation[d.support] != 0)
                held.push_back({equation[d.support], d.value});
    }
    return !model::StoreFailed();
}

int CaseCount() { return run.count; }
int CurrentCaseColumn() { return run.current; }
const double* CaseLoads(int column) { return &run.loads[static_cast<size_t>(column) * run.neq]; }
const std::vector<HeldValue>& CaseImposed(int column) { return run.imposed[column]; }
CaseColumns& CaseSolutions() { return run.solutions; }
void MarkCaseSingular(int column) { run.singular[column] = 1; }
bool CaseSingular(int column) { return run.singular[column] != 0; }

// In parts over ranges of equations, every column of a part's equations
// at once. A part sums into a buffer of its own, the columns of an equation
// side by side (its thread's next part takes the same memory again: fresh
// pages cost a fault each, and the faults of many threads queue).
bool CaseResiduals(const std::vector<NodeData>& nodes, CaseColumns& residuals,
                   std::vector<double>* diagonal) {
    const int neq = run.neq, count = run.count;
    if (diagonal) diagonal->assign(static_cast<size_t>(neq), 0.0);
    if (!HoldAnalysisElements()) return false;
    const model::ElementTable& elements = AnalysisElements();
    const ColumnLayout byColumn{static_cast<size_t>(neq), 1};
    residuals.resize(static_cast<size_t>(neq) * count);
    const int parts = base::PartCount(neq, base::PartSize(kEquationsPerPart));
    RunPartsReporting(
        parts,
        [&](int p) {
            int64_t first = 0, last = 0;
            base::PartRange(neq, parts, p, first, last);
            const ColumnLayout sideBySide{1, static_cast<size_t>(count), first};
            std::vector<long double> sums(static_cast<size_t>(last - first) * count, 0.0L);
            double* d = diagonal ? diagonal->data() : nullptr;
            for (const model::ElementRecord& el : elements)
                AddElementTimesColumns(el, nodes, run.solutions.data(), count, byColumn,
                                       sums.data(), sideBySide, d, first, last);
            for (int c = 0; c < count; ++c)
                for (int64_t q = first + 1; q <= last; ++q)
                    residuals[byColumn.At(c, q)] =
                        static_cast<double>(static_cast<long double>(run.loads[byColumn.At(c, q)]) -
                                            sums[sideBySide.At(c, q)]);
        },
        0.5, 0.5);
    return !model::StoreFailed();
}

bool RecordCaseResults(const std::vector<NodeData>& nodes, const std::vector<double>& rowTimesU,
                       AnalysisOutcome* outcome) {
    const int neq = run.neq, count = run.count;
    const int supports = std::max(Scheme.SupportCount, 0);
    auto made = std::make_shared<model::CaseResults>();
    made->dofPerNode = Scheme.DofPerNode;
    made->nodeCount = Scheme.NodeCount;
    made->elementCount = Scheme.ElementCount;
    made->supportCount = Scheme.SupportCount;
    made->forcesPerElement = ForcesPerElement();
    const int width = made->forcesPerElement;
    const size_t elements = static_cast<size_t>(std::max(Scheme.ElementCount, 0));
    made->computed.assign(elements, 0);
    made->cases.resize(count);

    std::vector<int> equation;
    if (!SupportEquations(equation)) return Fail(outcome, AnalysisOutcome::StorageFailed);
    // A case's arrays on a thread of their own: the first touch of their
    // pages is most of the cost.
    base::RunParts(count, [&](int c) {
        model::CaseResult& r = made->cases[c];
        const double* u = &run.solutions[static_cast<size_t>(c) * neq];
        r.displacements.assign(u, u + neq);
        r.reactions.assign(static_cast<size_t>(supports), 0.0);
        const double* load = CaseLoads(c);
        for (int s = 1; s <= supports; ++s)
            if (equation[s] != 0)
                r.reactions[s - 1] =
                    rowTimesU[static_cast<size_t>(c) * supports + s - 1] - load[equation[s] - 1];
        r.forces.assign(elements * width, 0.0);
    });

    if (!HoldAnalysisElements()) return Fail(outcome, AnalysisOutcome::StorageFailed);
    const model::ElementTable& table = AnalysisElements();
    const int parts = ElementParts(table);
    RunPartsReporting(
        parts,
        [&](int p) {
            int first = 0, last = 0;
            ElementsOfPart(table, parts, p, first, last);
            for (int e = first; e < last; ++e) {
                const model::ElementRecord& el = table[e];
                made->computed[e] = HasForceFormula(el);
                if (!made->computed[e]) continue;
                for (int c = 0; c < count; ++c) {
                    ElementForces f = ForcesFromSolution(el, made->cases[c].displacements, nodes);
                    const double values[3] = {f.N, f.QX, f.MX};
                    double* out = &made->cases[c].forces[static_cast<size_t>(e) * width];
                    for (int k = 0; k < width; ++k) out[k] = values[k];
                }
            }
        },
        0, 1);
    if (StopRequested()) return Fail(outcome, AnalysisOutcome::Stopped);

    for (int c = 0; c < count; ++c) {
        model::CaseResult& r = made->cases[c];
        r.singular = run.singular[c] != 0;
        if (AllStorable(r)) continue;
        // A solution that is not finite: zeros, and the case is singular.
        r.singular = true;
        for (std::vector<double>* values : {&r.displacements, &r.reactions, &r.forces})
            std::fill(values->begin(), values->end(), 0.0);
    }
    run.made = std::move(made);
    return true;
}

void FinishCaseRun(AnalysisOutcome& outcome) {
    bool recorded = LastResults().written &&
                    (outcome == AnalysisOutcome::Solved || outcome == AnalysisOutcome::Singular);
    if (recorded) {
        std::shared_ptr<model::CaseResults> made = run.active ? run.made : nullptr;
        bool anySingular = false;
        if (made)
            for (const model::CaseResult& c : made->cases) anySingular = anySingular || c.singular;
        if (anySingular) outcome = AnalysisOutcome::Singular;
        model::SetCaseResults(std::move(made));
        Scheme.LoadCases.shown =
            model::ResultSelection{model::ShownKind::Case, model::CurrentLoadCase()};
    }
    run = CaseRun{};
}

}  // namespace analysis
