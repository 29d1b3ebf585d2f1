// Case results, combinations, envelopes and the results the records show.
#include "model/case_results.h"

#include <cfloat>
#include <cmath>

#include "base/text.h"
#include "model/load_cases.h"
#include "model/scheme.h"

namespace model {

namespace {

// Gives the scheme's case results, combinations and envelopes as doubles and puts a chosen one,
// rounded to floats, into the node, support and element records. SchemeCaseResults is the gate: it
// hands out the stored results only while their counts match the scheme. ValuesOf builds one case
// or combination on them, Envelope runs ValuesOf over a list of sources, and ShowResults writes
// the outcome through PutIntoRecords and notes the selection. The shared state is the table in
// Scheme.LoadCases, so SetCaseResults has to come before anything can be shown.
LoadCaseTable& Table() { return Scheme.LoadCases; }

void AddScaled(std::vector<double>& sum, const std::vector<double>& values, double factor) {
    // A sum of another length starts again from zeros; one of the right length goes on
    // accumulating.
    if (sum.size() != values.size()) sum.assign(values.size(), 0.0);
    for (size_t i = 0; i < values.size(); ++i) sum[i] += factor * values[i];
}

// A value other sources compare with, and the index of the one it came from.
void Widen(std::vector<double>& max, std::vector<double>& min, std::vector<int>& maxFrom,
           std::vector<int>& minFrom, const std::vector<double>& values, int source) {
    // Source 0 sets both bounds and their sizes, so it has to come first; whatever the vectors
    // held before is lost.
    if (source == 0) {
        max = min = values;
        maxFrom.assign(values.size(), 0);
        minFrom.assign(values.size(), 0);
        return;
    }
    for (size_t i = 0; i < values.size(); ++i) {
        // Strict comparison keeps the earlier source on a tie: values 5, 7, 7 from sources 0, 1, 2
        // give max 7 from 1 and min 5 from 0.
        if (values[i] > max[i]) {
            max[i] = values[i];
            maxFrom[i] = source;
        }
        if (values[i] < min[i]) {
            min[i] = values[i];
            minFrom[i] = source;
        }
    }
}

// What a 32-bit record holds of a value.
float Stored(double value) {
    // NaN and infinity become 0. A finite value beyond the float range is clamped, since the cast
    // would be undefined for it: 1e40 is stored as FLT_MAX.
    if (!std::isfinite(value)) return 0.0f;
    if (value > FLT_MAX) return FLT_MAX;
    if (value < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(value);
}

// The values into the records; forces only for the elements that have them.
bool PutIntoRecords(const CaseResults& r, const ResultValues& v) {
    ClearStoreError();
    const int dof = r.dofPerNode;
    for (int n = 1; n <= Scheme.NodeCount && !StoreFailed(); ++n) {
        NodeRecord node;
        // The record is read whole first, so that its coordinates and loads go back unchanged with
        // the new displacements.
        if (!ReadNode(n, node)) break;
        // Node n starts at (n - 1) * dofPerNode: with 3 per node, node 4 takes values 9, 10 and
        // 11.
        const double* u = &v.displacements[static_cast<size_t>(n - 1) * dof];
        node.UX = Stored(u[0]);
        // A direction without a degree of freedom gets 0, so nothing of an earlier selection stays
        // there.
        node.UY = dof >= 2 ? Stored(u[1]) : 0.0f;
        node.UZ = dof >= 3 ? Stored(u[2]) : 0.0f;
        PutNode(n, node);
    }
    for (int s = 1; s <= Scheme.SupportCount && !StoreFailed(); ++s) {
        SupportRecord support;
        if (!ReadSupport(s, support)) break;
        support.reaction = Stored(v.reactions[s - 1]);
        PutSupport(s, support);
    }
    const int width = r.forcesPerElement;
    for (int e = 1; e <= Scheme.ElementCount && !StoreFailed(); ++e) {
        // An element without computed forces is passed over, and its record keeps what it held.
        if (!r.computed[e - 1]) continue;
        ElementRecord el;
        if (!ReadElement(e, el)) break;
        const double* f = &v.forces[static_cast<size_t>(e - 1) * width];
        // The same order as kForceN to kForceMK. A width of 3 fills N, QX and MX and leaves the
        // other three fields alone; the width must not exceed 6.
        float* fields[6] = {&el.N, &el.QX, &el.MX, &el.QY, &el.MY, &el.MK};
        for (int k = 0; k < width; ++k) *fields[k] = Stored(f[k]);
        PutElement(e, el);
    }
    return !StoreFailed();
}

// Callers index the cases by number - 1 and dereference CombinationAt after this check without
// testing again.
bool SourceExists(const ResultSource& source) {
    if (source.combination) return CombinationAt(source.number) != nullptr;
    return source.number >= 1 && source.number <= LoadCaseCount();
}

}  // namespace

// The number of case results must also equal the number of load cases, so adding a case makes this
// return nullptr although the table still holds the results. The pointer is borrowed from the
// table; do not keep it across a change of the results.
const CaseResults* SchemeCaseResults() {
    const CaseResults* r = Table().results.get();
    if (!r || r->dofPerNode != Scheme.DofPerNode || r->nodeCount != Scheme.NodeCount ||
        r->elementCount != Scheme.ElementCount || r->supportCount != Scheme.SupportCount ||
        static_cast<int>(r->cases.size()) != LoadCaseCount())
        return nullptr;
    return r;
}

void SetCaseResults(std::shared_ptr<const CaseResults> results) {
    Table().results = std::move(results);
}

void DropCaseResults() { Table().results.reset(); }

std::string SourceName(const ResultSource& source) {
    if (!source.combination) return std::to_string(source.number);
    const Combination* c = CombinationAt(source.number);
    return c ? c->name : std::string();
}

bool ValuesOf(const ResultSource& source, ResultValues& values) {
    const CaseResults* r = SchemeCaseResults();
    if (!r || !SourceExists(source)) return false;
    if (!source.combination) {
        const CaseResult& c = r->cases[source.number - 1];
        values.displacements = c.displacements;
        values.reactions = c.reactions;
        values.forces = c.forces;
        return true;
    }
    const CaseResult& first = r->cases[0];
    // Zeros in the sizes of case 1, so a combination without terms gives a full set of zeros and
    // not empty vectors.
    values.displacements.assign(first.displacements.size(), 0.0);
    values.reactions.assign(first.reactions.size(), 0.0);
    values.forces.assign(first.forces.size(), 0.0);
    // Factors 1.35 and 1.5 on case values 10 and 4 give 13.5 + 6 = 19.5. The term's case number is
    // used as an index, so it must lie within the cases.
    for (const CombinationTerm& term : CombinationAt(source.number)->terms) {
        const CaseResult& c = r->cases[term.loadCase - 1];
        AddScaled(values.displacements, c.displacements, term.factor);
        AddScaled(values.reactions, c.reactions, term.factor);
        AddScaled(values.forces, c.forces, term.factor);
    }
    return true;
}

bool SourceSingular(const ResultSource& source) {
    const CaseResults* r = SchemeCaseResults();
    if (!r || !SourceExists(source)) return false;
    if (!source.combination) return r->cases[source.number - 1].singular;
    // A term counts whatever its factor, even 0.
    for (const CombinationTerm& term : CombinationAt(source.number)->terms)
        if (r->cases[term.loadCase - 1].singular) return true;
    return false;
}

bool ElementAreas(std::vector<float>& areas, std::vector<char>& hasStress) {
    ClearStoreError();
    // A negative count is taken as 0; cast to size_t it would ask for a huge vector.
    const int count = Scheme.ElementCount > 0 ? Scheme.ElementCount : 0;
    areas.assign(static_cast<size_t>(count), 0.0f);
    hasStress.assign(static_cast<size_t>(count), 0);
    for (int e = 1; e <= count && !StoreFailed(); ++e) {
        const ElementRecord el = Element(e);
        areas[e - 1] = el.F;
        hasStress[e - 1] = (el.type == kRod || IsPlate(el.type)) && el.F != 0;
    }
    return !StoreFailed();
}

bool Envelope(const std::vector<ResultSource>& sources, const std::vector<float>& areas,
              EnvelopeValues& envelope) {
    const CaseResults* r = SchemeCaseResults();
    if (!r || sources.empty()) return false;
    const int width = r->forcesPerElement;
    EnvelopeValues& v = envelope;
    for (size_t s = 0; s < sources.size(); ++s) {
        ResultValues values;
        // A source that fails ends the run, and the envelope may already hold the sources before
        // it; use it only after true.
        if (!ValuesOf(sources[s], values)) return false;
        int index = static_cast<int>(s);
        Widen(v.max.displacements, v.min.displacements, v.maxDisplacementFrom,
              v.minDisplacementFrom, values.displacements, index);
        Widen(v.max.reactions, v.min.reactions, v.maxReactionFrom, v.minReactionFrom,
              values.reactions, index);
        Widen(v.max.forces, v.min.forces, v.maxForceFrom, v.minForceFrom, values.forces, index);
        std::vector<double> stress(static_cast<size_t>(r->elementCount), 0.0);
        // A force of 50 on an area of 0.2 gives 250. Where the area is 0 or not given the stress
        // stays 0, and hasStress tells that this is no result.
        for (int e = 0; e < r->elementCount && e < static_cast<int>(areas.size()); ++e)
            if (areas[e] != 0) stress[e] = values.forces[static_cast<size_t>(e) * width] / areas[e];
        Widen(v.maxStress, v.minStress, v.maxStressFrom, v.minStressFrom, stress, index);
    }
    v.hasStress.assign(static_cast<size_t>(r->elementCount), 0);
    for (int e = 0; e < r->elementCount && e < static_cast<int>(areas.size()); ++e)
        v.hasStress[e] = areas[e] != 0;
    return true;
}

std::vector<ResultSource> EnvelopeSources(int number) {
    std::vector<ResultSource> sources;
    // A number other than 1 means the load cases. Without combinations the list for 1 is empty,
    // and Envelope then returns false.
    if (number == 1) {
        for (int j = 1; j <= CombinationCount(); ++j) sources.push_back({true, j});
    } else {
        for (int k = 1; k <= LoadCaseCount(); ++k) sources.push_back({false, k});
    }
    return sources;
}

bool ShowResults(const ResultSelection& selection) {
    const CaseResults* r = SchemeCaseResults();
    if (!r) return false;
    ResultValues values;
    bool envelope =
        selection.kind == ShownKind::EnvelopeMax || selection.kind == ShownKind::EnvelopeMin;
    if (envelope) {
        std::vector<float> areas;
        std::vector<char> hasStress;
        EnvelopeValues e;
        if (!ElementAreas(areas, hasStress) ||
            !Envelope(EnvelopeSources(selection.number), areas, e))
            return false;
        values = selection.kind == ShownKind::EnvelopeMax ? e.max : e.min;
    } else {
        ResultSource source{selection.kind == ShownKind::Combination, selection.number};
        // The values are formed before the current case changes, so a source that does not exist
        // leaves the loads alone. A combination or an envelope does not change the current case.
        if (!ValuesOf(source, values)) return false;
        if (!source.combination && !MakeLoadCaseCurrent(selection.number)) return false;
    }
    // Shares ownership, so the results outlive the writing even if the table's pointer is reset
    // meanwhile.
    std::shared_ptr<const CaseResults> keep = Table().results;  // the records follow them
    if (!PutIntoRecords(*keep, values)) return false;
    // Noted only after the records are written; a failure above leaves the former selection in
    // place.
    Table().shown = selection;
    return true;
}

const ResultSelection& ShownResults() { return Table().shown; }

std::string SelectionText(const ResultSelection& selection) {
    switch (selection.kind) {
        case ShownKind::Case:
            return base::cp866(" Нагружение ") + std::to_string(selection.number);
        case ShownKind::Combination: {
            const Combination* c = CombinationAt(selection.number);
            // A combination that is gone is shown by its number.
            return base::cp866(" Сочетание ") + (c ? c->name : std::to_string(selection.number));
        }
        case ShownKind::EnvelopeMax:
            return base::cp866(selection.number == 1 ? " Огибающая сочетаний max"
                                                     : " Огибающая max");
        case ShownKind::EnvelopeMin:
            return base::cp866(selection.number == 1 ? " Огибающая сочетаний min"
                                                     : " Огибающая min");
    }
    return std::string();
}

}  // namespace model
