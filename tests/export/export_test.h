// The export tests' fixture: a fresh working directory, the recording
// device in the plan view (view units are model x and y), the error channel
// recorded, a picture redraw of the test's own, a plot pen that records its
// calls, and a temporary file read back as text.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../picture/recording_device.h"
#include "../support/error_recorder.h"
#include "console/console.h"
#include "export/plot.h"
#include "menu/menu.h"
#include "picture/output.h"
#include "picture/picture.h"

namespace export_test {

struct PenCall {
    float x, y;
    int pen;
};

inline std::vector<PenCall> penCalls;
inline void RecordPen(float x, float y, int pen) { penCalls.push_back({x, y, pen}); }

// What the test's redraw draws: set by the test, run by WID_RIS.
inline void (*drawPicture)() = [] {};

class ExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedRedraw_ = menu::WID_RIS;
        menu::WID_RIS = [] { drawPicture(); };
        drawPicture = [] {};
        const double identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        picture::SetProjection(identity);
        picture::SetOutputTarget(picture::kTargetScreen);
        picture::ClearPictureError();
        picture::PlotFigureHook = exporter::PlotFigure;
        picture::CoordinateFigureHook = exporter::WriteGeoFigure;
        penCalls.clear();
        exporter::SetPlotPen(RecordPen);
        for (int c = 0; c < exporter::kPenColours; c++) exporter::SetPasses(c, 0);
        exporter::SetPassOffset(0.25f);
        exporter::SetMarkerSize(1.0f);
        file_ = std::tmpfile();
    }
    void TearDown() override {
        if (file_) std::fclose(file_);
        exporter::SetPlotPen(exporter::PlotToUgf);
        picture::PlotFigureHook = picture::NoFigureWriter;
        picture::CoordinateFigureHook = picture::NoFigureWriter;
        picture::DxfFigureHook = picture::NoFigureWriter;
        picture::SetOutputTarget(picture::kTargetScreen);
        picture::FreePictureBuffer();
        menu::WID_RIS = savedRedraw_;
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
    void (*savedRedraw_)() = nullptr;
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
