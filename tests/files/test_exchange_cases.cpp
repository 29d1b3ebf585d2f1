// Exchange files of several load cases: an RMP file of three cases with
// results and an MKH file of two read with every case; a scheme of several
// cases written as RMP with a block per case; more cases than the limit.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/text.h"
#include "file_tests.h"
#include "files/commands/file_menu.h"
#include "files/mkh_file.h"
#include "files/rmp_file.h"
#include "model/case_results.h"
#include "model/load_cases.h"
#include "model/loads.h"
#include "model/scheme.h"
#include "platform/device.h"

namespace {

using base::cp866;
using filetest::Join;

// The tests put together the text of an RMP or MKH file in memory, pass it to the real reader, and
// check both the global model's records and the results kept per case. Values are computed from
// the case number, so one landing in the wrong case, node or column shows up as a wrong number.
// After a read the records hold the last case; showing another replaces its loads and results
// there, which is why checks on the records come before and after ShowResults. The writing test
// goes the other way and then reads its own output back.
std::string F(double v, int decimals) {
    char text[40];
    // The precision comes from the argument, so F(0.002, 5) gives "0.00200". Text beyond 39
    // characters would be cut, far more than the numbers here need.
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

// One block of an RMP file of the frame programs: case c scales the
// loads, results, forces and reactions of its nodes by c.
std::vector<std::string> RmpBlock(int c) {
    std::vector<std::string> lines = {cp866(" Узел      X      Y      Z")};
    // The comparisons count as 0 or 1, so node 2 alone gets a force along X and node 3 alone one
    // along Y: 3.0 and -30.0 in case 3. For nodes 1 and 2 the Y product is minus zero and is
    // printed as "-0.0", which must not be taken for a load.
    for (int i = 1; i <= 3; ++i)
        lines.push_back("    " + std::to_string(i) + " " + F(100.0 * (i - 1), 1) + " 0.0 0.0 " +
                        F(c * 1.0 * (i == 2), 1) + " " + F(-10.0 * c * (i == 3), 1) +
                        " 0.0 0.0 0.0 0.0");
    lines.push_back(cp866(" Узел      UX      UY       UZ       AX       AY       AZ"));
    // Displacements grow with both case and node: node 2 of case 3 gets UX 0.6000, UY -1.2000 and
    // AX 0.00600.
    for (int i = 1; i <= 3; ++i)
        lines.push_back("    " + std::to_string(i) + " " + F(0.1 * c * i, 4) + " " +
                        F(-0.2 * c * i, 4) + " 0.0 " + F(0.001 * c * i, 5) + " 0.0 0.0");
    // The elements are the same in each block, since the cases share one structure; just the
    // loads, settlements and results depend on c.
    lines.push_back(
        cp866(" Элемент     Узлы   Угол      F         JY        JZ        JK   Материал"));
    lines.push_back("     1     1     2   0.00      6.00      1.00      2.00      3.00     1");
    lines.push_back("     2     2     3   0.00      4.00      5.00      6.00      7.00     1");
    lines.push_back(
        cp866(" Элемент      N          QY         QZ         MY          MZ        MK"));
    // A force tells where it belongs: the tens give the case, the units the element and the tenths
    // the column. Case 2, element 1, fourth column is 21.30.
    for (int e = 1; e <= 2; ++e) {
        std::string line = "     " + std::to_string(e);
        for (int f = 0; f < 6; ++f) line += " " + F(10.0 * c + e + 0.1 * f, 2);
        lines.push_back(line);
    }
    lines.push_back(cp866(" Панель     Узлы           Толщина  Материал"));
    lines.push_back(cp866(" Опора  Узел  Направление  Смещение  Реакция "));
    // Support 1 settles in case 2 and in no other, so a settlement carried over from a
    // neighbouring block would be noticed.
    lines.push_back("     1     1     1 " + F(c == 2 ? 0.25 : 0.0, 2) + " " + F(5.0 * c, 2));
    lines.push_back("     2     3     2 0.00 " + F(-5.0 * c, 2));
    return lines;
}

// The fifth number of the counts line says how many blocks follow. They stand one after another
// with no mark between them, and the materials and section types come once, behind the last block.
std::vector<std::string> RmpFile(int cases) {
    std::vector<std::string> lines = {
        " Frame results", "     7", cp866(" Узлов Элементов Опор Р.сл.  Материалов"),
        "     3     2     0     2     " + std::to_string(cases) + "     1"};
    for (int c = 1; c <= cases; ++c) {
        std::vector<std::string> block = RmpBlock(c);
        lines.insert(lines.end(), block.begin(), block.end());
    }
    for (const char* line : {" Материал  Модуль упругости ", "     1   210000.00",
                             "===============================================",
                             "     0 Типы сечений", " N  d1 d2 d3 d4"})
        lines.push_back(cp866(line));
    return lines;
}

bool ReadRmp(const std::string& text) {
    return filetest::ReadText(text, [&](std::FILE* f) {
        return files::ReadRmpFile(f, "CASES.RMP", model::Scheme.SchemeTitle, nullptr);
    });
}

bool ReadMkh(const std::string& text) {
    return filetest::ReadText(text,
                              [&](std::FILE* f) { return files::ReadMkhFile(f, "CASES.MKH"); });
}

// The model is global, so it is reset on both sides of a test and no cases or results pass from
// one to the next.
class ExchangeCases : public testing::Test {
protected:
    void SetUp() override { model::InitScheme(); }
    void TearDown() override { model::InitScheme(); }
};

TEST_F(ExchangeCases, AnRmpFileOfThreeCasesKeepsEveryCaseWithItsResults) {
    ASSERT_TRUE(ReadRmp(Join(RmpFile(3))));
    ASSERT_EQ(model::LoadCaseCount(), 3);
    EXPECT_EQ(model::CurrentLoadCase(), 3);
    // The records hold the last block, as from any RMP file.
    EXPECT_FLOAT_EQ(model::Node(3).PY, -30);
    // Node 2 in the last block: 0.1 * 3 * 2 = 0.6. The reaction below is 5 * 3 = 15.
    EXPECT_FLOAT_EQ(model::Node(2).UX, 0.6f);
    EXPECT_FLOAT_EQ(model::Support(1).reaction, 15);
    const model::CaseResults* r = model::SchemeCaseResults();
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->forcesPerElement, 6);
    for (int c = 1; c <= 3; ++c) {
        SCOPED_TRACE(c);
        // Cases are numbered from 1 but stored from 0. Inside a case the values lie six to a node
        // and six to a rod, so node 2 and rod 2 both start at index 6.
        const model::CaseResult& cr = r->cases[c - 1];
        EXPECT_FLOAT_EQ(cr.displacements[6 * 1 + 0], static_cast<float>(0.2 * c));    // node 2 UX
        EXPECT_FLOAT_EQ(cr.displacements[6 * 1 + 3], static_cast<float>(0.002 * c));  // node 2 AX
        EXPECT_FLOAT_EQ(cr.reactions[1], -5.0f * c);
        // N, QY, QZ, MY, MZ, MK of rod 2 as the records keep them: N, QX, QY, MX, MY, MK.
        EXPECT_FLOAT_EQ(cr.forces[6 + model::kForceN], static_cast<float>(10.0 * c + 2));
        EXPECT_FLOAT_EQ(cr.forces[6 + model::kForceQX], static_cast<float>(10.0 * c + 2.1));
        EXPECT_FLOAT_EQ(cr.forces[6 + model::kForceMX], static_cast<float>(10.0 * c + 2.3));
    }
    model::CaseLoads two;
    ASSERT_TRUE(model::ReadCaseLoads(2, two));
    // Nodes 2 and 3 are listed and node 1, whose loads are zero, is not; index 1 is therefore node
    // 3 with -10 * 2.
    ASSERT_EQ(two.nodeLoads.size(), 2u);
    EXPECT_FLOAT_EQ(two.nodeLoads[1].P[1], -20);
    ASSERT_EQ(two.displacements.size(), 1u);
    EXPECT_FLOAT_EQ(two.displacements[0].value, 0.25f);
    // Case 1 shown: its loads and results in the records.
    ASSERT_TRUE(model::ShowResults({model::ShownKind::Case, 1}));
    EXPECT_FLOAT_EQ(model::Node(3).PY, -10);
    EXPECT_FLOAT_EQ(model::Node(2).UX, 0.2f);
    // 10 * 1 + 2 + 0.3: the fourth force column of rod 2 in case 1, headed MY in the file and kept
    // as MX in the record.
    EXPECT_FLOAT_EQ(model::Element(2).MX, 12.3f);
    EXPECT_FLOAT_EQ(model::Support(2).reaction, -5);
}

TEST_F(ExchangeCases, AnRmpFileOfOneCaseKeepsOne) {
    // The extra case must be gone afterwards: an RMP file replaces the scheme, where a scheme file
    // would be merged. With a single case no separate set of results is kept.
    model::AddLoadCase("stale");
    ASSERT_TRUE(ReadRmp(Join(RmpFile(1))));
    EXPECT_EQ(model::LoadCaseCount(), 1);
    EXPECT_EQ(model::SchemeCaseResults(), nullptr);
}

TEST_F(ExchangeCases, MoreThanNinetyNineCasesAreRefused) {
    // This node is the trace to look for: a refused file must leave the scheme with just it. In
    // both formats the fifth number of the counts line is the number of cases, here 100.
    model::AddNode(7, 7);
    EXPECT_FALSE(ReadRmp(Join(RmpFile(100))));
    EXPECT_EQ(model::Scheme.NodeCount, 1);
    std::vector<std::string> mkh = {" MKH", " second", "     3     1     0     0   100     1"};
    EXPECT_FALSE(ReadMkh(Join(mkh)));
    EXPECT_EQ(model::Scheme.NodeCount, 1);
}

// A scheme of two cases written as RMP: a block per case with its loads
// and imposed displacements, read back as two cases.
TEST_F(ExchangeCases, AnRmpFileWrittenHasABlockPerCase) {
    model::Scheme.DofPerNode = 3;
    model::AddNode(0, 0);
    model::AddNode(100, 0);
    model::AddElement(model::kRod, {1, 2}, 6);
    model::AddSupport(1, 1);
    // The two loads point in different directions, so the rows searched for below show which case
    // a block was written from.
    const float first[3] = {0, -10, 0}, second[3] = {3, 0, 0};
    model::SetNodeLoad(2, first);
    model::AddLoadCase("wind");
    // Adding a case does not make it current; without this call the second load would overwrite
    // the first in case 1.
    ASSERT_TRUE(model::MakeLoadCaseCurrent(2));
    model::SetNodeLoad(2, second);
    model::SupportRecord s = model::Support(1);
    s.displacement = 0.5f;
    model::PutSupport(1, s);
    // With case 1 current again, the records no longer hold the loads and settlement of case 2,
    // and the writer has to fetch them for its block.
    ASSERT_TRUE(model::MakeLoadCaseCurrent(1));
    std::FILE* f = std::tmpfile();
    ASSERT_TRUE(files::WriteRmpFile(f, "two cases"));
    // The stream was being written; the C library requires a repositioning before the same stream
    // is read.
    std::rewind(f);
    std::string text;
    // An int tells EOF from a byte of value 255, which a char could not.
    for (int ch; (ch = std::fgetc(f)) != EOF;) text += static_cast<char>(ch);
    std::fclose(f);
    // The leading line end ties each pattern to the start of a row. The counts are 2 nodes, 1
    // element, 1 support in fourth place and 2 cases in fifth.
    EXPECT_NE(text.find("\r\n     2     1     0     1     2     1\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n    2  100.0    0.0    0.0    0.0  -10.0    0.0"), std::string::npos);
    EXPECT_NE(text.find("\r\n    2  100.0    0.0    0.0    3.0    0.0    0.0"), std::string::npos);
    EXPECT_NE(text.find("\r\n     1     1     1        0.50"), std::string::npos);
    model::InitScheme();
    ASSERT_TRUE(ReadRmp(text));
    ASSERT_EQ(model::LoadCaseCount(), 2);
    // Case 1 was current when the file was written, yet case 2 is current after reading: the last
    // block read decides.
    EXPECT_FLOAT_EQ(model::Node(2).PX, 3);  // the last block, current
    EXPECT_FLOAT_EQ(model::Support(1).displacement, 0.5f);
    model::CaseLoads one;
    ASSERT_TRUE(model::ReadCaseLoads(1, one));
    ASSERT_EQ(one.nodeLoads.size(), 1u);
    EXPECT_FLOAT_EQ(one.nodeLoads[0].P[1], -10);
}

TEST_F(ExchangeCases, AnMkhFileOfTwoCasesKeepsBoth) {
    std::vector<std::string> lines = {" MKH model", " second line",
                                      "     2     2     1     0     2     1"};
    for (int c = 1; c <= 2; ++c) {
        lines.push_back(" Nodes");
        lines.push_back("     1   0.0   0.0   0.0   0.0   0.0   0.0   0.0   0.0   0.0");
        // For case 2 this row holds a load of -10.0 along Y and displacements of 1.00 and -0.50,
        // twice those of case 1.
        lines.push_back("     2 100.0   0.0   0.0   0.0 " + F(-5.0 * c, 1) + "   0.0 " +
                        F(0.5 * c, 2) + " " + F(-0.25 * c, 2) + "   0.0");
        lines.push_back(" Elements");
        // The rod's force stands in the element row itself, 7.0 in the first case and 14.0 in the
        // second.
        lines.push_back("     1   2   1   2   0   0   0   0   0   0   6.0 " + F(7.0 * c, 1) +
                        "   1");
        lines.push_back(" End of case");
    }
    ASSERT_TRUE(ReadMkh(Join(lines)));
    ASSERT_EQ(model::LoadCaseCount(), 2);
    EXPECT_EQ(model::CurrentLoadCase(), 2);
    EXPECT_FLOAT_EQ(model::Node(2).PY, -10);
    const model::CaseResults* r = model::SchemeCaseResults();
    ASSERT_NE(r, nullptr);
    EXPECT_FLOAT_EQ(r->cases[0].displacements[2], 0.5f);    // node 2 UX, plane: two per node
    EXPECT_FLOAT_EQ(r->cases[0].displacements[3], -0.25f);  // node 2 UY
    EXPECT_FLOAT_EQ(r->cases[0].forces[0], 7);
    EXPECT_FLOAT_EQ(r->cases[1].forces[0], 14);
    // Until here the records held case 2; showing case 1 takes PY from -10 back to -5 and brings
    // in that case's displacement and force.
    ASSERT_TRUE(model::ShowResults({model::ShownKind::Case, 1}));
    EXPECT_FLOAT_EQ(model::Node(2).PY, -5);
    EXPECT_FLOAT_EQ(model::Node(2).UX, 0.5f);
    EXPECT_FLOAT_EQ(model::Element(1).N, 7);
}

}  // namespace
