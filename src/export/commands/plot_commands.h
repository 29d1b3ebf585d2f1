// The file menu's plotter and coordinate outputs.
#pragma once

#include <cstdio>
#include <string>

#include "files/safe_output.h"

namespace exporter {

// The thickness table "Толщина" (passes per colour), the offset per pass;
// then marker size 1 and current pen 15.
void ThicknessSettings();

// The thickness settings and the header line are asked for, then the file
// is written; Esc at the header cancels.
files::Written WriteUgfCommand(std::FILE* file, const std::string& fileName866);
files::Written WriteGeoCommand(std::FILE* file, const std::string& fileName866);

}  // namespace exporter
