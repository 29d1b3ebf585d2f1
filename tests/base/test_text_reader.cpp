// The text reader under every file reader: the same tokens and lines for
// LF and CR LF text, the values of one line kept to it, the end of the
// text, and the line a fault is put on.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include <cstdio>
#include <string>
#include <vector>

#include "base/parallel.h"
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

// Blocks of whole lines read on several threads: every block starts a line
// and knows its number, and a line's start is found from them, whatever
// the block size (inside a line, a number, a CR LF pair, at the end).
TEST(LineBlocks, BlocksStartLinesAndKnowTheirNumbers) {
    const std::string texts[] = {
        "1 2 3\r\n45 6\r\n\r\n789\r\n",
        "one line without an end",
        "\n\n\nx\n",
        "a\r\nbb\r\nccc\r\ndddd\r\neeeee",
        std::string(50, 'z') + "\n" + std::string(3, 'y') + "\n",
    };
    base::SetWorkersForTests(3);
    for (const std::string& text : texts) {
        // Each line's start, as a serial walk finds them.
        std::vector<size_t> lineStart = {0};
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n') lineStart.push_back(i + 1);
        const int64_t lineEnds = static_cast<int64_t>(lineStart.size()) - 1;
        const int64_t lines = lineEnds + (text.back() != '\n' ? 1 : 0);
        for (size_t blockBytes : {1, 2, 3, 4, 7, 1000}) {
            SCOPED_TRACE(text + " / " + std::to_string(blockBytes));
            std::FILE* f = std::tmpfile();
            std::fwrite(text.data(), 1, text.size(), f);
            std::rewind(f);
            base::LineBlocks blocks;
            ASSERT_TRUE(base::ReadLineBlocks(f, blockBytes, blocks));
            std::fclose(f);
            ASSERT_EQ(blocks.Text(), text);
            ASSERT_EQ(blocks.start.front(), 0u);
            ASSERT_EQ(blocks.start.back(), text.size());
            for (size_t b = 0; b + 1 < blocks.start.size(); ++b) {
                EXPECT_LT(blocks.start[b], blocks.start[b + 1]);
                size_t at = blocks.start[b];
                EXPECT_TRUE(at == 0 || text[at - 1] == '\n') << "block " << b;
                EXPECT_EQ(blocks.firstLine[b],
                          1 + std::count(text.begin(), text.begin() + at, '\n'));
            }
            EXPECT_EQ(blocks.firstLine.back(), 1 + lineEnds);
            EXPECT_EQ(base::LineCount(blocks), lines);
            for (int64_t line = 1; line <= lines + 2; ++line)
                EXPECT_EQ(base::LineStart(blocks, line),
                          line <= static_cast<int64_t>(lineStart.size()) ? lineStart[line - 1]
                                                                         : text.size())
                    << "line " << line;
        }
    }
    base::SetWorkersForTests(0);
}

// A file that is not a plain one, or is empty, is left to the whole-file
// reader.
TEST(LineBlocks, OnlyPlainFilesWithTextAreReadInBlocks) {
    base::LineBlocks blocks;
    std::FILE* empty = std::tmpfile();
    EXPECT_FALSE(base::ReadLineBlocks(empty, 4, blocks));
    std::fclose(empty);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(write(ends[1], "1\n2\n", 4), 4);
    close(ends[1]);
    std::FILE* pipeEnd = fdopen(ends[0], "r");
    EXPECT_FALSE(base::ReadLineBlocks(pipeEnd, 4, blocks));
    std::string text;
    EXPECT_TRUE(base::ReadWholeFile(pipeEnd, text));
    EXPECT_EQ(text, "1\n2\n");
    std::fclose(pipeEnd);
}
