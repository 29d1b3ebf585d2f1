// The example schemes of examples/, read into the scheme by tests that work
// in a fresh directory of their own (the overflow files land there).
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "base/text.h"
#include "console/console.h"
#include "files/scheme_file.h"
#include "model/scheme.h"
#include "support/temp_dir.h"

inline std::filesystem::path ExamplePath(const std::string& name) {
    return std::filesystem::path(PELORA_SOURCE_DIR) / "examples" / name;
}

class ExampleSchemeTest : public testing::Test {
protected:
    void SetUp() override { console::SetBatchMode(true); }
    void TearDown() override { model::InitScheme(); }

    // Reads a scheme file into an empty scheme of the given kind (a file of
    // the other kind keeps its own); messages name the file without its
    // directory.
    static bool Load(const std::filesystem::path& path, int frameFlag = 0) {
        model::InitScheme();
        model::Scheme.FrameFlag = frameFlag;
        std::FILE* f = std::fopen(path.c_str(), "rb");
        EXPECT_NE(f, nullptr) << path;
        if (!f) return false;
        bool ok = files::ReadSchemeFile(f, base::cp866(path.filename().string()),
                                        model::Scheme.SchemeTitle, files::KeepFileKind);
        std::fclose(f);
        return ok;
    }

private:
    testsupport::TempDirectory dir_{"pelora-examples"};
};
