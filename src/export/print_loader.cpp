// The printing system's functions from the module libpelora_print.so,
// loaded by the first of them called: a run that prints nothing never
// loads CUPS, cairo and what they bring.
#include <string>

#include "base/module.h"
#include "export/print_device.h"

namespace exporter {

namespace {

const PrintModule* printing = nullptr;
std::string loadError;

// The module, or nullptr with error saying why.
const PrintModule* Printing(PrintError& error) {
    if (!printing && loadError.empty()) {
        printing = static_cast<const PrintModule*>(
            base::ModuleTable("pelora_print", "pelora_print_module", loadError));
        if (!printing && loadError.empty()) loadError = "libpelora_print.so";
    }
    if (!printing) error = PrintError{PrintTrouble::kNoModule, loadError};
    return printing;
}

}  // namespace

bool ReadDefaultPrinter(PrinterSetup& setup, PrintError& error) {
    if (!Printing(error)) {
        UseFallbackPaper(setup);
        setup.name.clear();
        return false;
    }
    return printing->readDefaultPrinter(setup, error);
}

bool BeginSheet(const PrinterSetup& setup, PrintError& error) {
    if (!Printing(error)) return false;
    return printing->beginSheet(setup, error);
}

// The sheet functions below run only after BeginSheet succeeded.
void SheetMoveTo(long px, long py) { printing->sheetMoveTo(px, py); }
void SheetLineTo(long px, long py) { printing->sheetLineTo(px, py); }
bool FinishSheet(std::string& pdf, PrintError& error) { return printing->finishSheet(pdf, error); }

void AbandonSheet() {
    if (printing) printing->abandonSheet();
}

bool SubmitSheet(const PrinterSetup& setup, const std::string& title, const std::string& pdf,
                 PrintError& error) {
    if (!Printing(error)) return false;
    return printing->submitSheet(setup, title, pdf, error);
}

}  // namespace exporter
