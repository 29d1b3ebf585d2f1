// The scheme file (".RMK"): the program's own storage of a whole scheme.
// Written in format version 3, or version 4 for a scheme of several load
// cases (or with a case title or a combination): the version 3 layout
// followed by the load-case sections (files/case_sections.h). Read in
// versions 0 to 4 and merged into the scheme in memory (nodes, elements and
// supports are appended behind the existing ones, their node references
// shifted; the file's load cases join as PlanCaseTakeOver says).
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace files {

// Writes the current scheme, title first, to a file open for writing (the
// caller opens and closes it). A material count of 0 or less is first set
// to 1 in the scheme itself. Returns false when writing failed.
bool WriteSchemeFile(std::FILE* file, const std::string& title);

// Reads a scheme file open for reading and merges it into the scheme; title
// receives the file's first line. The whole file is checked before anything
// is taken over: a malformed number, an early end of file, a count that does
// not fit, a reference out of range or an unknown version is reported on the
// message line with the file name (code page 866) and line, and the scheme
// and title stay exactly as they were. The refusal to join a scheme with
// more degrees of freedom per node to one with fewer leaves them as well.
// Returns true when the file was taken over.
//
// When a frame file joins a truss scheme or the other way round, mergedKind
// answers which kind the merged scheme gets (1 frame, 0 truss) from the
// file's own flag: the window asks the user (AskMergedKind of the file
// menu), batch mode keeps the file's kind (KeepFileKind).
using MergedKindAnswer = int (*)(int fileFrameFlag);
int KeepFileKind(int fileFrameFlag);
bool ReadSchemeFile(std::FILE* file, const std::string& fileName, std::string& title,
                    MergedKindAnswer mergedKind);

// Tests only: never: the serial reader for every file; else blockBytes > 0
// reads any file in blocks of that many bytes on several threads (0: only
// large files, in blocks of a megabyte).
void SetBlockReadingForTests(bool never, size_t blockBytes);
// Tests only: how many reads the blocks have completed (without falling
// back to the serial reader).
int BlockReadsForTests();

// Empties the scheme before another file is loaded in its place: three
// degrees of freedom per node, no nodes, elements, supports or materials,
// one load case.
// The kind (frame or truss), the tables and the display settings stay.
void ClearScheme();

// A real field of the program's files: fixed point with the given
// decimals, right-aligned in width (a wider number widens it), as the
// layouts always had it; a value those decimals would round gets as many
// more as it takes to read back as the same 32-bit value, and a value that
// would need more than 20 an exponent. Readers of older versions and peers
// read tokens, so the wider fields stay readable to them.
std::string ExactField(float value, int width, int decimals);

// fopen for a file name held in code page 866.
std::FILE* OpenFile866(const std::string& name866, const char* mode);

}  // namespace files
