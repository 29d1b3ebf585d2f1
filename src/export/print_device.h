// The printing system behind the printer dialog: the default destination of
// CUPS with its resolution and printable area, and the sheets, each drawn
// by cairo as a one-page PDF and sent as one job or written to a file.
// Nothing here asks the user anything; failures come back as text.
// print_device.cpp is the module libpelora_print.so (CUPS and cairo come
// with it), loaded by the first of these functions called
// (print_loader.cpp); when it cannot be loaded they fail with the reason.
#pragma once

#include <string>

#include "export/printer.h"

namespace exporter {

// The default destination's name, resolution and page into setup (the sheet
// size and rotation are kept). False when there is none; reason says why.
// Without a printer the setup gets 600 dpi and an A4 page whose printable
// area is 203.2 by 278.1 mm.
bool ReadDefaultPrinter(PrinterSetup& setup, std::string& reason);

// A sheet: a page of the setup's media, drawing in printer pixels from the
// printable area's corner, clipped to (0, 0)-(width, length).
bool BeginSheet(const PrinterSetup& setup, std::string& error);
void SheetMoveTo(long px, long py);
void SheetLineTo(long px, long py);
// Ends the page; pdf receives the document.
bool FinishSheet(std::string& pdf, std::string& error);
// Drops a sheet that was begun (after a failure).
void AbandonSheet();

// One job of one PDF document on the named destination.
bool SubmitSheet(const std::string& destination, const std::string& title, const std::string& pdf,
                 std::string& error);

struct PrintModule {
    bool (*readDefaultPrinter)(PrinterSetup& setup, std::string& reason);
    bool (*beginSheet)(const PrinterSetup& setup, std::string& error);
    void (*sheetMoveTo)(long px, long py);
    void (*sheetLineTo)(long px, long py);
    bool (*finishSheet)(std::string& pdf, std::string& error);
    void (*abandonSheet)();
    bool (*submitSheet)(const std::string& destination, const std::string& title,
                        const std::string& pdf, std::string& error);
};

}  // namespace exporter
