// Helpers of the file tests: schemes built record by record, file texts
// made of lines, reading a text as an open file, and the message line of a
// refused file.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console/console.h"
#include "model/builder.h"
#include "model/scheme.h"
#include "support/error_recorder.h"

namespace filetest {

inline model::ElementRecord Rod(int node1, int node2) {
    model::ElementRecord e;
    e.type = model::kRod;
    e.nodeCount = 2;
    e.nodes[0] = node1;
    e.nodes[1] = node2;
    return e;
}

// The file text as the program writes it: lines joined with CR LF.
inline std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// The lines with line number `line` (from 1) replaced by text; an empty
// text ends the file before that line.
inline std::vector<std::string> Damaged(std::vector<std::string> lines, int line,
                                        const std::string& text) {
    if (text.empty())
        lines.resize(static_cast<size_t>(line - 1));
    else
        lines[static_cast<size_t>(line - 1)] = text;
    return lines;
}

// Hands text to read(file) as an open file; returns what read returned.
template <typename Read>
bool ReadText(const std::string& text, Read read) {
    std::FILE* f = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    bool ok = read(f);
    std::fclose(f);
    return ok;
}

// Runs read() with the error channel recorded; ok receives what read
// returned, the reports are returned one per line.
template <typename Read>
std::string Messages(Read read, bool& ok) {
    testsupport::ErrorRecorder errors;
    ok = read();
    std::string messages;
    for (const std::string& report : errors.reports()) messages += report + "\n";
    return messages;
}

// The message of a refused file names the file and the line.
inline void ExpectNamesFileAndLine(const std::string& message, const std::string& fileName,
                                   int line, const char* what) {
    EXPECT_NE(message.find(fileName), std::string::npos) << what << ": " << message;
    EXPECT_NE(message.find("строка " + std::to_string(line) + ":"), std::string::npos)
        << what << ": " << message;
}

}  // namespace filetest
