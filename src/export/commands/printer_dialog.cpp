// The printer dialog and the printing run: the menu of sizes, scale,
// offsets, rotation and sheet counts, then one job per sheet on the default
// printer or, without one, one PDF file per sheet when the user wants them.
#include <algorithm>
#include <string>

#include "base/numbers.h"
#include "base/report.h"
#include "base/text.h"
#include "console/console.h"
#include "console/prompts.h"
#include "export/commands/plot_commands.h"
#include "export/commands/printer_dialog.h"
#include "export/plot.h"
#include "export/print_device.h"
#include "export/printer.h"
#include "files/safe_output.h"
#include "files/scheme_name.h"
#include "menu/menu.h"
#include "picture/output.h"
#include "picture/picture.h"
#include "view/view.h"

namespace exporter {

using base::cp866;

namespace {

constexpr int kMaxSheets = 1000;  // more are a mistyped scale, not a drawing

// Where the sheets go: the printer, or PDF files named after the scheme.
struct SheetTarget {
    std::string printer;   // the CUPS destination; empty: files
    std::string fileBase;  // code page 866, for files: BASE-1.PDF, BASE-2.PDF ...
};

void FillDialogMenu(const PrintJob& job, const PrinterSetup& setup) {
    menu::SetMenuItemNumber(0, cp866(" Вывод чертежа на принтер. Разрешение принтера"), setup.dpiX,
                            4, 0);
    menu::SetMenuItemNumber(1, cp866("Размер по X"), (job.xmax - job.xmin) * job.scale, 4, 1);
    menu::SetMenuItemNumber(2, cp866("Размер по Y"), (job.ymax - job.ymin) * job.scale, 4, 1);
    menu::SetMenuItemNumber(3, cp866("Масштаб"), job.scale, 4, 3);
    menu::SetMenuItemNumber(4, cp866("Смещение по X"), job.offsetX, 4, 0);
    menu::SetMenuItemNumber(5, cp866("Смещение по Y"), job.offsetY, 4, 0);
    menu::SetMenuItem(
        6, cp866(setup.rotated == 0 ? "Ось X - по ширине принтера" : "Ось X - по длине листа"));
    menu::SetMenuItemNumber(7, cp866("Листов по X"), static_cast<float>(job.nx), 6, 0);
    menu::SetMenuItemNumber(8, cp866("Листов по Y"), static_cast<float>(job.ny), 6, 0);
    menu::SetMenuItem(9, cp866("Выводить"));
}

// An empty or refused entry keeps the value.
void Entry(const char* promptUtf8, float& value) { console::NumberEntry(cp866(promptUtf8), value); }

// The sheet size, offered with the printable size as its limit.
void SheetEntry(const char* promptUtf8, float printable, float& value) {
    console::NumberEntry(cp866(promptUtf8) + base::FormatReal(printable, 6, 1) + ")", value);
}

// A new printed size along one axis gives the scale, unless the box has no
// extent there.
void SizeEntry(const char* promptUtf8, float low, float high, float& scale) {
    float size = (high - low) * scale;
    if (console::NumberEntry(cp866(promptUtf8), size) == console::Entry::Accepted && high != low)
        scale = size / (high - low);
}

// The question when there is no default printer; true: write PDF files.
bool AskForFiles(const std::string& reason) {
    std::string line = cp866(" Нет принтера по умолчанию");
    if (!reason.empty()) line += " (" + base::Cp866FromUtf8(reason) + ")";
    int key =
        console::ReadAnswer(line, cp866(" Записать листы в файлы PDF в текущем каталоге (Y/N) ?"));
    return key == 'Y' || key == 'y';
}

std::string SheetFileName(const SheetTarget& target, int sheet) {
    return target.fileBase + "-" + std::to_string(sheet) + ".PDF";
}

// The scheme's file name, else "PELORA".
std::string FileBase() {
    std::string name = files::SchemeFileName();
    if (name.empty()) name = "PELORA";
    return name;
}

bool WriteSheetFile(const std::string& name866, const std::string& pdf, std::string& error) {
    files::SafeOutput out;
    if (!files::OpenSafeOutput(out, base::Utf8FromCp866(name866))) {
        error = "cannot create the file";
        return false;
    }
    bool written = std::fwrite(pdf.data(), 1, pdf.size(), out.file) == pdf.size();
    if (!files::CloseSafeOutput(out, written)) {
        error = "cannot write the file";
        return false;
    }
    return true;
}

// One sheet: the page drawn by a redraw through the printer pen, then sent
// or written. False (error set) when it did not go out.
bool PrintSheet(PrintJob& job, const SheetTarget& target, int sheet, std::string& error) {
    PrinterSetup& setup = CurrentPrinterSetup();
    if (!BeginSheet(setup, error)) return false;
    int shown = sheet;
    console::IntegerEntry(cp866("Лист"), shown);
    picture::ClearPictureError();
    view::RedrawWindow();
    shown = sheet;
    console::IntegerEntry(cp866("Лист-----"), shown);
    std::string pdf;
    if (picture::PictureFailed()) {
        AbandonSheet();
        error = base::Utf8FromCp866(cp866("картина построена не полностью"));
        return false;
    }
    if (!FinishSheet(pdf, error)) return false;
    NextTile(job, setup);
    if (target.printer.empty()) return WriteSheetFile(SheetFileName(target, sheet), pdf, error);
    return SubmitSheet(target.printer, "Gravin", pdf, error);
}

void ReportSheets(const SheetTarget& target, int done, int total, const std::string& error) {
    std::string count =
        cp866(" Выведено листов: ") + std::to_string(done) + cp866(" из ") + std::to_string(total);
    if (done < total) {
        std::string what =
            target.printer.empty() ? cp866(" Ошибка записи листа: ") : cp866(" Ошибка принтера: ");
        base::ReportError(what + base::Cp866FromUtf8(error), count);
        return;
    }
    if (target.printer.empty()) {
        console::MessageLine(0, cp866(" Листы записаны в файлы ") + SheetFileName(target, 1) +
                                    (total > 1 ? " ... " + SheetFileName(target, total) : ""));
        console::WaitAnyKey();
    }
}

// Step "Выводить": the thickness settings, then every sheet.
void PrintSheets(PrintJob& job, const SheetTarget& target) {
    PrinterSetup& setup = CurrentPrinterSetup();
    SetPassOffset(25.4f / std::max(setup.dpiX, 1.0f));
    ThicknessSettings();
    console::MessageLine(0, cp866(" Вывод чертежа на принтер"));
    PrintSetup(job, setup);
    console::MessageLine(1, cp866(" Вывод чертежа на принтер"));
    int total = job.total;
    console::IntegerEntry(cp866("Листов"), total);
    if (job.total > kMaxSheets) {
        base::ReportError(cp866(" Слишком много листов: ") + std::to_string(job.total),
                          cp866(" Уменьшите масштаб или увеличьте размер листа"));
        return;
    }
    picture::SetSink(kPrinterSink);
    std::string error;
    int done = 0;
    while (done < job.total && PrintSheet(job, target, done + 1, error)) done++;
    picture::SetSink(picture::kScreenSink);
    ReportSheets(target, done, job.total, error);
}

}  // namespace

namespace {

// The dialog's values and what the printer offers, as one pass shows them.
struct DialogValues {
    float xmin = 0, ymin = 0, xmax = 0, ymax = 0, scale = 1, offsetX = 0, offsetY = 0;
    bool printer = false;
    std::string reason;           // why there is no printer
    float printableWidth = 203;   // mm
    float printableLength = 278;  // mm
};

// The job from the dialog's values, the printer read again, and the sheet
// cut back to the printable area.
void SetUpPass(DialogValues& v, PrintJob& job, PrinterSetup& setup) {
    job.xmin = v.xmin, job.ymin = v.ymin, job.xmax = v.xmax, job.ymax = v.ymax;
    job.scale = v.scale, job.offsetX = v.offsetX, job.offsetY = v.offsetY;
    v.reason.clear();
    v.printer = ReadDefaultPrinter(setup, v.reason);
    PrintSetup(job, setup);
    v.printableWidth = setup.mmPerPixelX * setup.pageWidthPx;
    v.printableLength = setup.mmPerPixelY * setup.pageLengthPx;
    setup.sheetWidth = std::min(setup.sheetWidth, v.printableWidth);
    setup.sheetLength = std::min(setup.sheetLength, v.printableLength);
    PrintSetup(job, setup);
}

// Keys 1..8 change a value; false for any other key.
bool ChangeValue(char key, DialogValues& v, PrinterSetup& setup) {
    switch (key) {
        case '1':
            SizeEntry("Размер по X", v.xmin, v.xmax, v.scale);
            return true;
        case '2':
            SizeEntry("Размер по Y", v.ymin, v.ymax, v.scale);
            return true;
        case '3':
            Entry("Масштаб", v.scale);
            return true;
        case '4':
            Entry("Смещение по X, мм, = ", v.offsetX);
            return true;
        case '5':
            Entry("Смещение по Y, мм, = ", v.offsetY);
            return true;
        case '6':
            setup.rotated = 1 - setup.rotated;
            return true;
        case '7':
            SheetEntry("Ширина листа (max ", v.printableWidth, setup.sheetWidth);
            return true;
        case '8':
            SheetEntry("Длина листа (max ", v.printableLength, setup.sheetLength);
            return true;
        default:
            return false;
    }
}

}  // namespace

void PrinterDialog(float& xmin, float& ymin, float& xmax, float& ymax, float& scale, float& offsetX,
                   float& offsetY) {
    PrinterSetup& setup = CurrentPrinterSetup();
    PrintJob& job = CurrentPrintJob();
    DialogValues v;
    v.xmin = xmin, v.ymin = ymin, v.xmax = xmax, v.ymax = ymax;
    v.scale = scale, v.offsetX = offsetX, v.offsetY = offsetY;
    char key = 0;
    do {
        SetUpPass(v, job, setup);
        FillDialogMenu(job, setup);
        menu::RunMenu(9, key);
    } while (ChangeValue(key, v, setup));
    scale = v.scale, offsetX = v.offsetX, offsetY = v.offsetY;
    if (key != '9') return;
    SheetTarget target;
    if (v.printer)
        target.printer = setup.name;
    else if (AskForFiles(v.reason))
        target.fileBase = FileBase();
    else
        return;
    PrintSheets(job, target);
}

void PrintPicture() {
    float xmin = 0, ymin = 0, xmax = 420, ymax = 300;
    picture::PictureExtents(xmin, ymin, xmax, ymax);
    view::RedrawWindow();
    CurrentPrinterSetup().dpiX = CurrentPrinterSetup().dpiY = 600;
    float scale = 1, offsetX = 0, offsetY = 0;
    PrinterDialog(xmin, ymin, xmax, ymax, scale, offsetX, offsetY);
}

}  // namespace exporter
