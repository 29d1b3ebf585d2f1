// The RMP exchange file (".RMP"): a rod scheme in the table layout of a
// space frame, written out for a frame analysis and read back with its
// results. The files frame programs give back have one extra integer line
// after the title and one extra line before the section types; the reader
// takes those and the layout this program writes.
#pragma once

#include <cstdio>
#include <string>

namespace files {

// Writes the current scheme (rods, four-node plates as panels, supports,
// materials, section types) with every result column zero, every load case
// a block of its own with its loads, imposed displacements and reactions,
// and the count of cases in the header; values keep
// every digit (ExactField). Rods without inertias of their own get those
// of a square section of their area. In a plane frame the loads and
// supports of the third degree of freedom go to the rotation about Z.
// Elements the layout has no place for are named with their counts through
// the error channel. The scheme is not changed. Returns false when writing
// failed.
bool WriteRmpFile(std::FILE* file, const std::string& title);

// Reads an RMP file with results and replaces the scheme by it: space frame,
// the file's nodes, rods, supports and materials, section types 1..count
// overwritten; panels of the file are dropped. The records take the last
// load case's block; a file of several keeps every block as a load case
// with its loads, displacements, rotations, rod forces and reactions, the
// last current. More than 99 cases are refused. The counts can be corrected
// in the number entries " NY", " NAMKE", " NP", " NG", " NM", " NTMKE"
// between the sections. title (the scheme title) is not changed.
// The file is parsed and checked before anything is taken over: a malformed
// number, an early end, a count that does not fit, a node or material
// reference out of range is reported with the file name and line, and the
// scheme stays as it was (false). Section-type names are read as in the
// scheme file.
using CountCorrection = void (*)(const char* prompt, int& count);
bool ReadRmpFile(std::FILE* file, const std::string& fileName, std::string& title,
                 CountCorrection correctCount);

}  // namespace files
