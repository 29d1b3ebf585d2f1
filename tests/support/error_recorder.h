// Records what goes through the error channel while it lives, instead of
// showing it; restores the former handler on destruction. Tests read the
// reports as UTF-8 lines ("line1" or "line1 | line2").
#pragma once

#include <string>
#include <vector>

#include "base/report.h"
#include "base/text.h"

namespace testsupport {

class ErrorRecorder {
public:
    ErrorRecorder() {
        Reports().clear();
        previous_ = base::SetErrorHandler(Record);
    }
    ~ErrorRecorder() { base::SetErrorHandler(previous_); }
    ErrorRecorder(const ErrorRecorder&) = delete;
    ErrorRecorder& operator=(const ErrorRecorder&) = delete;

    const std::vector<std::string>& reports() const { return Reports(); }
    size_t count() const { return Reports().size(); }
    // The last report, "" when there was none.
    std::string last() const { return Reports().empty() ? "" : Reports().back(); }
    // Whether some report contains the UTF-8 text.
    bool saw(const std::string& utf8) const {
        for (const std::string& r : Reports())
            if (r.find(utf8) != std::string::npos) return true;
        return false;
    }
    void clear() { Reports().clear(); }

private:
    static std::vector<std::string>& Reports() {
        static std::vector<std::string> reports;
        return reports;
    }
    static void Record(const std::string& line1, const std::string& line2) {
        std::string text = base::Utf8FromCp866(line1);
        if (!line2.empty()) text += " | " + base::Utf8FromCp866(line2);
        Reports().push_back(text);
    }
    base::ErrorHandler previous_;
};

}  // namespace testsupport
