// Printing: the picture on the system's default printer at a chosen scale,
// in as many sheets as it needs. Printing is a run of the plotter output
// whose pen draws on a printer page instead of writing a plotter file: the
// picture is regenerated once per sheet into the printer's sink, every plotted
// line is mapped from view units through the scale to printer pixels,
// shifted to the current sheet and clipped to it. Every sheet is one print
// job (a one-page PDF drawn with cairo, sent through CUPS) on the printer's
// own default paper, with scaling turned off. Without a default printer the
// sheets can be written as PDF files instead.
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
    // The paper: its name as the printing system knows it ("iso_a4_210x297mm";
    // empty without a printer), the name shown to the user ("A4"), its size
    // and the printable area's margins, mm.
    std::string media;
    std::string paperName = "A4";
    double mediaWidthMm = 210, mediaLengthMm = 297;
    double leftMm = 3.4, topMm = 9.45, rightMm = 3.4, bottomMm = 9.45;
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
// The sheets reach past the offset and the whole picture: whatever part of
// it would fall beyond the last sheet's edge gets one more.
void PrintSetup(PrintJob& job, PrinterSetup& setup);
// A point in view units to printer pixels on the current sheet.
void PrinterPixel(const PrintJob& job, const PrinterSetup& setup, float x, float y, long& px,
                  long& py);
// The next tile: column by column, then row by row.
void NextTile(PrintJob& job, const PrinterSetup& setup);
// The clip rectangle of a sheet in printer pixels.
void SheetPixels(const PrinterSetup& setup, long& width, long& length);
// No printer: 600 dpi and an A4 page whose printable area is 203.2 by
// 278.1 mm, in its middle.
void UseFallbackPaper(PrinterSetup& setup);
// The printable area of the paper, mm.
double PrintableWidth(const PrinterSetup& setup);
double PrintableLength(const PrinterSetup& setup);

// The plot pen while printing.
void PrinterPlotTo(float x, float y, int pen);
// The sink of a printed sheet: each figure drawn on the screen, then plotted
// with the printer pen.
extern const picture::Sink kPrinterSink;

// Names of a printing. scheme866 is the scheme's file name (code page 866,
// no extension; empty: none). The job of a sheet, in UTF-8 as the printing
// system takes it: "BRIDGE 2/6"; the file of a sheet written instead, code
// page 866: "BRIDGE-2.PDF".
std::string SheetJobName(const std::string& scheme866, int sheet, int total);
std::string SheetFileName(const std::string& scheme866, int sheet);

// A sheet's PDF written to a file (code page 866 name, in the current
// directory) through a temporary file. False with the system's error
// number when it could not be written; the file that was there stays.
bool SheetFileExists(const std::string& name866);
bool WriteSheetFile(const std::string& name866, const std::string& pdf, int& errorNumber);

// The setup kept for the run, and the job that the printer pen maps by.
PrinterSetup& CurrentPrinterSetup();
PrintJob& CurrentPrintJob();

}  // namespace exporter
