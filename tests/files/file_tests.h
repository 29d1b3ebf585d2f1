// Helpers of the file tests: schemes built record by record, file texts
// made of lines, reading a text as an open file, and the message line of a
// refused file.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console/console.h"
#include "model/scheme.h"

namespace filetest {

// Records appended behind the scheme's own.
inline void AppendNode(const model::NodeRecord& node) {
    model::CurNode = node;
    model::UZEL_PUT(++model::Scheme.NodeCount);
}

inline void AppendElement(const model::ElementRecord& element) {
    model::CurElem = element;
    model::ELEM_PUT(++model::Scheme.ElementCount);
}

inline void AppendSupport(int node, int direction) {
    model::CurSupport = model::SupportRecord{};
    model::CurSupport.node = node;
    model::CurSupport.direction = direction;
    model::OPOR_PUT(++model::Scheme.SupportCount);
}

inline model::ElementRecord Rod(int node1, int node2) {
    model::ElementRecord e;
    e.type = 2;
    e.nodeCount = 2;
    e.nodes[0] = node1;
    e.nodes[1] = node2;
    return e;
}

// Current records with values of their own, which a read must not carry
// over into the records it makes.
inline void MakeCurrentRecordsStale() {
    model::CurElem.sectionType = 3;
    model::CurElem.colour = 7;
    model::CurElem.aux = 4;
    model::CurElem.extra3 = 9;
    model::CurElem.Jx = 11;
    model::CurElem.MK = 12;
    model::CurNode.M0 = 5;
    model::CurNode.MM = 6;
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

// Runs read() with the message line going to standard error; ok receives
// what read returned, the messages are returned.
template <typename Read>
std::string Messages(Read read, bool& ok) {
    console::SetBatchMode(true);
    testing::internal::CaptureStderr();
    ok = read();
    std::string messages = testing::internal::GetCapturedStderr();
    console::SetBatchMode(false);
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
