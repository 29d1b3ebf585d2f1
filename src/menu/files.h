// The file browser and the output prompts.
#pragma once

#include <string>

namespace menu {

// The listing on show: names 1..FileNameCount, upper-cased for display and
// sorting (empty beyond the count). Alongside each: the base name exactly as
// found on disk (what SelectFile returns, so the caller opens the real file)
// and the full name as found (opened for the description line, entered as a
// directory).
const std::string& FileNames(int index);
const std::string& FileDiskNames(int index);
int FileNameCount();
// The full name as found on disk (with its extension in its own letter case)
// of the file SelectFile last returned; empty when it returned nothing.
const std::string& SelectedFoundName();
// 0 files, 1 directories; SelectFile starts with files, Tab switches.
int BrowseMode();
void SetBrowseMode(int mode);
// The extension of the listing's first entry (up to 4 characters).
const std::string& ListExtension();

// Returns the chosen base name as found on disk (code page 866, its own
// letter case, no extension), or empty for Esc or an empty cell.
std::string SelectFile(const std::string& mask);
void ListFileNames(const std::string& mask);
void DrawFileList(int top, int& rows);
char FileExistsQuestion(const std::string& name);
void OutputFinished();

}  // namespace menu
