// Printing: sheet counts that hold the whole picture, the mapping of a
// point to printer pixels (turned and not), the order of tiles, the names
// of jobs and sheet files, sheets drawn as PDF on the setup's paper, the
// page used when there is no printer, and the dialog's messages when a
// sheet file cannot be written.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "../picture/recording_device.h"
#include "../support/temp_dir.h"
#include "export/commands/printer_dialog.h"
#include "export/print_device.h"
#include "export/printer.h"
#include "export_test.h"
#include "files/scheme_name.h"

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
        {406, 100, 1, 0, 2, 1},     {406.4f, 100, 1, 0, 2, 1},  // two sheets exactly
        {408, 100, 1, 0, 3, 1},                                 // 1.6 mm past two sheets: a third
        {410, 100, 1, 0, 3, 1},     {205, 100, 1, 0, 2, 1},     // 1.8 mm past one sheet
        {0, 0, 1, 0, 1, 1},                                     // no extent: one sheet
        {100, 500, 1, 0, 1, 2},     {100, 500, 1, 1, 3, 1},     // turned: the 500 runs across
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

// The bridge's nodes (view units of the plan view), the corners of its
// picture box (supports and loads reach beyond the nodes) and one tile
// layout after another: every point falls inside the clip of some sheet,
// and the last column and row of sheets hold a part of the picture.
TEST(PrintSetup, EveryRodEndIsOnSomeSheet) {
    const float box[4] = {-300, -500, 12150, 3000};
    std::vector<std::pair<float, float>> points = {
        {0, 0},       {3000, 0},    {6000, 0},    {9000, 0},     {12000, 0},   {3000, 3000},
        {6000, 3000}, {9000, 3000}, {-300, -500}, {12150, -500}, {-300, 3000}, {12150, 3000},
    };
    struct Case {
        const char* what;
        float scale, offsetX, offsetY;
        int rotated;
        float sheetWidth, sheetLength;
        int nx, ny;
    } cases[] = {
        {"1:100 on one sheet", 0.01f, 0, 0, 0, 197.9f, 273.1f, 1, 1},
        {"offset 100 mm at 1:100 on A4's 197.9 mm", 0.01f, 100, 0, 0, 197.9f, 273.1f, 2, 1},
        {"205 mm on 203.2 mm sheets", 205.0f / 12450, 0, 0, 0, 203.2f, 278.1f, 2, 1},
        {"406.4 mm on 203.2 mm sheets", 406.4f / 12450, 0, 0, 0, 203.2f, 278.1f, 2, 1},
        {"offset 250 mm down", 0.01f, 0, 250, 0, 203.2f, 278.1f, 1, 2},
        {"turned, offset 180 mm across", 0.01f, 180, 0, 1, 203.2f, 278.1f, 2, 1},
        {"turned, offset 160 mm along", 0.01f, 0, 160, 1, 203.2f, 278.1f, 1, 2},
        {"4 x 3 tiles at 1:20", 0.05f, 0, 0, 0, 203.2f, 60, 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrinterSetup setup;
        setup.rotated = c.rotated;
        setup.sheetWidth = c.sheetWidth;
        setup.sheetLength = c.sheetLength;
        PrintJob job = Box(box[0], box[1], box[2], box[3], c.scale);
        job.offsetX = c.offsetX;
        job.offsetY = c.offsetY;
        exporter::PrintSetup(job, setup);
        ASSERT_EQ(job.nx, c.nx);
        ASSERT_EQ(job.ny, c.ny);
        long width = 0, length = 0;
        exporter::SheetPixels(setup, width, length);
        std::vector<bool> found(points.size(), false);
        int lastColumnUsed = 0, lastRowUsed = 0;
        for (int sheet = 1; sheet <= job.total; sheet++) {
            for (size_t i = 0; i < points.size(); i++) {
                long px = 0, py = 0;
                exporter::PrinterPixel(job, setup, points[i].first, points[i].second, px, py);
                if (px < 0 || px > width || py < 0 || py > length) continue;
                found[i] = true;
                lastColumnUsed = std::max(lastColumnUsed, job.column);
                lastRowUsed = std::max(lastRowUsed, job.row);
            }
            exporter::NextTile(job, setup);
        }
        for (size_t i = 0; i < points.size(); i++)
            EXPECT_TRUE(found[i]) << "(" << points[i].first << ", " << points[i].second
                                  << ") is on no sheet";
        EXPECT_EQ(lastColumnUsed, c.nx);
        EXPECT_EQ(lastRowUsed, c.ny);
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

TEST(PrintNames, JobsAndFilesAreNamedAfterTheSchemeAndTheSheet) {
    EXPECT_EQ(exporter::SheetJobName("BRIDGE", 2, 6), "BRIDGE 2/6");
    EXPECT_EQ(exporter::SheetJobName(base::cp866("МОСТ"), 1, 1), "МОСТ 1/1");  // UTF-8
    EXPECT_EQ(exporter::SheetJobName("", 3, 12), "PELORA 3/12");
    EXPECT_EQ(exporter::SheetFileName("BRIDGE", 2), "BRIDGE-2.PDF");
    EXPECT_EQ(exporter::SheetFileName(base::cp866("МОСТ"), 10), base::cp866("МОСТ-10.PDF"));
    EXPECT_EQ(exporter::SheetFileName("", 1), "PELORA-1.PDF");
}

// A sheet file goes through a temporary file; what stops it comes back as
// the system's error number, and the file that was there stays.
TEST(PrintNames, SheetFilesAreWrittenWholeOrNotAtAll) {
    testsupport::TempDirectory dir("pelora-sheetfile");
    int error = 0;
    ASSERT_TRUE(exporter::WriteSheetFile("BRIDGE-1.PDF", "%PDF-1.5 sheet", error));
    EXPECT_TRUE(exporter::SheetFileExists("BRIDGE-1.PDF"));
    EXPECT_FALSE(exporter::SheetFileExists("BRIDGE-2.PDF"));
    EXPECT_FALSE(std::filesystem::exists("BRIDGE-1.PDF.tmp"));
    EXPECT_FALSE(exporter::WriteSheetFile("missing/BRIDGE-1.PDF", "%PDF", error));
    EXPECT_EQ(error, ENOENT);
    std::filesystem::create_directory("BRIDGE-2.PDF");
    EXPECT_TRUE(exporter::SheetFileExists("BRIDGE-2.PDF"));
    EXPECT_FALSE(exporter::WriteSheetFile("BRIDGE-2.PDF", "%PDF", error));
    EXPECT_EQ(error, EISDIR);
    EXPECT_FALSE(std::filesystem::exists("BRIDGE-2.PDF.tmp"));
    // A link that leads nowhere is someone's file as well.
    std::filesystem::create_symlink("nowhere", "BRIDGE-3.PDF");
    EXPECT_TRUE(exporter::SheetFileExists("BRIDGE-3.PDF"));
}

TEST(PrinterDevice, WithoutASchedulerTheDefaultPageIsUsed) {
    testsupport::TempDirectory dir("pelora-noprinter");
    NoPrinterHere(dir.path());
    PrinterSetup setup;
    setup.dpiX = 300;
    setup.paperName = "Letter";
    exporter::PrintError reason;
    EXPECT_FALSE(exporter::ReadDefaultPrinter(setup, reason));
    EXPECT_EQ(reason.trouble, exporter::PrintTrouble::kNoScheduler);
    EXPECT_NE(reason.detail.find("no-scheduler.sock"), std::string::npos) << reason.detail;
    EXPECT_TRUE(setup.name.empty());
    EXPECT_TRUE(setup.media.empty());
    EXPECT_EQ(setup.paperName, "A4");
    EXPECT_EQ(setup.dpiX, 600);
    EXPECT_NEAR(setup.pageWidthPx * 25.4 / 600, 203.2, 0.01);
    EXPECT_NEAR(setup.pageLengthPx * 25.4 / 600, 278.1, 0.01);
}

TEST(PrinterDevice, ASheetIsAOnePagePdfOnTheSetupsPaper) {
    PrinterSetup setup;
    setup.mediaWidthMm = 215.9;  // US Letter, 612 x 792 points
    setup.mediaLengthMm = 279.4;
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
    EXPECT_NE(pdf.find("/MediaBox [ 0 0 612 792 ]"), std::string::npos);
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

// Without a printer, sheets written as files: a write that fails says why
// in the program's words, names the file, and says how many sheets went out.
class PrintingToFiles : public export_test::ExportTest {};

TEST_F(PrintingToFiles, AFailedWriteSaysWhy) {
    NoPrinterHere(dir.path());
    files::SetSchemeFileName("BRIDGE");
    struct Case {
        const char* what;
        bool removeFolder;    // the current directory disappears
        bool folderInTheWay;  // a directory has the sheet file's name
        const char* keys;     // from "Выводить" on
        const char* report;
    } cases[] = {
        {"the folder is gone", true, false, "9y\r\r\r\r\r",
         " Ошибка записи листа BRIDGE-1.PDF: нет такого каталога |  Выведено листов: 0 из 1"},
        {"a folder in the way", false, true, "9y\r\r\r\ry\r",
         " Ошибка записи листа BRIDGE-1.PDF: это каталог |  Выведено листов: 0 из 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDirectory work("pelora-sheets");
        if (c.folderInTheWay) std::filesystem::create_directory("BRIDGE-1.PDF");
        if (c.removeFolder) std::filesystem::remove(work.path());
        errors.clear();
        exporter::CurrentPrinterSetup() = PrinterSetup{};
        for (const char* k = c.keys; *k; k++) device.rec.keys.push_back(static_cast<uint8_t>(*k));
        float xmin = 0, ymin = 0, xmax = 100, ymax = 50, scale = 1, offsetX = 0, offsetY = 0;
        exporter::PrinterDialog(xmin, ymin, xmax, ymax, scale, offsetX, offsetY);
        EXPECT_EQ(errors.last(), c.report);
        EXPECT_TRUE(device.rec.keys.empty());
    }
    files::SetSchemeFileName("");
}

}  // namespace
