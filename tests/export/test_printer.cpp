// Printing: sheet counts, the mapping of a point to printer pixels (turned
// and not), the order of tiles, sheets drawn as PDF, and the page used when
// there is no printer.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "../picture/recording_device.h"
#include "../support/temp_dir.h"
#include "export/print_device.h"
#include "export/printer.h"

namespace {

using exporter::PrinterSetup;
using exporter::PrintJob;

// A scheduler that is not there, and no user or environment setting that
// names a printer: no default destination.
void NoPrinterHere(const std::filesystem::path& dir) {
    setenv("CUPS_SERVER", (dir / "no-scheduler.sock").c_str(), 1);
    setenv("HOME", dir.c_str(), 1);
    unsetenv("PRINTER");
    unsetenv("LPDEST");
}

PrintJob Box(float xmin, float ymin, float xmax, float ymax, float scale = 1) {
    PrintJob job;
    job.xmin = xmin, job.ymin = ymin, job.xmax = xmax, job.ymax = ymax;
    job.scale = scale;
    return job;
}

TEST(PrintSetup, SheetCounts) {
    struct Case {
        float width, height, scale;
        int rotated;
        int nx, ny;
    } cases[] = {
        {406, 100, 1, 0, 2, 1},  // round(0.49 + 1.998)
        {408, 100, 1, 0, 2, 1},  // round(2.498)
        {410, 100, 1, 0, 3, 1},  // round(2.508)
        {0, 0, 1, 0, 1, 1},      // no extent: one sheet
        {100, 500, 1, 0, 1, 2},  // round(0.49 + 500 / 278.1)
        {100, 500, 1, 1, 3, 1},  // turned: the 500 runs across, round(0.49 + 500 / 203.2)
        {4060, 100, 0.1f, 0, 2, 1},
    };
    for (const Case& c : cases) {
        PrinterSetup setup;
        setup.rotated = c.rotated;
        PrintJob job = Box(0, 0, c.width, c.height, c.scale);
        exporter::PrintSetup(job, setup);
        EXPECT_EQ(job.nx, c.nx) << c.width << " x " << c.height;
        EXPECT_EQ(job.ny, c.ny) << c.width << " x " << c.height;
        EXPECT_EQ(job.total, c.nx * c.ny);
    }
}

TEST(PrintSetup, TurnedBoxRunsAlongTheSheetLength) {
    PrinterSetup setup;
    setup.rotated = 1;
    PrintJob job = Box(0, 0, 100, 50);
    exporter::PrintSetup(job, setup);
    // (0, 0)-(100, 50) is treated as (-50, 0)-(0, 100).
    EXPECT_EQ(job.x1, -50);
    EXPECT_EQ(job.y2, 100);
}

TEST(PrinterPixel, PointsOnTheSheet) {
    struct Case {
        const char* what;
        int rotated;
        float offsetX, offsetY;
        int tiles;  // NextTile calls before mapping
        float x, y;
        long px, py;
    } cases[] = {
        {"top left corner", 0, 0, 0, 0, 0, 50, 0, 0},
        {"a point inside", 0, 0, 0, 0, 10, 20, 100, 300},
        {"offset 10 mm to the right", 0, 10, 0, 0, 10, 20, 200, 300},
        {"offset down", 0, 0, 5, 0, 10, 20, 100, 350},
        {"second tile along X", 0, 0, 0, 1, 60, 20, 100, 300},
        {"turned", 1, 0, 0, 0, 10, 20, 300, 900},
        {"turned, top left", 1, 0, 0, 0, 0, 50, 0, 1000},
    };
    for (const Case& c : cases) {
        PrinterSetup setup;
        setup.dpiX = setup.dpiY = 254;  // 0.1 mm per pixel
        setup.sheetWidth = 50;
        setup.sheetLength = 100;
        setup.rotated = c.rotated;
        PrintJob job = Box(0, 0, 100, 50);
        job.offsetX = c.offsetX;
        job.offsetY = c.offsetY;
        exporter::PrintSetup(job, setup);
        for (int i = 0; i < c.tiles; i++) exporter::NextTile(job, setup);
        long px = 0, py = 0;
        exporter::PrinterPixel(job, setup, c.x, c.y, px, py);
        EXPECT_EQ(px, c.px) << c.what;
        EXPECT_EQ(py, c.py) << c.what;
    }
}

TEST(PrinterPixel, TilesGoAlongXThenDown) {
    PrinterSetup setup;
    setup.sheetWidth = 100;
    setup.sheetLength = 200;
    PrintJob job = Box(0, 0, 150, 300);
    exporter::PrintSetup(job, setup);
    ASSERT_EQ(job.nx, 2);
    ASSERT_EQ(job.ny, 2);
    int expected[][2] = {{2, 1}, {1, 2}, {2, 2}};
    for (auto& tile : expected) {
        exporter::NextTile(job, setup);
        EXPECT_EQ(job.column, tile[0]);
        EXPECT_EQ(job.row, tile[1]);
        EXPECT_EQ(job.tileOffsetX, (tile[0] - 1) * 100.0f);
        EXPECT_EQ(job.tileOffsetY, (tile[1] - 1) * 200.0f);
    }
}

TEST(PrinterDevice, WithoutAPrinterTheDefaultPageIsUsed) {
    testsupport::TempDirectory dir("pelora-noprinter");
    NoPrinterHere(dir.path());
    PrinterSetup setup;
    setup.dpiX = 300;
    exporter::PrintError reason;
    EXPECT_FALSE(exporter::ReadDefaultPrinter(setup, reason));
    EXPECT_TRUE(setup.name.empty());
    EXPECT_EQ(setup.dpiX, 600);
    EXPECT_NEAR(setup.pageWidthPx * 25.4 / 600, 203.2, 0.01);
    EXPECT_NEAR(setup.pageLengthPx * 25.4 / 600, 278.1, 0.01);
}

TEST(PrinterDevice, ASheetIsAOnePagePdf) {
    PrinterSetup setup;
    exporter::PrintJob job = Box(0, 0, 100, 100);
    exporter::PrintSetup(job, setup);
    exporter::PrintError error;
    std::string pdf;
    ASSERT_TRUE(exporter::BeginSheet(setup, error)) << error.detail;
    exporter::SheetMoveTo(0, 0);
    exporter::SheetLineTo(1000, 1000);
    ASSERT_TRUE(exporter::FinishSheet(pdf, error)) << error.detail;
    EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
    EXPECT_NE(pdf.find("/Count 1"), std::string::npos);
    // A sheet that was not begun does not finish.
    EXPECT_FALSE(exporter::FinishSheet(pdf, error));
}

// The dialog driven by keys, without a printer: a printed size sets the
// scale (unless the box has no extent), a sheet larger than the printable
// area is cut back when the dialog comes round again.
TEST(PrinterDialog, SizesScaleAndSheet) {
    testsupport::TempDirectory dir("pelora-dialog");
    NoPrinterHere(dir.path());
    testing_device::RecordingDevice device;
    struct Case {
        const char* keys;
        float xmax;
        float scale;  // after the dialog
        float sheetWidth;
    } cases[] = {
        {"1200\r\x1b", 100, 2, 203.2f},
        {"1200\r\x1b", 0, 1, 203.2f},  // no width: the scale stays
        {"3.5\r\x1b", 100, 0.5f, 203.2f},
        {"7999\r\x1b", 100, 1, 203.2f},  // cut back to the printable width
        {"7100\r\x1b", 100, 1, 100},
    };
    for (const Case& c : cases) {
        exporter::CurrentPrinterSetup() = PrinterSetup{};
        for (const char* k = c.keys; *k; k++) device.rec.keys.push_back(static_cast<uint8_t>(*k));
        float xmin = 0, ymin = 0, xmax = c.xmax, ymax = 50, scale = 1, offsetX = 0, offsetY = 0;
        exporter::PrinterDialog(xmin, ymin, xmax, ymax, scale, offsetX, offsetY);
        EXPECT_FLOAT_EQ(scale, c.scale) << c.keys;
        EXPECT_NEAR(exporter::CurrentPrinterSetup().sheetWidth, c.sheetWidth, 1e-3) << c.keys;
        EXPECT_TRUE(device.rec.keys.empty()) << c.keys;
    }
}

}  // namespace
