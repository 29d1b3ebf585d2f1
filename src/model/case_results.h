// The results of every load case, their combinations and envelopes, and
// which of them the results records hold. A combination's results are the
// factored sums of its cases' results (the analysis is linear); an envelope
// gives, for every displacement, reaction, element force and stress, the
// largest and the smallest over the cases or over the combinations, and
// which one gave it.
//
// The records (UX, UY, UZ of the nodes, the reactions, the element forces)
// hold one of them at a time, rounded to 32-bit floats as ever, so that
// every picture and inspector shows it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/case_table.h"

namespace model {

// The case results of the scheme, or nullptr when there are none or they
// no longer fit it (its counts or degrees of freedom changed since).
const CaseResults* SchemeCaseResults();
void SetCaseResults(std::shared_ptr<const CaseResults> results);
void DropCaseResults();

// One case or one combination.
struct ResultSource {
    bool combination = false;
    int number = 1;
};
// Its name in reports: the case number, or the combination's name.
std::string SourceName(const ResultSource& source);

// Values of a case or combination, laid out as in CaseResult.
struct ResultValues {
    std::vector<double> displacements, reactions, forces;
};
// False when there are no case results or the source does not exist.
bool ValuesOf(const ResultSource& source, ResultValues& values);
// Whether a case, or any case of a combination, is singular.
bool SourceSingular(const ResultSource& source);

// For every value: the largest and the smallest over the sources, and the
// index (into the sources) of the first that gave each. Stresses are the
// element's first force over its area (N / F), where it has an area.
struct EnvelopeValues {
    ResultValues max, min;
    std::vector<int> maxDisplacementFrom, minDisplacementFrom;
    std::vector<int> maxReactionFrom, minReactionFrom;
    std::vector<int> maxForceFrom, minForceFrom;
    std::vector<double> maxStress, minStress;  // element e at e - 1
    std::vector<int> maxStressFrom, minStressFrom;
    std::vector<char> hasStress;
};
// areas: every element's F (as fetched), element e at e - 1.
bool Envelope(const std::vector<ResultSource>& sources, const std::vector<float>& areas,
              EnvelopeValues& envelope);
// Every element's area as fetched (F), element e at e - 1; a rod or plate
// with F = 0 has no stress. False when a store failed.
bool ElementAreas(std::vector<float>& areas, std::vector<char>& hasStress);

// The sources an envelope of the selection runs over: every case (number
// 0) or every combination (number 1).
std::vector<ResultSource> EnvelopeSources(int number);

// Puts a selection into the records and makes it the one shown (a case
// also becomes the current one). False, with the records as they were, when
// there are no case results for it or a store failed.
bool ShowResults(const ResultSelection& selection);
const ResultSelection& ShownResults();
// The words for a selection on the screen: " Нагружение 2", " Сочетание 1.35D+1.5S",
// " Огибающая max" (code page 866).
std::string SelectionText(const ResultSelection& selection);

}  // namespace model
