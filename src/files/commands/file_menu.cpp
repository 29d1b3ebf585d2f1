#include "files/commands/file_menu.h"

#include "base/numbers.h"
#include "base/report.h"
#include "base/text.h"
#include "console/console.h"
#include "console/prompts.h"
#include "display/display.h"
#include "drawing/drawing.h"
#include "drawing/drawing_file.h"
#include "export/commands/plot_commands.h"
#include "export/commands/printer_dialog.h"
#include "export/dxf.h"
#include "export/plot.h"
#include "files/mkh_file.h"
#include "files/rmp_file.h"
#include "files/safe_output.h"
#include "files/scheme_file.h"
#include "files/scheme_name.h"
#include "import/commands/import_commands.h"
#include "menu/files.h"
#include "menu/menu.h"
#include "model/scheme.h"
#include "picture/output.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "view/view.h"

namespace files {

using base::cp866;

int AskMergedKind(int) {
    return console::ReadAnswer(cp866(" ***   Объединяется рама с фермой "),
                               cp866(" Тип объединенной схемы: 1 - рама, 0 - ферма ")) == '1'
               ? 1
               : 0;
}

bool ReadSchemeAsking(std::FILE* file, const std::string& fileName, std::string& title) {
    return ReadSchemeFile(file, fileName, title, AskMergedKind);
}

void CorrectCount(const char* prompt, int& count) { console::IntegerEntry(prompt, count); }

bool ReadRmpAsking(std::FILE* file, const std::string& fileName, std::string& title) {
    return ReadRmpFile(file, fileName, title, CorrectCount);
}

void ImportDrawingFile(std::FILE* file, const std::string& fileName) {
    std::string title;
    std::vector<drawing::ViewRecord> views;
    if (!drawing::ReadDrawingFile(file, fileName, title, views)) return;
    console::MessageLine(0, title);
    for (const drawing::ViewRecord& record : views) view::ApplyViewRecord(record);
    console::MessageLine(0, cp866("Объектов ") + base::FormatInt(drawing::ObjectCount(), 6));
    view::SetupViewScreen();
    drawing::DrawAllObjects();
}

namespace {

// The scheme files' writer and readers; a drawing importer or picture
// writer: the open file and its name.
using SchemeWriter = bool (*)(std::FILE* file, const std::string& title);
using SchemeReader = bool (*)(std::FILE* file, const std::string& fileName, std::string& title);
using FileProcedure = void (*)(std::FILE* file, const std::string& fileName);
using PictureWriter = Written (*)(std::FILE* file, const std::string& fileName);

const char kCtrlZ = platform::kKeyCtrlZ;

bool IsYes(char key) { return key == 'Y' || key == 'y'; }

// A file chosen in the browser, opened by its name on disk: the browser
// shows names in upper case and code page 866, the disk may have others.
std::FILE* OpenChosen(const std::string& name866) {
    return std::fopen(platform::DiskName(name866).c_str(), "rb");
}

bool FileExists(const std::string& name) {
    std::FILE* f = OpenFile866(name, "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

void ReportFile(const char* whatUtf8, const std::string& name) {
    console::MessageLine(0, cp866(whatUtf8) + name);
    console::WaitAnyKey();
}

// The overwrite question of the scheme and RMP outputs; key gets the answer.
bool OverwriteAllowed(const std::string& name, char& key) {
    key = static_cast<char>(console::ReadAnswer(cp866(" Файл ") + name + cp866(" уже есть."),
                                                cp866(" Выводить в старый файл (Y/N) ?")));
    return IsYes(key);
}

// A name typed with the extension it is about to get keeps it once
// ("OUT.DXF" stays "OUT.DXF").
std::string WithoutExtension(const std::string& name, const std::string& extension) {
    if (name.size() <= extension.size()) return name;
    std::string tail = name.substr(name.size() - extension.size());
    return base::UpperAscii(tail) == base::UpperAscii(extension)
               ? name.substr(0, name.size() - extension.size())
               : name;
}

// Edits the file name in the Latin layout. An emptied or refused entry
// writes nothing: a file called only by its extension is no one's intent.
bool NameEntry(const char* promptUtf8, std::string& name) {
    console::SetKeyboardLayout(0);
    console::EditLine(cp866(promptUtf8), name);
    return !name.empty();
}

// The title goes into the file only; the scheme keeps its own. False when
// the user refused it with Esc.
bool TitleEntry(std::string& title) {
    title = model::Scheme.SchemeTitle;
    console::SetKeyboardLayout(1);
    bool given = console::EditLine(cp866("Заголовок файла : "), title);
    console::SetKeyboardLayout(0);
    return given;
}

// Why a user's file was not written; it is as it was before.
void ReportNotWritten(const SafeOutput& out, const std::string& name) {
    if (out.opened == base::SafeOpenResult::kReadOnly)
        base::ReportError(cp866(" Файл только для чтения: ") + name, cp866(" Файл не изменен"));
    else if (out.opened != base::SafeOpenResult::kOpened)
        base::ReportError(cp866(" Не удается создать файл ") + name);
    else
        base::ReportError(cp866(" Ошибка записи в файл ") + name, cp866(" Старый файл не изменен"));
}

// The scheme and RMP outputs: name entry, the overwrite question (key gets
// the answer), title entry, then writer. The file is replaced only by the
// whole new one. True when the file was written.
bool WriteOutput(const char* promptUtf8, const std::string& extension, bool checkExisting,
                 char& key, SchemeWriter writer) {
    std::string name = SchemeFileName();
    if (!NameEntry(promptUtf8, name)) return false;
    name = WithoutExtension(name, extension);
    SetSchemeFileName(name);
    std::string full = name + extension;
    if (checkExisting && FileExists(full) && !OverwriteAllowed(full, key)) return false;
    // Esc at the title cancels the output before the file is touched.
    std::string title;
    if (!TitleEntry(title)) return false;
    SafeOutput out;
    if (!OpenSafeOutput(out, base::Utf8FromCp866(full))) {
        ReportNotWritten(out, full);
        return false;
    }
    if (CloseSafeOutput(out, writer(out.file, title))) return true;
    ReportNotWritten(out, full);
    return false;
}

bool WriteScheme(bool checkExisting) {
    // The results of a singular analysis go into a file only when wanted.
    if (!display::ResultsTrusted() &&
        !console::AskYesNo(display::UntrustedResultsText() + cp866(". Записать их в файл? (Y/N)")))
        return false;
    char answer = 0;  // not wanted here
    return WriteOutput("Вывод в файл : ", DefaultExtension(), checkExisting, answer,
                       WriteSchemeFile);
}

// The scheme, old-format, RMP and MKH inputs: a file of the extension chosen
// in the browser and read into the scheme and its title. A file that does
// not open is passed over. The file's name becomes the scheme's only when
// it was read: a save then cannot write this scheme over the file that
// failed. False when nothing was read.
bool ReadChosenFile(const std::string& extension, bool keepName, SchemeReader reader) {
    std::string name = menu::SelectFile("*" + extension);
    if (name.empty()) return false;
    std::string full = name + extension;
    std::FILE* f = OpenChosen(full);
    if (!f) return false;
    bool read = reader(f, full, model::Scheme.SchemeTitle);
    std::fclose(f);
    if (read && keepName) SetSchemeFileName(name);
    return true;
}

void ReadScheme() {
    if (ReadChosenFile(DefaultExtension(), true, ReadSchemeAsking)) picture::WID_RIS();
}

// "Выход": true when the program is to end (key "~").
bool ExitQuestion(char& key) {
    char answer = static_cast<char>(
        console::ReadAnswer(cp866("1 - Записать схему в файл, 0 - Выход без записи")));
    if (answer == '0') {
        key = '~';
        return true;
    }
    if (answer == '1') WriteScheme(true);
    return false;
}

// "Другой файл": the scheme gives way only to a file that was read. A save
// that was wanted but did not happen, no file chosen, a file that does not
// open or does not read: the scheme, its title and file name stay as they
// were.
void AnotherFile() {
    if (console::AskYesNo(cp866("Записать схему в файл? (Y/N)")) && !WriteScheme(false)) return;
    std::string name = menu::SelectFile("*" + DefaultExtension());
    if (name.empty()) return;
    std::string full = name + DefaultExtension();
    std::FILE* f = OpenChosen(full);
    if (!f) return;
    model::SchemeSnapshot before;
    bool read = model::TakeSnapshot(before);
    if (read) {
        ClearScheme();
        read = ReadSchemeAsking(f, full, model::Scheme.SchemeTitle);
        if (!read) model::RestoreSnapshot(before);
    }
    std::fclose(f);
    if (!read) return;
    SetSchemeFileName(name);
    picture::WID_RIS();
}

void ImportFile(const char* mask, const char* extension, FileProcedure reader) {
    std::string name = menu::SelectFile(mask);
    if (name.empty()) return;
    std::string full = name + extension;
    std::FILE* f = OpenChosen(full);
    if (!f) {
        ReportFile(" Не удается открыть файл ", full);
        return;
    }
    reader(f, full);
    std::fclose(f);
}

void ImportMenu(char& key) {
    for (;;) {
        menu::SetMenuItem(0, cp866("Импорт"));
        menu::SetMenuItem(1, cp866("Ввод из файла SGB, DXF"));
        menu::SetMenuItem(2, cp866("Ввод из файла UGF"));
        menu::SetMenuItem(3, cp866("Ввод из файла GEO"));
        menu::RunMenu(3, key);
        switch (key) {
            case '1': {
                char kind =
                    static_cast<char>(console::ReadAnswer(cp866("1 - Ввод файла .SGB, 0 - .DXF")));
                if (kind == '1')
                    ImportFile("*.SGB", ".SGB", importer::ImportSgb);
                else if (kind == '0')
                    ImportFile("*.DXF", ".DXF", importer::ImportDxf);
                break;
            }
            case '2':
                ImportFile("*.UGF", ".UGF", importer::ImportUgf);
                break;
            case '3':
                ImportFile("*.GEO", ".GEO", importer::ImportGeo);
                break;
            default:
                return;
        }
    }
}

// The picture goes into a temporary file that replaces the old one only
// when the writer finished it.
void WritePicture(const char* promptUtf8, const char* extension, PictureWriter writer) {
    std::string name = SchemeFileName();
    if (!NameEntry(promptUtf8, name)) return;
    std::string full = WithoutExtension(name, extension) + extension;
    if (FileExists(full) && !IsYes(menu::FileExistsQuestion(full))) return;
    SafeOutput out;
    if (!OpenSafeOutput(out, base::Utf8FromCp866(full))) {
        ReportNotWritten(out, full);
        return;
    }
    Written written = writer(out.file, full);
    if (CloseSafeOutput(out, written == Written::kWhole))
        menu::OutputFinished();
    else if (written != Written::kCancelled)
        ReportNotWritten(out, full);
    picture::WID_RIS();
}

void PictureOutputMenu(char& key) {
    for (;;) {
        menu::SetMenuItem(0, cp866("Графопостроитель"));
        menu::SetMenuItem(1, cp866("Вывод на принтер"));
        menu::SetMenuItem(2, cp866("Вывод в файл .UGF"));
        menu::SetMenuItem(3, cp866("Вывод в файл .GEO"));
        menu::SetMenuItem(4, cp866("Вывод в файл .DXF"));
        menu::RunMenu(4, key);
        switch (key) {
            case '1':
                exporter::PrintPicture();
                picture::WID_RIS();
                break;
            case '2':
                WritePicture("Вывод в файл .UGF:", ".UGF", exporter::WriteUgfCommand);
                break;
            case '3':
                WritePicture("Вывод координат X,Y,Z в файл (.GEO) :", ".GEO",
                             exporter::WriteGeoCommand);
                break;
            case '4':
                WritePicture("Вывод в файл .DXF:", ".DXF", exporter::WriteDxfCommand);
                break;
            default:
                return;
        }
    }
}

// The old layouts are read by ReadSchemeFile itself; the item of their
// own reader is kept, and says it is not here.
bool ReadOldFormatNotHere(std::FILE*, const std::string&, std::string&) {
    menu::NotInThisVersion();
    return false;
}

void ReadOldFormat() {
    ReadChosenFile(DefaultExtension(), false, ReadOldFormatNotHere);
    picture::WID_RIS();
}

// The MKH file has no title for the scheme.
bool ReadMkh(std::FILE* file, const std::string& fileName, std::string&) {
    return ReadMkhFile(file, fileName);
}

void FillFileMenu() {
    menu::SetMenuItem(0, cp866("Ввод/вывод схемы"));
    menu::SetMenuItem(1, cp866("Вывод в файл"));
    menu::SetMenuItem(2, cp866("Ввод из файла"));
    menu::SetMenuItem(3, cp866("Выход"));
    menu::SetMenuItem(4, cp866("Другой файл"));
    menu::SetMenuItem(5, cp866("Графопостроитель"));
    menu::SetMenuItem(6, cp866("Ввод из файла SGA"));
    menu::SetMenuItem(7, cp866("Импорт"));
    menu::SetMenuItem(8, cp866("Ввод из файла в старом формате"));
}

}  // namespace

void FileMenu(char& key) {
    // Ctrl+Z arrives from the main menu and goes straight to "Выход".
    for (;;) {
        if (key != kCtrlZ) {
            FillFileMenu();
            menu::RunMenu(8, key);
        }
        switch (key) {
            case '1':
                WriteScheme(true);
                break;
            case '2':
                ReadScheme();
                break;
            case '3':
            case kCtrlZ:
                if (ExitQuestion(key)) return;
                break;
            case '4':
                AnotherFile();
                break;
            case '5':
                PictureOutputMenu(key);
                break;
            case '6':
                ImportFile("*.SGA", ".SGA", ImportDrawingFile);
                break;
            case '7':
                ImportMenu(key);
                break;
            case '8':
                ReadOldFormat();
                break;
            default:
                return;  // Enter, Esc, "[", "]" and the rest leave
        }
        key = ']';  // show the menu again
    }
}

void WriteRmpCommand(char& key) {
    WriteOutput("Вывод в файл RMP: ", ".RMP", true, key, WriteRmpFile);
}

void ReadRmpCommand() { ReadChosenFile(".RMP", true, ReadRmpAsking); }

void ReadMkhCommand() { ReadChosenFile(".MKH", true, ReadMkh); }

}  // namespace files
