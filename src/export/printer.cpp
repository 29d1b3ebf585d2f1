// The geometry of printing: sheets and printer pixels. The picture box is turned
// when the X axis is to run along the sheet length ((x, y) -> (-y, x)). A
// point goes to printer pixels as
//   px = round(((x - x1) * scale + offsetX - tileOffsetX) / mmPerPixelX)
//   py = round(((y2 - y) * scale + offsetY - tileOffsetY) / mmPerPixelY)
// with (x1, y2) the picture's left and top; each sheet clips what falls
// beyond it, and the next tile shows it. The sheets along an axis are the
// fewest whose last one still holds the picture's far end (offset plus
// printed size) inside its clip, by that same mapping: a picture that
// passes a sheet's edge by any printable amount gets the next sheet.
#include "export/printer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "base/numbers.h"
#include "base/text.h"
#include "export/plot.h"
#include "export/print_device.h"
#include "files/safe_output.h"

namespace exporter {

namespace {

// A sheet size typed as zero or less would divide by zero.
constexpr float kSmallestSheet = 1.0f;  // mm
constexpr int kMostSheetsAlong = 1000000;
// The name of the printing's files and jobs when the scheme has none.
constexpr const char* kUnnamedScheme = "PELORA";

struct PrinterState {
    PrinterSetup setup;
    PrintJob job;  // the one being set up or printed
};

PrinterState state;

long Pixel(double value) {
    if (!(value == value)) return 0;
    return base::RoundHalfEven(std::clamp(value, -1.0e9, 1.0e9));
}

// Whether the last of so many sheets holds farEnd (mm from the first
// sheet's edge) inside its clip; the tile offset is formed as NextTile
// forms it.
bool LastSheetHolds(double farEnd, int sheets, float sheet, float mmPerPixel) {
    float tileOffset = static_cast<float>(sheets - 1) * sheet;
    return Pixel((farEnd - tileOffset) / mmPerPixel) <= Pixel(sheet / mmPerPixel);
}

int SheetsAlong(double farEnd, float sheet, float mmPerPixel) {
    if (!(farEnd == farEnd)) return 1;
    double estimate = std::ceil(farEnd / sheet);
    int n = static_cast<int>(std::clamp(estimate, 1.0, static_cast<double>(kMostSheetsAlong)));
    while (n < kMostSheetsAlong && !LastSheetHolds(farEnd, n, sheet, mmPerPixel)) n++;
    while (n > 1 && LastSheetHolds(farEnd, n - 1, sheet, mmPerPixel)) n--;
    return n;
}

std::string SchemeName(const std::string& scheme866) {
    return scheme866.empty() ? std::string(kUnnamedScheme) : scheme866;
}

}  // namespace

PrinterSetup& CurrentPrinterSetup() { return state.setup; }
PrintJob& CurrentPrintJob() { return state.job; }

void PrintSetup(PrintJob& job, PrinterSetup& setup) {
    setup.sheetWidth = std::max(setup.sheetWidth, kSmallestSheet);
    setup.sheetLength = std::max(setup.sheetLength, kSmallestSheet);
    setup.dpiX = std::max(setup.dpiX, 1.0f);
    setup.dpiY = std::max(setup.dpiY, 1.0f);
    setup.mmPerPixelX = 25.4f / setup.dpiX;
    setup.mmPerPixelY = 25.4f / setup.dpiY;
    float ax = job.xmin, ay = job.ymin, bx = job.xmax, by = job.ymax;
    if (setup.rotated == 1) {
        std::swap(ax, ay);
        ax = -ax;
        std::swap(bx, by);
        bx = -bx;
    }
    float x1 = std::min(ax, bx), x2 = std::max(ax, bx);
    float y1 = std::min(ay, by), y2 = std::max(ay, by);
    job.x1 = x1;
    job.y2 = y2;
    // The far ends as PrinterPixel maps the points x2 and y1.
    double farX = (static_cast<double>(x2) - x1) * job.scale + job.offsetX;
    double farY = (static_cast<double>(y2) - y1) * job.scale + job.offsetY;
    job.nx = SheetsAlong(farX, setup.sheetWidth, setup.mmPerPixelX);
    job.ny = SheetsAlong(farY, setup.sheetLength, setup.mmPerPixelY);
    job.total = static_cast<int>(std::min<long>(static_cast<long>(job.nx) * job.ny, 1000000000L));
    job.column = job.row = 1;
    job.tileOffsetX = job.tileOffsetY = 0;
}

void PrinterPixel(const PrintJob& job, const PrinterSetup& setup, float x, float y, long& px,
                  long& py) {
    if (setup.rotated == 1) {
        float t = x;
        x = -y;
        y = t;
    }
    px = Pixel(((static_cast<double>(x) - job.x1) * job.scale + job.offsetX - job.tileOffsetX) /
               setup.mmPerPixelX);
    py = Pixel(((static_cast<double>(job.y2) - y) * job.scale + job.offsetY - job.tileOffsetY) /
               setup.mmPerPixelY);
}

void NextTile(PrintJob& job, const PrinterSetup& setup) {
    if (++job.column > job.nx) {
        job.column = 1;
        job.row++;
    }
    job.tileOffsetX = static_cast<float>(job.column - 1) * setup.sheetWidth;
    job.tileOffsetY = static_cast<float>(job.row - 1) * setup.sheetLength;
}

void SheetPixels(const PrinterSetup& setup, long& width, long& length) {
    width = Pixel(setup.sheetWidth / setup.mmPerPixelX);
    length = Pixel(setup.sheetLength / setup.mmPerPixelY);
}

void UseFallbackPaper(PrinterSetup& setup) {
    PrinterSetup fallback;
    setup.dpiX = setup.dpiY = 600;
    setup.media.clear();
    setup.paperName = fallback.paperName;
    setup.mediaWidthMm = fallback.mediaWidthMm;
    setup.mediaLengthMm = fallback.mediaLengthMm;
    setup.leftMm = setup.rightMm = (fallback.mediaWidthMm - 203.2) / 2;
    setup.topMm = setup.bottomMm = (fallback.mediaLengthMm - 278.1) / 2;
    setup.pageWidthPx = static_cast<float>(203.2 / 25.4 * 600);
    setup.pageLengthPx = static_cast<float>(278.1 / 25.4 * 600);
}

double PrintableWidth(const PrinterSetup& setup) {
    return static_cast<double>(setup.mmPerPixelX) * setup.pageWidthPx;
}

double PrintableLength(const PrinterSetup& setup) {
    return static_cast<double>(setup.mmPerPixelY) * setup.pageLengthPx;
}

void PrinterPlotTo(float x, float y, int pen) {
    if (pen < 0) return;
    long px = 0, py = 0;
    PrinterPixel(state.job, state.setup, x, y, px, py);
    if (pen > 0)
        SheetMoveTo(px, py);
    else
        SheetLineTo(px, py);
}

std::string SheetJobName(const std::string& scheme866, int sheet, int total) {
    return base::Utf8FromCp866(SchemeName(scheme866)) + " " + std::to_string(sheet) + "/" +
           std::to_string(total);
}

std::string SheetFileName(const std::string& scheme866, int sheet) {
    return SchemeName(scheme866) + "-" + std::to_string(sheet) + ".PDF";
}

bool SheetFileExists(const std::string& name866) {
    std::error_code error;
    // A link counts even when it leads nowhere: it is someone's file.
    std::filesystem::file_status status =
        std::filesystem::symlink_status(base::Utf8FromCp866(name866), error);
    return std::filesystem::exists(status);
}

bool WriteSheetFile(const std::string& name866, const std::string& pdf, int& errorNumber) {
    files::SafeOutput out;
    if (!files::OpenSafeOutput(out, base::Utf8FromCp866(name866))) {
        switch (out.opened) {
            case base::SafeOpenResult::kDirectory:
                errorNumber = EISDIR;
                break;
            case base::SafeOpenResult::kReadOnly:
                errorNumber = EACCES;
                break;
            default:
                errorNumber = out.disk.error != 0 ? out.disk.error : EIO;
        }
        return false;
    }
    bool written = std::fwrite(pdf.data(), 1, pdf.size(), out.file) == pdf.size() &&
                   std::fflush(out.file) == 0;
    if (files::CloseSafeOutput(out, written)) return true;
    errorNumber = out.disk.error != 0 ? out.disk.error : EIO;
    return false;
}

namespace {

void PrinterFigure(int colour) {
    picture::RenderFigure();
    PlotFigure(colour, PrinterPlotTo);
}

}  // namespace

const picture::Sink kPrinterSink = {PrinterFigure};

}  // namespace exporter
