// The geometry of printing: sheets and printer pixels. The picture box is turned
// when the X axis is to run along the sheet length ((x, y) -> (-y, x)); the
// sheets along X and Y are round(0.49 + size * scale / sheet size), at
// least one. A point goes to printer pixels as
//   px = round(((x - x1) * scale + offsetX - tileOffsetX) / mmPerPixelX)
//   py = round(((y2 - y) * scale + offsetY - tileOffsetY) / mmPerPixelY)
// with (x1, y2) the picture's left and top; each sheet clips what falls
// beyond it, and the next tile shows it.
#include "export/printer.h"

#include <algorithm>
#include <cmath>

#include "base/numbers.h"
#include "export/plot.h"
#include "export/print_device.h"

namespace exporter {

namespace {

// A sheet size typed as zero or less would divide by zero.
constexpr float kSmallestSheet = 1.0f;  // mm

struct PrinterState {
    PrinterSetup setup;
    PrintJob job;  // the one being set up or printed
};

PrinterState state;

int SheetsFor(double size, double sheet) {
    double n = std::nearbyint(0.49 + size / sheet);  // halves to even
    return static_cast<int>(std::clamp(n, 1.0, 1.0e6));
}

long Pixel(double value) {
    if (!(value == value)) return 0;
    return base::RoundHalfEven(std::clamp(value, -1.0e9, 1.0e9));
}

}  // namespace

PrinterSetup& CurrentPrinterSetup() { return state.setup; }
PrintJob& CurrentPrintJob() { return state.job; }

void PrintSetup(PrintJob& job, PrinterSetup& setup) {
    setup.sheetWidth = std::max(setup.sheetWidth, kSmallestSheet);
    setup.sheetLength = std::max(setup.sheetLength, kSmallestSheet);
    float ax = job.xmin, ay = job.ymin, bx = job.xmax, by = job.ymax;
    if (setup.rotated == 1) {
        std::swap(ax, ay);
        ax = -ax;
        std::swap(bx, by);
        bx = -bx;
    }
    float x1 = std::min(ax, bx), x2 = std::max(ax, bx);
    float y1 = std::min(ay, by), y2 = std::max(ay, by);
    job.nx = SheetsFor(static_cast<double>(x2 - x1) * job.scale, setup.sheetWidth);
    job.ny = SheetsFor(static_cast<double>(y2 - y1) * job.scale, setup.sheetLength);
    job.total = static_cast<int>(std::min<long>(static_cast<long>(job.nx) * job.ny, 1000000000L));
    job.x1 = x1;
    job.y2 = y2;
    job.column = job.row = 1;
    job.tileOffsetX = job.tileOffsetY = 0;
    setup.dpiX = std::max(setup.dpiX, 1.0f);
    setup.dpiY = std::max(setup.dpiY, 1.0f);
    setup.mmPerPixelX = 25.4f / setup.dpiX;
    setup.mmPerPixelY = 25.4f / setup.dpiY;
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
    job.tileOffsetX = (job.column - 1) * setup.sheetWidth;
    job.tileOffsetY = (job.row - 1) * setup.sheetLength;
}

void SheetPixels(const PrinterSetup& setup, long& width, long& length) {
    width = Pixel(setup.sheetWidth / setup.mmPerPixelX);
    length = Pixel(setup.sheetLength / setup.mmPerPixelY);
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

namespace {

void PrinterFigure(int colour) {
    picture::RenderFigure();
    PlotFigure(colour, PrinterPlotTo);
}

}  // namespace

const picture::Sink kPrinterSink = {PrinterFigure};

}  // namespace exporter
