// A fresh drawing for each test: a temporary working directory (MAS.TMP,
// TXT.TMP and BUF.TMP go there), the recording device with the plan view
// (model point (x, y) at pixel (500 + x, 300 - y)), the error channel
// recorded; and readers of the figure the picture buffer holds.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "../picture/recording_device.h"
#include "../support/error_recorder.h"
#include "base/record_file.h"
#include "console/console.h"
#include "drawing/drawing.h"
#include "drawing/spline.h"
#include "picture/output.h"
#include "picture/picture.h"

namespace drawing_test {

class DrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedHost_ = picture::InstalledPictureHost();
        picture::SetSink(picture::kScreenSink);
        const double identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        picture::SetProjection(identity);
        picture::ClearPictureError();
        drawing::InitDrawing();
        errors.clear();
    }
    void TearDown() override {
        drawing::FreeDrawing();
        picture::FreePictureBuffer();
        picture::ClearPictureError();
        base::SetRecordFileFault(0);
        picture::InstallPictureHost(savedHost_);
    }
    picture::PictureHost savedHost_;
    testsupport::TempDirectory dir;
    testing_device::RecordingDevice device;
    testsupport::ErrorRecorder errors;
};

using Point = std::array<float, 3>;

struct Segment {
    int kind = 0;  // picture::kPolyline, kLinePairs, ...
    std::vector<Point> points;
};

// The segments of the figure in the picture buffer.
inline std::vector<Segment> FigureSegments() {
    std::vector<Segment> out;
    for (int i = 1; i <= picture::SegCount(); i++) {
        int start, last, kind, colour;
        picture::GetSegment(i, start, last, kind, colour);
        Segment s;
        s.kind = start < 0 ? picture::kLinePairs : kind;
        for (int j = std::abs(start); j <= last; j++) {
            Point p;
            picture::BUF_GET(j, p[0], p[1], p[2]);
            s.points.push_back(p);
        }
        out.push_back(s);
    }
    return out;
}

inline std::vector<Segment> ObjectFigure(int address) {
    drawing::BuildFigure(address);
    return FigureSegments();
}

// A polyline object through the points (z = 0), finished.
inline int Polyline(const std::vector<std::array<float, 2>>& points, bool pairs = false) {
    std::vector<float> x, y, z;
    for (const auto& p : points) {
        x.push_back(p[0]);
        y.push_back(p[1]);
        z.push_back(0);
    }
    int n = static_cast<int>(points.size());
    int p = drawing::NewPolylineObject(pairs ? -n : n, x.data(), y.data(), z.data());
    drawing::FinishObject(drawing::kPolylineType);
    return p;
}

// A line object, finished.
inline int Line(float x1, float y1, float x2, float y2) {
    drawing::StackPush3(x1, y1, 0);
    drawing::StackPush3(x2, y2, 0);
    int p = drawing::NewLineObject();
    drawing::FinishObject(drawing::kLineType);
    return p;
}

// An arc of n points about (cx, cy) in the XY plane, finished.
inline int Arc(float cx, float cy, float r, float a0, float a1, int n) {
    drawing::StackPush3(cx, cy, 0);
    drawing::StackPush3(1, 0, 0);
    drawing::StackPush3(0, 1, 0);
    drawing::StackPush3(r, a0, a1);
    drawing::StackPush(static_cast<float>(n));
    int p = drawing::NewArcObject();
    drawing::FinishObject(drawing::kArcType);
    return p;
}

// A drawing's whole state, to prove that a failed operation changed nothing.
struct Snapshot {
    int end, count, lastNumber, last, previous, lastType, frames, currentFrame;
    std::vector<float> words;
    std::vector<std::string> texts;
    bool operator==(const Snapshot&) const = default;
};

inline Snapshot TakeSnapshot() {
    Snapshot s{drawing::StoreEnd(),
               drawing::ObjectCount(),
               drawing::LastObjectNumber(),
               drawing::LastObjectAddress(),
               drawing::PreviousObjectAddress(),
               drawing::LastObjectType(),
               drawing::FrameCount(),
               drawing::CurrentFrame(),
               {},
               {}};
    for (int a = 0; a < s.end; a++) s.words.push_back(drawing::StoreGet(a));
    for (int n = 1; n <= drawing::TextLineCount(); n++) s.texts.push_back(drawing::TextGet(n));
    return s;
}

}  // namespace drawing_test
