// What the files of the drawing module share and nobody else needs.
#pragma once

#include <string>

#include "drawing/drawing.h"

namespace drawing {

// The stores' part of InitDrawing and FreeDrawing (store.cpp).
void InitStores();
void FreeStores();

// Reports a store failure once ("OP-what", code page 866) and sets the flag.
void ReportStoreFailure(const std::string& text866);

// Word 0 := end; the callers write the word at the end themselves.
void SetStoreEnd(int end);

// The text store back to its first lines, its free position with them.
void TruncateTextStore(int lines, int freePosition);

// Frames back to their first count.
void TruncateFrames(int count);

// Builds the figure of a cached-type object and writes it into the store
// (appended at the end, or over the object's present cache when overwrite
// and it fits); the header's link then reaches it and the last object's
// extent covers it. False when the store failed.
bool CacheFigure(int address, bool overwrite);

// What the drawing-file reader needs beyond the public operations: an
// object appended without clearing the store error flag first (the reader
// checks the flag over a whole file), and the counters it sets at the end.
int AppendObjectUnchecked(int g, int q, int t);
void SetLastObjectNumber(int number);
void ForgetLastType();

// The standard types' builders (figures.cpp) and their registration.
void RegisterStandardTypes();
void BuildSplineFigure(int address);  // curves.cpp
void BuildPlaneFigure(int address);   // hatching.cpp

// The geometry words of the object at address that lie within the object:
// g from its header, never more than its extent allows.
int GeometryWordCount(int address);

}  // namespace drawing
