// The RMP exchange file: the written layout, reading results back, the count
// entries between the sections, and malformed files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/text.h"
#include "file_tests.h"
#include "files/commands/file_menu.h"
#include "files/rmp_file.h"
#include "model/scheme.h"
#include "platform/device.h"

namespace {

using base::cp866;
using filetest::Join;

// Keys for the number entries; Space (an empty entry) once the script is used up.
std::string gKeys;
// Index of the next key in gKeys. It is a global, like gKeys, because ReadKey is a plain function
// pointer and cannot carry state.
size_t gNextKey = 0;
// Stands in for the device's ReadKey. With gKeys "2\r" it gives '2', then '\r', then Space on
// every later call, so an entry beyond the script is left empty instead of waiting for a key.
uint8_t ScriptKey() {
    return gNextKey < gKeys.size() ? static_cast<uint8_t>(gKeys[gNextKey++]) : ' ';
}

// Puts ScriptKey in place of the device's ReadKey for the life of the object. The old pointer is
// saved in the initializer list, before the body overwrites it. Two objects alive at once would
// share gKeys and gNextKey, so each test case holds just one.
struct KeyScript {
    uint8_t (*saved)();
    explicit KeyScript(const std::string& keys) : saved(platform::Device.ReadKey) {
        gKeys = keys;
        gNextKey = 0;
        platform::Device.ReadKey = ScriptKey;
    }
    // Restoring in the destructor also covers a failed ASSERT, which returns from the test early.
    ~KeyScript() { platform::Device.ReadKey = saved; }
};

// Writes the current scheme to a temporary file and returns its bytes. tmpfile opens in binary
// mode, so the "\r\n" line ends reach the caller unchanged and can be compared.
std::string WriteToText(const std::string& title) {
    std::FILE* f = std::tmpfile();
    EXPECT_TRUE(files::WriteRmpFile(f, title));
    // Goes back to the start; the C library also requires a repositioning call between writing to
    // a stream and reading from it.
    std::rewind(f);
    std::string text;
    // An int, not a char: a Cyrillic cp866 byte must stay distinct from EOF.
    int ch;
    while ((ch = std::fgetc(f)) != EOF) text += static_cast<char>(ch);
    std::fclose(f);
    return text;
}

// Reads with the same CorrectCount the file menu uses, so the count entries run for real and take
// their keys from the device. A test that gets as far as those entries needs a KeyScript alive
// during the call.
bool ReadFromText(const std::string& text, const std::string& name = "IN.RMP") {
    return filetest::ReadText(text, [&](std::FILE* f) {
        return files::ReadRmpFile(f, name, model::Scheme.SchemeTitle, files::CorrectCount);
    });
}

// Sets X, Y and PY and leaves the other inputs at their defaults. The nonzero UX gives the writer
// something to leave out: the layout test expects 0.0000 in that column.
void AddNode(float x, float y, float py = 0) {
    model::NodeRecord n;
    n.X = x;
    n.Y = y;
    n.PY = py;
    n.UX = 1.5f;  // results are never written
    model::AppendNode(n);
}

// The node count follows from the list, so a type and its nodes must be given to match: two for
// type 2, four for type 4. Inertias left at 0 mean that the rod has none of its own. N is set to 7
// so that the 0.00 in the written force table proves that results are left out.
void AddElement(int type, std::vector<int> nodes, float F, int material, float Jx = 0, float Jy = 0,
                float Jk = 0) {
    model::ElementRecord e;
    e.type = type;
    e.nodeCount = static_cast<int>(nodes.size());
    for (size_t k = 0; k < nodes.size(); k++) e.nodes[k] = nodes[k];
    e.F = F;
    e.Jx = Jx, e.Jy = Jy, e.Jk = Jk;
    e.material = material;
    e.N = 7;
    model::AppendElement(e);
}

// Rods 1 and 3 around a quadrilateral panel 2; rod 3 has inertias of its
// own, rod 1 none.
void BuildPanelScheme() {
    model::InitScheme();
    model::Scheme.SchemeTitle = cp866(" Ферма ");
    AddNode(0, 0);
    AddNode(100, 0, -10);
    AddNode(100, 50);
    AddNode(0, 50);
    AddElement(2, {1, 2}, 6, 1);
    AddElement(4, {1, 2, 3, 4}, 0.5f, 2);
    AddElement(2, {3, 4}, 2, 1, 5, 6, 7);
    model::AddSupport(1, 2);
    // Sets the count alone. The moduli in the expected text, 200000 and 72000, and the one section
    // type are what InitScheme put there.
    model::Scheme.MaterialCount = 2;
}

TEST(RmpWrite, RodsPanelsAndTablesInTheWrittenLayout) {
    BuildPanelScheme();
    // Of the three elements the counts line gives 2 rods and 1 panel, and the rods keep their
    // element numbers 1 and 3. Rod 1 has no inertias, so the file gets those of a square section
    // of its area: F * F / 12 = 6 * 6 / 12 = 3.00 in all three columns. Rod 3 shows its own 5, 6
    // and 7.
    std::string expected = Join({
        cp866(" Ферма "),
        cp866(" Узлов Элементов Опор Р.сл.  Материалов"),
        "     4     2     1     1     1     2",
        cp866(" Узел      X      Y      Z      PX    PY    PZ     MX      MY      MZ"),
        "    1    0.0    0.0    0.0    0.0    0.0    0.0      0.0      0.0      0.0",
        "    2  100.0    0.0    0.0    0.0  -10.0    0.0      0.0      0.0      0.0",
        "    3  100.0   50.0    0.0    0.0    0.0    0.0      0.0      0.0      0.0",
        "    4    0.0   50.0    0.0    0.0    0.0    0.0      0.0      0.0      0.0",
        cp866(" Узел      UX      UY       UZ       AX       AY       AZ"),
        "    1   0.0000   0.0000   0.0000  0.00000  0.00000  0.00000",
        "    2   0.0000   0.0000   0.0000  0.00000  0.00000  0.00000",
        "    3   0.0000   0.0000   0.0000  0.00000  0.00000  0.00000",
        "    4   0.0000   0.0000   0.0000  0.00000  0.00000  0.00000",
        cp866(" Элемент     Узлы   Угол      F         JY        JZ        JK   Материал"),
        "     1     1     2   0.00      6.00      3.00      3.00      3.00     1",
        "     3     3     4   0.00      2.00      5.00      6.00      7.00     1",
        cp866(" Элемент      N          QY         QZ         MY          MZ        MK"),
        "     1       0.00       0.00       0.00       0.00       0.00       0.00",
        "     3       0.00       0.00       0.00       0.00       0.00       0.00",
        cp866(" Панель     Узлы           Толщина  Материал"),
        "     2     1     2     3     4   0.50     2",
        cp866(" Опора  Узел  Направление  Смещение  Реакция "),
        "     1     1     2        0.00         0.00",
        cp866(" Материал  Модуль упругости "),
        "     1   200000.00",
        "     2    72000.00",
        "===============================================",
        cp866("     1 Типы сечений"),
        cp866(" 1  20.00   2.00   0.00   0.00   0.00      0.00      0.00      0.00   0   0 Труба"),
    });
    // The whole text is compared, so a change of a column width, a heading or a line end shows up
    // here.
    EXPECT_EQ(WriteToText(model::Scheme.SchemeTitle), expected);
    // Writing leaves the scheme alone.
    EXPECT_EQ(model::Scheme.ElementCount, 3);
    // The 3.00 worked out for rod 1 goes to the file only; in the scheme its Jx is still 0.
    EXPECT_EQ(model::Element(3).Jx, 5);
    EXPECT_EQ(model::Element(1).Jx, 0);
}

TEST(RmpWrite, SchemeWithoutMaterialsListsOne) {
    BuildPanelScheme();
    // With a count of 0 the file must still list one material, so the last number of the counts
    // line is 1. The scheme's own count stays 0.
    model::Scheme.MaterialCount = 0;
    std::string text = WriteToText("T");
    EXPECT_NE(text.find("\r\n     4     2     1     1     1     1\r\n"), std::string::npos);
    // The separator follows straight after material 1, which shows that no second material line
    // was written.
    EXPECT_NE(text.find(cp866("упругости \r\n     1   200000.00\r\n=====")), std::string::npos);
    EXPECT_EQ(model::Scheme.MaterialCount, 0);
}

// A file in the layout read: the integer line after the title and an extra
// line before the section types. Rods are numbered 1 and 3, a panel 2.
std::vector<std::string> ResultFile() {
    return {
        " Frame results",                                                                    // 1
        "     7",                                                                            // 2
        cp866(" Узлов Элементов Опор Р.сл.  Материалов"),                                    // 3
        "     3     2     1     2     1     2",                                              // 4
        cp866(" Узел      X      Y      Z"),                                                 // 5
        "    1    0.0    0.0    0.0    0.0    0.0    0.0      0.0      0.0      0.0",        // 6
        "    2  100.0    0.0    0.0    0.0  -10.0    0.0      1.0      2.0      3.0",        // 7
        "    3  100.0   50.0    0.0    0.0    0.0    0.0      4.0      5.0      6.0",        // 8
        cp866(" Узел      UX      UY       UZ       AX       AY       AZ"),                  // 9
        "    1   0.0000   0.0000   0.0000  0.00000  0.00000  0.00000",                       // 10
        "    2   0.1000  -0.2000   0.3000  0.01000  0.02000  0.03000",                       // 11
        "    3   0.4000   0.5000   0.6000  0.04000  0.05000  0.06000",                       // 12
        cp866(" Элемент     Узлы   Угол      F         JY        JZ        JK   Материал"),  // 13
        "     1     1     2   0.00      6.00      1.00      2.00      3.00     1",           // 14
        "     3     2     3  45.00      4.00      5.00      6.00      7.00     2",           // 15
        cp866(" Элемент      N          QY         QZ         MY          MZ        MK"),    // 16
        "     1      10.00      11.00      12.00      13.00      14.00      15.00",          // 17
        "     3      20.00      21.00      22.00      23.00      24.00      25.00",          // 18
        cp866(" Панель     Узлы           Толщина  Материал"),                               // 19
        "     2     1     2     3     3   0.50     2",                                       // 20
        cp866(" Опора  Узел  Направление  Смещение  Реакция "),                              // 21
        "     1     1     1        0.00         5.00",                                       // 22
        "     2     3     2        0.10        -5.00",                                       // 23
        cp866(" Материал  Модуль упругости "),                                               // 24
        "     1   210000.00",                                                                // 25
        "     2    70000.00",                                                                // 26
        "===============================================",                                   // 27
        cp866("     1 Типы сечений"),                                                        // 28
        " N  d1 d2 d3 d4",                                                                   // 29
        " 1  30.00   3.00   0.00   0.00  12.00    100.00    200.00    300.00   2   6 Name",  // 30
    };
}

// A scheme that the read must replace: five elements, a truss, stale
// current records.
void BuildOldScheme() {
    // Takes the panel scheme with its three elements and adds rods 4 and 5. FrameFlag 0 and 3
    // degrees of freedom per node give the read a visible change to make, to 6.
    BuildPanelScheme();
    AddElement(2, {2, 3}, 1, 1);
    AddElement(2, {2, 4}, 1, 1);
    model::Scheme.FrameFlag = 0;
    model::Scheme.DofPerNode = 3;
}

TEST(RmpRead, TakesOverGeometryResultsAndTables) {
    BuildOldScheme();
    KeyScript keys("");  // every count entry left as it stands
    ASSERT_TRUE(ReadFromText(Join(ResultFile())));

    const model::SchemeData& s = model::Scheme;
    EXPECT_EQ(s.DofPerNode, 6);
    EXPECT_EQ(s.FrameFlag, 0);
    // The scheme keeps its own title; the file's " Frame results" is not taken over.
    EXPECT_EQ(s.SchemeTitle, cp866(" Ферма "));
    EXPECT_EQ(s.NodeCount, 3);
    EXPECT_EQ(s.ElementCount, 2);  // the panel is dropped, the old elements 3..5 too
    EXPECT_EQ(s.SupportCount, 2);
    EXPECT_EQ(s.MaterialCount, 2);
    EXPECT_EQ(s.SectionTypeCount, 1);

    EXPECT_FLOAT_EQ(model::Node(2).X, 100);
    EXPECT_FLOAT_EQ(model::Node(2).PY, -10);
    EXPECT_FLOAT_EQ(model::Node(2).UX, 0.1f);
    EXPECT_FLOAT_EQ(model::Node(2).UY, -0.2f);
    EXPECT_FLOAT_EQ(model::Node(2).UZ, 0.3f);
    EXPECT_EQ(model::Node(2).M0, 0);
    EXPECT_EQ(model::Node(2).MM, 0);
    // Moments and rotations are scheme-wide: the last line's values stay.
    EXPECT_FLOAT_EQ(s.MomentLoad[0], 4);
    EXPECT_FLOAT_EQ(s.MomentLoad[2], 6);
    EXPECT_FLOAT_EQ(s.Rotation[0], 0.04f);
    EXPECT_FLOAT_EQ(s.Rotation[2], 0.06f);

    // The file numbers this rod 3. With panel 2 dropped the rods close up, so it becomes element
    // 2.
    const model::ElementRecord& e = model::Element(2);
    EXPECT_EQ(e.type, 2);
    EXPECT_EQ(e.nodeCount, 2);
    EXPECT_EQ(e.nodes[0], 2);
    EXPECT_EQ(e.nodes[1], 3);
    EXPECT_FLOAT_EQ(e.F, 4);
    // The columns headed JY, JZ and JK go to Jx, Jy and Jk in that order.
    EXPECT_FLOAT_EQ(e.Jx, 5);
    EXPECT_FLOAT_EQ(e.Jy, 6);
    EXPECT_FLOAT_EQ(e.Jk, 7);
    EXPECT_EQ(e.material, 2);
    EXPECT_FLOAT_EQ(e.N, 20);
    // The names shift here as well: QY and QZ of the file are QX and QY in the record, and MY and
    // MZ are MX and MY.
    EXPECT_FLOAT_EQ(e.QX, 21);
    EXPECT_FLOAT_EQ(e.QY, 22);
    EXPECT_FLOAT_EQ(e.MX, 23);
    EXPECT_FLOAT_EQ(e.MY, 24);
    EXPECT_FLOAT_EQ(e.MK, 25);
    // Nothing of the record fetched before the read is carried over.
    EXPECT_EQ(e.sectionType, 0);
    EXPECT_EQ(e.colour, 0);
    EXPECT_EQ(e.aux, 0);
    EXPECT_EQ(e.extra3, 0);

    EXPECT_EQ(model::Support(2).node, 3);
    EXPECT_EQ(model::Support(2).direction, 2);
    // Equations are numbered node by node: (3 - 1) * 6 + 2 = 14. With the old scheme's three
    // degrees of freedom it would be 8, so DofPerNode has to be 6 before the supports are added.
    EXPECT_EQ(model::Support(2).equation, 14);  // six degrees of freedom per node
    EXPECT_FLOAT_EQ(model::Support(2).displacement, 0.1f);
    EXPECT_FLOAT_EQ(model::Support(2).reaction, -5);

    // Materials and section types are indexed from 1, like the numbers in the file.
    EXPECT_FLOAT_EQ(s.Materials[1], 210000);
    EXPECT_FLOAT_EQ(s.Materials[2], 70000);
    // After its number the line gives four dimensions, F, three inertias, the material, the shape
    // kind and the name. The name comes back without the blank in front of it.
    const model::SectionTypeEntry& t = s.SectionTypes[1];
    EXPECT_FLOAT_EQ(t.d[0], 30);
    EXPECT_FLOAT_EQ(t.d[1], 3);
    EXPECT_FLOAT_EQ(t.F, 12);
    EXPECT_FLOAT_EQ(t.Jx, 100);
    EXPECT_FLOAT_EQ(t.Jk, 300);
    EXPECT_EQ(t.material, 2);
    EXPECT_EQ(t.shapeKind, 6);
    EXPECT_EQ(t.name, "Name");
}

// The results section holds two lines for three nodes; the first " NY" is
// answered 2 so that the sections stay in step.
TEST(RmpRead, CountEntriesSetHowManyLinesTheNextSectionReads) {
    std::vector<std::string> lines = ResultFile();
    lines.erase(lines.begin() + 11);  // the result line of node 3
    lines[13] = "     3     2     1  45.00      4.00      5.00      6.00      7.00     2";
    lines[21] = "     2     1     2        0.10        -5.00";
    struct Case {
        std::string keys;  // first and second " NY"
        int nodeCount;
    } cases[] = {
        {"2\r3\r", 3},  // back to three nodes: node 3 has coordinates but no results
        {"2\r ", 2},    // the smaller count stays
    };
    for (const Case& c : cases) {
        BuildOldScheme();
        // Made anew for each case, which also sets the script back to its first key. Entries after
        // the second find it used up and get Space, so they keep their counts.
        KeyScript keys(c.keys);
        ASSERT_TRUE(ReadFromText(Join(lines))) << c.keys;
        EXPECT_EQ(model::Scheme.NodeCount, c.nodeCount) << c.keys;
        EXPECT_FLOAT_EQ(model::Node(2).UX, 0.1f);
        if (c.nodeCount == 3) {
            EXPECT_FLOAT_EQ(model::Node(3).Y, 50);
            // The old scheme's node 3 had UX 1.5. Zero shows that a node without a result line
            // starts clean and does not keep the old displacement.
            EXPECT_EQ(model::Node(3).UX, 0);
        }
        // A wrong number of result lines would leave the reader inside the wrong section, and the
        // rods after it would fail or shift.
        EXPECT_EQ(model::Scheme.ElementCount, 2) << c.keys;  // the rods read in step
        EXPECT_FLOAT_EQ(model::Element(2).N, 20);
    }
}

// Everything the read could change, as one text.
std::string Snapshot() {
    // Joins raw bytes, so two snapshots are equal only if the values agree bit for bit. The result
    // is for comparing, not for printing.
    const model::SchemeData& s = model::Scheme;
    std::string out;
    // The length is passed along, so zero bytes inside a number do not cut the text short.
    auto add = [&out](const void* p, size_t n) { out.append(static_cast<const char*>(p), n); };
    // The counts go in first; they also set how many records the loops below add.
    int counts[] = {s.NodeCount,        s.ElementCount, s.SupportCount, s.MaterialCount,
                    s.SectionTypeCount, s.FrameFlag,    s.DofPerNode};
    add(counts, sizeof counts);
    add(s.Materials, sizeof s.Materials);
    add(s.MomentLoad, sizeof s.MomentLoad);
    add(s.Rotation, sizeof s.Rotation);
    // Runs over every slot up to the maximum, not just to SectionTypeCount, so a value left in an
    // unused slot is noticed too.
    for (int k = 1; k <= model::kMaxSectionTypes; k++) {
        add(&s.SectionTypes[k].F, sizeof(float));
        add(&s.SectionTypes[k].material, sizeof(int));
    }
    for (int i = 1; i <= s.NodeCount; i++) {
        model::NodeRecord node = model::Node(i);
        add(&node, sizeof node);
    }
    for (int i = 1; i <= s.ElementCount; i++) {
        model::ElementRecord element = model::Element(i);
        add(&element, sizeof element);
    }
    for (int i = 1; i <= s.SupportCount; i++) {
        model::SupportRecord support = model::Support(i);
        add(&support, sizeof support);
    }
    return out;
}

TEST(RmpRead, MalformedFileIsReportedAndChangesNothing) {
    struct Case {
        const char* what;
        int line;          // 1-based line to replace, or the count of lines kept
        std::string text;  // the replacement; empty: the file ends after line - 1
        // The line the message must name. For a file cut short it is the first line not there: 18
        // lines are left and 19 is reported.
        int reportedLine;
    } cases[] = {
        {"letter in a coordinate", 8,
         "    3  100.0   5x.0    0.0    0.0    0.0    0.0      4.0      5.0      6.0", 8},
        {"file ends before the panels", 19, "", 19},
        {"missing value", 22, "     1     1     1        0.00", 22},
        {"rod on a node that is not there", 15,
         "     3     2     9  45.00      4.00      5.00      6.00      7.00     2", 15},
        {"support direction 7", 23, "     2     3     7        0.10        -5.00", 23},
        {"too many section types", 28, cp866("    25 Типы сечений"), 28},
        {"too many materials", 4, "     3     2     1     2     1    11", 4},
        {"negative count", 4, "    -3     2     1     2     1     2", 4},
        {"real where an integer stands", 14,
         "     1     1   2.5   0.00      6.00      1.00      2.00      3.00     1", 14},
        {"rod material 11", 15,
         "     3     2     3  45.00      4.00      5.00      6.00      7.00    11", 15},
        {"section material 12", 30,
         " 1  30.00   3.00   0.00   0.00  12.00    100.00    200.00    300.00  12   6 Name", 30},
    };
    for (const Case& c : cases) {
        std::string text = Join(filetest::Damaged(ResultFile(), c.line, c.text));
        BuildOldScheme();
        // Taken after the rebuild and before the read, so each case is measured against its own
        // starting state.
        std::string before = Snapshot();
        KeyScript keys("");
        // Starts as true, so the false expected below has to come from the read.
        bool ok = true;
        std::string message = filetest::Messages([&] { return ReadFromText(text, "BAD.RMP"); }, ok);
        EXPECT_FALSE(ok) << c.what;
        EXPECT_EQ(Snapshot(), before) << c.what;
        filetest::ExpectNamesFileAndLine(message, "BAD.RMP", c.reportedLine, c.what);
    }
}

// A scheme in metres with a node far out: every field stays apart from its
// neighbour and keeps its digits, and the file reads back (as a space
// frame) with nothing changed or lost. A rod without inertias comes back
// with those of a square section of its area.
TEST(RmpRoundTrip, WrittenFileReadsBackWithNothingLost) {
    model::InitScheme();
    model::Scheme.FrameFlag = 1;
    AddNode(0, 0);
    // 10000 fills its column and 0.125 needs more than the usual single decimal, so this node
    // tries both the width and the digits.
    AddNode(10000, 0.125f, -12.5f);
    AddNode(123456.5f, 2.75f);
    // Given without inertias on purpose; the writer has to supply them, and they are checked below
    // as square.
    AddElement(2, {1, 2}, 0.00123f, 1);
    AddElement(2, {2, 3}, 3, 2, 2.5e-6f, 1e-5f, 3.3e-6f);
    model::AddSupport(1, 1);
    model::AddSupport(1, 2, 0.0125f);
    model::AddSupport(3, 2);
    model::Scheme.MaterialCount = 2;
    model::Scheme.Materials[1] = 2.1e8f;
    model::Scheme.Materials[2] = 7.25e7f;
    // Type 1 stays as InitScheme left it and type 2 is filled in here, so the table goes through
    // the file with both a default and a custom entry.
    model::Scheme.SectionTypeCount = 2;
    model::SectionTypeEntry& angle = model::Scheme.SectionTypes[2];
    angle.shapeKind = 3, angle.material = 2, angle.d[0] = 0.05f, angle.d[1] = 0.005f;
    angle.F = 0.00048f, angle.Jx = 1.1e-7f, angle.Jy = 1.1e-7f, angle.name = cp866("Уголок 50x5");

    // Copies are taken now because the read replaces the records in the global scheme. UX is not
    // compared afterwards, since the file does not carry results.
    std::vector<model::NodeRecord> nodes;
    for (int i = 1; i <= 3; ++i) nodes.push_back(model::Node(i));
    std::vector<model::ElementRecord> rods = {model::Element(1), model::Element(2)};
    std::vector<model::SupportRecord> supports;
    for (int i = 1; i <= 3; ++i) supports.push_back(model::Support(i));
    const model::SchemeData written = model::Scheme;

    std::string text = WriteToText("Round trip");
    // Columns stay apart by at least one blank, and 0.125 takes three decimals where its
    // neighbours have one.
    EXPECT_NE(text.find("\r\n    2 10000.0  0.125    0.0    0.0  -12.5    0.0"), std::string::npos)
        << text;
    KeyScript keys("");
    ASSERT_TRUE(ReadFromText(text));

    // Counts are checked with ASSERT before each loop, so that a short scheme ends the test and
    // records that do not exist are not fetched.
    const model::SchemeData& s = model::Scheme;
    ASSERT_EQ(s.NodeCount, 3);
    for (int i = 1; i <= 3; ++i) {
        // The saved vectors count from 0, the model from 1.
        const model::NodeRecord& was = nodes[i - 1];
        model::NodeRecord n = model::Node(i);
        EXPECT_EQ(n.X, was.X);
        EXPECT_EQ(n.Y, was.Y);
        EXPECT_EQ(n.Z, was.Z);
        EXPECT_EQ(n.PX, was.PX);
        EXPECT_EQ(n.PY, was.PY);
        EXPECT_EQ(n.PZ, was.PZ);
    }
    ASSERT_EQ(s.ElementCount, 2);
    // F * F / 12 for F = 0.00123, about 1.26e-7. It is worked out in double and rounded to float
    // once at the end, because the comparison below is exact and a rounding in between could
    // change the last bit.
    const float square = static_cast<float>(0.00123 * static_cast<double>(0.00123f) / 12);
    const float inertias[2][3] = {{square, square, square}, {2.5e-6f, 1e-5f, 3.3e-6f}};
    for (int i = 1; i <= 2; ++i) {
        model::ElementRecord e = model::Element(i);
        const model::ElementRecord& was = rods[i - 1];
        EXPECT_EQ(e.nodes[0], was.nodes[0]);
        EXPECT_EQ(e.nodes[1], was.nodes[1]);
        EXPECT_EQ(e.F, was.F);
        EXPECT_EQ(e.material, was.material);
        EXPECT_EQ(e.Jx, inertias[i - 1][0]);
        EXPECT_EQ(e.Jy, inertias[i - 1][1]);
        EXPECT_EQ(e.Jk, inertias[i - 1][2]);
    }
    ASSERT_EQ(s.SupportCount, 3);
    for (int i = 1; i <= 3; ++i) {
        model::SupportRecord sup = model::Support(i);
        EXPECT_EQ(sup.node, supports[i - 1].node);
        EXPECT_EQ(sup.direction, supports[i - 1].direction);
        EXPECT_EQ(sup.displacement, supports[i - 1].displacement);
    }
    ASSERT_EQ(s.MaterialCount, 2);
    EXPECT_EQ(s.Materials[1], 2.1e8f);
    EXPECT_EQ(s.Materials[2], 7.25e7f);
    ASSERT_EQ(s.SectionTypeCount, 2);
    for (int k = 1; k <= 2; ++k) {
        const model::SectionTypeEntry &t = s.SectionTypes[k], &was = written.SectionTypes[k];
        // The four dimensions are compared exactly, like the other values: 0.005 must come back as
        // the same float, so two decimals would not do.
        EXPECT_TRUE(std::equal(t.d, t.d + 4, was.d)) << k;
        EXPECT_EQ(t.F, was.F) << k;
        EXPECT_EQ(t.Jx, was.Jx) << k;
        EXPECT_EQ(t.Jy, was.Jy) << k;
        EXPECT_EQ(t.Jk, was.Jk) << k;
        EXPECT_EQ(t.material, was.material) << k;
        EXPECT_EQ(t.shapeKind, was.shapeKind) << k;
        EXPECT_EQ(t.name, was.name) << k;
    }
}

// A plane frame's third degree of freedom is the rotation about Z: its
// moment loads go to MZ and its supports to direction 6. Elements the
// layout has no place for are named with their counts.
TEST(RmpWrite, PlaneFrameRotationsAndElementsLeftOut) {
    model::InitScheme();
    model::Scheme.FrameFlag = 1;
    model::AddNode(0, 0);
    // Calls the model's AddNode because the helper above takes no more than X, Y and PY. The 50 is
    // the load on the third degree of freedom; in the file it must stand under MZ, with 0.0 under
    // PZ.
    model::AddNode(100, 0, 0, 0, 0, 50);
    model::AddNode(0, 100);
    model::AddNode(50, 50, 10);
    // Jx alone is given. One nonzero inertia is enough for the rod to count as having its own, so
    // the file shows 30.00, 0.00 and 0.00 and not 6 * 6 / 12 = 3.00.
    AddElement(2, {1, 2}, 6, 1, 30);
    // A triangle and two solids, for which the layout has no section. They are left out of the
    // file and have to appear in the message as 1 and 2.
    AddElement(3, {1, 2, 3}, 0.5f, 1);
    AddElement(5, {1, 2, 3, 4}, 0, 1);
    AddElement(5, {1, 2, 3, 4}, 0, 1);
    model::AddSupport(1, 1);
    // Direction 3 of the plane frame is written as 6, the rotation about Z in the file's six
    // directions. The displacement 0.001 needs a third decimal; with the usual two it would be
    // lost.
    model::AddSupport(1, 3, 0.001f);
    bool ok = false;
    std::string text;
    // The write runs inside Messages so that what it reports can be caught. The text leaves
    // through the captured variable, since the function passed in returns only a flag.
    std::string messages = filetest::Messages(
        [&] {
            text = WriteToText("Frame");
            return true;
        },
        ok);
    EXPECT_NE(text.find("\r\n    2  100.0    0.0    0.0    0.0    0.0    0.0      0.0      0.0"
                        "     50.0\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\r\n     2     1     6       0.001         0.00\r\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("\r\n     1     1     2   0.00      6.00     30.00      0.00      0.00"),
              std::string::npos)
        << text;
    EXPECT_EQ(messages,
              " В файл RMP не выведены: |  треугольные пластины    1, объемные элементы    2\n");
}

}  // namespace
