// The one failure status of the program's stores: the scheme's record
// stores, the drawing stores and the picture buffer. A store whose overflow
// file fails reports it through the error channel, once per failing
// operation, and marks its family failed; a long operation clears its
// family at its start, checks it in its loops and ends in order.
#pragma once

#include <string>

namespace base {

enum class StoreFamily { Scheme, Drawing, Picture };

// Reports the text (code page 866) unless the family has failed already,
// and marks it failed.
void ReportStoreFailure(StoreFamily family, const std::string& text866);
// Marks the family failed without a report (the caller reports it itself).
void MarkStoreFailed(StoreFamily family);
bool StoreFailed(StoreFamily family);
void ClearStoreFailure(StoreFamily family);

}  // namespace base
