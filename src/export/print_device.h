// The printing system behind the printer dialog: the default destination of
// CUPS with its resolution and printable area, and the sheets, each drawn
// by cairo as a one-page PDF and sent as one job or written to a file.
// Nothing here asks the user anything; failures come back as text.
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

}  // namespace exporter
