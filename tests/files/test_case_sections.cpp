// Scheme files of several load cases: version 4 written, read and written
// again to the same bytes; a scheme of one case stays version 3; faulty
// case sections refused with file and line, the scheme as it was; the
// cases of a merged file behind the scheme's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "base/text.h"
#include "console/console.h"
#include "file_tests.h"
#include "files/scheme_file.h"
#include "model/builder.h"
#include "model/case_results.h"
#include "model/load_cases.h"
#include "model/loads.h"
#include "model/scheme.h"
#include "support/error_recorder.h"
#include "support/temp_dir.h"

namespace {

using model::Scheme;

// A test builds a scheme of several load cases in the global model, writes it to disk, reads the
// bytes or an altered copy back, and compares what the model then holds and writes. Comparing two
// outputs of Write covers whatever the writer puts in a file, so the tests spell out just a few
// values. Reading adds to the scheme in memory, so a round trip needs InitScheme between Write and
// Read, while the merge tests leave it out on purpose. Text is CP866 on disk and UTF-8 in the line
// lists that tests search and damage.
class CaseFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Batch mode and the scheme are global to the process, so TearDown puts both back;
        // otherwise the next test would start with this one's cases.
        console::SetBatchMode(true);
        model::InitScheme();
    }
    void TearDown() override {
        model::InitScheme();
        console::SetBatchMode(false);
    }

    // Stores the bytes under name and hands the reopened file to the real reader, whose verdict is
    // returned. Binary mode keeps the line ends as given, which matters where the same text is
    // tried with CR LF and with LF. The name passed on is the one the error messages quote.
    bool Read(const std::string& bytes, const std::string& name = "CASES.RMK") {
        std::FILE* f = files::OpenFile866(name, "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        f = files::OpenFile866(name, "rb");
        bool ok = files::ReadSchemeFile(f, name, Scheme.SchemeTitle, files::KeepFileKind);
        std::fclose(f);
        return ok;
    }

    std::string Write() {
        std::FILE* f = files::OpenFile866("OUT.RMK", "wb");
        EXPECT_TRUE(files::WriteSchemeFile(f, Scheme.SchemeTitle));
        // Closing flushes the stream's buffer; the second stream opened on OUT.RMK below could
        // otherwise see a file cut short.
        std::fclose(f);
        std::ifstream in("OUT.RMK", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    testsupport::TempDirectory dir_{"pelora-cases"};
    testsupport::ErrorRecorder errors;
};

// The load goes into whichever case is current, so callers choose the case with
// MakeLoadCaseCurrent first. The third component stays zero.
void SetLoad(int node, float px, float py) {
    const float load[3] = {px, py, 0};
    model::SetNodeLoad(node, load);
}

// A plane truss of four nodes: dead load, snow, and wind with a settlement;
// two combinations; results of every case made up; current case 2 and a
// combination shown.
void RoofOfThreeCases() {
    Scheme.SchemeTitle = base::cp866("Ферма: три нагружения");
    Scheme.DofPerNode = 2;
    Scheme.MaterialCount = 5;
    model::AddNode(0, 0);
    model::AddNode(3000, 1000);
    model::AddNode(6000, 0);
    model::AddNode(3000, 0);
    model::AddElement(model::kRod, {1, 2}, 10);
    model::AddElement(model::kRod, {2, 3}, 10);
    model::AddElement(model::kRod, {1, 4}, 10);
    model::AddElement(model::kRod, {4, 3}, 10);
    model::AddElement(model::kRod, {2, 4}, 8);
    model::AddSupport(1, 1);
    model::AddSupport(1, 2);
    model::AddSupport(3, 2);
    // A new scheme has case 1 current, and adding cases does not change that. From here the order
    // of the calls decides where a load lands: -1000 in case 1, 250.5 and 120 in case 3, -800 and
    // -33.3 in case 2.
    SetLoad(2, 0, -1000);
    model::SetLoadCaseTitle(1, base::cp866("Собственный вес"));
    model::AddLoadCase(base::cp866("Снег"));
    // An empty title must survive the file too; the round trip checks that case 3 comes back with
    // one.
    model::AddLoadCase("");
    model::MakeLoadCaseCurrent(3);
    SetLoad(2, 250.5f, 120);
    // The record is a copy, so the settlement takes effect when PutSupport stores it, and it
    // belongs to case 3, current at this point. Support 3 is the one added last, at node 3 in
    // direction 2.
    model::SupportRecord s = model::Support(3);
    s.displacement = -0.125f;
    model::PutSupport(3, s);
    // Case 2 is made current last and stays so, which puts its loads in the node records and
    // leaves cases 1 and 3 to be fetched with ReadCaseLoads.
    model::MakeLoadCaseCurrent(2);
    SetLoad(2, 0, -800);
    SetLoad(4, 0, -33.3f);
    model::AddCombination({base::cp866("1.35D+1.5S"), {{1, 1.35}, {2, 1.5}}});
    model::AddCombination({"D+W", {{1, 1.0}, {3, 1.0}}});

    // The results are filled in by hand, so the array sizes have to agree with the counts set
    // here: 4 nodes of 2 values make 8 displacements, 3 supports 3 reactions, and 5 rods of one
    // force 5 forces per case.
    auto r = std::make_shared<model::CaseResults>();
    r->dofPerNode = 2;
    r->nodeCount = 4;
    r->elementCount = 5;
    r->supportCount = 3;
    r->forcesPerElement = 1;
    r->computed = {1, 1, 1, 1, 1};
    for (int c = 0; c < 3; ++c) {
        model::CaseResult cr;
        // Dividing by 3 gives values that neither a short decimal nor a float holds exactly; the
        // first is 0.000333... The round trip therefore compares with the value cast to float.
        for (int i = 0; i < 8; ++i) cr.displacements.push_back(0.001 * (i + 1) * (c + 1) / 3.0);
        // Large, negative and tiny values share a case: the third one gets 200, -252.25 and 2e-7.
        cr.reactions = {100.0 * c, -250.25 - c, 1e-7 * c};
        // The sign changes with e - c: in the third case rod 1 gets 2469.1356 and rod 4 gets
        // -1234.5678. Where e equals c the product is minus zero, which has to come back to the
        // same bytes as well.
        for (int e = 0; e < 5; ++e) cr.forces.push_back(-1234.5678 * (e - c));
        r->cases.push_back(cr);
    }
    r->cases[2].singular = true;
    model::SetCaseResults(r);
    model::ShowResults({model::ShownKind::Combination, 1});
}

// Converts to UTF-8 so that lines compare with the literals of this source, and drops the CR.
// Element i is line i + 1 of the file, so the version on the second line is lines[1]. A line end
// closing the text adds no empty element.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(base::Utf8FromCp866(text));
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The way back from Lines: joins the lines and returns CP866 bytes fit for Read.
std::string Join866(const std::vector<std::string>& lines) {
    return base::Cp866FromUtf8(filetest::Join(lines));
}

// The line (from 1) after the first line that starts with prefix, counting
// from line from.
int LineAfter(const std::vector<std::string>& lines, const std::string& prefix, int from = 1) {
    for (size_t i = static_cast<size_t>(from - 1); i < lines.size(); ++i)
        if (lines[i].rfind(prefix, 0) == 0) return static_cast<int>(i) + 2;
    // No line has the number 0, so callers can assert that the result is greater before they use
    // it as an index.
    return 0;
}

// Shown: a combination (every case's values in the sections), or case 2
// (its values are those of the tables).
TEST_F(CaseFileTest, Version4ReadsAndWritesBackTheSameBytes) {
    for (bool showCase : {false, true}) {
        SCOPED_TRACE(showCase ? "case 2 shown" : "a combination shown");
        model::InitScheme();
        RoofOfThreeCases();
        if (showCase) {
            ASSERT_TRUE(model::ShowResults({model::ShownKind::Case, 2}));
        }
        // A copy, not the pointer: the scheme is reset before the file is read, and these values
        // have to outlive that.
        const model::CaseResults before = *model::SchemeCaseResults();
        const std::string written = Write();
        std::vector<std::string> lines = Lines(written);
        ASSERT_GT(lines.size(), 2u);
        EXPECT_EQ(lines[1], "     4");
        // Case 2's values are in the tables exactly when it is shown.
        EXPECT_EQ(std::find(lines.begin(), lines.end(), "     2       0       1") != lines.end(),
                  showCase);
        // The same lines are read with either line end, yet the last check compares with the bytes
        // first written, so the line end read must not affect the one written.
        for (const char* end : {"\r\n", "\n"}) {
            SCOPED_TRACE(end[0] == '\r' ? "CR LF" : "LF");
            model::InitScheme();
            std::string text;
            for (const std::string& line : lines) text += line + end;
            ASSERT_TRUE(Read(base::Cp866FromUtf8(text))) << errors.last();
            EXPECT_EQ(model::LoadCaseCount(), 3);
            EXPECT_EQ(model::CurrentLoadCase(), 2);
            EXPECT_EQ(model::LoadCaseTitle(1), base::cp866("Собственный вес"));
            EXPECT_EQ(model::LoadCaseTitle(3), "");
            ASSERT_EQ(model::CombinationCount(), 2);
            // An exact comparison with a double: the factor has to come back in full precision,
            // unlike the results below, which are compared as floats.
            EXPECT_EQ(model::CombinationAt(1)->terms[0].factor, 1.35);
            EXPECT_EQ(model::ShownResults().kind,
                      showCase ? model::ShownKind::Case : model::ShownKind::Combination);
            const model::CaseResults* r = model::SchemeCaseResults();
            ASSERT_NE(r, nullptr);
            EXPECT_TRUE(r->cases[2].singular);
            for (size_t c = 0; c < 3; ++c) {
                for (size_t i = 0; i < before.cases[c].displacements.size(); ++i)
                    EXPECT_EQ(r->cases[c].displacements[i],
                              static_cast<float>(before.cases[c].displacements[i]));
                for (size_t i = 0; i < before.cases[c].reactions.size(); ++i)
                    EXPECT_EQ(r->cases[c].reactions[i],
                              static_cast<float>(before.cases[c].reactions[i]));
                for (size_t i = 0; i < before.cases[c].forces.size(); ++i)
                    EXPECT_EQ(r->cases[c].forces[i], static_cast<float>(before.cases[c].forces[i]));
            }
            // Case 3 is fetched while case 2 stays current. One displacement is expected although
            // there are three supports, so those without a settlement are not listed.
            model::CaseLoads loads;
            ASSERT_TRUE(model::ReadCaseLoads(3, loads));
            ASSERT_EQ(loads.displacements.size(), 1u);
            EXPECT_EQ(loads.displacements[0].value, -0.125f);
            EXPECT_EQ(model::Node(4).PY, -33.3f);  // the current case in the records
            EXPECT_EQ(Write(), written);
        }
    }
}

// The case blocks are read on several threads, each found by the count of
// lines its heading gives; a blank line the reader in turn passes over puts
// the count out, and the file is read in turn, to the same scheme.
TEST_F(CaseFileTest, ABlankLineInACaseBlockReadsAsInTurn) {
    RoofOfThreeCases();
    const std::string written = Write();
    std::vector<std::string> lines = Lines(written);
    const int firstLoad = LineAfter(lines, " Узел PX PY PZ");
    ASSERT_GT(firstLoad, 0);
    // Inserting at firstLoad - 1 makes the blank line number firstLoad and pushes the first load
    // down by one. The final comparison is with the undamaged text, so the blank must not reach
    // the output.
    lines.insert(lines.begin() + (firstLoad - 1), "");
    model::InitScheme();
    ASSERT_TRUE(Read(Join866(lines))) << errors.last();
    EXPECT_EQ(model::LoadCaseCount(), 3);
    EXPECT_EQ(Write(), written);
}

TEST_F(CaseFileTest, OneCaseStaysVersion3AndATitleOrCombinationMakesVersion4) {
    model::AddNode(0, 0);
    model::AddNode(1, 0);
    model::AddElement(model::kRod, {1, 2}, 1);
    EXPECT_EQ(Lines(Write())[1], "     3");
    // The version follows from the content at the moment of writing: a title raises it to 4,
    // removing the title brings back 3, and a combination alone is enough for 4 again.
    model::SetLoadCaseTitle(1, "dead");
    EXPECT_EQ(Lines(Write())[1], "     4");
    model::SetLoadCaseTitle(1, "");
    EXPECT_EQ(Lines(Write())[1], "     3");
    model::AddCombination({"1.35D", {{1, 1.35}}});
    EXPECT_EQ(Lines(Write())[1], "     4");
}

TEST_F(CaseFileTest, NinetyNineCasesAreTheLimit) {
    Scheme.MaterialCount = 5;
    model::AddNode(0, 0);
    // The scheme starts with one case, so the first one added is number 2 and the last is 99. One
    // more is refused with 0 and must not alter the count.
    for (int k = 2; k <= model::kMaxLoadCases; ++k) ASSERT_EQ(model::AddLoadCase("k"), k);
    EXPECT_EQ(model::AddLoadCase("one too many"), 0);
    model::MakeLoadCaseCurrent(99);
    // The highest case is current and the one loaded, so its number and its load both have to pass
    // through the file.
    SetLoad(1, 99, 0);
    const std::string written = Write();
    model::InitScheme();
    ASSERT_TRUE(Read(written)) << errors.last();
    EXPECT_EQ(model::LoadCaseCount(), 99);
    EXPECT_EQ(Write(), written);
}

// One good file is damaged in a single place per entry and read over a scheme that has a node and
// a case of its own. A refusal must give one message with file, line and reason, and leave a
// scheme that writes the same bytes as before.
TEST_F(CaseFileTest, FaultyCaseSectionsLeaveTheSchemeAsItWas) {
    RoofOfThreeCases();
    const std::vector<std::string> v = Lines(Write());
    // The line of counts: the number of cases comes first, the current case second and the number
    // of the result shown last. The entries below change one of these at a time.
    const int head = LineAfter(v, " Нагружения");
    const int firstTerm = LineAfter(v, " Нагружение  Коэффициент");
    const int firstLoad = LineAfter(v, " Узел PX");
    const int firstResult = LineAfter(v, " Перемещения узлов");
    const int firstForce = LineAfter(v, " Усилия в элементах");
    ASSERT_GT(firstLoad, 0);
    ASSERT_GT(firstResult, 0);
    ASSERT_GT(firstForce, 0);
    // The count alone is raised to 100 while the blocks stay three, so the refusal is expected at
    // the line of counts, not where a block is missing.
    std::vector<std::string> hundred = v;
    hundred[head - 1] = "   100     2     2     1   1";
    std::vector<std::string> noSection = v;
    noSection.resize(static_cast<size_t>(head));
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        int line;
        const char* message;
    } cases[] = {
        {"a combination naming a missing case", filetest::Damaged(v, firstTerm, "     4 1.5"),
         firstTerm, "сочетание ссылается на несуществующее нагружение"},
        {"a factor that is not a number", filetest::Damaged(v, firstTerm, "     1 1,35"), firstTerm,
         "коэффициент сочетания не число"},
        {"a factor nan", filetest::Damaged(v, firstTerm, "     1 nan"), firstTerm,
         "коэффициент сочетания не число"},
        {"no factor", filetest::Damaged(v, firstTerm, "     1"), firstTerm,
         "нет коэффициента сочетания"},
        {"more cases than the limit", hundred, head, "более 99 нагружений"},
        {"a current case beyond the cases",
         filetest::Damaged(v, head, "     3     4     2     1   1"), head, "недопустимое значение"},
        {"a combination shown that is not there",
         filetest::Damaged(v, head, "     3     2     2     1   3"), head, "недопустимое значение"},
        {"a load on a node beyond the file", filetest::Damaged(v, firstLoad, "     5 1 2 3"),
         firstLoad, "номер узла вне диапазона"},
        {"a case's load not a number", filetest::Damaged(v, firstLoad, "     2 0 -1000x 0"),
         firstLoad, "неверное число"},
        {"the sections cut off", noSection, head + 1, "неожиданный конец файла"},
        {"a load line short of a value", filetest::Damaged(v, firstLoad, "2 0 -1000"), firstLoad,
         "в строке не хватает значений"},
        {"a displacement line short of a value", filetest::Damaged(v, firstResult, "0.25"),
         firstResult, "в строке не хватает значений"},
        {"a force that is not a number", filetest::Damaged(v, firstForce, "12,5"), firstForce,
         "неверное число"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::InitScheme();
        model::AddNode(5, 5);
        model::AddLoadCase("own");
        const std::string before = Write();
        // The recorder serves the whole table, so the previous entry's message has to go before
        // the count of one can be checked.
        errors.clear();
        EXPECT_FALSE(Read(Join866(c.lines)));
        ASSERT_EQ(errors.count(), 1u);
        filetest::ExpectNamesFileAndLine(errors.last(), "CASES.RMK", c.line, c.name);
        EXPECT_NE(errors.last().find(c.message), std::string::npos) << errors.last();
        EXPECT_EQ(Write(), before);
        EXPECT_EQ(model::LoadCaseCount(), 2);
    }
}

// The file's three cases come behind the scheme's two; its combinations
// follow with their cases moved; the records keep the scheme's current case.
TEST_F(CaseFileTest, AMergeAppendsTheFilesCasesBehindTheSchemes) {
    RoofOfThreeCases();
    const std::string file = Write();
    model::InitScheme();
    Scheme.DofPerNode = 2;
    model::AddNode(-5000, 0);
    model::AddNode(-4000, 0);
    model::AddElement(model::kRod, {1, 2}, 3);
    SetLoad(2, 0, -7);
    model::AddLoadCase("second");
    // The name is the same as that of the file's second combination, so the first read is refused
    // as a whole: the scheme still has 2 nodes, not 6. Once the combination is deleted, the same
    // bytes are accepted.
    model::AddCombination({"D+W", {{1, 1.0}, {2, 1.0}}});
    errors.clear();
    EXPECT_FALSE(Read(file));  // its "D+W" is taken
    EXPECT_TRUE(errors.saw("сочетание с этим именем уже есть: D+W")) << errors.last();
    EXPECT_EQ(Scheme.NodeCount, 2);
    model::DeleteCombination(1);
    ASSERT_TRUE(Read(file)) << errors.last();
    EXPECT_EQ(Scheme.NodeCount, 6);
    ASSERT_EQ(model::LoadCaseCount(), 5);
    EXPECT_EQ(model::CurrentLoadCase(), 1);
    EXPECT_EQ(model::LoadCaseTitle(4), base::cp866("Снег"));
    EXPECT_EQ(model::Node(2).PY, -7);
    EXPECT_EQ(model::Node(4).PY, 0);  // the file's node 2: no load in the scheme's case
    model::CaseLoads snow, wind;
    ASSERT_TRUE(model::ReadCaseLoads(4, snow));
    // The file's nodes move up by the 2 already there: its nodes 2 and 4, loaded in the snow case,
    // become 4 and 6. Its cases move up by 2 as well, so snow is case 4 and wind case 5.
    ASSERT_EQ(snow.nodeLoads.size(), 2u);
    EXPECT_EQ(snow.nodeLoads[0].node, 4);
    EXPECT_EQ(snow.nodeLoads[1].P[1], -33.3f);
    ASSERT_TRUE(model::ReadCaseLoads(5, wind));
    ASSERT_EQ(wind.displacements.size(), 1u);
    EXPECT_EQ(wind.displacements[0].support, 3);  // the scheme has none of its own
    ASSERT_EQ(model::CombinationCount(), 2);
    // The file's 1.35D+1.5S is now first, the scheme's own combination being deleted; its second
    // term named case 2 and now names 4.
    EXPECT_EQ(model::CombinationAt(1)->terms[1].loadCase, 4);
    EXPECT_EQ(model::SchemeCaseResults(), nullptr);  // a merge was never analysed
}

// Two files of one case: the file's loads join the one case, as always.
TEST_F(CaseFileTest, AMergeOfOneCaseIntoOneCaseKeepsOneCase) {
    model::AddNode(0, 0);
    model::AddNode(1, 0);
    model::AddElement(model::kRod, {1, 2}, 1);
    SetLoad(2, 5, 0);
    const std::string file = Write();
    // The scheme is not reset, so the file is merged into the one it was written from: node 2 with
    // its load comes in again as node 4, and no second case is made.
    ASSERT_TRUE(Read(file));
    EXPECT_EQ(model::LoadCaseCount(), 1);
    EXPECT_EQ(model::Node(4).PX, 5);
    EXPECT_EQ(Lines(Write())[1], "     3");
}

}  // namespace
