// The program's own drawing file (".SGA"): a title, the drawing objects word
// by word, placement frames and view records, read into the drawing
// database. The importer that offers the file opens and closes it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace drawing {

// One view record of a drawing file, as written.
struct ViewRecord {
    int kind = 0;  // 0 a view, 1 the file version, 2 grid and cursor steps; others carry nothing
    int b = 0, c = 0;  // kind 0: the object colour and level (b = 0: saved view c); kind 1: b
    // Kind 0: the view rotation (rows: screen x, screen y, depth), the
    // scales (model units per pixel, both > 0), the screen aspect the file
    // was made on and the model point at the window centre.
    double rows[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    double scaleX = 1, scaleY = 1, aspect = 1;
    double panX = 0, panY = 0;
    double gridStep = 0, cursorStep = 0;  // kind 2
};

// Reads a drawing file and adds its objects to the drawing: object numbers
// and the references between objects are shifted by the last object number
// held before, frame numbers by the frames held before. title receives the
// file's first line, views the file's view records in their order (all
// but the version record, which served the reading) for the caller to put
// into the views; the object colour and level of a view record are taken
// by the reader. The reader draws nothing: the caller shows the picture.
//
// The whole file is read and checked first. A malformed number (nan and inf
// included), a value that does not fit its field, or an early end of the
// file is reported through the error channel as " NAME, строка N: what",
// and nothing changes, title and views included. When an overflow file
// fails while the objects are taken over, the drawing is put back as it
// was. Returns true when the file was taken over; the last object cannot
// then be deleted with DeleteLast.
bool ReadDrawingFile(std::FILE* file, const std::string& fileName866, std::string& title,
                     std::vector<ViewRecord>& views);

}  // namespace drawing
