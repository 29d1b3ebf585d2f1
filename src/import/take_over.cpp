// Taking a parsed file over: its pieces become drawing objects one after
// another, each drawn as it is made. The drawing is marked first; should a
// store fail on the way, it is rolled back to the mark and the picture
// redrawn, so that a file goes in whole (or up to where the user stopped
// it) or not at all.
#include <algorithm>
#include <vector>

#include "base/text.h"
#include "drawing/drawing.h"
#include "drawing/spline.h"
#include "import/pieces.h"
#include "picture/output.h"
#include "picture/picture.h"

namespace importer {

namespace {

void PushPoint(const ImportedDrawing& d, int i) { drawing::StackPush3(d.x[i], d.y[i], d.z[i]); }

void CopyPoint(const ImportedDrawing& d, int i, float p[3]) {
    p[0] = d.x[i];
    p[1] = d.y[i];
    p[2] = d.z[i];
}

int MakeArcObject(const ImportedDrawing& d, const Piece& p) {
    for (int i = 0; i < 3; i++) PushPoint(d, p.first + i);
    drawing::StackPush3(p.radius, p.start, p.end);
    drawing::StackPush(static_cast<float>(p.arcPoints));
    return drawing::NewArcObject();
}

int MakeSplineObject(const ImportedDrawing& d, const Piece& p) {
    static std::vector<float> dx, dy, dz;
    dx.resize(p.count);
    dy.resize(p.count);
    dz.resize(p.count);
    const float *x = d.x.data() + p.first, *y = d.y.data() + p.first, *z = d.z.data() + p.first;
    drawing::PrepareSpline(p.count, x, y, z, dx.data(), dy.data(), dz.data(), 0, 0);
    return drawing::NewSplineObject(p.count, 0, kSplineSteps, x, y, z, dx.data(), dy.data(),
                                    dz.data(), 0);
}

int MakeTextObject(const ImportedDrawing& d, const Piece& p) {
    float p0[3], p1[3], p2[3];
    CopyPoint(d, p.first, p0);
    CopyPoint(d, p.first + 1, p1);
    CopyPoint(d, p.first + 2, p2);
    return drawing::NewTextObject(d.texts[p.text], p0, p1, p2, p.style);
}

// The object of one piece, not yet finished; 0 when the store failed.
int NewPieceObject(const ImportedDrawing& d, const Piece& p) {
    switch (p.type) {
        case drawing::kPointType:
            PushPoint(d, p.first);
            return drawing::NewPointObject();
        case drawing::kLineType:
            PushPoint(d, p.first);
            PushPoint(d, p.first + 1);
            return drawing::NewLineObject();
        case drawing::kArcType:
            return MakeArcObject(d, p);
        case drawing::kPolylineType:
            return drawing::NewPolylineObject(p.count, d.x.data() + p.first, d.y.data() + p.first,
                                              d.z.data() + p.first);
        case drawing::kSplineType:
            return MakeSplineObject(d, p);
        default:
            return MakeTextObject(d, p);
    }
}

// A hidden object takes its status before it is finished, so that it is never drawn.
bool MakeObject(const ImportedDrawing& d, const Piece& p) {
    drawing::SetCurrentObjectColour(p.colour);
    drawing::SetCurrentObjectLevel(p.level);
    int address = NewPieceObject(d, p);
    if (address == 0) return false;
    if (p.hidden) drawing::SetObjectFields(address, drawing::kStatusHidden, p.colour, p.level);
    return drawing::FinishObject(p.type);
}

std::string QuestionText(Question q) {
    return base::cp866(q == Question::Vertex ? " Прервать расчет? (Y/N)"
                                             : " Прервать ввод (Y/N) ?");
}

}  // namespace

bool NeverStop(const std::string&) { return false; }

Outcome TakeOver(const ImportedDrawing& d, StopAnswer stop) {
    int colour = drawing::CurrentObjectColour(), level = drawing::CurrentObjectLevel();
    drawing::ClearStoreError();
    picture::ClearPictureError();
    // Pages written before stay safe on disk whatever fails below.
    if (!drawing::FlushDrawingFiles()) return Outcome::Failed;
    drawing::DrawingMark mark = drawing::MarkDrawing();
    Outcome outcome = Outcome::Done;
    for (const Piece& p : d.pieces) {
        if (!MakeObject(d, p)) {
            outcome = Outcome::Failed;
            break;
        }
        if (p.question != Question::None && stop(QuestionText(p.question))) {
            outcome = Outcome::Stopped;
            break;
        }
    }
    if (outcome != Outcome::Failed && !drawing::FlushDrawingFiles()) outcome = Outcome::Failed;
    drawing::SetCurrentObjectColour(colour);
    drawing::SetCurrentObjectLevel(level);
    if (outcome == Outcome::Failed) {
        drawing::RollBack(mark);
        picture::WID_RIS();  // the objects drawn before the failure are gone
    }
    return outcome;
}

}  // namespace importer
