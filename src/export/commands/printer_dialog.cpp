// The printer dialog and the printing run: the menu of sizes, scale,
// offsets, rotation and sheet counts over the printer's own paper, then one
// job per sheet on the default printer or, without one, one PDF file per
// sheet when the user wants them. Esc at the count of sheets or at a
// sheet's prompt stops the printing; the sheets already out stay out.
#include <algorithm>
#include <cerrno>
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
    std::string printer;  // the CUPS destination (UTF-8); empty: files
    std::string scheme;   // code page 866; names the jobs and the files
};

// How a sheet's turn ended.
enum class SheetEnd { kOut, kStopped, kFailed };

bool IsYes(int key) { return key == 'Y' || key == 'y'; }

// ": detail" when there is one.
std::string Detail(const std::string& detailUtf8) {
    return detailUtf8.empty() ? "" : ": " + base::Cp866FromUtf8(detailUtf8);
}

// The printing system's trouble in the program's words.
std::string TroubleText(const PrintError& error, const std::string& printerUtf8) {
    std::string printer = base::Cp866FromUtf8(printerUtf8);
    switch (error.trouble) {
        case PrintTrouble::kNoModule:
            return cp866(" Модуль печати не загружен") + Detail(error.detail);
        case PrintTrouble::kNoScheduler:
            return cp866(" Нет связи с сервером печати ") + base::Cp866FromUtf8(error.detail);
        case PrintTrouble::kNoDefault:
            return cp866(" Нет принтера по умолчанию");
        case PrintTrouble::kNotAccepting:
            return cp866(" Принтер ") + printer + cp866(" не принимает задания") +
                   Detail(error.detail);
        case PrintTrouble::kNotFound:
            return cp866(" Нет принтера ") + base::Cp866FromUtf8(error.detail);
        case PrintTrouble::kForbidden:
            return cp866(" Печать на принтере ") + printer + cp866(" не разрешена") +
                   Detail(error.detail);
        case PrintTrouble::kNoPage:
            return cp866(" Лист не построен") + Detail(error.detail);
        case PrintTrouble::kNone:
        case PrintTrouble::kOther:
            break;
    }
    return cp866(" Ошибка принтера") + Detail(error.detail);
}

// Why a file could not be written, in the program's words.
std::string FileErrorText(int errorNumber) {
    switch (errorNumber) {
        case ENOENT:
        case ENOTDIR:
            return cp866("нет такого каталога");
        case EACCES:
        case EPERM:
            return cp866("нет доступа");
        case ENOSPC:
            return cp866("нет места на диске");
        case EDQUOT:
            return cp866("превышена квота диска");
        case EROFS:
            return cp866("диск только для чтения");
        case EISDIR:
            return cp866("это каталог");
        case ENAMETOOLONG:
            return cp866("слишком длинное имя");
        case EMFILE:
        case ENFILE:
            return cp866("слишком много открытых файлов");
        default:
            return cp866("ошибка ввода-вывода (") + std::to_string(errorNumber) + ")";
    }
}

std::string SheetCount(int done, int total) {
    return cp866(" Выведено листов: ") + std::to_string(done) + cp866(" из ") +
           std::to_string(total);
}

// The paper and its printable area, mm: "A4 197.9x273.1".
std::string PaperText(const PrinterSetup& setup) {
    return setup.paperName + " " + base::FormatReal(PrintableWidth(setup), 1, 1) + "x" +
           base::FormatReal(PrintableLength(setup), 1, 1);
}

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
    // The title row is full: the paper goes with the command that prints on it.
    menu::SetMenuItem(9, cp866("Выводить: ") + PaperText(setup));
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
bool AskForFiles(const PrintError& why) {
    int key = console::ReadAnswer(TroubleText(why, ""),
                                  cp866(" Записать листы в файлы PDF в текущем каталоге (Y/N) ?"));
    return IsYes(key);
}

// The question before an existing sheet file is replaced.
bool OverwriteAllowed(const std::string& name866) {
    return IsYes(console::ReadAnswer(cp866(" Файл ") + name866 + cp866(" уже есть."),
                                     cp866(" Выводить в старый файл (Y/N) ?")));
}

// A prompt that shows the sheet's number; false when it was refused (Esc).
bool SheetPrompt(const char* promptUtf8, int sheet) {
    int shown = sheet;
    return console::IntegerEntry(cp866(promptUtf8), shown) != console::Entry::Refused;
}

// The drawn page out: written to its file, or sent as the sheet's job.
SheetEnd SendPage(const PrintJob& job, const SheetTarget& target, int sheet, const std::string& pdf,
                  std::string& failure) {
    if (target.printer.empty()) {
        std::string file = SheetFileName(target.scheme, sheet);
        int errorNumber = 0;
        if (WriteSheetFile(file, pdf, errorNumber)) return SheetEnd::kOut;
        failure = cp866(" Ошибка записи листа ") + file + ": " + FileErrorText(errorNumber);
        return SheetEnd::kFailed;
    }
    PrintError error;
    if (SubmitSheet(CurrentPrinterSetup(), SheetJobName(target.scheme, sheet, job.total), pdf,
                    error))
        return SheetEnd::kOut;
    failure = TroubleText(error, target.printer);
    return SheetEnd::kFailed;
}

// One sheet: its prompt, the overwrite question for an existing file, the
// page drawn by a redraw through the printer pen, the prompt after it, and
// the page sent or written.
SheetEnd PrintSheet(PrintJob& job, const SheetTarget& target, int sheet, std::string& failure) {
    PrinterSetup& setup = CurrentPrinterSetup();
    if (!SheetPrompt("Лист", sheet)) return SheetEnd::kStopped;
    std::string file = SheetFileName(target.scheme, sheet);
    if (target.printer.empty() && SheetFileExists(file) && !OverwriteAllowed(file))
        return SheetEnd::kStopped;
    PrintError error;
    if (!BeginSheet(setup, error)) {
        failure = TroubleText(error, target.printer);
        return SheetEnd::kFailed;
    }
    picture::ClearPictureError();
    view::RedrawWindow();
    bool drawn = !picture::PictureFailed();
    if (!SheetPrompt("Лист-----", sheet)) {
        AbandonSheet();
        return SheetEnd::kStopped;
    }
    if (!drawn) {
        AbandonSheet();
        failure =
            cp866(" Лист ") + std::to_string(sheet) + cp866(": картина построена не полностью");
        return SheetEnd::kFailed;
    }
    std::string pdf;
    if (!FinishSheet(pdf, error)) {
        failure = TroubleText(error, target.printer);
        return SheetEnd::kFailed;
    }
    NextTile(job, setup);
    return SendPage(job, target, sheet, pdf, failure);
}

void ReportSheets(const SheetTarget& target, SheetEnd end, int done, int total,
                  const std::string& failure) {
    if (end == SheetEnd::kFailed) {
        base::ReportError(failure, SheetCount(done, total));
        return;
    }
    if (end == SheetEnd::kStopped) {
        console::MessageLine(0, cp866(" Вывод остановлен"));
        console::MessageLine(1, SheetCount(done, total));
        console::WaitAnyKey();
        return;
    }
    if (target.printer.empty()) {
        std::string first = SheetFileName(target.scheme, 1);
        std::string last = SheetFileName(target.scheme, total);
        console::MessageLine(
            0, cp866(" Листы записаны в файлы ") + first + (total > 1 ? " ... " + last : ""));
        console::WaitAnyKey();
    }
}

// Step "Выводить": the thickness settings, the count of sheets, then every
// sheet until one is stopped or fails.
void PrintSheets(PrintJob& job, const SheetTarget& target) {
    PrinterSetup& setup = CurrentPrinterSetup();
    SetPassOffset(25.4f / std::max(setup.dpiX, 1.0f));
    ThicknessSettings();
    console::MessageLine(0, cp866(" Вывод чертежа на принтер"));
    PrintSetup(job, setup);
    console::MessageLine(1, cp866(" Вывод чертежа на принтер"));
    int total = job.total;
    if (console::IntegerEntry(cp866("Листов"), total) == console::Entry::Refused) {
        ReportSheets(target, SheetEnd::kStopped, 0, job.total, "");
        return;
    }
    if (job.total > kMaxSheets) {
        base::ReportError(cp866(" Слишком много листов: ") + std::to_string(job.total),
                          cp866(" Уменьшите масштаб или увеличьте размер листа"));
        return;
    }
    picture::SetSink(kPrinterSink);
    std::string failure;
    SheetEnd end = SheetEnd::kOut;
    int done = 0;
    while (done < job.total) {
        end = PrintSheet(job, target, done + 1, failure);
        if (end != SheetEnd::kOut) break;
        done++;
    }
    picture::SetSink(picture::kScreenSink);
    ReportSheets(target, end, done, job.total, failure);
}

// The dialog's values and what the printer offers, as one pass shows them.
struct DialogValues {
    float xmin = 0, ymin = 0, xmax = 0, ymax = 0, scale = 1, offsetX = 0, offsetY = 0;
    bool printer = false;
    PrintError why;               // why there is no printer
    float printableWidth = 203;   // mm
    float printableLength = 278;  // mm
};

// The job from the dialog's values, the printer read again, and the sheet
// cut back to the printable area.
void SetUpPass(DialogValues& v, PrintJob& job, PrinterSetup& setup) {
    job.xmin = v.xmin, job.ymin = v.ymin, job.xmax = v.xmax, job.ymax = v.ymax;
    job.scale = v.scale, job.offsetX = v.offsetX, job.offsetY = v.offsetY;
    v.why = PrintError{};
    v.printer = ReadDefaultPrinter(setup, v.why);
    PrintSetup(job, setup);
    v.printableWidth = static_cast<float>(PrintableWidth(setup));
    v.printableLength = static_cast<float>(PrintableLength(setup));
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
    target.scheme = files::SchemeFileName();
    if (v.printer)
        target.printer = setup.name;
    else if (!AskForFiles(v.why))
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
