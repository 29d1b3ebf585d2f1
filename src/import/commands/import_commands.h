// The file menu's imports: the readers with the window's answers to their
// questions.
#pragma once

#include <cstdio>
#include <string>

namespace importer {

// The window's answer: the question only when a key waits (the key is
// read first), Y or y stops.
bool AskStopImport(const std::string& question866);

// The readers of the import menu; the DXF reader with the window's answers.
void ImportDxf(std::FILE* file, const std::string& fileName866);
void ImportUgf(std::FILE* file, const std::string& fileName866);
void ImportGeo(std::FILE* file, const std::string& fileName866);
void ImportSgb(std::FILE* file, const std::string& fileName866);

}  // namespace importer
