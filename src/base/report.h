// The one error channel, and a notice channel beside it. Every failure the user must see (a store
// or matrix file that fails, a reader that refuses a file, an analysis message that needs an
// acknowledgement) goes through ReportError, and one replaceable handler decides how it is shown:
// in the window the message line and a key wait, in batch mode standard error, in tests a recorder.
// Data code reports and returns; it never reads keys itself.
#pragma once

#include <string>

namespace base {

// line1 says what failed, line2 (may be empty) what it means for the data.
// Both are program text in code page 866.
using ErrorHandler = void (*)(const std::string& line1, const std::string& line2);

void ReportError(const std::string& line1, const std::string& line2 = "");

// Installs a handler and returns the one it replaces; nullptr installs the
// default, which writes the lines to standard error in UTF-8.
ErrorHandler SetErrorHandler(ErrorHandler handler);

// The default handler, for callers that want the batch behaviour by name.
void PrintErrorToStderr(const std::string& line1, const std::string& line2);

// Reports since the start of the run (callers compare before and after).

// The notice channel beside it: what the user should see go by without
// acknowledging it (a store opening its overflow file, a file being read).
// The window shows a notice on the message line and holds it for holdMs,
// batch mode and the default write it to standard error in UTF-8, tests
// record it.
using NoticeHandler = void (*)(const std::string& text, int holdMs);
void Notice(const std::string& text, int holdMs = 0);
NoticeHandler SetNoticeHandler(NoticeHandler handler);
void PrintNoticeToStderr(const std::string& text, int holdMs);
// How long the stores hold their notice of a new overflow file.
constexpr int kStoreNoticeMs = 500;

}  // namespace base
