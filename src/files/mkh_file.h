// The MKH model file (".MKH"): a finite-element model of nodes and elements
// in fixed sections of numbers. Only read: its nodes and elements replace
// the scheme's, and the scheme is left without supports.
#pragma once

#include <cstdio>
#include <string>

namespace files {

// Reads an MKH file and replaces the scheme's nodes and elements by it
// (the records hold the last load case's loads and results; a file of
// several keeps every one as a load case with its results, the last
// current) and makes it a truss; DofPerNode, the node,
// element and material counts become the file's, supports are cleared.
// Section types, the material table, display settings and the title stay.
// The file is parsed and checked first: a malformed number, an early end, a
// count that does not fit, an unknown element type or a node reference out
// of range is reported with the file name and line, and the scheme stays as
// it was (false).
bool ReadMkhFile(std::FILE* file, const std::string& fileName);

}  // namespace files
