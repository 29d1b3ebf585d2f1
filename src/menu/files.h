// The file browser and the output prompts.
#pragma once

#include <string>

namespace menu {

extern std::string FileNames[101];  // 1..100, upper-cased for display and sorting
// Alongside each listed name: the base name exactly as found on disk (what
// SelectFile returns, so the caller opens the real file) and the full name
// as found (opened for the description line, entered as a directory).
extern std::string FileDiskNames[101];
extern std::string FileFoundNames[101];
// The full name as found on disk (with its extension in its own letter case)
// of the file SelectFile last returned; empty when it returned nothing.
extern std::string SelectedFoundName;
extern int FileNameCount;
extern int BrowseMode;
extern std::string ListExtension;

// Returns the chosen base name as found on disk (code page 866, its own
// letter case, no extension), or empty for Esc or an empty cell.
std::string SelectFile(const std::string& mask);
void ListFileNames(const std::string& mask);
void DrawFileList(int top, int& rows);
char FileExistsQuestion(const std::string& name);
void OutputFinished();

}  // namespace menu
