// Malformed and truncated files of every reader are refused with the file
// and line of the fault, and the drawing they were read into stays exactly
// as it was, also when the fault lies behind objects that were read well;
// a store that fails while the objects are made takes them all back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/record_file.h"
#include "import_test.h"

namespace {

using import_test::Lines;

// The checks compare snapshots, so the fixture fills the drawing with several kinds of object
// first: a reader that cleared the drawing, or took back more than it had added, would show up,
// which an empty drawing could not reveal.
class Malformed : public drawing_test::DrawingTest {
protected:
    // A drawing with something of everything, and a colour and level of its own.
    void SetUp() override {
        DrawingTest::SetUp();
        drawing_test::Line(0, 0, 5, 5);
        drawing_test::Arc(1, 1, 2, 0, 3, 12);
        drawing_test::Polyline({{0, 0}, {1, 0}, {1, 1}});
        const float p0[3] = {0, 0, 0}, p1[3] = {1, 0, 0}, p2[3] = {0, 1, 0};
        drawing::NewTextObject("text", p0, p1, p2, 0);
        drawing::FinishObject(drawing::kTextType);
        // Set after the objects are made and unlike the 15 and 0 that the releases test finds
        // current, so a refused reader that leaves its own colour and level behind, or resets them
        // to those values, is caught by ExpectRefused.
        drawing::SetCurrentObjectColour(9);
        drawing::SetCurrentObjectLevel(4);
        errors.clear();
    }
};

// One faulty input: text is the whole content of the file, and error must match the report to the
// letter, including the line it names. Adding a line ahead of a fault in text therefore means
// changing the number in error.
struct Case {
    const char* what;
    std::string text;
    const char* error;  // what the report says after the file name and its comma or colon
};

// Each case is refused with its error and changes nothing.
void ExpectRefused(import_test::Reader reader, const std::string& name,
                   const std::vector<Case>& cases, testsupport::ErrorRecorder& errors) {
    // The snapshot is taken anew for each case, and the checks are EXPECTs, so one failing case
    // neither stops the others nor spoils their comparison.
    for (const Case& k : cases) {
        drawing_test::Snapshot before = drawing_test::TakeSnapshot();
        errors.clear();
        EXPECT_FALSE(import_test::ReadText(reader, name, k.text)) << k.what;
        // A fault with a place reads " T.DXF, строка 20: ...", one without reads " T.DXF: нет
        // раздела ENTITIES". The separator follows from whether the expected text begins with the
        // word for line.
        bool line = std::string(k.error).rfind("строка", 0) == 0;
        EXPECT_EQ(errors.last(), " " + name + (line ? ", " : ": ") + k.error) << k.what;
        EXPECT_EQ(drawing_test::TakeSnapshot(), before) << k.what;
        EXPECT_EQ(drawing::CurrentObjectColour(), 9) << k.what;
        EXPECT_EQ(drawing::CurrentObjectLevel(), 4) << k.what;
    }
}

// Group codes and values stand on lines of their own, so this opening takes 4 lines, each kPoint 6
// and kEnd 4. The line numbers expected in the DXF cases are counted from these sizes.
const std::string kEntities = "  0\nSECTION\n  2\nENTITIES\n";
const std::string kPoint = "  0\nPOINT\n 10\n1.0\n 20\n2.0\n";  // two good points ahead
const std::string kEnd = "  0\nENDSEC\n  0\nEOF\n";

// A binary DXF file of release 12 (codes in one byte) with these groups.
std::string Binary(const std::string& groups) {
    // The length is given because the signature ends in a zero byte: 18 letters and spaces, CR,
    // LF, 0x1A and the zero make 22. Without it the string would stop before that zero.
    return std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + groups;
}
// The text ends with a zero byte, which the one-character string adds explicitly; appending "\0"
// as a literal would add nothing.
std::string BinaryText(int code, const std::string& text) {
    return std::string(1, static_cast<char>(code)) + text + std::string(1, '\0');
}
// The value goes in as the eight bytes of a double in the machine's own order, with no terminator
// after them.
std::string BinaryReal(int code, double value) {
    char bytes[8];
    std::memcpy(bytes, &value, 8);
    return std::string(1, static_cast<char>(code)) + std::string(bytes, 8);
}

TEST_F(Malformed, DxfFiles) {
    const std::string good = kEntities + kPoint + kPoint;  // lines 1..16
    const std::string blocks =
        "  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  2\nB\n  0\nLINE\n 10\n1\n 11\nx\n  0\nENDBLK\n"
        "  0\nENDSEC\n";  // the bad number on line 14
    const std::vector<Case> cases = {
        {"bad number", good + "  0\nLINE\n 10\n1,5\n" + kEnd, "строка 20: неверное число"},
        {"nan", good + "  0\nPOINT\n 20\nnan\n" + kEnd, "строка 20: неверное число"},
        {"beyond a float", good + "  0\nCIRCLE\n 40\n1e39\n" + kEnd, "строка 20: неверное число"},
        {"bad colour", good + "  0\nPOINT\n 62\nred\n" + kEnd, "строка 20: неверное число"},
        {"bad vertex flags", good + "  0\nPOLYLINE\n  0\nVERTEX\n 70\n1.5\n  0\nSEQEND\n" + kEnd,
         "строка 22: неверное число"},
        {"bad group code", good + "  x\nPOINT\n" + kEnd, "строка 17: неверный код группы"},
        {"negative group code", good + " -1\nPOINT\n" + kEnd, "строка 17: неверный код группы"},
        {"group code beyond DXF", good + "5000\nPOINT\n" + kEnd, "строка 17: неверный код группы"},
        {"no value after the code", good + "  0", "строка 17: неожиданный конец файла"},
        {"ends within an entity", good + "  0\nLINE\n 10\n1.0\n",
         "строка 21: неожиданный конец файла"},
        {"ends within a polyline", good + "  0\nPOLYLINE\n  0\nVERTEX\n 10\n1\n",
         "строка 23: неожиданный конец файла"},
        {"ends before ENDSEC", good, "строка 17: неожиданный конец файла"},
        {"no ENTITIES section", "  0\nSECTION\n  2\nHEADER\n  0\nENDSEC\n  0\nEOF\n",
         "нет раздела ENTITIES"},
        {"ends in the header", "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n",
         "строка 7: неожиданный конец файла"},
        {"a block without an end", "  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  2\nB\n  0\nENDSEC\n",
         "строка 10: блок без конца"},
        {"bad number in an inserted block", blocks + kEntities + "  0\nINSERT\n  2\nB\n" + kEnd,
         "строка 14: неверное число"},
        {"placed beyond a float by its insertion",
         "  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  2\nB\n  0\nPOINT\n 10\n3e38\n  0\nENDBLK\n"
         "  0\nENDSEC\n" +
             kEntities + "  0\nINSERT\n  2\nB\n 41\n10\n" + kEnd,
         "строка 22: координата вне допустимых пределов"},
        {"bad layer colour",
         "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  0\nLAYER\n  2\nA\n 62\nred\n  0\nENDTAB\n"
         "  0\nENDSEC\n" +
             good + kEnd,
         "строка 12: неверное число"},
        {"bad knot", good + "  0\nSPLINE\n 40\n0\n 40\n1e\n" + kEnd, "строка 22: неверное число"},
        {"bad hatch path count", good + "  0\nHATCH\n 91\n1.5\n" + kEnd,
         "строка 20: неверное число"},
        {"bad attribute", good + "  0\nINSERT\n  2\nB\n  0\nATTRIB\n 40\nx\n  0\nSEQEND\n" + kEnd,
         "строка 24: неверное число"},
        {"binary DXF of nothing", Binary(""), "двоичный DXF: нет раздела ENTITIES"},
        {"binary DXF cut within a number",
         Binary(BinaryText(0, "SECTION") + BinaryText(2, "ENTITIES") + BinaryText(0, "POINT") +
                std::string("\x0a\0\0", 3)),
         "двоичный DXF: неожиданный конец файла"},
        {"binary DXF of a number beyond a float",
         Binary(BinaryText(0, "SECTION") + BinaryText(2, "ENTITIES") + BinaryText(0, "POINT") +
                BinaryReal(10, 1e300) + BinaryText(0, "ENDSEC") + BinaryText(0, "EOF")),
         "двоичный DXF: неверное число"},
    };
    ExpectRefused(import_test::ReadDxfQuietly, "T.DXF", cases, errors);
}

// Six blocks, each inserting the next twenty times: 20^5 points. The block
// B is refused at its second insertion of C (two of 96,000 words).
TEST_F(Malformed, DxfInsertionsBeyondTheWordLimit) {
    std::string blocks = "  0\nSECTION\n  2\nBLOCKS\n";
    const std::string names = "ABCDEF";
    // The bound stops one short of the end because each block names its successor; F has none and
    // is written after the loop with the single point.
    for (size_t i = 0; i + 1 < names.size(); i++) {
        blocks += "  0\nBLOCK\n  2\n" + names.substr(i, 1) + "\n";
        for (int k = 0; k < 20; k++)
            blocks += "  0\nINSERT\n  2\n" + names.substr(i + 1, 1) + "\n 10\n" +
                      std::to_string(k) + "\n";
        blocks += "  0\nENDBLK\n";
    }
    blocks += "  0\nBLOCK\n  2\nF\n  0\nPOINT\n  0\nENDBLK\n  0\nENDSEC\n";
    importer::SetImportWordLimit(100000);
    ExpectRefused(import_test::ReadDxfQuietly, "T.DXF",
                  {{"blocks", blocks + kEntities + "  0\nINSERT\n  2\nA\n" + kEnd,
                    "строка 142: файл слишком велик для чертежа"}},
                  errors);
    // The limit is a setting of the importer and not of the fixture, so it is put back here, or
    // later tests in the same run would read under the small one.
    importer::SetImportWordLimit(drawing::kMaxStoreWords);
}

TEST_F(Malformed, UgfFiles) {
    const std::string good = "title\n0 0 3\n1 0 0\n";
    const std::vector<Case> cases = {
        {"empty", "", "строка 1: неожиданный конец файла"},
        {"bad number", good + "2 x 0\n0 0 -1\n", "строка 4: неверное число"},
        {"inf", good + "inf 0 0\n0 0 -1\n", "строка 4: неверное число"},
        {"missing pen", good + "2 2\n0 0 -1\n", "строка 4: не хватает чисел в строке"},
        {"pen not an integer", good + "2 2 1.5\n", "строка 4: неверное число"},
        {"pen beyond the colours", good + "2 2 64\n", "строка 4: неверный номер пера"},
        {"bad first data line", "title\n\n0 0 x\n", "строка 3: неверное число"},
    };
    ExpectRefused(importer::ReadUgfFile, "T.UGF", cases, errors);
}

// A data line here has a third coordinate before the pen, so "2 2 2", complete in a UGF file,
// lacks its pen. A lone minus sign is no number, and 4e38 lies just beyond a float.
TEST_F(Malformed, GeoFiles) {
    const std::string good = "title\n0 0 0 3\n1 0 0 0\n";
    const std::vector<Case> cases = {
        {"empty", "", "строка 1: неожиданный конец файла"},
        {"bad z", good + "2 2 - 0\n", "строка 4: неверное число"},
        {"missing pen", good + "2 2 2\n", "строка 4: не хватает чисел в строке"},
        {"pen beyond the colours", good + "2 2 2 100\n", "строка 4: неверный номер пера"},
        {"beyond a float", good + "2 2 4e38 0\n", "строка 4: неверное число"},
    };
    ExpectRefused(importer::ReadGeoFile, "T.GEO", cases, errors);
}

TEST_F(Malformed, SgbFiles) {
    const std::string good = Lines({"1", "1", "0", "4", "1", "2"});  // a point, lines 1..6
    const std::vector<Case> cases = {
        {"bad kind", good + "x\n", "строка 7: неверное число"},
        {"bad real", good + Lines({"2", "1", "0", "4", "1", "2", "3", "4e"}),
         "строка 14: неверное число"},
        {"bad level", good + Lines({"1", "1", "300", "4", "1", "2"}), "строка 9: неверный слой"},
        {"bad colour", good + Lines({"1", "1", "0", "64", "1", "2"}), "строка 10: неверный цвет"},
        {"negative count", good + Lines({"4", "1", "0", "4", "-1"}),
         "строка 11: неверное число точек"},
        {"ends within a record", good + Lines({"2", "1", "0", "4", "1"}),
         "строка 12: неожиданный конец файла"},
        {"ends within a polyline", good + Lines({"4", "1", "0", "4", "3", "0", "0"}),
         "строка 14: неожиданный конец файла"},
        {"a text without its line",
         good + Lines({"5", "1", "0", "4", "1", "1", "0", "1", "1", "5"}),
         "строка 17: неожиданный конец файла"},
        {"ends within the lines of kind 20", Lines({"20", "a"}),
         "строка 3: неожиданный конец файла"},
    };
    ExpectRefused(importer::ReadSgbFile, "T.SGB", cases, errors);
}

// Nothing was read, so the report has no line and uses the colon form.
TEST_F(Malformed, AFileThatDoesNotOpenIsReported) {
    drawing_test::Snapshot before = drawing_test::TakeSnapshot();
    EXPECT_FALSE(import_test::ReadFile(importer::ReadSgbFile, "NONE.SGB"));
    EXPECT_EQ(errors.last(), " NONE.SGB: файл не открыт");
    EXPECT_EQ(drawing_test::TakeSnapshot(), before);
}

// Every write of MAS.TMP and TXT.TMP that making the objects of a DXF file
// causes is failed in turn; each failure leaves the drawing as it was,
// until the file goes in whole.
TEST_F(Malformed, AFailingStoreTakesTheObjectsOfAFileBack) {
    // With a single block allowed in memory, the long polyline and the 40 texts of 210 characters
    // push the drawing out to its files, so that later reads cause real writes that can be failed.
    drawing::SetMemoryBlockLimit(1);
    std::vector<std::array<float, 2>> points;
    for (int i = 0; i < 1790; i++) points.push_back({static_cast<float>(i), 0});
    drawing_test::Polyline(points);
    const float p0[3] = {0, 0, 0}, p1[3] = {1, 0, 0}, p2[3] = {0, 1, 0};
    for (int i = 0; i < 40; i++) {
        drawing::NewTextObject(std::string(210, 'a'), p0, p1, p2, 0);
        ASSERT_TRUE(drawing::FinishObject(drawing::kTextType));
    }
    // Without both files open the faults below would have nothing to strike. The flush then writes
    // out what the setup left pending, so that it is not counted among the writes of the reading.
    ASSERT_TRUE(drawing::StoreFileOpen() && drawing::TextFileOpen());
    ASSERT_TRUE(drawing::FlushDrawingFiles());
    drawing_test::Snapshot before = drawing_test::TakeSnapshot();

    std::string text = kEntities;
    for (int i = 0; i < 6; i++)
        text += "  0\nCIRCLE\n 40\n20\n  0\nTEXT\n 40\n1\n  1\n" + std::string(120, 'x') + "\n";
    text += kEnd;
    int failures = 0;
    bool read = false;
    // The fault moves one write further each round until k lies beyond the last write and the
    // reading succeeds; 1000 only keeps a reader that cannot succeed from looping on. All rounds
    // share one earlier snapshot, so even a small remnant of any failed round shows.
    for (long k = 1; k < 1000 && !read; k++) {
        base::SetRecordFileFault(k);
        read = import_test::ReadText(import_test::ReadDxfQuietly, "T.DXF", text);
        // Disarmed before anything is checked, so that a fault not yet reached cannot strike while
        // the snapshot is taken.
        base::SetRecordFileFault(0);
        if (read) break;
        failures++;
        EXPECT_EQ(drawing_test::TakeSnapshot(), before) << "write " << k;
        EXPECT_EQ(drawing::CurrentObjectColour(), 9);
    }
    EXPECT_TRUE(read);
    // Guards against a test that proves nothing: were the faults not reaching the files, the first
    // round would succeed with no failures.
    EXPECT_GE(failures, 3);
    // A circle comes in as two objects, its outline and its centre point, and a text as one, so
    // six pairs give 6 * 3 = 18. More would mean that a failed round left objects behind.
    EXPECT_EQ(drawing::ObjectCount(), before.count + 18);
}

}  // namespace
