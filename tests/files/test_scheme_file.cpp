// Scheme file: version 3 round trip, older layouts, merging, the kind and
// dimension rules, section names, and malformed files that must leave the
// scheme as it was.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/numbers.h"
#include "base/parallel.h"
#include "base/text.h"
#include "console/console.h"
#include "file_tests.h"
#include "files/scheme_file.h"
#include "model/scheme.h"
#include "platform/device.h"
#include "support/error_recorder.h"
#include "support/temp_dir.h"

namespace {

using filetest::Damaged;
using model::Scheme;

// A version 3 file exactly as the program writes it (UTF-8 here, code page
// 866 on disk).
const std::vector<std::string> kVersion3 = {
    "Проба: три узла, два элемента",
    "     3",
    " Размерность Узлов Элементов Опор Материалов   Тип пластин",
    "0       3       3       2       2       5       2       1",
    " Узел    X      Y      Z       PX       PY       PZ       MX       MY       MZ",
    "   1     0.0     0.0     0.0      0.0      0.0      0.0      0.0      0.0      3.5",
    "   2  1500.5     0.0     0.0      0.0   -250.5      0.0      0.0      0.0      3.5",
    "   3     0.0  2000.0  -300.0     12.5      0.0  -1000.0      0.0      0.0      3.5",
    " Узел    UX       UY       UZ       AX       AY       AZ    M0     MM",
    "   1   0.0000   0.0000  0.00000   0.0000   0.5000  0.00001   0.000    0.000",
    "   2   0.1234  -2.5000  0.00125   0.0000   0.5000  0.00001   1.500    0.000",
    "   3  -0.0001   0.0000 12.34567   0.0000   0.5000  0.00001   0.000    7.250",
    " Элемент  Тип           Узлы           Тип сечения   Материал   Цвет",
    "   1   2  2    1    2    0    0   0   1   2  14",
    "   2   3  3    1    2    3    0   7   0   5   0",
    " Элемент    F          Jx       Jy       Jk",
    "     1    537.21 218778.50 218778.50 437557.00",
    "     2      2.50      0.00      0.00      0.00",
    " Элемент  N        QX       QY        MX         MY        MK",
    "     1   -1234.56       0.00       0.00       0.00       0.00       0.00",
    "     2      17.25       0.00       0.00       0.00       0.00       0.00",
    " Типы сечений",
    " 1   0   2  60.00   3.00   0.00   0.00 537.21 218778.50 218778.50 437557.00 Труба 60x3",
    " 2   1   1  40.00  20.00   2.00   0.00 116.00  23733.33   4000.00      0.00 Уголок",
    " Опора  Узел  Направление  Смещение  Реакция ",
    "     1     1     1        0.00       125.50",
    "     2     1     3        0.25     -3000.00",
    " Материал  Модуль упругости ",
    "     1   200000.00",
    "     2    72000.00",
    "     3   110000.00",
    "     4    10000.00",
    "     5    20000.00",
    "===============================================",
    "300.000  0.100  1.000  0.000  1.000  5.000",
};

// Every line gets the ending, the last one too, so a text joined here finishes with a line end.
// The conversion to code page 866 comes last, over the whole text; CR and LF are the same bytes in
// both encodings.
std::string Join(const std::vector<std::string>& lines, const char* end = "\r\n") {
    std::string text;
    for (const std::string& line : lines) text += line + end;
    return base::Cp866FromUtf8(text);
}

// The answer to the frame/truss question, and how often it was asked.
uint8_t gKey = ' ';
// The count lets a test tell "asked and answered truss" from "not asked at all", which the
// resulting frame flag alone cannot show.
int gKeyCalls = 0;
// Any key but '1' answers 0, a truss, so the ' ' that SetUp stores stands for a user who just
// presses something else.
int StubKindAnswer(int) {
    ++gKeyCalls;
    return gKey == '1' ? 1 : 0;
}

// The scheme under test is the global model::Scheme, so each test starts from InitScheme and ends
// with it. Read and Write go through real files with relative names, and a test that loops over
// cases has to call InitScheme itself between them.
class SchemeFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        console::SetBatchMode(true);
        gKey = ' ';
        // The counter and the key are globals that outlive a test; without the reset a question
        // asked in one test would show up in the next one's count.
        gKeyCalls = 0;
        model::InitScheme();
    }
    void TearDown() override {
        model::InitScheme();  // lets go of overflow files in the directory
    }

    // Writes bytes to a file named in code page 866 and reads it as a scheme.
    bool Read(const std::string& bytes, const std::string& name = base::cp866("СХЕМА.RMK")) {
        // The bytes go to disk in binary mode and come back through a second open, so the reader
        // meets the line ends exactly as the test spelled them, CR LF or a bare LF.
        std::FILE* f = files::OpenFile866(name, "wb");
        EXPECT_NE(f, nullptr);
        if (!f) return false;
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        f = files::OpenFile866(name, "rb");
        EXPECT_NE(f, nullptr);
        if (!f) return false;
        // The title is handed over apart from the rest of the scheme, and a successful read leaves
        // the file's first line in it. That is why Snapshot also has to look at the title after a
        // failed read.
        bool ok = files::ReadSchemeFile(f, name, Scheme.SchemeTitle, StubKindAnswer);
        std::fclose(f);
        return ok;
    }

    // Writing is not free of side effects: a material count of 0 becomes 1 in the scheme itself,
    // as WritingSetsAMaterialCountOfZeroToOne checks. A test that cares about the count reads it
    // before calling this.
    std::string Write() {
        std::FILE* f = files::OpenFile866("OUT.RMK", "wb");
        EXPECT_NE(f, nullptr);
        if (!f) return "";
        EXPECT_TRUE(files::WriteSchemeFile(f, Scheme.SchemeTitle));
        std::fclose(f);
        // Binary mode keeps the CR of each CR LF, so callers can compare whole files byte for
        // byte.
        std::ifstream in("OUT.RMK", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Everything a read could change: the scheme as written, the whole
    // tables and the title.
    std::string Snapshot() {
        // Write comes first in the chain and so runs before MaterialCount is read, as operands of
        // << are evaluated left to right since C++17. The count in the snapshot is therefore the
        // one the writer leaves.
        std::ostringstream s;
        s << Write() << '|' << Scheme.SchemeTitle << '|' << Scheme.SectionTypeCount << '|'
          << Scheme.MaterialCount << '|' << Scheme.PlateMode << '|' << Scheme.FrameFlag << '|'
          << Scheme.DofPerNode;
        // The written file holds only the entries up to the counts. Printing every slot of both
        // tables also catches a failed read that touched an entry past the count.
        for (float m : Scheme.Materials) s << ' ' << m;
        for (const model::SectionTypeEntry& e : Scheme.SectionTypes) {
            s << '|' << e.shapeKind << ' ' << e.material << ' ' << e.colour << ' ' << e.F << ' '
              << e.Jx << ' ' << e.Jy << ' ' << e.Jk << ' ' << e.name;
            for (float d : e.d) s << ' ' << d;
        }
        return s.str();
    }

    // A small space truss of our own, with tables that differ from the files'.
    void BuildOwnScheme() {
        // Nodes 1 and 2 lie at X = 10 and 20, joined by one rod, with node 1 held in direction 3.
        // The title, plate mode, force scale and moment load get values unlike those in kVersion3,
        // so a read that leaks any of them shows up in Snapshot.
        Scheme.SchemeTitle = base::cp866("Своя схема");
        for (int i = 1; i <= 2; ++i) {
            model::NodeRecord n;
            n.X = 10.0f * i;
            n.PZ = -1;
            model::AppendNode(n);
        }
        model::ElementRecord rod = filetest::Rod(1, 2);
        rod.material = 1;
        rod.F = 3;
        model::AppendElement(rod);
        model::AddSupport(1, 3);
        Scheme.MaterialCount = 3;
        // The rod above uses material 1, and 1234 differs from the 200000 of kVersion3. A merge of
        // that file therefore cannot simply overwrite the slot.
        Scheme.Materials[1] = 1234;
        Scheme.SectionTypes[1].name = base::cp866("Своё");
        // InitScheme leaves a section type count of 1, so this name sits past the count. Only the
        // full table dump in Snapshot would notice it being overwritten.
        Scheme.SectionTypes[2].name = base::cp866("Второе");
        Scheme.PlateMode = 2;
        Scheme.Display.forceScale = 7;
        Scheme.MomentLoad[2] = 9;
    }

    // Members are destroyed after TearDown has run, so the InitScheme there can still reach the
    // directory's files before the directory object goes away.
    testsupport::TempDirectory dir_{"pelora-files"};
    testsupport::ErrorRecorder errors;
};

// Reading accepts either line end, but writing produces CR LF in both rounds. That is why the last
// check compares with the default Join and not with the text that was read.
TEST_F(SchemeFileTest, Version3ReadsAndWritesBackTheSameBytes) {
    for (const char* end : {"\r\n", "\n"}) {
        SCOPED_TRACE(end[0] == '\r' ? "CR LF" : "LF");
        model::InitScheme();
        ASSERT_TRUE(Read(Join(kVersion3, end)));
        // The file's frame flag is 0, the same as in a fresh scheme, so there is nothing to ask.
        EXPECT_EQ(gKeyCalls, 0);
        EXPECT_EQ(Scheme.SchemeTitle, base::cp866("Проба: три узла, два элемента"));
        EXPECT_EQ(Scheme.NodeCount, 3);
        EXPECT_EQ(Scheme.PlateMode, 1);
        EXPECT_EQ(Scheme.SectionTypeCount, 2);
        EXPECT_EQ(Scheme.SectionTypes[1].name, base::cp866("Труба 60x3"));
        // MZ stands in every node line of the file, but it ends up in one value of the scheme: the
        // third moment column goes to index 2.
        EXPECT_FLOAT_EQ(Scheme.MomentLoad[2], 3.5f);
        EXPECT_FLOAT_EQ(Scheme.Display.supportSize, 5.0f);
        // The second support line holds node 1, direction 3. With three degrees of freedom per
        // node the equation is (1 - 1) * 3 + 3 = 3.
        EXPECT_EQ(model::Support(2).equation, 3);
        EXPECT_FLOAT_EQ(model::Support(2).displacement, 0.25f);
        EXPECT_EQ(Write(), Join(kVersion3));
    }
}

// Old layouts: node lines carry UX, UY, UZ; version 0 element lines have no
// type; version 2 node results have no M0, MM.
const char* const kVersion0 =
    "Старая схема\n"
    "     0\n"
    " заголовок\n"
    "     2     3     1     2     1     0\n"
    " заголовок\n"
    "   1   0.0   0.0   0.0   0.0   0.0   0.0   0.0  0.0  0.0\n"
    "   2 100.0   0.0   0.0   0.0 -50.0   0.0 0.125 -0.5  0.0\n"
    "   3   0.0 100.0   0.0   0.0   0.0   0.0   0.0  0.0  0.0\n"
    " заголовок\n"
    "   1   2   1   2   0   0   10.0   -25.0   1\n"
    " заголовок\n"
    "   1   1   1   0.0   0.0\n"
    "   2   1   2   0.0   0.0\n"
    " заголовок\n"
    "   1  210000.0\n"
    " конец\n";

// The element line has one field more than in version 0: after the running number comes the type
// 2, then the node count 2, then four node places of which the last two are 0.
const char* const kVersion1 =
    "Старая схема\n"
    "     1\n"
    " заголовок\n"
    "     2     3     1     2     1     0\n"
    " заголовок\n"
    "   1   0.0   0.0   0.0   0.0   0.0   0.0   0.0  0.0  0.0\n"
    "   2 100.0   0.0   0.0   0.0 -50.0   0.0 0.125 -0.5  0.0\n"
    "   3   0.0 100.0   0.0   0.0   0.0   0.0   0.0  0.0  0.0\n"
    " заголовок\n"
    "   1   2   2   1   2   0   0   10.0   -25.0   1\n"
    " заголовок\n"
    "   1   1   1   0.0   0.0\n"
    "   2   1   2   0.0   0.0\n"
    " заголовок\n"
    "   1  210000.0\n";  // no closing line at all

// The counts line now starts with the frame flag, and the displacements, section values and forces
// have moved out of the node and element lines into tables of their own. The section type title
// stands there although the count of section types is 0.
const char* const kVersion2 =
    "Старая схема\n"
    "     2\n"
    " заголовок\n"
    "0       2       3       1       2       1       0       0\n"
    " заголовок\n"
    "   1 0.0 0.0 0.0 0.0   0.0 0.0 0.0 0.0 0.0\n"
    "   2 100 0.0 0.0 0.0 -50.0 0.0 0.0 0.0 0.0\n"
    "   3 0.0 100 0.0 0.0   0.0 0.0 0.0 0.0 0.0\n"
    " заголовок\n"
    "   1 0.0    0.0 0.0 0.0 0.0 0.0\n"
    "   2 0.125 -0.5 0.0 0.0 0.0 0.0\n"
    "   3 0.0    0.0 0.0 0.0 0.0 0.0\n"
    " заголовок\n"
    "   1   2  2    1    2    0    0   0   0   1  15\n"
    " заголовок\n"
    "     1    10.00 0 0 0\n"
    " заголовок\n"
    "     1   -25.00 0 0 0 0 0\n"
    " Типы сечений\n"
    " заголовок\n"
    "   1   1   1   0.0   0.0\n"
    "   2   1   2   0.0   0.0\n"
    " заголовок\n"
    "   1  210000.0\n"
    "=====\n"
    "300 0.1 1 0 1 5\n";

// The three texts describe the same scheme, so one set of checks serves them all. What an old
// layout does not carry, such as the element type in version 0 or the colour in versions 0 and 1,
// must come out with the same value that version 2 spells out.
TEST_F(SchemeFileTest, OlderVersionsComeOutAsVersion3WithFiveMaterials) {
    struct Case {
        const char* text;
        int sectionTypes;  // the old layout leaves the count alone
    };
    // A fresh scheme has a section type count of 1. Versions 0 and 1 have no field for it and keep
    // that 1, while version 2 states 0 and the reader takes it over.
    const Case cases[] = {{kVersion0, 1}, {kVersion1, 1}, {kVersion2, 0}};
    for (const Case& c : cases) {
        // The trace is the index in the array, found by pointer difference. It needs c to be a
        // reference into cases; a copy would give a meaningless distance.
        SCOPED_TRACE(&c - cases);
        model::InitScheme();
        ASSERT_TRUE(Read(base::Cp866FromUtf8(c.text)));
        EXPECT_EQ(Scheme.NodeCount, 3);
        EXPECT_EQ(Scheme.DofPerNode, 2);
        EXPECT_EQ(Scheme.SectionTypeCount, c.sectionTypes);
        EXPECT_FLOAT_EQ(model::Node(2).PY, -50.0f);
        EXPECT_FLOAT_EQ(model::Node(2).UX, 0.125f);
        EXPECT_FLOAT_EQ(model::Node(2).UY, -0.5f);
        EXPECT_EQ(model::Element(1).type, 2);
        EXPECT_EQ(model::Element(1).sectionType, 0);
        EXPECT_EQ(model::Element(1).colour, 15);
        EXPECT_FLOAT_EQ(model::Element(1).F, 10.0f);
        EXPECT_FLOAT_EQ(model::Element(1).N, -25.0f);
        // Node 1, direction 2 in a plane scheme: (1 - 1) * 2 + 2 = 2.
        EXPECT_EQ(model::Support(2).equation, 2);
        // Each of these files lists a single material, yet the count after reading is 5.
        EXPECT_EQ(Scheme.MaterialCount, 5);

        std::string out = Write();
        // The version is the second line, so the search skips the title and its line end, then
        // takes six characters of number and two of CR LF.
        EXPECT_EQ(out.substr(out.find("\r\n") + 2, 8), "     3\r\n");
        // Only the 210000 of material 1 comes from the file; rows 2 to 5 hold values that it does
        // not carry. The trailing ===== pins the table to exactly five rows.
        EXPECT_NE(out.find("\r\n     1   210000.00\r\n     2    72000.00\r\n     3   110000.00\r\n"
                           "     4    10000.00\r\n     5    20000.00\r\n====="),
                  std::string::npos);
        // ...and that file reads back as it was written.
        model::InitScheme();
        ASSERT_TRUE(Read(out));
        EXPECT_EQ(Write(), out);
    }
}

// Version 0 has no frame flag to compare with. An empty scheme marked as a frame turns into a
// truss without a question, whereas a version 3 truss file would ask, and a frame that already
// holds nodes refuses the old file.
TEST_F(SchemeFileTest, OldLayoutMakesATrussWithoutAsking) {
    Scheme.FrameFlag = 1;
    ASSERT_TRUE(Read(base::Cp866FromUtf8(kVersion0)));
    EXPECT_EQ(Scheme.FrameFlag, 0);
    EXPECT_EQ(gKeyCalls, 0);
}

// Ten nodes are already there, so the file's nodes 1 to 3 become 11 to 13, and each reference in
// its elements and supports has to move by 10.
TEST_F(SchemeFileTest, MergeAppendsNodesAndShiftsReferences) {
    for (int i = 1; i <= 10; ++i) {
        model::NodeRecord n;
        n.X = static_cast<float>(i);
        model::AppendNode(n);
    }
    // This rod refers to nodes 9 and 10 and must come through unshifted: only references from the
    // file move.
    model::AppendElement(filetest::Rod(9, 10));
    // The file lists five materials, so slot 6 and the count of 7 lie beyond what it brings.
    Scheme.MaterialCount = 7;
    Scheme.Materials[6] = 555;

    // A plane truss of 3 nodes: a rod 1-2, a rod with a negative reference,
    // a support on node 3 in Y.
    const char* file =
        "Три узла\n"
        "     3\n"
        " заголовок\n"
        "0       2       3       2       1       5       0       0\n"
        " заголовок\n"
        "   1 100 0 0 0 0 0 0 0 0\n"
        "   2 200 0 0 0 0 0 0 0 0\n"
        "   3 300 0 0 0 0 0 0 0 0\n"
        " заголовок\n"
        "   1 0 0 0 0 0 0 0 0\n"
        "   2 0 0 0 0 0 0 0 0\n"
        "   3 0 0 0 0 0 0 0 0\n"
        " заголовок\n"
        "   1   2  2    1    2    0    0   0   0   1   3\n"
        "   2   2  2   -3    1    0    0   0   0   1   3\n"
        " заголовок\n"
        "     1 1 0 0 0\n"
        "     2 1 0 0 0\n"
        " заголовок\n"
        "     1 0 0 0 0 0 0\n"
        "     2 0 0 0 0 0 0\n"
        " Типы сечений\n"
        " заголовок\n"
        "     1     3     2     0.0     0.0\n"
        " заголовок\n"
        "     1 1\n     2 2\n     3 3\n     4 4\n     5 5\n"
        "=====\n"
        "0 0 0 0 0 0\n";
    ASSERT_TRUE(Read(base::Cp866FromUtf8(file)));
    EXPECT_EQ(Scheme.NodeCount, 13);
    EXPECT_EQ(Scheme.DofPerNode, 3);  // a plane file joins a space scheme
    EXPECT_FLOAT_EQ(model::Node(10).X, 10.0f);
    EXPECT_FLOAT_EQ(model::Node(11).X, 100.0f);
    EXPECT_FLOAT_EQ(model::Node(13).X, 300.0f);
    ASSERT_EQ(Scheme.ElementCount, 3);
    EXPECT_EQ(model::Element(1).nodes[0], 9);
    EXPECT_EQ(model::Element(2).nodes[0], 11);
    EXPECT_EQ(model::Element(2).nodes[1], 12);
    // The offset is added to the magnitude, not to the signed number: -3 becomes -(3 + 10) = -13,
    // where plain addition would give 7.
    EXPECT_EQ(model::Element(3).nodes[0], -13);  // the mark keeps its sign
    EXPECT_EQ(model::Element(3).nodes[1], 11);
    ASSERT_EQ(Scheme.SupportCount, 1);
    EXPECT_EQ(model::Support(1).node, 13);
    // The equation is worked out again with the scheme's three degrees of freedom: (13 - 1) * 3 +
    // 2 = 38. The plane file's own two would give 26 and point at another node's equation.
    EXPECT_EQ(model::Support(1).equation, (13 - 1) * 3 + 2);
    // Materials are overwritten, not appended; the larger old count stays.
    EXPECT_EQ(Scheme.MaterialCount, 7);
    // Overwriting is possible as the rod above was not given this material. Where an element of
    // the scheme does use the slot, the file's value goes to a new one, as in
    // MergeChangesNothingTheSchemeHolds.
    EXPECT_FLOAT_EQ(Scheme.Materials[1], 1.0f);
    EXPECT_FLOAT_EQ(Scheme.Materials[6], 555.0f);
}

// Only this direction is refused: a plane file may join a space scheme, as the merge test before
// this one shows.
TEST_F(SchemeFileTest, SpaceFileIsRefusedByANonEmptyPlaneScheme) {
    BuildOwnScheme();
    Scheme.DofPerNode = 2;
    model::PutSupport(1, model::Support(1));
    // The snapshot is taken after the dimension has been changed, so it describes the plane scheme
    // that the refused read must leave alone.
    const std::string before = Snapshot();
    EXPECT_FALSE(Read(Join(kVersion3)));
    ASSERT_EQ(errors.count(), 1u);
    // Both texts belong to the same report, since the count above is 1: the reason and the two
    // dimensions are shown together.
    EXPECT_TRUE(errors.saw("Пространственная схема не может присоединяться к плоской"));
    EXPECT_TRUE(errors.saw(" Размерность исходной схемы    2, новой -    3"));
    EXPECT_EQ(Snapshot(), before);

    // An empty plane scheme simply takes the space file's dimension.
    model::InitScheme();
    Scheme.DofPerNode = 2;
    errors.clear();
    EXPECT_TRUE(Read(Join(kVersion3)));
    EXPECT_EQ(errors.count(), 0u);
    EXPECT_EQ(Scheme.DofPerNode, 3);
}

// The question comes up only when the two frame flags differ, and then the answer decides for the
// whole merged scheme, whichever side was the frame. The scheme has no nodes here, so a difference
// in the flags alone is enough to ask.
TEST_F(SchemeFileTest, FrameAndTrussMergeAsksForTheKind) {
    struct Case {
        int schemeFrame, fileFrame;
        uint8_t key;
        int frame, questions;
    };
    // The last two rows hold a key that contradicts the common flag: with equal flags the key must
    // have no influence and the question count stays 0.
    const Case cases[] = {
        {0, 1, '1', 1, 1}, {0, 1, '0', 0, 1}, {0, 1, ' ', 0, 1},
        {1, 0, '1', 1, 1}, {1, 1, '0', 1, 0}, {0, 0, '1', 0, 0},
    };
    for (const Case& c : cases) {
        // The decimal digits show the case: 101 is a frame scheme, a truss file and the key '1'.
        SCOPED_TRACE(c.schemeFrame * 100 + c.fileFrame * 10 + (c.key == '1'));
        model::InitScheme();
        Scheme.FrameFlag = c.schemeFrame;
        gKey = c.key;
        gKeyCalls = 0;
        std::vector<std::string> lines = kVersion3;
        // The frame flag is the first character of the counts line, so replacing one character
        // changes the kind and leaves the other counts as they were.
        lines[3][0] = static_cast<char>('0' + c.fileFrame);
        ASSERT_TRUE(Read(Join(lines)));
        EXPECT_EQ(Scheme.FrameFlag, c.frame);
        EXPECT_EQ(gKeyCalls, c.questions);
        EXPECT_EQ(errors.count(), 0u);
    }
}

// The name is whatever follows the last number and a single separating blank. A line without a
// name keeps the one already in the table, a long name is cut at 40 characters, and further
// leading blanks belong to the name.
TEST_F(SchemeFileTest, SectionTypeNameRule) {
    const std::string longName(45, 'N');
    std::vector<std::string> lines = {
        "Сечения",
        "     3",
        " заголовок",
        "0       3       0       0       0       0       5       0",
        " заголовок",
        " заголовок",
        " заголовок",
        " заголовок",
        " заголовок",
        " Типы сечений",
        " 1   0   1  20.00   2.00   0.00   0.00 119.38  5000.00  5000.00 10000.00 Труба",
        " 2   0   1  20.00   2.00   0.00   0.00 119.38  5000.00  5000.00 10000.00",
        " 3   0   1  20.00   2.00   0.00   0.00 119.38  5000.00  5000.00 10000.00 ",
        " 4   0   1  20.00   2.00   0.00   0.00 119.38  5000.00  5000.00 10000.00 " + longName,
        " 5   0   1  20.00   2.00   0.00   0.00 119.38  5000.00  5000.00 10000.00   Два",
        " заголовок",
        " заголовок",
        "=====",
        "0 0 0 0 0 0",
    };
    // Known old names make it visible whether a line without a name leaves the entry's name alone
    // or clears it.
    for (int k = 1; k <= 5; ++k) Scheme.SectionTypes[k].name = "old" + std::to_string(k);
    ASSERT_TRUE(Read(Join(lines)));
    EXPECT_EQ(Scheme.SectionTypes[1].name, base::cp866("Труба"));
    EXPECT_EQ(Scheme.SectionTypes[2].name, "old2");
    // The line ends in the separating blank with nothing after it. An empty name counts as no
    // name, so the old one stays.
    EXPECT_EQ(Scheme.SectionTypes[3].name, "old3");
    EXPECT_EQ(Scheme.SectionTypes[4].name, longName.substr(0, 40));
    // Three blanks stand before the word in the file: one is the separator and the other two are
    // kept.
    EXPECT_EQ(Scheme.SectionTypes[5].name, base::cp866("  Два"));
    // Entry 2 kept its old name, but its numbers were still taken from the file.
    EXPECT_FLOAT_EQ(Scheme.SectionTypes[2].F, 119.38f);
    EXPECT_EQ(Scheme.SectionTypeCount, 5);
    // The counts line gives 0 materials, and the scheme still ends up with 5.
    EXPECT_EQ(Scheme.MaterialCount, 5);
}

// Malformed files: the message names the file and the line, waits for a key,
// and the scheme stays exactly as it was.
TEST_F(SchemeFileTest, MalformedFilesLeaveTheSchemeAsItWas) {
    // The message is searched for inside the report, so it needs to hold only the part that
    // identifies the fault: file name, line number from 1, and reason.
    struct Case {
        const char* name;
        std::string bytes;
        std::string message;
    };
    const std::vector<std::string>& v = kVersion3;
    std::string truncated = Join(Damaged(v, 21, ""));
    std::string cutInLine =
        Join(std::vector<std::string>(v.begin(), v.begin() + 6)) + "   2  1500.5     0.0";
    const Case cases[] = {
        {"bad real",
         Join(Damaged(
             v, 7,
             "   2  15O0.5     0.0     0.0      0.0   -250.5      0.0      0.0      0.0      3.5")),
         "СХЕМА.RMK, строка 7: неверное число"},
        {"bad integer", Join(Damaged(v, 14, "   1   2  2    1  2.0    0    0   0   1   2  14")),
         "СХЕМА.RMK, строка 14: неверное число"},
        {"truncated between lines", truncated, "СХЕМА.RMK, строка 21: неожиданный конец файла"},
        {"truncated in a line", cutInLine, "СХЕМА.RMK, строка 7: неожиданный конец файла"},
        {"empty", "", "СХЕМА.RMK, строка 1: неожиданный конец файла"},
        {"element node beyond the file",
         Join(Damaged(v, 15, "   2   3  3    1    2    4    0   7   0   5   0"), "\n"),
         "СХЕМА.RMK, строка 15: номер узла вне диапазона"},
        {"element node 0", Join(Damaged(v, 15, "   2   3  3    1    0    3    0   7   0   5   0")),
         "СХЕМА.RMK, строка 15: номер узла вне диапазона"},
        {"hinge beyond the file",
         Join(Damaged(v, 14, "   1   2  2   -4    2    0    0   0   1   2  14")),
         "СХЕМА.RMK, строка 14: номер узла вне диапазона"},
        {"support node beyond the file",
         Join(Damaged(v, 27, "     2     4     3        0.25     -3000.00"), "\n"),
         "СХЕМА.RMK, строка 27: номер узла вне диапазона"},
        {"negative count",
         Join(Damaged(v, 4, "0       3      -3       2       2       5       2       1")),
         "СХЕМА.RMK, строка 4: недопустимое количество"},
        {"21 section types",
         Join(Damaged(v, 4, "0       3       3       2       2       5      21       1")),
         "СХЕМА.RMK, строка 4: недопустимое количество"},
        {"11 materials",
         Join(Damaged(v, 4, "0       3       3       2       2      11       2       1")),
         "СХЕМА.RMK, строка 4: недопустимое количество"},
        {"element of 5 nodes",
         Join(Damaged(v, 14, "   1   2  5    1    2    0    0   0   1   2  14")),
         "СХЕМА.RMK, строка 14: недопустимое количество"},
        {"dimension 4",
         Join(Damaged(v, 4, "0       4       3       2       2       5       2       1")),
         "СХЕМА.RMK, строка 4: недопустимая размерность"},
        {"material 11", Join(Damaged(v, 15, "   2   3  3    1    2    3    0   7   0  11   0")),
         "СХЕМА.RMK, строка 15: номер материала вне диапазона"},
        {"version 5", Join(Damaged(v, 2, "     5")), "СХЕМА.RMK, строка 2: неизвестная версия 5"},
        {"version 4 without its load cases", Join(Damaged(v, 2, "     4")),
         "СХЕМА.RMK, строка 36: неожиданный конец файла"},
        {"version -1", Join(Damaged(v, 2, "    -1")), "СХЕМА.RMK, строка 2: неизвестная версия -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::InitScheme();
        // The scheme is not empty, so a reader that appended nodes or changed tables before
        // meeting the fault would be caught by the snapshot.
        BuildOwnScheme();
        const std::string before = Snapshot();
        errors.clear();
        EXPECT_FALSE(Read(c.bytes));
        ASSERT_EQ(errors.count(), 1u);  // one report, one acknowledgement
        EXPECT_NE(errors.last().find(c.message), std::string::npos) << errors.last();
        EXPECT_EQ(Snapshot(), before);
    }
}

TEST_F(SchemeFileTest, WritingSetsAMaterialCountOfZeroToOne) {
    // ClearScheme leaves a material count of 0, unlike the scheme that the other tests start with.
    files::ClearScheme();
    EXPECT_EQ(Scheme.MaterialCount, 0);
    std::string out = Write();
    EXPECT_EQ(Scheme.MaterialCount, 1);
    // The ===== right after the first row shows that exactly one material was written, with the
    // value still standing in slot 1.
    EXPECT_NE(
        out.find(base::cp866(" Материал  Модуль упругости ") + "\r\n     1   200000.00\r\n====="),
        std::string::npos);
}

TEST_F(SchemeFileTest, WidenedFieldsStayApartAndReadBack) {
    // A modulus in pascals fills the material field; the node number of a
    // support line runs into the support number when it needs more room.
    model::NodeRecord node;
    model::PutNode(1, node);
    // The same record is used again, so node 1 has M0 = 0 and only node 2 carries the wide value:
    // 123456.500 takes ten characters in a column of eight.
    node.M0 = 123456.5f;
    model::PutNode(2, node);
    // PutNode stores records by number here, and the count is set by hand so that the writer sees
    // both nodes.
    Scheme.NodeCount = 2;
    // The nearest 32-bit value to 2.1e11 is 210000003072, as neighbouring floats are 16384 apart
    // at this size. That explains the digits expected in the text.
    Scheme.Materials[1] = 2.1e11f;
    std::string out = Write();
    // The number is longer than its column, and the blank before it must survive, or it would run
    // into the running number 1.
    EXPECT_NE(out.find("\r\n     1 210000003072.00\r\n"), std::string::npos);
    model::InitScheme();
    ASSERT_TRUE(Read(out));
    EXPECT_FLOAT_EQ(Scheme.Materials[1], 2.1e11f);
    EXPECT_FLOAT_EQ(model::Node(2).M0, 123456.5f);
}

// Values the fixed decimals would round (a scheme in metres and
// kilonewtons) get the decimals they need, tiny ones an exponent: the file
// reads back to the same 32-bit values and writes back to the same bytes.
// Values that fit keep the layout.
TEST_F(SchemeFileTest, EveryValueReadsBackAsItWas) {
    Scheme.SchemeTitle = "m, kN";
    model::NodeRecord a, b;
    // Each value needs more than the one decimal of the coordinate and load columns, while node b
    // below has values that fit, so both kinds of line can be compared.
    a.X = 1.2345f, a.Y = 0.05f, a.Z = -2.75f, a.PX = 12.345f, a.PY = -0.125f;
    a.UX = 1.234567e-5f, a.UY = 3.3e-25f, a.UZ = -0.5f, a.M0 = 0.0005f;
    b.X = 2.5f, b.PY = -10;
    model::AppendNode(a);
    model::AppendNode(b);
    model::ElementRecord rod = filetest::Rod(1, 2);
    rod.material = 1, rod.F = 0.00123f, rod.Jx = 2.5e-6f, rod.N = 1234.5679f, rod.QX = 0.001f;
    model::AppendElement(rod);
    model::SupportRecord settled = model::MakeSupport(1, 2, 0.0125f);
    // A third has no finite decimal form. The writer has to stop at the eight decimals that give
    // back the same 32-bit value, -0.33333334.
    settled.reaction = -1.0f / 3;
    model::AppendSupport(settled);
    Scheme.MaterialCount = 5;
    Scheme.Materials[1] = 2.1e8f;
    Scheme.SectionTypes[1].d[0] = 0.05f;
    Scheme.SectionTypes[1].F = 0.000123f;
    Scheme.Display.forceScale = 0.0001f;

    const std::string text = Write();
    std::vector<std::string> lines;
    // Text after the last CR LF would be left out, so the line count checked next also relies on
    // the writer ending its last line.
    for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    // Indexes below are line numbers less one. The 28 lines include one section type, which a
    // fresh scheme counts, and the five materials set above.
    ASSERT_EQ(lines.size(), 28u);
    EXPECT_EQ(lines[5],
              "   1  1.2345    0.05   -2.75   12.345   -0.125      0.0      0.0      0.0      0.0");
    EXPECT_EQ(lines[6],
              "   2     2.5     0.0     0.0      0.0    -10.0      0.0      0.0      0.0      0.0");
    // One line shows three forms: 1.234567e-5 written out with eleven decimals, 3.3e-25 with an
    // exponent as its plain form would be far too long, and -0.5 padded to the column's five
    // decimals.
    EXPECT_EQ(lines[8],
              "   1 0.00001234567  3.3e-25 -0.50000   0.0000   0.0000  0.00000  0.0005    0.000");
    EXPECT_EQ(lines[13], "     1   0.00123 0.0000025      0.00      0.00");
    EXPECT_EQ(lines[15],
              "     1  1234.5679      0.001       0.00       0.00       0.00       0.00");
    EXPECT_EQ(lines[19], "     1     1     2      0.0125  -0.33333334");
    // 2.1e8 is a value that a float holds exactly, so it keeps the column's two decimals and only
    // grows in width.
    EXPECT_EQ(lines[21], "     1 210000000.00");
    // With the usual three decimals the force scale would read 0.000. Four decimals fill the
    // column, and the separating blank is still there.
    EXPECT_EQ(lines[27], " 0.000  0.000 0.0001  0.000  0.000  0.000");

    const std::string before = Snapshot();
    std::vector<model::NodeRecord> nodes = {model::Node(1), model::Node(2)};
    model::InitScheme();
    ASSERT_TRUE(Read(text));
    EXPECT_EQ(Write(), text);
    for (int i = 1; i <= 2; ++i) {
        model::NodeRecord n = model::Node(i);
        // The mark is taken from the old record to leave it out of the comparison. All other bytes
        // must match, which is stricter than == on the floats: it also tells 0 from -0.
        n.mark = nodes[i - 1].mark;
        EXPECT_EQ(std::memcmp(&n, &nodes[i - 1], sizeof n), 0) << i;
    }
    // EXPECT_EQ is meant here: EXPECT_FLOAT_EQ would let a value a few units in the last place
    // away pass.
    EXPECT_EQ(model::Element(1).F, 0.00123f);
    EXPECT_EQ(model::Support(1).displacement, 0.0125f);
    EXPECT_EQ(Snapshot(), before);
}

// A merge leaves everything the scheme holds as it was: a file material
// that differs from one the scheme's elements use becomes a new material,
// the file's section types come behind the scheme's, its elements point at
// them, and the scheme keeps its plate mode.
TEST_F(SchemeFileTest, MergeChangesNothingTheSchemeHolds) {
    BuildOwnScheme();  // rod 1 of material 1 (E 1234); section type 1 "Своё"
    // A second rod takes its values through section type 1, so the scheme now uses material 1
    // directly and material 2 by way of the section type.
    model::ElementRecord sectioned = filetest::Rod(1, 2);
    sectioned.sectionType = 1;
    Scheme.SectionTypes[1].material = 2;  // 72000, as in the file
    Scheme.SectionTypes[1].F = 4;
    Scheme.SectionTypeCount = 1;
    model::AppendElement(sectioned);
    // Copies are needed, since the elements in the scheme are the ones the merge could alter.
    const model::ElementRecord own[2] = {model::Element(1), model::Element(2)};
    const model::SectionTypeEntry ownSection = Scheme.SectionTypes[1];

    ASSERT_TRUE(Read(Join(kVersion3)));
    EXPECT_EQ(errors.count(), 0u);
    for (int e = 1; e <= 2; ++e) {
        model::ElementRecord now = model::Element(e);
        EXPECT_EQ(std::memcmp(&now, &own[e - 1], sizeof now), 0) << e;
    }
    EXPECT_EQ(Scheme.Materials[1], 1234.0f);
    // The scheme had 3 materials and the file has 5, which makes 5 slots. The file's material 1
    // (200000) clashes with the used 1234 and takes a sixth.
    EXPECT_EQ(Scheme.MaterialCount, 6);
    EXPECT_EQ(Scheme.Materials[6], 200000.0f);  // the file's material 1
    EXPECT_EQ(Scheme.SectionTypes[1].name, ownSection.name);
    EXPECT_EQ(Scheme.SectionTypes[1].F, 4.0f);
    // One section type of the scheme plus two from the file: the file's 1 and 2 become 2 and 3.
    ASSERT_EQ(Scheme.SectionTypeCount, 3);
    EXPECT_EQ(Scheme.SectionTypes[2].name, base::cp866("Труба 60x3"));
    EXPECT_EQ(Scheme.SectionTypes[2].material, 2);
    EXPECT_EQ(Scheme.SectionTypes[3].name, base::cp866("Уголок"));
    // In the file this section type refers to material 1. That value now lives in slot 6, so the
    // reference inside the section table has to follow it, just as element references do.
    EXPECT_EQ(Scheme.SectionTypes[3].material, 6);
    model::ElementRecord rod = model::Element(3), plate = model::Element(4);
    // The file's rod names section type 1 and is moved on to 2. Its material 2 has the same value
    // on both sides and keeps its number.
    EXPECT_EQ(rod.sectionType, 2);
    EXPECT_EQ(rod.F, 537.21f);
    EXPECT_EQ(rod.material, 2);
    EXPECT_EQ(plate.material, 5);
    EXPECT_EQ(Scheme.PlateMode, 2);  // the file has 1

    // The same file again: its section types are there already, its
    // materials too.
    ASSERT_TRUE(Read(Join(kVersion3)));
    EXPECT_EQ(Scheme.SectionTypeCount, 3);
    EXPECT_EQ(Scheme.MaterialCount, 6);
    // Element 5 is the rod from the second copy. It points at the entry that the first merge
    // added, so matching section types are found and used again instead of piling up with each
    // merge.
    EXPECT_EQ(model::Element(5).sectionType, 2);
}

// What a merge cannot do without changing the scheme it refuses, and the
// scheme stays exactly as it was.
TEST_F(SchemeFileTest, MergesThatWouldChangeTheSchemeAreRefused) {
    // prepare is a plain function pointer, which a lambda converts to only when it captures
    // nothing. The lambdas can therefore work on the global scheme and nothing else.
    struct Case {
        const char* what;
        void (*prepare)();
        std::string file;
        const char* message;
    } cases[] = {
        {"material table full",
         [] {
             // With the table full of 1001, 1002 and so on, the rod's material 1 clashes with the
             // file's 200000, and no slot is left for the new value.
             Scheme.MaterialCount = model::kMaxMaterials;
             for (int k = 1; k <= model::kMaxMaterials; ++k) Scheme.Materials[k] = 1000.0f + k;
         },
         Join(kVersion3), "Таблица материалов заполнена"},
        {"section table full",
         [] {
             // The names S1, S2 and so on match none of the file's section types, so there is
             // neither an entry to use again nor a free one.
             Scheme.SectionTypeCount = model::kMaxSectionTypes;
             for (int k = 1; k <= model::kMaxSectionTypes; ++k)
                 Scheme.SectionTypes[k].name = "S" + std::to_string(k);
         },
         Join(kVersion3), "Таблица типов сечений заполнена"},
        {"old layout into a frame", [] { Scheme.FrameFlag = 1; }, base::Cp866FromUtf8(kVersion0),
         "Ферма старого формата не может присоединяться к раме"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model::InitScheme();
        BuildOwnScheme();
        c.prepare();
        // Taken after prepare, so the filled tables or the frame flag belong to the state that has
        // to survive.
        const std::string before = Snapshot();
        errors.clear();
        EXPECT_FALSE(Read(c.file));
        ASSERT_EQ(errors.count(), 1u);
        EXPECT_TRUE(errors.saw(c.message)) << errors.last();
        EXPECT_TRUE(errors.saw("Схема не изменена")) << errors.last();
        // The refusal of an old truss for a frame comes without the frame or truss question,
        // although the kinds differ.
        EXPECT_EQ(gKeyCalls, 0);
        EXPECT_EQ(Snapshot(), before);
    }
}

// A plane truss has no UZ: analyses before left the load PZ there, and the
// file writes 0 for it.
TEST_F(SchemeFileTest, PlaneTrussWritesNoUZ) {
    Scheme.DofPerNode = 2;
    model::NodeRecord n;
    n.PZ = 9, n.UZ = 9, n.UX = 0.5f;
    model::AppendNode(n);
    std::string out = Write();
    EXPECT_NE(out.find("\r\n   1   0.5000   0.0000  0.00000   0.0000"), std::string::npos) << out;
    // The load itself is still written as 9.0, followed by the three zero moments; only the
    // displacement column is forced to 0.
    EXPECT_NE(out.find("      9.0      0.0      0.0      0.0\r\n"), std::string::npos) << out;
}

}  // namespace

// The writer formats into its buffer with std::to_chars; every field must
// be what ExactField (printf's "%.*f", widened until the value reads back)
// makes of it. Values of every magnitude, those that read back in the
// column's decimals and those that need more or an exponent.
TEST_F(SchemeFileTest, WrittenFieldsAreExactFields) {
    // A fixed seed with mt19937, whose sequence the standard lays down, keeps the generated bit
    // patterns repeatable from run to run.
    std::mt19937 random(17);
    std::vector<model::NodeRecord> nodes;
    for (int i = 0; i < 3000; ++i) {
        model::NodeRecord n;
        float* values[] = {&n.X, &n.Y, &n.Z, &n.PX, &n.PY, &n.PZ, &n.UX, &n.UY, &n.UZ, &n.M0};
        for (float* v : values) {
            // Random bits read as a float reach every exponent, from the tiniest to the largest
            // values. Infinities and NaN also turn up and are replaced below.
            uint32_t bits = random();
            std::memcpy(v, &bits, sizeof *v);
            // About half of the finite values are replaced as well, by a whole number of up to a
            // million divided by a power of two from 1 to 32768. Purely random bits would seldom
            // give such everyday sizes with few decimals.
            if (!std::isfinite(*v) || random() % 2)
                *v = static_cast<float>(static_cast<int>(random() % 2000001) - 1000000) /
                     static_cast<float>(1 << (random() % 16));
        }
        nodes.push_back(n);
        model::AppendNode(n);
    }
    model::AppendElement(filetest::Rod(1, 2));
    const std::string text = Write();
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    const int n = static_cast<int>(nodes.size());
    // The highest index used below is 6 + n + (n - 1) = 2n + 5, so the list has to be longer than
    // that.
    ASSERT_GT(lines.size(), static_cast<size_t>(2 * n + 5));
    for (int i = 0; i < n; ++i) {
        const model::NodeRecord& r = nodes[i];
        std::string first = base::FormatInt(i + 1, 4);
        for (float v : {r.X, r.Y, r.Z}) first += " " + files::ExactField(v, 7, 1);
        // The three zeros are the moment columns, which come from the scheme and not from the
        // node.
        for (float v : {r.PX, r.PY, r.PZ, 0.0f, 0.0f, 0.0f})
            first += " " + files::ExactField(v, 8, 1);
        // Five lines come before the nodes: title, version, heading, counts and heading.
        ASSERT_EQ(lines[5 + i], first) << "node " << i + 1;
        std::string second = base::FormatInt(i + 1, 4) + " " + files::ExactField(r.UX, 8, 4) + " " +
                             files::ExactField(r.UY, 8, 4) + " " + files::ExactField(r.UZ, 8, 5) +
                             " " + files::ExactField(0, 8, 4) + " " + files::ExactField(0, 8, 4) +
                             " " + files::ExactField(0, 8, 5);
        std::string m0 = files::ExactField(r.M0, 8, 3);
        // M0 has no separator of its own, as its eight places normally start with a blank. One is
        // added only when the number fills or overflows the column, and the expected text has to
        // follow the same rule.
        second += (m0[0] == ' ' ? "" : " ") + m0 + " " + files::ExactField(0, 8, 3);
        // The displacements begin after the five opening lines, n node lines and one more heading.
        ASSERT_EQ(lines[6 + n + i], second) << "node " << i + 1;
    }
}

namespace {

// The text of a scheme as the generator of the large schemes writes it:
// count nodes in a row, a rod between neighbours, a support at each end.
std::string RowScheme(int count) {
    // The global scheme serves as the workbench and is cleared on the way in and on the way out. A
    // caller loses whatever it held and finds it empty afterwards.
    model::InitScheme();
    for (int i = 1; i <= count; ++i) {
        model::NodeRecord n;
        n.X = 12.5f * i;
        // Thirds here and 1/i below have mostly no short decimal form, so the lines differ in
        // length and the numbers overflow their columns in places.
        n.Y = static_cast<float>(i % 7) / 3;
        n.PY = -static_cast<float>(i);
        n.UX = 1.0f / static_cast<float>(i);
        model::AppendNode(n);
        // Node 1 has no neighbour before it, so count nodes give count - 1 rods, and rod i - 1
        // joins nodes i - 1 and i.
        if (i > 1) {
            model::ElementRecord rod = filetest::Rod(i - 1, i);
            rod.material = 1;
            rod.F = 0.5f * i;
            rod.N = -3.25f * i;
            model::AppendElement(rod);
        }
    }
    model::AddSupport(1, 1);
    model::AddSupport(count, 2);
    std::FILE* f = std::tmpfile();
    files::WriteSchemeFile(f, base::cp866("Ряд"));
    // C requires a repositioning call between writing to a stream and reading from it; rewind also
    // flushes what is still buffered.
    std::rewind(f);
    std::string text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);
    model::InitScheme();
    return text;
}

// The file's lines with the given line ends.
std::string WithLineEnds(const std::string& text, const char* end) {
    std::string out;
    // The step of 2 passes over the CR LF just replaced. Text behind the last line end is returned
    // as it is, with no ending added.
    for (size_t at = 0, next; at < text.size(); at = next + 2) {
        next = text.find("\r\n", at);
        if (next == std::string::npos) return out + text.substr(at);
        out += text.substr(at, next - at) + end;
    }
    return out;
}

}  // namespace

// A file read in blocks of whole lines on several threads gives the scheme
// the serial reader gives, with the same messages: blocks that end inside a
// line, inside a number, between the CR and LF of a line end and at the
// end of the file, files laid out as written and files the blocks cannot
// read (a record over two lines, a blank line, faults), which fall back to
// the serial reader.
TEST_F(SchemeFileTest, BlockReadingReadsWhatTheSerialReaderReads) {
    // Every case is read once by the serial reader as the reference, then again with ten block
    // sizes. Success, snapshot and messages all have to agree.
    const std::string row = RowScheme(40);
    const std::vector<std::string>& v = kVersion3;
    std::string split = Join(Damaged(v, 7, "   2  1500.5     0.0     0.0      0.0   -250.5"));
    // The offset of 11 is the length of the search text, nine characters and CR LF, so the
    // remaining five values land on a line of their own and node 2 takes two lines.
    split.insert(split.find("   -250.5\r\n") + 11, "   0.0      0.0      0.0      3.5\r\n");
    // The same with the heading after the nodes left out: every later line
    // stands where the layout as written puts it.
    std::string splitNoHeading = split;
    splitNoHeading.erase(
        splitNoHeading.find(base::cp866(" Узел    UX")),
        splitNoHeading.find("   1   0.0000") - splitNoHeading.find(base::cp866(" Узел    UX")));
    std::string noLastEnd = Join(v);
    // Drops the final CR LF, so the last number ends at the end of the file.
    noLastEnd.resize(noLastEnd.size() - 2);
    struct Case {
        const char* name;
        std::string bytes;
        bool asWritten = false;  // one record a line: the blocks read it all
    };
    // Cases without the flag are files where one line is not one record or where something is
    // wrong. For these the block reader has to give up without a trace, or its result or its
    // messages would differ from the serial ones.
    const Case cases[] = {
        {"version 3", Join(v), true},
        {"version 3, LF", Join(v, "\n"), true},
        {"version 3, no line end at the end", noLastEnd, true},
        {"version 2", base::Cp866FromUtf8(kVersion2), true},
        {"version 1", base::Cp866FromUtf8(kVersion1), true},
        {"version 0", base::Cp866FromUtf8(kVersion0), true},
        {"written rows", row, true},
        {"written rows, LF", WithLineEnds(row, "\n"), true},
        {"written rows, tabs",
         [&] {
             std::string t = row;
             std::replace(t.begin(), t.end(), ' ', '\t');
             return t;
         }(),
         true},
        {"more values than a record takes",
         Join(Damaged(v, 14, "   1   2  2    1    2    0    0   0   1   2  14  99  98")), true},
        {"a record over two lines", split},
        {"a record over two lines, a heading less", splitNoHeading},
        {"a blank line in the nodes",
         [&] {
             std::vector<std::string> lines = v;
             lines.insert(lines.begin() + 6, "");
             return Join(lines);
         }()},
        {"a running number alone", Join(Damaged(v, 20, "     1"))},
        {"head over two lines",
         [&] {
             std::vector<std::string> lines = v;
             lines[3] = "0       3       3       2";
             lines.insert(lines.begin() + 4, "       2       5       2       1");
             return Join(lines);
         }()},
        {"bad real", Join(Damaged(v, 7,
                                  "   2  15O0.5     0.0     0.0      0.0   -250.5      0.0      "
                                  "0.0      0.0      3.5"))},
        {"bad force", Join(Damaged(v, 21, "     2      17.25       0.00       0.0x"))},
        {"element node beyond the file",
         Join(Damaged(v, 15, "   2   3  3    1    2    4    0   7   0   5   0"))},
        {"truncated in the forces", Join(Damaged(v, 21, ""))},
        {"truncated in a line",
         Join(std::vector<std::string>(v.begin(), v.begin() + 6)) + "   2  1500.5     0.0"},
        {"counts beyond the text",
         Join(Damaged(v, 4, "0       3   90000   90000       2       5       2       1"))},
        {"a bad section type", Join(Damaged(v, 23, " 1   0   2  60.00   3.00   0.00   x"))},
        {"written rows cut short", row.substr(0, row.size() / 2)},
    };
    // A fixed number of workers makes the blocks run in parallel whatever the machine offers; the
    // 0 at the end of the test takes the setting back.
    base::SetWorkersForTests(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        files::SetBlockReadingForTests(true, 0);
        model::InitScheme();
        errors.clear();
        const bool serialOk = Read(c.bytes);
        const std::string serial = Snapshot();
        // The reports are copied, since the recorder is cleared before each of the block reads
        // that follow.
        const std::vector<std::string> serialMessages = errors.reports();
        // The smallest sizes make blocks shorter than a number or a line end, while 100000 exceeds
        // these texts and gives a single block.
        for (size_t blockBytes : {1, 2, 3, 5, 8, 13, 21, 64, 333, 100000}) {
            SCOPED_TRACE(blockBytes);
            files::SetBlockReadingForTests(false, blockBytes);
            model::InitScheme();
            errors.clear();
            // The counter runs on over the whole program, so only the difference across this one
            // read means anything.
            const int blockReads = files::BlockReadsForTests();
            EXPECT_EQ(Read(c.bytes), serialOk);
            // Without this check a block reader that fell back every time would pass, as the
            // results would be the serial reader's own.
            EXPECT_EQ(files::BlockReadsForTests() - blockReads, c.asWritten ? 1 : 0);
            EXPECT_EQ(Snapshot(), serial);
            EXPECT_EQ(errors.reports(), serialMessages);
        }
    }
    // These settings are global and would carry over into the tests that run after this one.
    files::SetBlockReadingForTests(false, 0);
    base::SetWorkersForTests(0);
}

// The large sections are written in parts on several threads: any part
// size gives the bytes one part gives.
TEST_F(SchemeFileTest, WritingInPartsGivesTheSameBytes) {
    // The 97 nodes divide evenly by none of the part sizes above 1, so their section ends with a
    // shorter part: with 50 it is 50 and 47.
    const std::string row = RowScheme(97);
    ASSERT_TRUE(Read(row));
    // The reference is written before the workers and the part size are changed.
    const std::string whole = Write();
    base::SetWorkersForTests(4);
    for (int64_t partSize : {1, 2, 3, 7, 50}) {
        SCOPED_TRACE(partSize);
        base::SetPartSizeForTests(partSize);
        EXPECT_EQ(Write(), whole);
    }
    base::SetPartSizeForTests(0);
    base::SetWorkersForTests(0);
    // After the resets the normal settings have to give the same bytes again, which also shows
    // that writing in parts left the scheme unchanged.
    EXPECT_EQ(Write(), whole);
}
