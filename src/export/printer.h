// Printing: the picture on the system's default printer at a chosen scale,
// in as many sheets as it needs. Printing is a run of the plotter output
// whose pen draws on a printer page instead of writing a plotter file: the
// picture is regenerated once per sheet into the printer's sink, every plotted
// line is mapped from view units through the scale to printer pixels,
// shifted to the current sheet and clipped to it. Every sheet is one print
// job (a one-page PDF drawn with cairo, sent through CUPS). Without a
// default printer the sheets can be written as PDF files instead.
#pragma once

#include <string>

#include "picture/output.h"

namespace exporter {

// The printer and the sheet size, kept for the whole run.
struct PrinterSetup {
    std::string name;              // the CUPS destination; empty: none
    float dpiX = 600, dpiY = 600;  // at least 1
    float mmPerPixelX = 25.4f / 600, mmPerPixelY = 25.4f / 600;
    float pageWidthPx = 4800, pageLengthPx = 6569;    // printable area
    float sheetWidth = 203.2f, sheetLength = 278.1f;  // one tile, mm
    int rotated = 0;  // 1: the picture's X axis runs along the sheet length
    // The page as a PDF holds it: media size and the printable area's
    // top-left corner, mm.
    double mediaWidthMm = 210, mediaLengthMm = 297, leftMm = 3.4, topMm = 9.45;
};

// One printing: the picture box (view units), scale (mm per unit), offsets
// (mm), the sheets and the current tile.
struct PrintJob {
    float xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    float scale = 1, offsetX = 0, offsetY = 0;
    float x1 = 0, y2 = 0;  // the picture's left and top after rotation
    int nx = 1, ny = 1, total = 1;
    int column = 1, row = 1;
    float tileOffsetX = 0, tileOffsetY = 0;
};

// Sheets needed, the origin and the first tile (mmPerPixel recomputed).
void PrintSetup(PrintJob& job, PrinterSetup& setup);
// A point in view units to printer pixels on the current sheet.
void PrinterPixel(const PrintJob& job, const PrinterSetup& setup, float x, float y, long& px,
                  long& py);
// The next tile: column by column, then row by row.
void NextTile(PrintJob& job, const PrinterSetup& setup);
// The clip rectangle of a sheet in printer pixels.
void SheetPixels(const PrinterSetup& setup, long& width, long& length);

// The plot pen while printing.
void PrinterPlotTo(float x, float y, int pen);
// The sink of a printed sheet: each figure drawn on the screen, then plotted
// with the printer pen.
extern const picture::Sink kPrinterSink;

// The setup kept for the run, and the job that the printer pen maps by.
PrinterSetup& CurrentPrinterSetup();
PrintJob& CurrentPrintJob();

}  // namespace exporter
