// The printing system behind the printer dialog: the default destination of
// CUPS with its resolution and its own default paper, and the sheets, each
// drawn by cairo as a one-page PDF and sent as one job or written to a file.
// Nothing here asks the user anything; a failure comes back as a PrintError
// that the dialog puts into words.
// print_device.cpp is the module libpelora_print.so (CUPS and cairo come
// with it), loaded by the first of these functions called
// (print_loader.cpp); when it cannot be loaded they fail with the reason.
#pragma once

#include <string>

#include "export/printer.h"

namespace exporter {

// What went wrong; detail holds the printing system's own words or names,
// in UTF-8.
enum class PrintTrouble {
    kNone,
    kNoModule,      // libpelora_print.so did not load; detail: why
    kNoScheduler,   // the scheduler does not answer; detail: where it was sought
    kNoDefault,     // it answers, but there is no default printer
    kNotAccepting,  // the queue refuses jobs; detail: the reason it was given, if any
    kNotFound,      // the queue is not there (any more); detail: its name
    kForbidden,     // the scheduler does not let this user print; detail: its words
    kNoPage,        // cairo could not make the page; detail: cairo's words
    kOther,         // anything else; detail: the printing system's words
};

struct PrintError {
    PrintTrouble trouble = PrintTrouble::kNone;
    std::string detail;
};

// The default destination's name, resolution and paper into setup (the
// sheet size and rotation are kept). The paper is the destination's own
// default: its "media" option, else its media-default, else its
// media-col-default attribute, with the margins of the destination's media
// database. False when there is no printer; error says why. Without a
// printer the setup gets 600 dpi and an A4 page whose printable area is
// 203.2 by 278.1 mm.
bool ReadDefaultPrinter(PrinterSetup& setup, PrintError& error);

// A sheet: a page of the setup's paper, drawing in printer pixels from the
// printable area's corner, clipped to (0, 0)-(width, length).
bool BeginSheet(const PrinterSetup& setup, PrintError& error);
void SheetMoveTo(long px, long py);
void SheetLineTo(long px, long py);
// Ends the page; pdf receives the document.
bool FinishSheet(std::string& pdf, PrintError& error);
// Drops a sheet that was begun (after a failure).
void AbandonSheet();

// One job of one PDF document on the setup's destination, named title
// (UTF-8), on the setup's paper with scaling turned off.
bool SubmitSheet(const PrinterSetup& setup, const std::string& title, const std::string& pdf,
                 PrintError& error);

struct PrintModule {
    bool (*readDefaultPrinter)(PrinterSetup& setup, PrintError& error);
    bool (*beginSheet)(const PrinterSetup& setup, PrintError& error);
    void (*sheetMoveTo)(long px, long py);
    void (*sheetLineTo)(long px, long py);
    bool (*finishSheet)(std::string& pdf, PrintError& error);
    void (*abandonSheet)();
    bool (*submitSheet)(const PrinterSetup& setup, const std::string& title, const std::string& pdf,
                        PrintError& error);
};

}  // namespace exporter
