// The plotter (UGF), coordinate (GEO) and SGB readers: pen runs into
// points, lines and polylines in their colours, long runs split and joined,
// the last run without an end mark; SGB records of every kind, quoted texts,
// hidden objects and the kinds that end a list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import_test.h"

namespace {

using drawing_test::Point;
using import_test::DrawingObjects;
using import_test::ExpectPoint;
using import_test::Lines;
using import_test::Object;

class PlotFiles : public drawing_test::DrawingTest {};
class SgbFiles : public drawing_test::DrawingTest {};

struct Made {
    int type, colour, points;
};

void ExpectObjects(const std::vector<Made>& expected, const std::string& what) {
    std::vector<Object> objects = DrawingObjects();
    // Fatal, because the loop indexes objects by the expected count; it leaves only this function,
    // and the caller goes on.
    ASSERT_EQ(objects.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); i++) {
        EXPECT_EQ(objects[i].type, expected[i].type) << what << " object " << i;
        EXPECT_EQ(objects[i].colour, expected[i].colour) << what << " object " << i;
        EXPECT_EQ(static_cast<int>(objects[i].points.size()), expected[i].points)
            << what << " object " << i;
    }
}

constexpr int kPoint = drawing::kPointType, kLine = drawing::kLineType,
              kPolyline = drawing::kPolylineType;

TEST_F(PlotFiles, PenRunsBecomePointsLinesAndPolylines) {
    struct Case {
        const char* what;
        importer::StopAnswer unused;
        bool geo;
        std::vector<std::string> lines;
        std::vector<Made> made;
    };
    // In GEO a pen above 0 starts a run in its colour and 0 continues it, so "1 1 0 4" followed by
    // pen 5 stays a single point. In UGF the first data line decides: a pen above 0 there means
    // that such pens move and 0 draws, while a 0 there means that 0 moves and pens above 0 draw.
    // So in "0 0 0", "1 0 7", "1 1 7" the starting point joins the run of colour 7, which gives
    // three points.
    const std::vector<Case> cases = {
        {"GEO: a run of three points in colour 3",
         nullptr,
         true,
         {"     X     Y    Z  PenNo", "0.000 0.000 0.000 3", "10.000 0.000 0.000 0",
          "10.000 10.000 0.000 0", " 0 0 0 -1"},
         {{kPolyline, 3, 3}}},
        {"GEO: runs of one and two points",
         nullptr,
         true,
         {"title", "1 1 0 4", "2 2 0 5", "3 3 0 0", " 0 0 0 -1"},
         {{kPoint, 4, 1}, {kLine, 5, 2}}},
        {"GEO: the last run without the end mark",
         nullptr,
         true,
         {"title", "1 1 0 4", "2 2 0 0", "", "3 3 0 0"},
         {{kPolyline, 4, 3}}},
        {"UGF of the program: pen 2 moves and selects, pen 0 draws",
         nullptr,
         false,
         {"     X     Y  PenNo", " 0.00  0.00 2", " 1.00  0.00 0", " 1.00  1.00 0", " 5.00  5.00 2",
          " 6.00  5.00 0", " 0.00  0.00 -1"},
         {{kPolyline, 2, 3}, {kLine, 2, 2}}},
        {"UGF: pen 0 on the first line moves, pens above 0 draw in their colour",
         nullptr,
         false,
         {"title", "0 0 0", "1 0 7", "1 1 7", "4 4 0", "5 4 9", "0 0 -1"},
         {{kPolyline, 7, 3}, {kLine, 9, 2}}},
        {"UGF: a title alone", nullptr, false, {"title"}, {}},
    };
    for (const Case& k : cases) {
        // Starts each case with an empty drawing, since ExpectObjects compares the whole of it.
        drawing::InitDrawing();
        ASSERT_TRUE(import_test::ReadText(k.geo ? importer::ReadGeoFile : importer::ReadUgfFile,
                                          k.geo ? "T.GEO" : "T.UGF", Lines(k.lines)))
            << k.what;
        ExpectObjects(k.made, k.what);
        EXPECT_EQ(drawing::CurrentObjectColour(), 15) << k.what;
    }
    EXPECT_EQ(errors.count(), 0u) << errors.last();
}

TEST_F(PlotFiles, LongRunsAreSplitIntoJoinedPolylines) {
    for (bool geo : {false, true}) {
        drawing::InitDrawing();
        std::vector<std::string> lines = {"title"};
        for (int i = 0; i < 4000; i++) {
            std::string pen = i == 0 ? "3" : "0";
            lines.push_back(std::to_string(i) + " " + std::to_string(i % 7) + (geo ? " 1 " : " ") +
                            pen);
        }
        lines.push_back(geo ? "0 0 0 -1" : "0 0 -1");
        ASSERT_TRUE(import_test::ReadText(geo ? importer::ReadGeoFile : importer::ReadUgfFile,
                                          "LONG", Lines(lines)));
        // 1999 + 1999 + 4 = 4002 points come from 4000, because the two joints are stored twice:
        // the pieces are points 0 to 1998, 1998 to 3996 and 3996 to 3999.
        ExpectObjects({{kPolyline, 3, 1999}, {kPolyline, 3, 1999}, {kPolyline, 3, 4}},
                      geo ? "GEO" : "UGF");
        std::vector<Object> objects = DrawingObjects();
        for (size_t i = 1; i < objects.size(); i++)
            ExpectPoint(objects[i], 0, objects[i - 1].points.back(), "joined");
        // Index -1 means the last point. UGF has no z, so it is 0 there.
        ExpectPoint(objects.back(), -1, {3999, 3999 % 7, geo ? 1.0f : 0.0f}, "last");
    }
}

// Joins the lines and encodes them in code page 866, so the Cyrillic literals reach the reader as
// bytes of that code page.
bool ReadSgb(const std::vector<std::string>& lines) {
    return import_test::ReadText(importer::ReadSgbFile, "T.SGB", base::cp866(Lines(lines)));
}

// Each record gives kind, status (1 shown, 2 hidden), level, colour and its data, one value a
// line. Eight records stand before the kind 0 that ends the list, but kind 6 makes no object, so
// seven are expected and the two texts are o[5] and o[6].
TEST_F(SgbFiles, RecordsOfEveryKind) {
    ASSERT_TRUE(ReadSgb({
        "1", "1", "2", "4", "1.5", "2.5",                       // point, level 2, colour 4
        "2", "1", "0", "5", "0", "0", "3", "4",                 // line
        "3", "2", "3", "6", "10", "10", "2", "0", "1.5707963",  // hidden arc
        "4", "1", "0", "7", "3", "0", "0", "1", "0", "1", "1",  // polyline
        "8", "1", "0", "8", "4", "0", "0", "1", "0", "2", "0", "3",
        "0",                                                               // line pairs
        "6", "1", "0", "9", "42",                                          // no object
        "5", "1", "0", "11", "1", "2", "0", "1", "0.5", "9", "\"Ось А\"",  // quoted text
        "5", "1", "0", "11", "1", "2", "1", "0", "0.5", "9", "Ось \"Б\"",  // text as it
                                                                           // stands
        "0", "1", "99",                                                    // the end, then nothing
    }));
    std::vector<Object> o = DrawingObjects();
    ASSERT_EQ(o.size(), 7u);
    EXPECT_EQ(o[0].level, 2);
    EXPECT_EQ(o[0].colour, 4);
    ExpectPoint(o[0], 0, {1.5f, 2.5f, 0}, "point");
    ExpectPoint(o[1], 1, {3, 4, 0}, "line");
    EXPECT_EQ(o[2].type, drawing::kArcType);
    EXPECT_EQ(o[2].status, drawing::kStatusHidden);
    EXPECT_EQ(o[2].colour, 6);
    EXPECT_EQ(o[2].level, 3);
    // Centre (10, 10), radius 2, from 0 to a quarter turn: the end is (10, 10 + 2).
    ExpectPoint(o[2], -1, {10, 12, 0}, "arc");
    EXPECT_EQ(o[3].points.size(), 3u);
    EXPECT_EQ(o[3].status, drawing::kStatusShown);
    // Line pairs: one segment of pairs in the figure.
    drawing::BuildFigure(drawing::FindObjectNumber(5));
    ASSERT_EQ(drawing_test::FigureSegments().size(), 1u);
    EXPECT_EQ(drawing_test::FigureSegments()[0].kind, picture::kLinePairs);
    EXPECT_EQ(o[5].text, "Ось А");
    // The closing quote goes although the line does not begin with one; the quote inside stays.
    EXPECT_EQ(o[6].text, "Ось \"Б");
    // Size 0.5: 3.5 high, 9 wide; along x, and along y with up to -x.
    EXPECT_TRUE(import_test::Near(o[5].corners[1], {10, 2, 0}));
    // Both texts start at (1, 2). Here the upper side is at 2 + 3.5 = 5.5; the turned text reaches
    // 2 + 9 = 11 along y and 1 - 3.5 = -2.5 on its upper side.
    EXPECT_TRUE(import_test::Near(o[5].corners[2], {1, 5.5f, 0}));
    EXPECT_TRUE(import_test::Near(o[6].corners[1], {1, 11, 0}));
    EXPECT_TRUE(import_test::Near(o[6].corners[2], {-2.5f, 2, 0}));
    // Object numbers start at 1, so 6 is o[5], the first text.
    int p = drawing::FindObjectNumber(6);
    EXPECT_EQ(drawing::StoreGetInt(p + drawing::kHeaderWords + 9), 15);  // the text style
    EXPECT_EQ(drawing::CurrentObjectColour(), 15);
    EXPECT_EQ(drawing::CurrentObjectLevel(), 0);
}

TEST_F(SgbFiles, KindsThatEndTheList) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        int objects;
    };
    // These are normal ends of the list, so the read succeeds and keeps the objects before them.
    // What follows the ending kind is not taken in: the point after kind 0 makes no object, and
    // the x after the unknown kind 9 is not reported as a bad number. Empty lines at the end of
    // the file do not count as a broken record.
    const std::vector<Case> cases = {
        {"kind 0 first", {"0", "1", "1", "0", "4", "1", "2"}, 0},
        {"kind 20 after its header",
         {"20", "a", "b", "c", "1", "0", "4", "1", "1", "0", "4", "1", "2"},
         0},
        {"an unknown kind after its header",
         {"1", "1", "0", "4", "1", "2", "9", "1", "0", "4", "x"},
         1},
        {"the end of the file after a record", {"1", "1", "0", "4", "1", "2", "", ""}, 1},
    };
    for (const Case& k : cases) {
        drawing::InitDrawing();
        ASSERT_TRUE(ReadSgb(k.lines)) << k.what;
        EXPECT_EQ(drawing::ObjectCount(), k.objects) << k.what;
    }
    EXPECT_EQ(errors.count(), 0u) << errors.last();
}

}  // namespace
