// The file menu's printer output: the dialog of sizes, scale, offsets,
// rotation and sheets, then the printing.
#pragma once

namespace exporter {

// Extents, the dialog, the printing.
void PrintPicture();
// The dialog on a picture box; prints when the user chooses "Выводить".
void PrinterDialog(float& xmin, float& ymin, float& xmax, float& ymax, float& scale, float& offsetX,
                   float& offsetY);

}  // namespace exporter
