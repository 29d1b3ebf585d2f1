// What the fuzz targets of the drawing readers share: a small drawing to
// read into, a digest of the whole drawing (stores, counts, texts, frames,
// current values) to prove that a refused file left it exactly as it was,
// and a check of the object chain after a file was taken over.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "drawing/drawing.h"
#include "drawing/spline.h"
#include "fuzz_support.h"
#include "picture/picture.h"

namespace fuzzing {

// A line, an arc, a spline, a text and a hidden polyline, in a colour and
// level of their own, so that a read has something to keep and renumber.
inline void SmallDrawing() {
    drawing::InitDrawing();
    drawing::SetCurrentObjectColour(4);
    drawing::SetCurrentObjectLevel(2);
    drawing::StackPush3(0, 0, 0);
    drawing::StackPush3(10, 5, 0);
    drawing::NewLineObject();
    drawing::FinishObject(drawing::kLineType);
    drawing::StackPush3(1, 1, 0);
    drawing::StackPush3(1, 0, 0);
    drawing::StackPush3(0, 1, 0);
    drawing::StackPush3(2, 0, 3);
    drawing::StackPush(12);
    drawing::NewArcObject();
    drawing::FinishObject(drawing::kArcType);
    const float x[] = {0, 1, 2}, y[] = {0, 1, 0}, z[] = {0, 0, 0};
    float dx[3], dy[3], dz[3];
    drawing::PrepareSpline(3, x, y, z, dx, dy, dz, 0, 0);
    drawing::NewSplineObject(3, 0, 4, x, y, z, dx, dy, dz, 0);
    drawing::FinishObject(drawing::kSplineType);
    const float p0[3] = {0, 0, 0}, p1[3] = {4, 0, 0}, p2[3] = {0, 1, 0};
    drawing::NewTextObject("text", p0, p1, p2, 0);
    drawing::FinishObject(drawing::kTextType);
    int p = drawing::NewPolylineObject(3, x, y, z);
    drawing::SetObjectFields(p, drawing::kStatusHidden, 4, 2);
    drawing::FinishObject(drawing::kPolylineType);
}

// Every word in use, every text line, the counts, the chain's ends, the
// frames and the current values.
inline std::string DrawingDigest() {
    std::string d;
    int end = drawing::StoreEnd();
    for (int a = 0; a <= end; a++) Append(d, drawing::StoreGet(a));
    for (int n = 1; n <= drawing::TextLineCount(); n++) d += drawing::TextGet(n) + '\0';
    for (int v : {drawing::TextLineCount(), drawing::TextFreePosition(), drawing::ObjectCount(),
                  drawing::LastObjectNumber(), drawing::LastObjectAddress(),
                  drawing::PreviousObjectAddress(), drawing::LastObjectType(),
                  drawing::CurrentObjectColour(), drawing::CurrentObjectLevel(),
                  drawing::CurrentTextStyle(), drawing::CurrentFrame(), drawing::FrameCount()})
        Append(d, v);
    for (int t = 0; t < drawing::kTypeEntries; t++) Append(d, drawing::ObjectTypeEntry(t).created);
    for (int f = 1; f <= drawing::FrameCount(); f++) {
        drawing::Frame frame;
        drawing::GetFrame(f, frame);
        Append(d, frame);
    }
    return d;
}

// After a take-over: the chain holds as many objects as counted and ends at
// the end of the store, and every object builds its figure.
inline void CheckChain() {
    int p = 0, walked = 0;
    for (bool valid = drawing::FirstObject(p); valid; valid = drawing::NextObject(p)) {
        drawing::BuildFigure(p);
        if (++walked > drawing::ObjectCount()) Broken("the chain holds more objects than counted");
    }
    if (walked != drawing::ObjectCount()) Broken("the chain holds fewer objects than counted");
    if (drawing::StoreGet(drawing::StoreEnd()) != 0) Broken("the store end word is not 0");
}

// Reads the input into the small drawing and checks what the reader left:
// a refused file the drawing exactly as it was, a file taken over a sound
// chain and the current colour and level as they were.
template <typename Reader>
void CheckDrawingRead(const uint8_t* data, size_t size, Reader read) {
    SmallDrawing();
    const std::string before = DrawingDigest();
    std::FILE* f = OpenInput(data, size);
    bool ok = read(f);
    std::fclose(f);
    if (!ok) {
        if (DrawingDigest() != before) Broken("a refused file changed the drawing");
        return;
    }
    if (drawing::CurrentObjectColour() != 4 || drawing::CurrentObjectLevel() != 2)
        Broken("the current colour or level changed");
    CheckChain();
}

}  // namespace fuzzing
