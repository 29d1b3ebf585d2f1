// Load cases and combinations of the scheme (the data: model/case_table.h).
// Cases are numbered 1..LoadCaseCount(); the current case is the one whose
// loads stand in the node and support records, the one the load commands
// edit and the picture shows. A scheme starts with one case without a
// title and no combinations, which is the scheme as it always was.
#pragma once

#include <string>
#include <vector>

#include "model/case_table.h"

namespace model {

int LoadCaseCount();
int CurrentLoadCase();
const std::string& LoadCaseTitle(int loadCase);  // empty for a number out of range
// Whether the scheme has more than its one case without a title, or a
// combination: what the scheme file needs version 4 for.
bool UsesLoadCases();
// Whether an analysis keeps the results of every case: more than one case,
// or a combination to be summed.
bool KeepsCaseResults();

// The loads of a case as lists of what is not zero, in node and support
// order: from the records for the current case. False when a store failed.
struct CaseLoads {
    std::vector<NodeLoad> nodeLoads;
    std::vector<ImposedDisplacement> displacements;
};
bool ReadCaseLoads(int loadCase, CaseLoads& loads);

// Makes a case current: the records take its loads, and the loads they held
// go to the case that was current. False (nothing changed but what a failing
// store left) for a number out of range or a store failure.
bool MakeLoadCaseCurrent(int loadCase);
// A new case without loads behind the others; its number, or 0 when
// kMaxLoadCases are there. It does not become current.
int AddLoadCase(const std::string& title);
bool SetLoadCaseTitle(int loadCase, const std::string& title);
// Case to takes the loads of case from times factor (replacing its own).
bool CopyLoadCase(int from, int to, float factor);
// Removes a case (not the last one left): the cases behind it move down
// one, combinations lose its terms. The current case, when removed, is
// followed by the case before it (or the new first). False when it cannot.
bool DeleteLoadCase(int loadCase);

// Back to one case without a title or loads of other cases, no
// combinations, no case results (the records keep what they hold).
void ResetLoadCases();
// The table as a file or the editor would replace it; checked by the
// caller. The current case's loads are expected in the records.
void ReplaceLoadCases(const LoadCaseTable& table);

// ---- Combinations, numbered 1..CombinationCount()
int CombinationCount();
const Combination* CombinationAt(int number);  // nullptr out of range
int FindCombination(const std::string& name);  // its number, 0 when none
// Why a name cannot be a combination's (UTF-8 text), or nullptr when it
// can: empty, longer than kMaxCaseTitle, a comma, quote or line break (it
// stands in CSV reports), a whole number (cases are named by numbers
// there), or already another's (except number except).
const char* CombinationNameProblem(const std::string& name, int except = 0);
// Why terms cannot be a combination's, or nullptr: a case out of range, a
// case twice, a factor that is not finite.
const char* CombinationTermsProblem(const std::vector<CombinationTerm>& terms);
// Adds a combination (checked: its number, 0 when the name or terms are
// refused or kMaxCombinations are there).
int AddCombination(const Combination& combination);
bool SetCombination(int number, const Combination& combination);
bool DeleteCombination(int number);

// The factor of a case in a combination, 0 when it is not in it.
double CombinationFactor(const Combination& combination, int loadCase);
// Sets (factor != 0) or removes (factor 0) the term of a case.
void SetCombinationFactor(Combination& combination, int loadCase, double factor);
// A factor typed in a number entry (a 32-bit float) as the decimal it was
// typed as: 1.35 stays 1.35, not 1.35000002.
double FactorFromEntry(float typed);

}  // namespace model
