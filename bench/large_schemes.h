// Generated large schemes: double-layer space grids and braced plane
// trusses, for the large-scheme table and for end-to-end runs of the
// program in batch mode.
#pragma once

#include <string>

namespace bench {

// A square-on-square offset double-layer grid: a top layer of n x n nodes,
// a bottom layer of (n-1) x (n-1) nodes under the centres of the top cells,
// chords along both directions in both layers and four diagonals from every
// bottom node; held along the top edge, loaded on every top node.
// n*n + (n-1)*(n-1) nodes, about four rods per node.
void DoubleLayerGrid(int n);

// A braced plane wall of columns x rows nodes: horizontals, verticals and
// one diagonal per cell; held along the bottom, loaded along the top and
// pushed sideways.
void PlaneWall(int columns, int rows);

// A plane panel of columns x rows nodes in quadrilateral plates (membrane
// triangles), held along the bottom, loaded along the top.
void PlatePanel(int columns, int rows);

// Reads a scheme file into the stores in place of what they held; false
// when it cannot be read (bench_large.cpp).
bool ReadScheme(const std::string& path);

// Load cases 2..cases beside the generated loads (case 1), each loading the
// same nodes in a pattern of its own; case 1 current.
void MoreLoadCases(int cases);

// pelora_bench --write-scheme grid N FILE.RMK | wall|plate COLUMNS ROWS FILE.RMK
// [--cases K]: writes a generated scheme for a batch run of the program,
// with K load cases when asked (the generated loads the first; the others
// load the same nodes in patterns of their own). Returns the exit status,
// or -1 when the arguments are not this command.
int WriteSchemeCommand(int argc, char** argv);

// pelora_bench --solver-alone FILE.RMK ...: CHOLMOD alone on the system the
// program assembles for the scheme (bench_anchor.cpp). Returns the exit
// status, or -1 when the arguments are not this command.
int SolverAloneCommand(int argc, char** argv);

}  // namespace bench
