/*
 * Sends errors and notices through two independent, replaceable function pointers, each initially
 * set to a printer that converts code page 866 to UTF-8.
 */
#include "base/report.h"

#include <cstdio>

#include "base/text.h"

namespace base {

namespace {
// Never null, since SetErrorHandler turns nullptr into the default, so ReportError calls it
// unchecked.
ErrorHandler handler = PrintErrorToStderr;
NoticeHandler noticeHandler = PrintNoticeToStderr;
}  // namespace

void PrintErrorToStderr(const std::string& line1, const std::string& line2) {
    // An empty or all-blank line is skipped, so an omitted line2 prints no blank line.
    for (const std::string* line : {&line1, &line2})
        if (line->find_first_not_of(' ') != std::string::npos)
            std::fprintf(stderr, "%s\n", Utf8FromCp866(*line).c_str());
}

void ReportError(const std::string& line1, const std::string& line2) { handler(line1, line2); }

ErrorHandler SetErrorHandler(ErrorHandler next) {
    ErrorHandler previous = handler;
    handler = next ? next : PrintErrorToStderr;
    return previous;
}

// The hold time is ignored; printing returns without waiting.
void PrintNoticeToStderr(const std::string& text, int) {
    if (text.find_first_not_of(' ') != std::string::npos)
        std::fprintf(stderr, "%s\n", Utf8FromCp866(text).c_str());
}

void Notice(const std::string& text, int holdMs) { noticeHandler(text, holdMs); }

NoticeHandler SetNoticeHandler(NoticeHandler next) {
    NoticeHandler previous = noticeHandler;
    noticeHandler = next ? next : PrintNoticeToStderr;
    return previous;
}

}  // namespace base
