// A fresh working directory for one test: created and entered on
// construction, left and removed on destruction. The program makes its run
// directory for the temporary files (UZEL.TMP, MAT.TMP, BUF.TMP ...) in the
// working directory, so it goes with this one (support/run_files.h finds
// the files; the next one the run needs makes a new directory).
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace testsupport {

class TempDirectory {
public:
    explicit TempDirectory(const char* prefix = "pelora-test") {
        old_ = std::filesystem::current_path();
        std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "cannot make a temporary directory";
            return;
        }
        path_ = pattern;
        std::filesystem::current_path(path_);
    }
    ~TempDirectory() {
        std::filesystem::current_path(old_);
        if (!path_.empty()) std::filesystem::remove_all(path_);
    }
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path old_, path_;
};

}  // namespace testsupport
