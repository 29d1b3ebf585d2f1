// Shared between the files of the view module; nothing outside src/view/
// includes this. All of the module's state is here, in one struct.
#pragma once

#include "view/cursor.h"
#include "view/view.h"

namespace view {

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

    ViewSlot savedViews[10];  // 1..9
    ViewSlot windowSlots[8];  // 1..7

    DrawingPlane plane;

    int triadShown = 1;
    int planeMarkerShown = 1;
    int drawingFileVersion = 0;
    float drawingAccuracy = 0.02f;
    float coincidenceTolerance = 0.0001f;

    // The cursor.
    float rememberedPoint[3] = {0, 0, 0};    // model point of the last result
    float lastViewPosition[2] = {0, 0};      // the same in view units
    float cursorStep[4] = {10, 10, 10, 10};  // general, local x, local y, local z
    float offsetAngle = 0;                   // rotation of the crosshair, radians
    double offsetSin = 0, offsetCos = 1;     // of offsetAngle while the cursor runs
    int anchorOn = 0;                        // rubber line from anchorPoint (model)
    float anchorPoint[3] = {0, 0, 0};
    int pointerHidden = 0;
    int cursorActive = 0;

    // The grid of the drawing plane.
    float gridStep[3] = {10, 10, 10};  // knot rounding, local x spacing, local y spacing
    int gridOn = 1;
    int gridDensityLimit = 8;  // at most one column per this many pixels

    // The first corner of the zoom window while the second is picked.
    float zoomCorner[3] = {0, 0, 0};
};

extern ViewState state;

// views.cpp: picture's projection made a copy of the rotation again.
void RefreshProjection();

}  // namespace view
