// The file browser and the output prompts.
#pragma once

#include <string>

namespace menu {

extern std::string FileNames[101];  // 1..100
extern int FileNameCount;
extern int BrowseMode;
extern std::string ListExtension;

std::string SelectFile(const std::string& mask);
void ListFileNames(const std::string& mask);
void DrawFileList(int top, int& rows);
char FileExistsQuestion(const std::string& name);
void OutputFinished();

}  // namespace menu
