// The DXF writer: the picture regenerated as AutoCAD release 10 entities
// ("AC1006") in model coordinates, texts in code page 1251 (the header says
// so: $DWGCODEPAGE ANSI_1251), colours as the nearest AutoCAD colour index
// and each part of the picture on a layer of its own. The file menu opens
// the file and closes it; WriteDxfFile fills it.
#pragma once

#include <cstdio>
#include <string>

#include "files/safe_output.h"
#include "picture/output.h"

namespace exporter {

// The whole file: the fixed header, then every figure of the picture (the
// redraw into kDxfSink) as entities, then ENDSEC and EOF.
// False when a write failed or the picture could not be regenerated whole.
bool WriteDxfFile(std::FILE* file);
// The fixed part: comment, HEADER, TABLES (LTYPE, LAYER, STYLE), BLOCKS.
// The one text style is named CYRILLIC_II (the font LibreCAD draws it in)
// with the font file arial.ttf (what AutoCAD draws it in).
void WriteDxfHeader();
// The entities of the current figure in colour c, each
// segment and text on the layer of its picture part; none that the file
// has already, none of no extent.
void WriteDxfEntities(int colour);
// The colour index (group 62) a drawing colour 0..527 is written with:
// the index nearest to its RGB; 7 for a number outside the colours.
int DxfColourIndex(int colour);
// The layer of a picture part (picture::kPartScheme ...).
const char* DxfLayerName(int part);
// Each figure drawn on the screen, then written as entities.
extern const picture::Sink kDxfSink;
// Code page 866 text to code page 1251 for DXF text values.
std::string ToWindowsCyrillic(const std::string& text866);

// Group lines as the entities part writes them: the code right-aligned in
// two characters, reals fixed-point with 3 decimals in width 6, integers
// without padding.
std::string DxfCode(int code);
std::string DxfReal(double value);

// The DXF file in use while WriteDxfFile runs (tests may point it at their
// own file to write single figures); nullptr otherwise. Setting it starts
// a file afresh: nothing counts as written.
void SetDxfFile(std::FILE* file);

// The file menu's DXF output: WriteDxfFile (nothing to ask).
files::Written WriteDxfCommand(std::FILE* file, const std::string& fileName866);

}  // namespace exporter
