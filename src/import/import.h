// Drawing import: DXF files of the program and of CAD programs, the
// program's plotter (".UGF") and coordinate (".GEO") files and ".SGB"
// object lists become objects of the drawing database, drawn as they are
// made.
//
// Every reader reads and checks the whole file before it makes anything. A
// malformed number, an early end, an impossible count or group code is
// reported through the error channel as " NAME, строка N: what" and the
// drawing stays exactly as it was; so it does when a drawing store fails
// while the objects are made (they are taken back). An import the user
// interrupts keeps the objects made so far. The current object colour and
// level are back to their values before the import when a reader returns.
// The caller opens and closes the file; the name (code page 866) is for
// the messages. Each reader returns true when objects of the file were
// taken over (all of them, or those made before an interruption).
#pragma once

#include <cstdio>
#include <string>

namespace importer {

// Asked after each entity of a DXF file (" Прервать ввод (Y/N) ?") and
// after each piece of a polyline (" Прервать расчет? (Y/N)"): true stops
// the import, keeping what was made. The window asks only when a key
// waits (importer::AskStopImport); batch mode and tests never stop (NeverStop).
using StopAnswer = bool (*)(const std::string& question866);
bool NeverStop(const std::string& question866);

// The model space of a DXF file (ASCII or binary, any release) where CAD
// shows it: points, lines, circles, arcs and ellipses (chords within a
// thousandth of their size), polylines and lightweight polylines with
// bulges, polygon and polyface meshes, spline-fit polylines, splines as
// their B-spline curves, solids, traces, 3D faces, leaders, hatch
// boundaries, texts, attributes and paragraph texts (in the file's code
// page, or UTF-8 from release 2007 on), insertions of blocks with rows and
// columns, dimensions and tables; every planar entity placed through its
// object coordinate system; colours by entity, layer or block as the
// nearest of the program's colours; entities on layers switched off or
// frozen come in hidden.
bool ReadDxfFile(std::FILE* file, const std::string& fileName866, StopAnswer stop);
// Pen runs of a plotter or coordinate file: points, lines and polylines.
bool ReadUgfFile(std::FILE* file, const std::string& fileName866);
bool ReadGeoFile(std::FILE* file, const std::string& fileName866);
// An SGB object list.
bool ReadSgbFile(std::FILE* file, const std::string& fileName866);

// The most store words the objects of one file may take (at most, and by
// default, the whole word store): a file beyond it, as a few lines of
// blocks inserted into each other can be, is refused before anything is
// made. Fuzzing keeps it small, so that each run stays short.
void SetImportWordLimit(int words);

}  // namespace importer
