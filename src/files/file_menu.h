// The scheme input/output menu ("Файл/Выход") with its picture output and
// import submenus, and the exchange-file commands of the main menu ("Вывод
// RMP", "Ввод RMP", "Ввод MKH"). Readers, writers and the printer of other
// units are reached through the procedure slots below; each slot that no
// unit has filled shows "Реализовано в другой версии программы".
#pragma once

#include <cstdio>
#include <string>

namespace files {

// Last scheme file name typed or chosen (code page 866, no directory, no
// extension); the command line sets it too, and its extension (".RMK").
const std::string& SchemeFileName();
void SetSchemeFileName(const std::string& name);
const std::string& DefaultExtension();
void SetDefaultExtension(const std::string& extension);

// Scheme-file slots (installed in shell/wiring.cpp); they start with
// WriteSchemeFile, ReadSchemeFile and ClearScheme. Readers get the file name
// (code page 866) for their messages.
using SchemeWriter = bool (*)(std::FILE* file, const std::string& title);
using SchemeReader = bool (*)(std::FILE* file, const std::string& fileName, std::string& title);
extern SchemeWriter WriteSchemeSlot;
extern SchemeReader ReadSchemeSlot;
extern void (*ClearSchemeSlot)();
// Nothing is installed here: the old layouts are read by ReadSchemeFile.
extern SchemeReader ReadOldFormatSlot;

// Drawing importers and picture writers: the open file and its name.
using FileProcedure = void (*)(std::FILE* file, const std::string& fileName);
extern FileProcedure ImportSgaSlot;
extern FileProcedure ImportSgbSlot;
extern FileProcedure ImportDxfSlot;
extern FileProcedure ImportUgfSlot;
extern FileProcedure ImportGeoSlot;
// A picture writer fills the open file. Unless it is written whole (or
// the user refused a question it asked first, with Esc), the file menu
// keeps the file that was there before.
enum class Written { kWhole, kFailed, kCancelled };
using PictureWriter = Written (*)(std::FILE* file, const std::string& fileName);
extern PictureWriter WriteUgfSlot;  // plotter file
extern PictureWriter WriteGeoSlot;  // coordinate file
extern PictureWriter WriteDxfSlot;
extern void (*PrintPictureSlot)();

// The window's answer when a frame file joins a truss scheme or the other
// way round: the question on the message line, "1" frame, any other key truss.
int AskMergedKind(int fileFrameFlag);
// ReadSchemeFile with that question (the default of ReadSchemeSlot).
bool ReadSchemeAsking(std::FILE* file, const std::string& fileName, std::string& title);

// ReadRmpFile with the number entries that let the user correct the counts.
void CorrectCount(const char* prompt, int& count);
bool ReadRmpAsking(std::FILE* file, const std::string& fileName, std::string& title);

// The defaults of the slots above (what a slot holds until a unit fills it).
void NotProvidedFile(std::FILE* file, const std::string& fileName);
Written NotProvidedWriter(std::FILE* file, const std::string& fileName);
bool NotProvidedSchemeReader(std::FILE* file, const std::string& fileName, std::string& title);
void NotProvidedPrinter();

// Main menu "Файл/Выход" (also Ctrl+Z, which goes straight to "Выход").
// Returns key "~" when the user chose to end the program; any other key
// left the menu.
void FileMenu(char& key);

// Main menu "Вывод RMP": name, overwrite question, title, WriteRmpFile.
// key receives the answer to the overwrite question when one was asked.
void WriteRmpCommand(char& key);
// Main menu "Ввод RMP" and "Ввод MKH": the file browser ("*.RMP", "*.MKH")
// and the reader. The main menu redraws the window afterwards.
void ReadRmpCommand();
void ReadMkhCommand();

}  // namespace files
