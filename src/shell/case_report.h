// Batch mode's CSV report of load cases, combinations and envelopes
// (case_report.cpp).
#pragma once

#include <cstdio>
#include <vector>

#include "model/case_results.h"

namespace shell {

struct CaseReportChoice {
    std::vector<model::ResultSource> sources;  // in the order of the report
    bool envelope = false;                     // the largest and smallest over the sources instead
};

// Writes the report from the scheme's case results; false when there are
// none, a store failed or writing failed.
bool WriteCaseReport(std::FILE* file, const CaseReportChoice& choice);

}  // namespace shell
