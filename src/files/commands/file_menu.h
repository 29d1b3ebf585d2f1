// The scheme input/output menu ("Файл/Выход") with its picture output and
// import submenus, and the exchange-file commands of the main menu ("Вывод
// RMP", "Ввод RMP", "Ввод MKH"). The menu calls the scheme file, the
// importers, the picture writers and the printer itself.
#pragma once

#include <cstdio>
#include <string>

namespace files {

// The window's answer when a frame file joins a truss scheme or the other
// way round: the question on the message line, "1" frame, any other key truss.
int AskMergedKind(int fileFrameFlag);
// ReadSchemeFile with that question.
bool ReadSchemeAsking(std::FILE* file, const std::string& fileName, std::string& title);

// ReadRmpFile with the number entries that let the user correct the counts.
void CorrectCount(const char* prompt, int& count);
bool ReadRmpAsking(std::FILE* file, const std::string& fileName, std::string& title);

// The ".SGA" import: the drawing file into the drawing, its view records to
// the views, and the picture redrawn.
void ImportDrawingFile(std::FILE* file, const std::string& fileName);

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
