/*
 * Holds one failed flag for each store family: the first failure is reported and raises the flag,
 * and later ones stay silent until ClearStoreFailure lowers it.
 */
#include "base/store_status.h"

#include "base/report.h"

namespace base {

namespace {

// Indexed by the value of StoreFamily, so a fourth family needs a fourth element.
bool failed[3] = {false, false, false};

bool& Flag(StoreFamily family) { return failed[static_cast<int>(family)]; }

}  // namespace

void ReportStoreFailure(StoreFamily family, const std::string& text866) {
    if (Flag(family)) return;  // one message per failing operation is enough
    Flag(family) = true;
    ReportError(text866);
}

void MarkStoreFailed(StoreFamily family) { Flag(family) = true; }
bool StoreFailed(StoreFamily family) { return Flag(family); }
void ClearStoreFailure(StoreFamily family) { Flag(family) = false; }

}  // namespace base
