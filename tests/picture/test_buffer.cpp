// The picture buffer: overflow files, impossible indices, texts, arcs, arrows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "picture/picture.h"
#include "recording_device.h"
#include "support/error_recorder.h"
#include "support/notice_recorder.h"
#include "support/run_files.h"

namespace {

using testing_device::RecordingDevice;
using testing_device::TempDirectory;

class PictureBuffer : public ::testing::Test {
protected:
    void SetUp() override { picture::ClearPictureError(); }
    // Frees the buffer while the directory, the device and the error recorder still exist, since
    // gtest destroys the fixture's members after this call.
    void TearDown() override {
        picture::FreePictureBuffer();
        picture::ClearPictureError();
    }
    // Declared first and so destroyed last: the other members never outlive the working directory.
    TempDirectory dir;
    RecordingDevice device;
    testsupport::ErrorRecorder errors;
};

// A missing file gives an empty vector, and up to three odd bytes at the end are dropped. Callers
// check the size before they index.
std::vector<float> FileFloats(const char* name) {
    std::ifstream in(name, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> out(bytes.size() / 4);
    std::memcpy(out.data(), bytes.data(), out.size() * 4);
    return out;
}

// Point i is (base + i, 2i, -i), so a value read back tells which point it came from. This adds
// one segment only; the caller brackets it with ResetFigure and EndFigure.
void PolylineOf(int points, float base) {
    picture::BeginSegment(picture::kPolyline);
    for (int i = 1; i <= points; i++) picture::AddPoint(base + i, 2.0f * i, -1.0f * i);
}

TEST_F(PictureBuffer, PointsBeyondMemoryGoToTheFileAndReadBack) {
    testsupport::NoticeRecorder notices;
    picture::ResetFigure();
    // Memory holds 2000 points, so this is the smallest figure that needs the file.
    PolylineOf(2001, 0);
    picture::EndFigure();
    EXPECT_TRUE(picture::PointFileOpen());
    // The notice before the file is made, held for half a second.
    ASSERT_EQ(notices.count(), 1u);
    EXPECT_EQ(notices.notices()[0].text, "BUF_PUT-Открытие файла");
    EXPECT_EQ(notices.notices()[0].holdMs, 500);

    // The file is read through a stream of its own, so buffered points must be written out first.
    picture::FlushPictureFiles();
    std::vector<float> f = FileFloats(testsupport::RunFile("BUF.TMP").c_str());
    ASSERT_GE(f.size(), 7u);
    EXPECT_EQ(f[4], 2001.0f);  // records 4, 5, 6 hold point 2001
    EXPECT_EQ(f[5], 4002.0f);
    EXPECT_EQ(f[6], -2001.0f);

    int start = 0, last = 0, kind = 0, colour = 0;
    picture::GetSegment(1, start, last, kind, colour);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(last, 2001);
    float x = 0, y = 0, z = 0;
    picture::BUF_GET(2001, x, y, z);
    EXPECT_EQ(x, 2001.0f);

    // A later, larger figure reuses the open file without a second notice.
    picture::ResetFigure();
    PolylineOf(2500, 100);
    picture::EndFigure();
    // Point 2400 lies in the file, and base 100 makes its x 2500. A value left from the first
    // figure could not match, since that one ended at point 2001.
    picture::BUF_GET(2400, x, y, z);
    EXPECT_EQ(x, 2500.0f);
    EXPECT_EQ(notices.count(), 1u);
    EXPECT_FALSE(picture::PictureFailed());
}

TEST_F(PictureBuffer, TheEndMarkerOfTwoHundredSegmentsOpensTheSegmentFile) {
    picture::ResetFigure();
    // 199 segments and the end marker fill the 200 entries kept in memory exactly, so no file is
    // needed.
    for (int s = 0; s < 199; s++) PolylineOf(2, 0);
    picture::EndFigure();
    EXPECT_FALSE(picture::SegmentFileOpen());

    picture::ResetFigure();
    for (int s = 0; s < 200; s++) PolylineOf(2, static_cast<float>(s));
    picture::BeginSegment(picture::kLinePairs);  // stored with a negative start
    picture::AddPoint(1, 1, 1);
    picture::AddPoint(2, 2, 2);
    picture::AddPoint(3, 3, 3);
    picture::EndFigure();
    EXPECT_TRUE(picture::SegmentFileOpen());
    int start = 0, last = 0, kind = 0, colour = 0;
    // Each polyline has two points, so segment 200 starts at 2 * 199 + 1 = 399. It ends at 400
    // although the next start is stored as -401.
    picture::GetSegment(200, start, last, kind, colour);
    EXPECT_EQ(start, 399);
    EXPECT_EQ(last, 400);
    // The sign of the start is handed back as stored, while last is a plain point number: 401 + 3
    // - 1 = 403.
    picture::GetSegment(201, start, last, kind, colour);
    EXPECT_EQ(start, -401);
    EXPECT_EQ(last, 403);
    EXPECT_EQ(kind, picture::kLinePairs);
}

TEST_F(PictureBuffer, AFailingTemporaryFileIsReportedOnceAndCutsTheFigureShort) {
    // Must come before point 2001, which is the first to ask for the file.
    testsupport::BlockRunFile("BUF.TMP");
    picture::ResetFigure();
    // 100 points do not fit in memory. They are dropped under a single report, and the segment is
    // closed at the last point that was kept.
    PolylineOf(2100, 0);
    picture::EndFigure();
    EXPECT_TRUE(picture::PictureFailed());
    EXPECT_FALSE(picture::PointFileOpen());
    EXPECT_EQ(picture::BufCount(), 2000);
    ASSERT_EQ(errors.count(), 1u);  // reported once
    EXPECT_EQ(errors.last(), "BUF_PUT-Открытие файла BUF.TMP");
    EXPECT_EQ(device.rec.keyReads, 0);  // the buffer itself never waits for a key
    int start = 0, last = 0, kind = 0, colour = 0;
    picture::GetSegment(1, start, last, kind, colour);
    EXPECT_EQ(last, 2000);
}

TEST_F(PictureBuffer, ImpossibleIndicesAreReportedNotObeyed) {
    picture::ResetFigure();
    PolylineOf(3, 0);
    picture::EndFigure();
    float x = 7, y = 8, z = 9;
    // The outputs hold known values beforehand, so an index that is refused can be seen to leave
    // them alone.
    picture::BUF_GET(-1, x, y, z);
    EXPECT_EQ(x, 7);
    EXPECT_TRUE(picture::PictureFailed());
    // Cleared between the cases, so that each one has to raise the failure itself.
    picture::ClearPictureError();

    int start = 5, last = 6, kind = 7, colour = 8;
    picture::GetSegment(2, start, last, kind, colour);  // only one segment
    EXPECT_EQ(start, 5);
    EXPECT_EQ(last, 6);
    EXPECT_TRUE(picture::PictureFailed());
    picture::ClearPictureError();

    // A point past memory that was never written (no file): outputs unchanged.
    picture::BUF_GET(2500, x, y, z);
    EXPECT_EQ(x, 7);
    EXPECT_TRUE(std::filesystem::exists("BUF.ZBF"));
    EXPECT_EQ(errors.last(), "BUF_GET-Файл не открыт 2500");
}

TEST_F(PictureBuffer, TextsStopAtOneHundredTwentyFourAndTheLastIsOverwritten) {
    picture::ResetFigure();
    const float p0[3] = {0, 0, 0}, p1[3] = {1, 0, 0}, p2[3] = {0, 1, 0};
    // Texts 125 to 130 each replace slot 124, so the count stops there and T130 is what remains.
    for (int i = 1; i <= 130; i++) picture::AddText("T" + std::to_string(i), p0, p1, p2, 0);
    EXPECT_EQ(picture::TextCount(), 124);
    picture::PictureText t;
    picture::GetText(123, t);
    EXPECT_EQ(t.text, "T123");
    picture::GetText(124, t);
    EXPECT_EQ(t.text, "T130");
    // Goes into slot 124 as well: the text is cut to 120 characters and the style is replaced
    // along with it.
    picture::AddText(std::string(200, 'a'), p0, p1, p2, 1);
    picture::GetText(124, t);
    EXPECT_EQ(t.text.size(), 120u);
    EXPECT_EQ(t.style, 1);
}

TEST_F(PictureBuffer, ArcStepCounts) {
    const float full = static_cast<float>(2 * M_PI);
    struct Case {
        float r, a0, a1, t;
        int n, steps;
    } cases[] = {
        {100, 0, full, 1, 0, 43},       // trunc(628.3 / 16) + 4
        {100, 0, full, 0.01f, 0, 300},  // limited
        {100, full, 0, 1, 0, 43},       // the sweep is taken by magnitude
        {1, 0, 1, 1, 0, 4},
        {100, 0, full, 1, 5, 4},    // n points
        {100, 0, full, 0, 0, 300},  // no tolerance: the finest division
    };
    // A positive n sets the number of points and overrides the tolerance, so 5 points give 4
    // steps. Otherwise the count runs from 4, as for the short arc of radius 1, up to 300.
    for (const Case& c : cases)
        EXPECT_EQ(picture::ArcSteps(c.r, c.a0, c.a1, c.t, c.n), c.steps)
            << c.r << " " << c.t << " " << c.n;

    const float centre[3] = {10, 20, 30}, u[3] = {1, 0, 0}, v[3] = {0, 0, 1};
    picture::ResetFigure();
    // u is X and v is Z, so the circle lies in the plane y = 20. Its 43 steps give 44 points,
    // because the end point is stored although it falls on the start.
    picture::AddArc(centre, u, v, 100, 0, full, 1, 0);
    picture::EndFigure();
    EXPECT_EQ(picture::SegCount(), 1);
    EXPECT_EQ(picture::BufCount(), 44);  // 43 steps
    for (int j = 1; j <= picture::BufCount(); j++) {
        float x, y, z;
        picture::BUF_GET(j, x, y, z);
        EXPECT_NEAR(std::hypot(x - 10, z - 30), 100, 1e-3) << j;
        EXPECT_EQ(y, 20);
    }
    float x, y, z;
    // 11 steps are about 92 degrees, just past v, so x is near 6.35 and z near 129.93. This also
    // fixes the direction of travel, from u towards v.
    picture::BUF_GET(12, x, y, z);  // 11 steps of 2pi/43 from the start
    EXPECT_NEAR(x, 10 + 100 * std::cos(11 * 2 * M_PI / 43), 1e-3);
    EXPECT_NEAR(z, 30 + 100 * std::sin(11 * 2 * M_PI / 43), 1e-3);
}

TEST_F(PictureBuffer, ArrowsHaveAShaftAndAHeadInTwoPlanes) {
    struct Case {
        float b[3];
        float e1[3];  // the first head plane's direction
    } cases[] = {
        {{8, 0, 0}, {0, 0, 1}},   // along X: e1 = d x Y = (0, 0, 1)
        {{0, 8, 0}, {0, 0, 1}},   // along Y: d x Y is zero, e1 := (0, 0, 1)
        {{0, 0, 8}, {-1, 0, 0}},  // along Z
    };
    const float a[3] = {0, 0, 0};
    // Each arrow has length 8. Its 8 points are 2 for the shaft and 3 for each of the two heads,
    // so points 3 to 5 are the first head: side, tip, side.
    for (const Case& c : cases) {
        picture::ResetFigure();
        picture::AddArrow(a, c.b);
        picture::EndFigure();
        ASSERT_EQ(picture::SegCount(), 3);
        ASSERT_EQ(picture::BufCount(), 8);
        float q[3], p[3];
        // For the arrow along X the base is (6, 0, 0), and points 3 and 5 are (6, 0, 0.5) and (6,
        // 0, -0.5).
        for (int k = 0; k < 3; k++) q[k] = c.b[k] * 0.75f;  // head base at L/4 from the tip
        picture::BUF_GET(3, p[0], p[1], p[2]);              // Q + w*e1, w = L/16 = 0.5
        for (int k = 0; k < 3; k++) EXPECT_NEAR(p[k], q[k] + 0.5f * c.e1[k], 1e-5) << k;
        picture::BUF_GET(4, p[0], p[1], p[2]);  // the tip
        // The tip must equal the given end exactly, while the sides are computed and get a
        // tolerance.
        for (int k = 0; k < 3; k++) EXPECT_EQ(p[k], c.b[k]);
        picture::BUF_GET(5, p[0], p[1], p[2]);  // Q - w*e1
        for (int k = 0; k < 3; k++) EXPECT_NEAR(p[k], q[k] - 0.5f * c.e1[k], 1e-5) << k;
    }
}

}  // namespace
