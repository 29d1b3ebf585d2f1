// Records what goes through the notice channel while it lives, instead of
// showing it; restores the former handler on destruction. Notices are read
// back as UTF-8 text with the time they ask to be held.
#pragma once

#include <string>
#include <vector>

#include "base/report.h"
#include "base/text.h"

namespace testsupport {

struct RecordedNotice {
    std::string text;  // UTF-8
    int holdMs = 0;
};

class NoticeRecorder {
public:
    NoticeRecorder() {
        Notices().clear();
        previous_ = base::SetNoticeHandler(Record);
    }
    ~NoticeRecorder() { base::SetNoticeHandler(previous_); }
    NoticeRecorder(const NoticeRecorder&) = delete;
    NoticeRecorder& operator=(const NoticeRecorder&) = delete;

    const std::vector<RecordedNotice>& notices() const { return Notices(); }
    size_t count() const { return Notices().size(); }

private:
    static std::vector<RecordedNotice>& Notices() {
        static std::vector<RecordedNotice> notices;
        return notices;
    }
    static void Record(const std::string& text, int holdMs) {
        Notices().push_back({base::Utf8FromCp866(text), holdMs});
    }
    base::NoticeHandler previous_ = nullptr;
};

}  // namespace testsupport
