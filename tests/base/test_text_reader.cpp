// The text reader under every file reader: the same tokens and lines for
// LF and CR LF text, the values of one line kept to it, the end of the
// text, and the line a fault is put on.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/text_reader.h"

namespace {

using base::TextReader;

TextReader Reader(const std::string& text) {
    TextReader r;
    r.text = text;
    return r;
}

std::string WithCrLf(const std::string& lf) {
    std::string text;
    for (char c : lf) text += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return text;
}

struct Token {
    std::string text;
    int line;
    bool operator==(const Token&) const = default;
};

void PrintTo(const Token& t, std::ostream* os) { *os << '"' << t.text << "\"@" << t.line; }

TEST(TextReader, TokensAndTheirLinesAreTheSameForLfAndCrLf) {
    struct Case {
        const char* name;
        std::string lf;
        std::vector<Token> tokens;
        int endLine;  // of the early end after the last token
    } cases[] = {
        {"no line end at the end",
         "  1  2.5\n\n\t-3\n x  \n7",
         {{"1", 1}, {"2.5", 1}, {"-3", 3}, {"x", 4}, {"7", 5}},
         5},
        {"a line end at the end", "1\n2\n", {{"1", 1}, {"2", 2}}, 3},
        {"blank lines at the end", "1 \n \n\n", {{"1", 1}}, 4},
        {"nothing", "", {}, 1},
    };
    for (const Case& c : cases) {
        for (const std::string& text : {c.lf, WithCrLf(c.lf)}) {
            TextReader r = Reader(text);
            std::vector<Token> tokens;
            std::string_view token;
            while (NextToken(r, token)) tokens.push_back({std::string(token), r.tokenLine});
            EXPECT_EQ(tokens, c.tokens) << c.name;
            EXPECT_TRUE(r.failed) << c.name;
            EXPECT_EQ(r.errorLine, c.endLine) << c.name;
            EXPECT_EQ(r.what, "неожиданный конец файла") << c.name;
        }
    }
}

// The exchange files take a record's values from its own line only.
TEST(TextReader, TheValuesOfOneLineStayOnIt) {
    for (const std::string& text : {std::string("1 2\n3 name \n"), WithCrLf("1 2\n3 name \n")}) {
        TextReader r = Reader(text);
        std::string_view token;
        ASSERT_TRUE(NextTokenOnLine(r, token));
        EXPECT_EQ(token, "1");
        ASSERT_TRUE(NextTokenOnLine(r, token));
        EXPECT_EQ(token, "2");
        EXPECT_FALSE(NextTokenOnLine(r, token));  // not the 3 of the next line
        EXPECT_FALSE(r.failed);
        EXPECT_EQ(r.line, 1);

        ASSERT_TRUE(SkipLine(r));
        ASSERT_TRUE(NextTokenOnLine(r, token));
        EXPECT_EQ(token, "3");
        EXPECT_EQ(r.tokenLine, 2);
        EXPECT_EQ(base::LineAhead(r), " name ");  // without the CR, and nothing moves
        ASSERT_TRUE(NextTokenOnLine(r, token));
        EXPECT_EQ(token, "name");
        EXPECT_FALSE(NextTokenOnLine(r, token));
        ASSERT_TRUE(SkipLine(r));
        EXPECT_TRUE(AtEnd(r));
        EXPECT_FALSE(NextTokenOnLine(r, token));
        EXPECT_FALSE(r.failed);
    }
}

TEST(TextReader, WholeLinesUpToTheEndOfTheText) {
    TextReader r = Reader("title\r\n\r\nlast\r");
    std::string line = "x";
    ASSERT_TRUE(ReadLine(r, &line));
    EXPECT_EQ(line, "title");
    ASSERT_TRUE(ReadLine(r, &line));
    EXPECT_EQ(line, "");
    std::string_view view;
    ASSERT_TRUE(NextLine(r, view));
    EXPECT_EQ(view, "last");  // a CR at the very end is dropped too
    EXPECT_EQ(r.tokenLine, 3);
    EXPECT_TRUE(AtEnd(r));
    EXPECT_EQ(base::LineAhead(r), "");

    // At the end: nothing left to skip is fine, nothing left to read is
    // not, and a line reader simply stops.
    EXPECT_TRUE(SkipLine(r));
    EXPECT_FALSE(NextLine(r, view));
    EXPECT_FALSE(r.failed);
    EXPECT_FALSE(ReadLine(r, nullptr));
    EXPECT_EQ(r.errorLine, 3);
    EXPECT_EQ(r.what, "неожиданный конец файла");
}

TEST(TextReader, AFaultStaysOnTheLineOfTheValueItIsAbout) {
    TextReader r = Reader("1\n2x\n3\n");
    int value = 0;
    ASSERT_TRUE(ReadInt(r, value));
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(ReadInt(r, value));
    EXPECT_FALSE(ReadInt(r, value));  // the first fault stays
    EXPECT_EQ(r.errorLine, 2);
    EXPECT_EQ(r.what, "неверное число");

    // A count checked after the lines that follow it were read: the fault
    // names the count's line.
    r = Reader("5 9\n\nheader\n");
    int count = 0;
    ASSERT_TRUE(ReadInt(r, value) && ReadInt(r, count) && SkipLine(r));
    ASSERT_TRUE(ReadLine(r, nullptr) && ReadLine(r, nullptr));
    EXPECT_FALSE(InRange(r, count, 0, 8, "недопустимое количество"));
    EXPECT_EQ(r.errorLine, 1);
    EXPECT_EQ(r.what, "недопустимое количество");
}

// A directory opens as a file on Linux, with a size near 2^63: reading it
// is a read error, not an attempt to hold that much.
TEST(TextReader, ADirectoryIsAReadError) {
    std::FILE* f = std::fopen(".", "rb");
    ASSERT_NE(f, nullptr);
    std::string text;
    EXPECT_FALSE(base::ReadWholeFile(f, text));
    std::fclose(f);
    EXPECT_EQ(text, "");
}

}  // namespace
