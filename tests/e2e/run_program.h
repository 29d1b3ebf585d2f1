// Runs the real program in a fresh directory and collects what it left.
#pragma once

#include <sys/wait.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>

namespace e2e {

struct Run {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Single-quotes an argument for the shell.
inline std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

// A fresh working directory per test, removed afterwards.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        char pattern[] = "/tmp/pelora-e2e-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
};

// args is already shell-quoted where needed; binary is the program's file.
inline Run RunPelora(const std::filesystem::path& dir, const std::string& args,
                     const std::string& prefix = "", const std::string& binary = PELORA_BINARY) {
    Run r;
    std::string outFile = (dir / ".stdout").string(), errFile = (dir / ".stderr").string();
    std::string cmd = "cd " + Quote(dir.string()) + " && " + prefix + Quote(binary) + " " + args +
                      " >" + Quote(outFile) + " 2>" + Quote(errFile) + " </dev/null";
    int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadFile(outFile);
    r.err = ReadFile(errFile);
    std::filesystem::remove(outFile);
    std::filesystem::remove(errFile);
    return r;
}

// The program headless, driven by a key script; more arguments (already
// quoted) follow the script.
inline Run RunScript(const std::filesystem::path& dir, const std::string& keys,
                     const std::string& moreArgs = "") {
    return RunPelora(dir, "--headless --keys-text " + Quote(keys) + moreArgs);
}

// Copies a scheme of examples/ into dir.
inline void CopyExample(const std::filesystem::path& dir, const std::string& name) {
    std::filesystem::copy_file(std::filesystem::path(PELORA_SOURCE_DIR) / "examples" / name,
                               dir / name);
}

// Golden images: pictures that a person has looked at.
inline const std::filesystem::path kGoldenDir =
    std::filesystem::path(PELORA_SOURCE_DIR) / "tests/e2e/golden";

// Decodes a PNG into RGBA rows; false when it is not a readable PNG.
inline bool LoadPng(const std::filesystem::path& path, int& w, int& h,
                    std::vector<unsigned char>& rgba) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return false;
    w = static_cast<int>(image.width);
    h = static_cast<int>(image.height);
    return true;
}

// A screenshot compared exactly with a golden image.
inline void ExpectSameImage(const std::filesystem::path& shot,
                            const std::filesystem::path& golden) {
    int w = 0, h = 0, gw = 0, gh = 0;
    std::vector<unsigned char> got, want;
    ASSERT_TRUE(LoadPng(shot, w, h, got));
    ASSERT_TRUE(LoadPng(golden, gw, gh, want)) << "no golden image " << golden;
    ASSERT_EQ(w, gw);
    ASSERT_EQ(h, gh);
    EXPECT_TRUE(got == want) << "the screenshot differs from " << golden;
}

// A screenshot compared with its golden image by name; PELORA_UPDATE_GOLDEN=1
// writes the golden image anew instead (look at it before committing).
inline void ExpectGolden(const std::filesystem::path& shot, const std::string& golden) {
    if (std::getenv("PELORA_UPDATE_GOLDEN")) {
        std::filesystem::copy_file(shot, kGoldenDir / golden,
                                   std::filesystem::copy_options::overwrite_existing);
        return;
    }
    ExpectSameImage(shot, kGoldenDir / golden);
}

}  // namespace e2e
