// The drawing file reader: renumbering, texts, references, frames and view
// records; malformed, truncated and failing reads that leave the drawing
// as it was; the example drawings.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "base/record_file.h"
#include "drawing/drawing_file.h"
#include "drawing_test.h"

namespace {

using drawing_test::DrawingTest;

// Lets a test spell out a drawing file as lines of text and read it through the real reader. Each
// read overwrites T.SGA in the temporary directory, so one test can try many variants in turn, and
// the objects join whatever the test has already put in the drawing.
class DrawingFile : public DrawingTest {
protected:
    // Writes the lines (UTF-8, sent as code page 866 with CR LF) and reads them.
    bool Read(const std::vector<std::string>& lines, std::string& title) {
        // Every line gets its CR LF, the last one too, so a file cut after n lines lacks line n +
        // 1 altogether instead of holding a part of it.
        std::string text;
        for (const std::string& line : lines) text += base::cp866(line) + "\r\n";
        return ReadText(text, title);
    }
    bool ReadText(const std::string& text, std::string& title) {
        {
            // The stream has a block of its own because its destructor flushes and closes the
            // file; still open, it could leave the reader below an empty or short file. Binary
            // mode keeps the CR LF pairs as given.
            std::ofstream out("T.SGA", std::ios::binary);
            out << text;
        }
        std::FILE* f = std::fopen("T.SGA", "rb");
        // The name goes in beside the open handle because error messages begin with it, as in
        // "T.SGA, строка 11". Closing the handle stays with the caller, whether the read succeeds
        // or fails.
        bool ok = drawing::ReadDrawingFile(f, "T.SGA", title, applied);
        std::fclose(f);
        return ok;
    }
    // Read does not clear this itself; a test that reads more than once clears it before it checks
    // the records.
    std::vector<drawing::ViewRecord> applied;  // the view records a read hands over
};

// The lines of one object: type, header (status colour level [number
// [frame]]), command and text, references, words, text lines.
std::vector<std::string> Object(int type, const std::string& header,
                                const std::vector<int>& references,
                                const std::vector<std::string>& words,
                                const std::vector<std::string>& texts = {}) {
    // The three counts come from the vectors, so an object made here agrees with itself; a wrong
    // count has to be put in later by replacing a line. A line object with no references or texts
    // takes 3 + 1 + 1 + 6 + 1 = 12 lines.
    std::vector<std::string> lines = {"  " + std::to_string(type), header, "  0 КОМАНДА"};
    lines.push_back("  " + std::to_string(references.size()));
    for (int r : references) lines.push_back("  " + std::to_string(r));
    lines.push_back("  " + std::to_string(words.size()));
    for (const std::string& w : words) lines.push_back("  " + w);
    lines.push_back("  " + std::to_string(texts.size()));
    for (const std::string& t : texts) lines.push_back(t);
    return lines;
}

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A zero where an object type would stand announces a record. The record's first number is its
// kind, here 1 for the version, and the second is the version itself.
const std::vector<std::string> kVersion1 = {"  0", "  1  1  0"};
// Stands in the place of an object type and closes the file; a file that stops without it is
// refused as ending too early.
const std::vector<std::string> kEnd = {" -1"};
const std::vector<std::string> kLineWords = {"0", "0", "0", "10", "0", "0"};

// Ten lines are held, so the file's object 3 becomes 13 and its reference to 2 becomes 12. No
// object 12 exists, yet the read succeeds: a reference is shifted, not looked up. Numbers may have
// gaps, which is why the last number is 13 with only 11 objects.
TEST_F(DrawingFile, NumbersAndReferencesAreShiftedByTheLastObjectNumber) {
    for (int i = 0; i < 10; i++) drawing_test::Line(0, i, 1, i);
    ASSERT_EQ(drawing::LastObjectNumber(), 10);
    std::string title;
    ASSERT_TRUE(
        Read(Join({{"Чертеж"}, kVersion1, Object(2, " 1 15 0 3", {2}, kLineWords), kEnd}), title));
    EXPECT_EQ(base::Utf8FromCp866(title), "Чертеж");
    int p = drawing::LastObjectAddress();
    drawing::ObjectHeader h;
    drawing::ReadHeader(p, h);
    EXPECT_EQ(h.number, 13);
    EXPECT_EQ(h.parameters, 1);
    // References follow the object's own words: 9 header words, then the 6 coordinates of the
    // line, then the first reference.
    EXPECT_EQ(drawing::StoreGetInt(p + 9 + 6), 12);
    EXPECT_EQ(drawing::LastObjectNumber(), 13);
    EXPECT_EQ(drawing::ObjectCount(), 11);
    EXPECT_EQ(errors.count(), 0u);

    drawing::DeleteLast();  // nothing of a read file can be taken back this way
    EXPECT_EQ(errors.last(), "Последний объект уже удален");
}

// The plane stands before the square it names, so its reference can be followed only when the
// figure is built, after the whole file is in. With one object held, plane 1 becomes 2, square 2
// becomes 3, and the reference must move along with them.
TEST_F(DrawingFile, AHatchedPlaneFindsItsBoundaryThroughShiftedReferences) {
    drawing_test::Line(0, 0, 1, 1);  // last number 1: the file's numbers move up by one
    std::vector<std::string> square = {"5",  "0", "0", "0",  "10", "0", "0", "10",
                                       "10", "0", "0", "10", "0",  "0", "0", "0"};
    // Origin, U and V, then sizes 10 by 10, step 3 and angle 0. Three strokes fit across the
    // square, which makes the 6 points expected below.
    std::vector<std::string> plane = {"0", "0", "0",  "1",  "0", "0", "0",
                                      "1", "0", "10", "10", "3", "0"};
    std::string title;
    ASSERT_TRUE(Read(Join({{"План"},
                           kVersion1,
                           Object(6, " 1 7 0 1", {2}, plane),
                           Object(4, " 1 15 0 2", {}, square),
                           kEnd}),
                     title));
    int p = drawing::FindObjectNumber(2);
    ASSERT_GT(p, 0);
    auto segments = drawing_test::ObjectFigure(p);
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].kind, picture::kLinePairs);
    EXPECT_EQ(segments[0].points.size(), 6u);  // strokes at 2, 5 and 8
}

TEST_F(DrawingFile, TextLinesComeBackWithTheirObjects) {
    std::string title;
    std::vector<std::string> corners = {"0", "0", "0", "30", "0", "0", "0", "5", "0", "1"};
    ASSERT_TRUE(Read(Join({{"Тексты"},
                           kVersion1,
                           Object(7, " 1 14 2 1", {}, corners, {"Ось А"}),
                           Object(4, " 2 3 0 2", {}, {"1", "0", "0", "0"}, {"один", " два "}),
                           kEnd}),
                     title));
    // The lines of both objects share one numbering: one from the text object and two from the
    // polyline.
    EXPECT_EQ(drawing::TextLineCount(), 3);
    int text = drawing::FindObjectNumber(1);
    drawing::BuildFigure(text);
    ASSERT_EQ(picture::TextCount(), 1);
    picture::PictureText t;
    picture::GetText(1, t);
    EXPECT_EQ(base::Utf8FromCp866(t.text), "Ось А");
    // The polyline's text line numbers come after its 9 header words and its 4 words (a count and
    // one point), so + 1 picks the second. The blanks around that text must survive, which means
    // that text lines may not be trimmed.
    int other = drawing::FindObjectNumber(2);
    EXPECT_EQ(base::Utf8FromCp866(drawing::TextGet(drawing::StoreGetInt(other + 9 + 4 + 1))),
              " два ");
    int status, type, colour, level;
    drawing::GetObjectFields(other, status, type, colour, level);
    EXPECT_EQ(status, drawing::kStatusHidden);
    EXPECT_EQ(type, drawing::kPolylineType);
    EXPECT_EQ(colour, 3);
    drawing::GetObjectFields(text, status, type, colour, level);
    EXPECT_EQ(level, 2);
}

// Version two adds a frame number to the object header and a frame list after the zero that ends
// the objects: a count, then for each frame its origin, three rows and a line with r1, r2, i1 and
// i2. The first view record follows the list directly; the next has a zero of its own before it.
TEST_F(DrawingFile, FramesAndViewRecordsOfVersionTwo) {
    std::string title;
    std::vector<std::string> lines = Join({
        {"Рамки", "  0", "  1  2  0"},
        Object(1, " 1 15 0 1 2", {}, {"1", "2", "3"}),
        {"  0", "  1",  // end of objects: a view record follows the frames; one frame
         "  5  0  0", "  1  0  0", "  0  1  0", "  0  0  1", "  0.5  2  7  8", "  0  9  4",
         "  1 0 0", "0 0 1", "0 -1 0", "  2.5  2.5  1.3", "  100  -50", "  0", "  2  0  0",
         "  50  5", " -1"},
    });
    ASSERT_TRUE(Read(lines, title));
    ASSERT_EQ(drawing::FrameCount(), 2);  // the world frame and the file's
    drawing::Frame frame;
    ASSERT_TRUE(drawing::GetFrame(2, frame));
    EXPECT_EQ(frame.origin[0], 5);
    EXPECT_EQ(frame.r1, 0.5f);
    EXPECT_EQ(frame.r2, 2);
    EXPECT_EQ(frame.i1, 7);
    EXPECT_EQ(frame.i2, 8);
    EXPECT_EQ(drawing::CurrentFrame(), 3);  // frame 2 of the file after one frame held
    EXPECT_EQ(drawing::StoreGetInt(drawing::LastObjectAddress() + 8), 3);

    ASSERT_EQ(applied.size(), 2u);  // the version record served the reading
    EXPECT_EQ(applied[0].kind, 0);
    EXPECT_EQ(applied[0].rows[1][2], 1);
    EXPECT_EQ(applied[0].scaleX, 2.5);
    EXPECT_EQ(applied[0].panY, -50);
    EXPECT_EQ(applied[1].kind, 2);
    EXPECT_EQ(applied[1].gridStep, 50);
    EXPECT_EQ(applied[1].cursorStep, 5);
    // Colour 9 and level 4 come from "0  9  4", the opening line of the kind 0 record. The kind 2
    // record after it has zeros in those places and must not reset them.
    EXPECT_EQ(drawing::CurrentObjectColour(), 9);
    EXPECT_EQ(drawing::CurrentObjectLevel(), 4);
}

// Without a version record the file counts as version zero, and its headers end after the level.
// Two objects are held, so places 1 and 2 become numbers 3 and 4, and the reference to 1 becomes
// 3.
TEST_F(DrawingFile, VersionZeroNumbersObjectsByTheirPlaceInTheFile) {
    drawing_test::Line(0, 0, 1, 1);
    drawing_test::Line(0, 0, 2, 2);
    std::string title;
    ASSERT_TRUE(Read(Join({{"Старый"},
                           Object(2, " 1 15 0", {}, kLineWords),
                           Object(2, " 1 15 0", {1}, kLineWords),
                           kEnd}),
                     title));
    int second = drawing::FindObjectNumber(4);
    ASSERT_GT(second, 0);
    EXPECT_EQ(drawing::StoreGetInt(second + 9 + 6), 3);  // the file's first object
    EXPECT_GT(drawing::FindObjectNumber(3), 0);
}

TEST_F(DrawingFile, AFileWithoutObjectsKeepsTheDrawing) {
    drawing_test::Line(0, 0, 1, 1);
    drawing_test::Snapshot before = drawing_test::TakeSnapshot();
    std::string title;
    ASSERT_TRUE(Read({"Пусто", " -1"}, title));
    EXPECT_EQ(base::Utf8FromCp866(title), "Пусто");
    drawing_test::Snapshot after = drawing_test::TakeSnapshot();
    // Count and words are compared one by one because the snapshots as a whole differ: even a read
    // that brings no objects sets the last type to 0.
    EXPECT_EQ(after.count, before.count);
    EXPECT_EQ(after.words, before.words);
    EXPECT_EQ(after.lastType, 0);
}

// A malformed file is refused whole: the message names the file and line,
// and the drawing, the title and the views stay as they were.
TEST_F(DrawingFile, MalformedAndTruncatedFilesChangeNothing) {
    // The cases below count on this layout: title 1, version 2 to 3, line object 4 to 15, text
    // object 16 to 33, view record 34 to 40, end mark 41. A line added or removed here shifts the
    // numbers in their messages.
    const std::vector<std::string> good = Join(
        {{"Т"},
         kVersion1,
         Object(2, " 1 15 0 1", {}, kLineWords),
         Object(7, " 1 15 0 2", {1}, {"0", "0", "0", "1", "0", "0", "0", "1", "0", "0"}, {"текст"}),
         {"  0", "  0  9  4", "1 0 0", "0 1 0", "0 0 1", "1 1 1", "0 0"},
         kEnd});
    // Lines count from 1, as in the messages. Each call changes a fresh copy, so the damage of one
    // case does not reach the next.
    auto with = [&](size_t line, const std::string& replacement) {
        std::vector<std::string> lines = good;
        lines[line - 1] = replacement;
        return lines;
    };
    auto cut = [&](size_t lines) {
        return std::vector<std::string>(good.begin(), good.begin() + lines);
    };
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        const char* message;
    } cases[] = {
        {"letters for a word", with(11, "  1O"), "T.SGA, строка 11: неверное число"},
        {"nan", with(12, "  nan"), "T.SGA, строка 12: неверное число"},
        {"inf", with(13, "  -inf"), "T.SGA, строка 13: неверное число"},
        {"a real for a count", with(8, "  6.0"), "T.SGA, строка 8: неверное число"},
        {"a float out of range", with(9, "  1e39"), "T.SGA, строка 9: неверное число"},
        {"type 64", with(4, "  64"), "T.SGA, строка 4: неверный тип объекта"},
        {"colour 64", with(5, " 1 64 0 1"), "T.SGA, строка 5: неверный цвет"},
        {"level 256", with(5, " 1 15 256 1"), "T.SGA, строка 5: неверный слой"},
        {"status 4", with(5, " 4 15 0 1"), "T.SGA, строка 5: неверное состояние"},
        {"256 references", with(7, "  256"), "T.SGA, строка 7: неверное число ссылок"},
        {"negative words", with(8, "  -6"), "T.SGA, строка 8: неверное число слов"},
        {"zero scale", with(39, "0 1 1"), "T.SGA, строка 35: неверный масштаб вида"},
        {"cut in the words", cut(12), "T.SGA, строка 13: неожиданный конец файла"},
        {"cut before a text line", cut(32), "T.SGA, строка 33: неожиданный конец файла"},
        {"cut in a view record", cut(37), "T.SGA, строка 38: неожиданный конец файла"},
        {"no end mark", cut(40), "T.SGA, строка 41: неожиданный конец файла"},
        {"nothing but a title", cut(1), "T.SGA, строка 2: неожиданный конец файла"},
    };
    std::string title;
    // Reading the undamaged file first proves that each refusal below comes from its one change.
    // The drawing is then started afresh, without the objects this read brought in.
    ASSERT_TRUE(Read(good, title)) << errors.last();  // the file as it should be reads
    drawing::InitDrawing();
    drawing_test::Line(0, 0, 1, 1);
    drawing::SetCurrentObjectColour(5);
    drawing_test::Snapshot before = drawing_test::TakeSnapshot();
    // This title and colour 5 differ from what the file carries, "Т" and 9, so a value taken over
    // before the file is found bad would show.
    title = "before";
    applied.clear();
    for (const Case& c : cases) {
        errors.clear();
        EXPECT_FALSE(Read(c.lines, title)) << c.name;
        // The recorded message starts with a blank that the table leaves out.
        EXPECT_EQ(errors.last(), std::string(" ") + c.message) << c.name;
        EXPECT_EQ(drawing_test::TakeSnapshot(), before) << c.name;
        EXPECT_EQ(title, "before") << c.name;
        EXPECT_EQ(drawing::CurrentObjectColour(), 5) << c.name;
    }
    // Nothing clears the records inside the loop, so this one check covers all the cases.
    EXPECT_TRUE(applied.empty());
}

// Every write of MAS.TMP and TXT.TMP that taking a file over makes is
// failed in turn; each failure leaves the drawing as it was, until the
// file goes in whole.
TEST_F(DrawingFile, AFailingOverflowFileInTheMiddleOfATakeOverLeavesTheDrawing) {
    drawing::SetMemoryBlockLimit(1);
    // A drawing that already reaches into both files.
    std::vector<std::array<float, 2>> points;
    // The polyline takes 9 + 1 + 3 * 1790 = 5380 words, and the texts below 40 * 210 = 8400
    // characters. The asserts after them confirm that both files are in use; otherwise the test
    // would not reach the writes it means to fail.
    for (int i = 0; i < 1790; i++) points.push_back({static_cast<float>(i), 0});
    drawing_test::Polyline(points);
    const float p0[3] = {0, 0, 0}, p1[3] = {1, 0, 0}, p2[3] = {0, 1, 0};
    for (int i = 0; i < 40; i++) {
        drawing::NewTextObject(std::string(210, 'a' + i % 26), p0, p1, p2, 0);
        ASSERT_TRUE(drawing::FinishObject(drawing::kTextType));
    }
    ASSERT_TRUE(drawing::StoreFileOpen());
    ASSERT_TRUE(drawing::TextFileOpen());
    // Written out before the faults begin, so that pages the old drawing still has pending do not
    // use up the first ones.
    ASSERT_TRUE(drawing::FlushDrawingFiles());
    drawing_test::Snapshot before = drawing_test::TakeSnapshot();

    std::vector<std::string> arc = {"0", "0", "0",  "1", "0", "0", "0",
                                    "1", "0", "20", "0", "3", "12"};
    std::vector<std::string> lines = {"Большой", "  0", "  1  1  0"};
    // Objects 3 and 6 are texts and the others arcs, so the read adds to the store and to the text
    // lines. The last one has to be a text for the final check.
    for (int i = 1; i <= 6; i++) {
        auto o = i % 3 == 0 ? Object(7, " 1 15 0 " + std::to_string(i), {},
                                     {"0", "0", "0", "1", "0", "0", "0", "1", "0", "0"},
                                     {std::string(120, 'x')})
                            : Object(3, " 1 15 0 " + std::to_string(i), {}, arc);
        lines.insert(lines.end(), o.begin(), o.end());
    }
    lines.push_back(" -1");
    int failures = 0;
    bool read = false;
    std::string title;
    // Raising k moves the failure one write further on. Once k is past the last write nothing
    // fails and the read succeeds; the limit of 1000 ends the loop if that never happens.
    for (long k = 1; k < 1000 && !read; k++) {
        base::SetRecordFileFault(k);
        read = Read(lines, title);
        // Switched off before the snapshot, which goes through the whole store and all texts and
        // may need the files itself.
        base::SetRecordFileFault(0);
        if (read) break;
        failures++;
        EXPECT_EQ(drawing_test::TakeSnapshot(), before) << "write " << k;
    }
    EXPECT_TRUE(read);
    EXPECT_GE(failures, 3);  // the page write-backs of both files and the flushes
    EXPECT_EQ(drawing::ObjectCount(), before.count + 6);
    EXPECT_EQ(drawing::TextGet(drawing::TextLineCount()), std::string(120, 'x'));
}

TEST_F(DrawingFile, TheExampleDrawingsRead) {
    struct Case {
        const char* file;
        int minimumObjects;
        std::vector<int> types;  // types the drawing must hold
    } cases[] = {
        {"PLAN.SGA", 20, {2, 3, 4, 6, 7}},
        {"ROOF.SGA", 8, {4, 5, 7}},
    };
    for (const Case& c : cases) {
        // Empties the drawing, so that the minimum count and the types are checked against one
        // file alone.
        drawing::InitDrawing();
        std::string path = std::string(PELORA_SOURCE_DIR) + "/examples/" + c.file;
        std::FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr) << path;
        std::string title;
        std::vector<drawing::ViewRecord> views;
        bool ok = drawing::ReadDrawingFile(f, c.file, title, views);
        std::fclose(f);
        ASSERT_TRUE(ok) << errors.last();
        EXPECT_GE(drawing::ObjectCount(), c.minimumObjects) << c.file;
        std::vector<int> seen;
        int p = 0;
        // The figure is built for each object whatever its status, hidden ones included. An object
        // that yields only a text passes too, since text objects have no segments.
        for (bool valid = drawing::FirstObject(p); valid; valid = drawing::NextObject(p)) {
            int status, type, colour, level;
            drawing::GetObjectFields(p, status, type, colour, level);
            seen.push_back(type);
            drawing::BuildFigure(p);
            EXPECT_TRUE(picture::SegCount() > 0 || picture::TextCount() > 0)
                << c.file << " object " << drawing::StoreGetInt(p + 4) << " draws nothing";
        }
        for (int type : c.types)
            EXPECT_NE(std::find(seen.begin(), seen.end(), type), seen.end())
                << c.file << " has no object of type " << type;
        EXPECT_EQ(errors.count(), 0u) << errors.last();
    }
}

}  // namespace
