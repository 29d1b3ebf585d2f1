// Load cases: the current case in the records, the others in lists of
// what is not zero (model/case_table.h). Making a case current writes only
// the records whose loads change: those the former current case loaded
// (their loads go to zero) and those the new one loads.
#include "model/load_cases.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/parse.h"
#include "model/scheme.h"

namespace model {

namespace {

// Manages the load cases and combinations and decides which case's loads stand in the node and
// support records. The current case has its loads in the records and empty lists; the others have
// lists of non-zero loads. ReadCaseLoads hides that difference, and MakeLoadCaseCurrent exchanges
// the two places through ReplaceRecordLoads, touching the lists only once the records are written.
// Cases and combinations are known by position from 1, so deleting one also adjusts what refers to
// the later numbers.
LoadCaseTable& Table() { return Scheme.LoadCases; }

bool ValidCase(int loadCase) { return loadCase >= 1 && loadCase <= LoadCaseCount(); }

bool AnyLoad(const float P[3]) { return P[0] != 0 || P[1] != 0 || P[2] != 0; }

// The records' loads: every node and support with a load other than zero.
bool ReadRecordLoads(CaseLoads& loads) {
    loads = CaseLoads{};
    // The store error is not cleared here: a failure still standing from before also ends the
    // loops and gives false.
    for (int n = 1; n <= Scheme.NodeCount && !StoreFailed(); ++n) {
        NodeRecord node;
        if (!ReadNode(n, node)) break;
        NodeLoad load{n, {node.PX, node.PY, node.PZ}};
        if (AnyLoad(load.P)) loads.nodeLoads.push_back(load);
    }
    for (int s = 1; s <= Scheme.SupportCount && !StoreFailed(); ++s) {
        SupportRecord support;
        if (!ReadSupport(s, support)) break;
        if (support.displacement != 0) loads.displacements.push_back({s, support.displacement});
    }
    return !StoreFailed();
}

// Writes the listed loads into the records (or zeros in their place).
bool PutRecordLoads(const CaseLoads& loads, bool zero) {
    for (const NodeLoad& load : loads.nodeLoads) {
        NodeRecord node;
        // A load whose node is outside the scheme is passed over and does not count as a failure.
        if (load.node < 1 || load.node > Scheme.NodeCount) continue;
        if (!ReadNode(load.node, node)) return false;
        node.PX = zero ? 0.0f : load.P[0];
        node.PY = zero ? 0.0f : load.P[1];
        node.PZ = zero ? 0.0f : load.P[2];
        PutNode(load.node, node);
    }
    for (const ImposedDisplacement& d : loads.displacements) {
        SupportRecord support;
        if (d.support < 1 || d.support > Scheme.SupportCount) continue;
        if (!ReadSupport(d.support, support)) return false;
        support.displacement = zero ? 0.0f : d.value;
        PutSupport(d.support, support);
    }
    return !StoreFailed();
}

// The records change from the loads before to the loads after; on a store
// failure the loads before are put back as far as the store lets.
bool ReplaceRecordLoads(const CaseLoads& before, const CaseLoads& after) {
    ClearStoreError();
    // Zeros go first, because a node in both lists must end with its new load. With nodes 3 and 5
    // loaded before and 5 and 7 after, 3 goes to zero, 5 passes through zero to its new load, and
    // 7 is loaded.
    if (PutRecordLoads(before, true) && PutRecordLoads(after, false)) return true;
    // The undo runs the other way round: new loads to zero, then the old ones back. The error is
    // cleared before it, so callers have to go by the returned false and not by StoreFailed.
    ClearStoreError();
    PutRecordLoads(after, true);
    PutRecordLoads(before, false);
    return false;
}

// Replaces both lists and leaves the title alone.
void StoreLoads(LoadCase& c, CaseLoads&& loads) {
    c.nodeLoads = std::move(loads.nodeLoads);
    c.displacements = std::move(loads.displacements);
}

bool HasBlankEnd(const std::string& name) {
    return !name.empty() && (name.front() == ' ' || name.back() == ' ');
}

}  // namespace

int LoadCaseCount() { return static_cast<int>(Table().cases.size()); }
int CurrentLoadCase() { return Table().current; }

// An unknown number gives one lasting empty string, so there is always something to refer to. A
// reference to a title does not survive the removal of its case.
const std::string& LoadCaseTitle(int loadCase) {
    static const std::string kNone;
    return ValidCase(loadCase) ? Table().cases[loadCase - 1].title : kNone;
}

// False just for the state ResetLoadCases leaves: one case without a title and no combinations.
bool UsesLoadCases() {
    return LoadCaseCount() > 1 || !Table().cases[0].title.empty() || CombinationCount() > 0;
}

bool KeepsCaseResults() { return LoadCaseCount() > 1 || CombinationCount() > 0; }

bool ReadCaseLoads(int loadCase, CaseLoads& loads) {
    if (!ValidCase(loadCase)) return false;
    // The current case's own lists are empty, so its loads have to come from the records.
    if (loadCase == CurrentLoadCase()) return ReadRecordLoads(loads);
    const LoadCase& c = Table().cases[loadCase - 1];
    loads.nodeLoads = c.nodeLoads;
    loads.displacements = c.displacements;
    return true;
}

bool MakeLoadCaseCurrent(int loadCase) {
    if (!ValidCase(loadCase)) return false;
    LoadCaseTable& t = Table();
    if (loadCase == t.current) return true;
    ClearStoreError();
    CaseLoads before, after;
    // Both sets are read before the first write: the old one is needed for zeroing, for the undo
    // and for the list of the case that stops being current.
    if (!ReadRecordLoads(before) || !ReadCaseLoads(loadCase, after)) return false;
    if (!ReplaceRecordLoads(before, after)) return false;
    // From here nothing can fail in the store. Going from case 1 to case 3, case 1 takes what the
    // records held, the lists of case 3 are emptied, and 3 becomes current.
    StoreLoads(t.cases[t.current - 1], std::move(before));
    t.cases[loadCase - 1].nodeLoads.clear();
    t.cases[loadCase - 1].displacements.clear();
    t.current = loadCase;
    return true;
}

int AddLoadCase(const std::string& title) {
    LoadCaseTable& t = Table();
    // Case numbers start at 1, so 0 can mean that the table is full.
    if (LoadCaseCount() >= kMaxLoadCases) return 0;
    LoadCase c;
    c.title = title.substr(0, kMaxCaseTitle);
    t.cases.push_back(std::move(c));
    // The case has no results yet: the results of the others stay.
    return LoadCaseCount();
}

bool SetLoadCaseTitle(int loadCase, const std::string& title) {
    if (!ValidCase(loadCase)) return false;
    Table().cases[loadCase - 1].title = title.substr(0, kMaxCaseTitle);
    return true;
}

bool CopyLoadCase(int from, int to, float factor) {
    if (!ValidCase(from) || !ValidCase(to)) return false;
    CaseLoads loads, scaled;
    // The source is read in full before the target changes, so from and to may be the same case,
    // which scales it in place. The target's former loads are replaced, not added to.
    if (!ReadCaseLoads(from, loads)) return false;
    for (const NodeLoad& load : loads.nodeLoads) {
        NodeLoad s{load.node, {load.P[0] * factor, load.P[1] * factor, load.P[2] * factor}};
        // Tested after scaling, since a factor of 0 or an underflow can make a load vanish and the
        // lists hold non-zero loads only. A factor of 0 thus empties the target.
        if (AnyLoad(s.P)) scaled.nodeLoads.push_back(s);
    }
    for (const ImposedDisplacement& d : loads.displacements)
        if (d.value * factor != 0) scaled.displacements.push_back({d.support, d.value * factor});
    if (to != CurrentLoadCase()) {
        StoreLoads(Table().cases[to - 1], std::move(scaled));
        return true;
    }
    // The current case is changed in the records; what they held is needed to zero nodes and
    // supports that the copy does not load, and for the undo.
    CaseLoads before;
    if (!ReadRecordLoads(before)) return false;
    return ReplaceRecordLoads(before, scaled);
}

bool DeleteLoadCase(int loadCase) {
    LoadCaseTable& t = Table();
    if (!ValidCase(loadCase) || LoadCaseCount() < 2) return false;
    // The loads of the current case stand in the records, so another case has to take its place
    // before it is erased: the one before it, or case 2 when case 1 goes.
    if (loadCase == t.current && !MakeLoadCaseCurrent(loadCase > 1 ? loadCase - 1 : 2))
        return false;
    t.cases.erase(t.cases.begin() + (loadCase - 1));
    // Deleting case 1 while it is current first makes 2 current, and after the erase that case is
    // number 1.
    if (t.current > loadCase) --t.current;
    // Terms of the deleted case drop out and later ones move down: without case 2, terms for cases
    // 1, 2 and 4 become 1 and 3. A combination may end up with no terms.
    for (Combination& c : t.combinations) {
        std::vector<CombinationTerm> kept;
        for (CombinationTerm term : c.terms) {
            if (term.loadCase == loadCase) continue;
            if (term.loadCase > loadCase) --term.loadCase;
            kept.push_back(term);
        }
        c.terms = std::move(kept);
    }
    // The results may be shared with a snapshot, so a changed copy takes their place. A case added
    // after the analysis has no entry in them; deleting it leaves them alone, and the counts agree
    // again.
    if (t.results && static_cast<int>(t.results->cases.size()) >= loadCase) {
        auto results = std::make_shared<CaseResults>(*t.results);
        results->cases.erase(results->cases.begin() + (loadCase - 1));
        t.results = std::move(results);
    }
    // Relies on current being renumbered already: if the deleted case was shown, the selection
    // goes to the current one. Otherwise case 4 shown becomes 3 when case 2 is deleted.
    ResultSelection& shown = t.shown;
    if (shown.kind == ShownKind::Case && shown.number >= loadCase)
        shown.number = shown.number == loadCase ? t.current : shown.number - 1;
    return true;
}

void ResetLoadCases() { Table() = LoadCaseTable{}; }

// The records are not written here, so they have to hold the loads of the new table's current
// case.
void ReplaceLoadCases(const LoadCaseTable& table) { Table() = table; }

// ---- Combinations

int CombinationCount() { return static_cast<int>(Table().combinations.size()); }

// Points into the table; adding or deleting a combination can make it invalid.
const Combination* CombinationAt(int number) {
    if (number < 1 || number > CombinationCount()) return nullptr;
    return &Table().combinations[number - 1];
}

int FindCombination(const std::string& name) {
    for (int j = 1; j <= CombinationCount(); ++j)
        if (Table().combinations[j - 1].name == name) return j;
    return 0;
}

const char* CombinationNameProblem(const std::string& name, int except) {
    if (name.empty()) return "пустое имя сочетания";
    if (name.size() > kMaxCaseTitle) return "имя сочетания длиннее 40 знаков";
    if (HasBlankEnd(name)) return "пробел в начале или в конце имени сочетания";
    if (name.find_first_of(",\"\r\n") != std::string::npos)
        return "запятая или кавычка в имени сочетания";
    int number = 0;
    // SourceName gives a case as its bare number, so a combination named "2" could not be told
    // from case 2.
    if (base::ParseInt(name, number)) return "имя сочетания - число";
    int other = FindCombination(name);
    // The combination numbered except may keep its own name.
    if (other != 0 && other != except) return "сочетание с этим именем уже есть";
    return nullptr;
}

// An empty list of terms passes.
const char* CombinationTermsProblem(const std::vector<CombinationTerm>& terms) {
    for (size_t a = 0; a < terms.size(); ++a) {
        if (!ValidCase(terms[a].loadCase)) return "нагружение сочетания вне диапазона";
        if (!std::isfinite(terms[a].factor)) return "коэффициент сочетания не число";
        for (size_t b = 0; b < a; ++b)
            if (terms[b].loadCase == terms[a].loadCase) return "нагружение в сочетании дважды";
    }
    return nullptr;
}

int AddCombination(const Combination& combination) {
    if (CombinationCount() >= kMaxCombinations || CombinationNameProblem(combination.name) ||
        CombinationTermsProblem(combination.terms))
        return 0;
    Table().combinations.push_back(combination);
    return CombinationCount();
}

bool SetCombination(int number, const Combination& combination) {
    // All checks come before the assignment, so a refused change leaves the old combination whole.
    if (!CombinationAt(number) || CombinationNameProblem(combination.name, number) ||
        CombinationTermsProblem(combination.terms))
        return false;
    Table().combinations[number - 1] = combination;
    return true;
}

bool DeleteCombination(int number) {
    LoadCaseTable& t = Table();
    if (!CombinationAt(number)) return false;
    t.combinations.erase(t.combinations.begin() + (number - 1));
    ResultSelection& shown = t.shown;
    // If the deleted combination was shown, the selection falls back to the current case. A later
    // one moves down: 3 shown becomes 2 when 1 is deleted.
    if (shown.kind == ShownKind::Combination && shown.number >= number) {
        if (shown.number == number)
            shown = ResultSelection{ShownKind::Case, t.current};
        else
            --shown.number;
    }
    // An envelope over combinations has no sources once the last is gone, so it turns into the one
    // over the cases (number 0). The kind is tested because number 1 can also be case 1.
    if (t.combinations.empty() && shown.number == 1 &&
        (shown.kind == ShownKind::EnvelopeMax || shown.kind == ShownKind::EnvelopeMin))
        shown.number = 0;
    return true;
}

// A case without a term has factor 0, matching SetCombinationFactor, which removes a term set to
// 0.
double CombinationFactor(const Combination& combination, int loadCase) {
    for (const CombinationTerm& term : combination.terms)
        if (term.loadCase == loadCase) return term.factor;
    return 0;
}

void SetCombinationFactor(Combination& combination, int loadCase, double factor) {
    auto& terms = combination.terms;
    auto at = std::find_if(terms.begin(), terms.end(),
                           [loadCase](const CombinationTerm& t) { return t.loadCase == loadCase; });
    if (factor == 0) {
        if (at != terms.end()) terms.erase(at);
        return;
    }
    if (at != terms.end()) {
        at->factor = factor;
        return;
    }
    // Terms stay in case order.
    auto before = std::find_if(terms.begin(), terms.end(), [loadCase](const CombinationTerm& t) {
        return t.loadCase > loadCase;
    });
    // With terms for cases 1 and 4, case 3 goes in before 4; when no later case is found, the term
    // is appended.
    terms.insert(before, CombinationTerm{loadCase, factor});
}

double FactorFromEntry(float typed) {
    char text[64];
    // Without a format to_chars writes the shortest text that reads back as the same float. A
    // typed 1.35 thus becomes the double nearest 1.35, where a plain conversion gives about
    // 1.3500000238. The text has no terminating zero, so its length is passed on.
    auto end = std::to_chars(text, text + sizeof text, typed).ptr;
    double value = typed;
    base::ParseDouble(std::string_view(text, static_cast<size_t>(end - text)), value);
    return value;
}

}  // namespace model
