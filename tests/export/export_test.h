// The export tests' fixture: a fresh working directory, the recording
// device in the plan view (view units are model x and y), the error channel
// recorded, a picture redraw of the test's own, a plotter sink whose pen
// records its calls, and a temporary file read back as text.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../picture/recording_device.h"
#include "../support/error_recorder.h"
#include "console/console.h"
#include "export/plot.h"
#include "picture/output.h"
#include "picture/picture.h"

namespace export_test {

struct PenCall {
    float x, y;
    int pen;
};

inline std::vector<PenCall> penCalls;
inline void RecordPen(float x, float y, int pen) { penCalls.push_back({x, y, pen}); }
// The plotter output with the recording pen, as the printer's sink is the
// plotter output with its own pen.
inline void RecordPlotterFigure(int colour) {
    picture::RenderFigure();
    exporter::PlotFigure(colour, RecordPen);
}
inline const picture::Sink kRecordingPlotter = {RecordPlotterFigure};

// What the test's redraw draws: set by the test, run by WID_RIS.
inline void (*drawPicture)() = [] {};

class ExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedHost_ = picture::InstalledPictureHost();
        picture::InstallPictureHost({[] { drawPicture(); }});
        drawPicture = [] {};
        const double identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        picture::SetProjection(identity);
        picture::SetSink(picture::kScreenSink);
        picture::ClearPictureError();
        penCalls.clear();
        for (int c = 0; c < exporter::kPenColours; c++) exporter::SetPasses(c, 0);
        exporter::SetPassOffset(0.25f);
        exporter::SetMarkerSize(1.0f);
        file_ = std::tmpfile();
    }
    void TearDown() override {
        if (file_) std::fclose(file_);
        picture::SetSink(picture::kScreenSink);
        picture::FreePictureBuffer();
        picture::InstallPictureHost(savedHost_);
    }
    // Everything written to the temporary file so far.
    std::string Written() {
        std::fflush(file_);
        std::string text;
        std::rewind(file_);
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0) text.append(buffer, n);
        return text;
    }

    std::FILE* file_ = nullptr;
    picture::PictureHost savedHost_;
    testsupport::TempDirectory dir{"pelora-export"};
    testing_device::RecordingDevice device;
    testsupport::ErrorRecorder errors;
};

// A figure of one segment of the kind through the points (x, y, z triples),
// output in the colour.
inline void OutputSegment(int kind, const std::vector<float>& xyz, int colour) {
    platform::Device.SetColor(colour);
    picture::ResetFigure();
    picture::BeginSegment(kind);
    for (size_t i = 0; i + 2 < xyz.size(); i += 3)
        picture::AddPoint(xyz[i], xyz[i + 1], xyz[i + 2]);
    picture::EndFigure();
    picture::OutputFigure();
}

// Splits text into its CR LF lines.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

}  // namespace export_test
