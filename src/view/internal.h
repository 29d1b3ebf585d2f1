// Shared between the files of the view module; nothing outside src/view/
// includes this. All of the module's state is here, in one struct.
#pragma once

#include <vector>

#include "view/cursor.h"
#include "view/view.h"

namespace view {

// The values of the point input that last from one input to the next.
struct SnapValues {
    float lastInputPoint[3] = {0, 0, 0};
    float displacement[3] = {0, 0, 0};  // DX, DY, DZ of "D" and "O"
    float angle = 0, distance = 0;      // of "F": degrees, model units
    float typed[3] = {0, 0, 0};         // X, Y, Z of "G" and "K"
};

// A drawing object as the snap searches see it: its header fields and the
// box (model units) of its figure's points and text corners. The figure
// comes from the words address..next-1 and from the cache at link; a write
// below dependsTo renews the entry.
struct IndexedObject {
    int address = 0, next = 0, link = 0;
    int dependsTo = 0;
    int status = 0, type = 0;
    int group = 0;            // the first of the two integers of header word 3
    bool fromOthers = false;  // a plane drawn from the objects it names
    bool empty = false;       // no points and no texts: never found
    bool noBox = false;       // a coordinate that is not finite: always examined
    float low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
};

struct ViewState {
    // The current window: its rotation (rows: screen x, screen y, depth
    // towards the viewer; picture's projection is kept a copy), the arrow
    // mode with its rotation and shift steps, and the solid view switch.
    double rotation[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    int currentWindow = 1;  // 1..7
    int arrowMode = 1;      // 1: arrows rotate, Ctrl-arrows shift; 0: the other way
    double rotationSin = 0.25881904510252074;  // 15 degrees
    double rotationCos = 0.96592582628906831;
    int shiftStepX = 160, shiftStepY = 105;  // pixels
    int solidView = 0;
    int numbersShown = 0;        // node and element numbers on the picture
    bool fittingScheme = false;  // the extents of a fit are being measured

    ViewSlot savedViews[10];  // 1..9
    ViewSlot windowSlots[8];  // 1..7

    DrawingPlane plane;

    int triadShown = 1;
    int planeMarkerShown = 1;

    // The cursor.
    float rememberedPoint[3] = {0, 0, 0};    // model point of the last result
    float lastViewPosition[2] = {0, 0};      // the same in view units
    float cursorStep[4] = {10, 10, 10, 10};  // general, local x, local y, local z
    float offsetAngle = 0;                   // rotation of the crosshair, radians
    double offsetSin = 0, offsetCos = 1;     // of offsetAngle while the cursor runs
    int anchorOn = 0;                        // rubber line from anchorPoint (model)
    float anchorPoint[3] = {0, 0, 0};
    int pointerHidden = 0;

    // The grid of the drawing plane.
    float gridStep[3] = {10, 10, 10};  // knot rounding, local x spacing, local y spacing
    int gridOn = 1;
    int gridDensityLimit = 8;  // at most one column per this many pixels

    // The first corner of the zoom window while the second is picked.
    float zoomCorner[3] = {0, 0, 0};

    // Point input with snapping, and the drawing objects in chain order
    // with the boxes of their figures.
    SnapValues snap;
    std::vector<IndexedObject> snapIndex;
};

extern ViewState state;

// views.cpp: picture's projection made a copy of the rotation again.
void RefreshProjection();

// snap_index.cpp: the snap index brought up to date with the drawing.
const std::vector<IndexedObject>& SnapIndex();
// The least squared distance (view units) from (vx, vy) that a point of the
// object's figure can have in the current view; 0 for an object without box.
double ViewDistanceBound(const IndexedObject& object, float vx, float vy);

}  // namespace view
