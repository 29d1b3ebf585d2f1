// The MKH model file: nodes and elements replace the scheme's, supports go.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/text.h"
#include "file_tests.h"
#include "files/mkh_file.h"
#include "model/scheme.h"

namespace {

using base::cp866;
using filetest::Join;

// Wraps the reader for filetest::ReadText, which supplies the FILE it works on, and returns the
// reader's own success flag. The name is what the reader is told the file is called, so a test can
// look for it in a message.
bool ReadFromText(const std::string& text, const std::string& name = "IN.MKH") {
    return filetest::ReadText(text, [&](std::FILE* f) { return files::ReadMkhFile(f, name); });
}

// One load-case block: three nodes, a rod with material 0 and a triangle.
std::vector<std::string> Block(const char* x2) {
    // A node line holds its number, X Y Z, PX PY PZ and UX UY UZ. An element line holds number,
    // type, eight node places padded with zeros, F, N and material. Node 2's X comes from the
    // caller so that blocks can be told apart.
    return {
        " Nodes",
        "     1   0.0   0.0   0.0   0.0   0.0   0.0   0.0   0.0   0.0",
        std::string("     2 ") + x2 + "   0.0   0.0   1.0   2.0   3.0   0.1   0.2   0.3",
        "     3 100.0  50.0   0.0   0.0   0.0   0.0   0.0   0.0   0.0",
        " Elements",
        "     1   2   1   2   0   0   0   0   0   0   6.0   7.0   0",
        "     2   3   1   2   3   0   0   0   0   0   0.5   8.0   2",
        " End of case",
    };
}

// counts: dimension, nodes, elements, supports, load cases, materials.
std::vector<std::string> MkhFile(const std::string& counts, int blocks = 1) {
    std::vector<std::string> lines = {" MKH model", " second line", counts};
    for (int b = 1; b <= blocks; b++) {
        // The last block puts node 2 at X 100, the ones before it at 70. With two blocks, X 100
        // after the read shows that the second one won.
        std::vector<std::string> block = Block(b == blocks ? "100.0" : " 70.0");
        lines.insert(lines.end(), block.begin(), block.end());
    }
    // One support line stands here even when counts announces 2 or 5, so a read that succeeds
    // cannot depend on that number.
    lines.push_back(" Supports");
    lines.push_back("     1     1     1");
    return lines;
}

// A space frame with supports and stale current records.
void BuildOldScheme() {
    // The tests share one global scheme, so each build starts by resetting it. The counts differ
    // from the file's (4 nodes against 3, 3 elements against 2), which makes both a replaced and
    // an untouched scheme recognisable.
    model::InitScheme();
    model::Scheme.SchemeTitle = cp866(" Ферма ");
    model::Scheme.FrameFlag = 1;
    model::Scheme.DofPerNode = 6;
    for (int i = 1; i <= 4; i++) {
        model::NodeRecord n;
        n.X = static_cast<float>(i);
        n.M0 = 3;
        model::AppendNode(n);
    }
    for (int i = 1; i <= 3; i++) {
        // Rod i joins nodes 1 and i + 1, so rod 2 ends at node 3; the malformed-file test looks
        // for that 3 in nodes[1].
        model::ElementRecord e = filetest::Rod(1, i + 1);
        e.F = 1;
        e.material = 1;
        model::AppendElement(e);
    }
    model::AddSupport(1, 1);
    model::Scheme.MaterialCount = 3;
}

TEST(MkhRead, ReplacesNodesAndElementsAndDropsSupports) {
    struct Case {
        const char* counts;
        int blocks;
        int materialCount;
    } cases[] = {
        {"     3     3     2     2     0     0", 1, 1},  // 0 load cases read one block
        {"     3     3     2     5     2     4", 2, 4},  // the last of two blocks stays
    };
    for (const Case& c : cases) {
        BuildOldScheme();
        ASSERT_TRUE(ReadFromText(Join(MkhFile(c.counts, c.blocks)))) << c.counts;
        const model::SchemeData& s = model::Scheme;
        EXPECT_EQ(s.DofPerNode, 3) << c.counts;
        EXPECT_EQ(s.NodeCount, 3);
        EXPECT_EQ(s.ElementCount, 2);
        EXPECT_EQ(s.SupportCount, 0);  // whatever the file's count
        EXPECT_EQ(s.MaterialCount, c.materialCount);
        // The model's elements are truss elements: in a frame scheme its
        // plates would carry nothing.
        EXPECT_EQ(s.FrameFlag, 0);
        EXPECT_EQ(model::CurrentSchemeKind(), model::SchemeKind::SpaceTruss);
        EXPECT_EQ(s.SchemeTitle, cp866(" Ферма "));

        EXPECT_FLOAT_EQ(model::Node(2).X, 100) << c.counts;
        EXPECT_FLOAT_EQ(model::Node(2).PZ, 3);
        EXPECT_FLOAT_EQ(model::Node(2).UZ, 0.3f);
        // M0 was 3 on every old node, so 0 shows that the new record does not inherit it.
        EXPECT_EQ(model::Node(2).M0, 0);

        EXPECT_EQ(model::Element(1).type, 2);
        EXPECT_EQ(model::Element(1).nodeCount, 2);
        EXPECT_EQ(model::Element(1).material, 1);  // material 0 becomes 1
        EXPECT_FLOAT_EQ(model::Element(1).F, 6);
        EXPECT_FLOAT_EQ(model::Element(1).N, 7);
        // The element line has no place for these four fields; they must come out as zero.
        EXPECT_EQ(model::Element(1).sectionType, 0);
        EXPECT_EQ(model::Element(1).colour, 0);
        EXPECT_EQ(model::Element(1).Jx, 0);
        EXPECT_EQ(model::Element(1).MK, 0);

        EXPECT_EQ(model::Element(2).type, 3);
        EXPECT_EQ(model::Element(2).nodeCount, 3);
        EXPECT_EQ(model::Element(2).nodes[2], 3);
        EXPECT_EQ(model::Element(2).material, 2);
    }
}

TEST(MkhRead, SolidTakesFourNodes) {
    BuildOldScheme();
    std::vector<std::string> lines = MkhFile("     3     4     1     0     1     1");
    // Index 7 is the " Elements" heading, so node 4 goes in just before it. That moves the two
    // element lines to indices 9 and 10: the first becomes the solid and the second is removed to
    // match the count of 1.
    lines.insert(lines.begin() + 7, "     4   0.0   0.0  80.0   0.0   0.0   0.0   0.0   0.0   0.0");
    lines[9] = "     1   5   1   2   3   4   0   0   0   0   0.0   0.0   1";
    lines.erase(lines.begin() + 10);
    ASSERT_TRUE(ReadFromText(Join(lines)));
    EXPECT_EQ(model::Element(1).type, 5);
    EXPECT_EQ(model::Element(1).nodeCount, 4);
    EXPECT_EQ(model::Element(1).nodes[3], 4);
}

TEST(MkhRead, MalformedFileIsReportedAndChangesNothing) {
    const std::string good = "     3     3     2     2     1     2";
    struct Case {
        const char* what;
        int line;          // 1-based line replaced, or where the file ends
        std::string text;  // empty: the file ends before this line
        int reportedLine;
    } cases[] = {
        {"bad number", 6, "     2 100.0   0.0   0.0   1.0   2,0   3.0   0.1   0.2   0.3", 6},
        {"ends among the elements", 10, "", 10},
        {"element on a missing node", 10,
         "     2   3   1   2   4   0   0   0   0   0   0.5   8.0   2", 10},
        {"unknown element type", 9, "     1   7   1   2   0   0   0   0   0   0   6.0   7.0   0",
         9},
        {"dimension 4", 3, "     4     3     2     2     1     2", 3},
        {"too many materials", 3, "     3     3     2     2     1    12", 3},
        {"short counts line", 3, "     3     3     2", 3},
    };
    for (const Case& c : cases) {
        std::string text = Join(filetest::Damaged(MkhFile(good), c.line, c.text));
        // The old scheme has a node 4 and the file only three nodes. The element on node 4 must
        // therefore be checked against the file's count, not against the scheme still in memory.
        BuildOldScheme();
        float x2 = model::Node(2).X;
        bool ok = true;
        std::string message = filetest::Messages([&] { return ReadFromText(text, "BAD.MKH"); }, ok);
        EXPECT_FALSE(ok) << c.what;
        const model::SchemeData& s = model::Scheme;
        EXPECT_EQ(s.DofPerNode, 6) << c.what;
        EXPECT_EQ(s.NodeCount, 4) << c.what;
        EXPECT_EQ(s.ElementCount, 3) << c.what;
        EXPECT_EQ(s.SupportCount, 1) << c.what;
        EXPECT_EQ(s.MaterialCount, 3) << c.what;
        EXPECT_EQ(model::Node(2).X, x2) << c.what;
        EXPECT_EQ(model::Node(2).M0, 3) << c.what;
        EXPECT_EQ(model::Element(2).nodes[1], 3) << c.what;
        filetest::ExpectNamesFileAndLine(message, "BAD.MKH", c.reportedLine, c.what);
    }
}

// A file that opens but cannot be read (here a directory) is reported as
// such, not as a file that ends early, and the scheme stays.
TEST(MkhRead, AFileThatCannotBeReadChangesNothing) {
    BuildOldScheme();
    // On Linux a directory can be opened for reading and fails only at the first read, which is
    // the case wanted here.
    std::FILE* f = std::fopen(".", "rb");
    ASSERT_NE(f, nullptr);
    bool ok = true;
    std::string message = filetest::Messages([&] { return files::ReadMkhFile(f, "DIR.MKH"); }, ok);
    // The test closes the file itself, so the reader must leave it open even when it fails.
    std::fclose(f);
    EXPECT_FALSE(ok);
    EXPECT_EQ(message, " Ошибка в файле DIR.MKH: это каталог, а не файл |  Схема не изменена\n");
    EXPECT_EQ(model::Scheme.NodeCount, 4);
    EXPECT_EQ(model::Scheme.DofPerNode, 6);
}

}  // namespace
