// Parts of the program that bring large libraries with them (the window's
// SDL, the printing system's CUPS and cairo, MUMPS over MPI) are modules
// beside the program, loaded when first used: a start that needs none of
// them - a batch analysis, a headless run - does not pay for loading a
// hundred libraries. A module gives one table of its functions.
#pragma once

#include <string>

namespace base {

// The table `entry` of the module lib<name>.so in the program's own folder
// (loaded once); nullptr, with error saying why, when it cannot be loaded.
const void* ModuleTable(const char* name, const char* entry, std::string& error);

}  // namespace base
