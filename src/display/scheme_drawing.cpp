// Scheme rendering: one figure per node, element, support and diagram.
#include <cmath>
#include <cstdlib>

#include "base/report.h"
#include "base/text.h"
#include "console/console.h"
#include "display/display.h"
#include "model/scheme.h"
#include "picture/output.h"
#include "picture/picture.h"
#include "picture/vector3.h"
#include "view/view.h"

namespace display {

namespace {

struct DisplayState {
    // Display switches of the results menu.
    int diagramMode = 1;
    int platesShown = 1;
    int highlightedSectionType = -1;
    bool resultsTrusted = true;
    // What DrawElement found, for its wrapper and the solid prism.
    model::ElementRecord drawnElement;
    float drawnShape[4] = {0, 0, 0, 0};
    int drawnStressColour = platform::kDarkGrey;
};

DisplayState state;

struct Vec {
    float v[3];
};

// A node reference is drawn at its node whatever its sign (a frame hinge).
Vec NodePoint(int node) {
    model::NodeRecord n = model::Node(std::abs(node));
    return Vec{{n.X, n.Y, n.Z}};
}

Vec Displaced(int node, float scale) {
    model::NodeRecord n = model::Node(std::abs(node));
    return Vec{{n.X + n.UX * scale, n.Y + n.UY * scale, n.Z + n.UZ * scale}};
}

void Point(const Vec& p) { picture::AddPoint(p.v[0], p.v[1], p.v[2]); }

void Line(const Vec& a, const Vec& b) {
    picture::BeginSegment(picture::kPolyline);
    Point(a);
    Point(b);
}

Vec Pulled(const Vec& p, const Vec& centre) {
    Vec r;
    for (int k = 0; k < 3; k++) r.v[k] = 0.8f * p.v[k] + 0.2f * centre.v[k];
    return r;
}

Vec Mean(const Vec* p, int n) {
    Vec c{{0, 0, 0}};
    for (int i = 0; i < n; i++)
        for (int k = 0; k < 3; k++) c.v[k] += p[i].v[k] / n;
    return c;
}

// A panel of n corners: the closed outline through its corners pulled
// towards the centroid, starting and ending with the last corner.
void Panel(const Vec* corner, int n, Vec* pulled) {
    Vec c = Mean(corner, n);
    for (int i = 0; i < n; i++) pulled[i] = Pulled(corner[i], c);
    picture::BeginSegment(picture::kPolyline);
    Point(pulled[n - 1]);
    for (int i = 0; i < n; i++) Point(pulled[i]);
}

// A display setting of zero is replaced (and stored) before it is used.
float NonZero(float& setting, float replacement) {
    if (setting == 0) setting = replacement;
    return setting;
}

float ElementRatio(const model::ElementRecord& e) {
    return StressRatio(e.N, e.F, model::Scheme.Display.stressLimit);
}

// Rods take their prism outline from their section type; a rod without one
// is a 5 by 5 square.
void SolidRod(const model::ElementRecord& e, const Vec& p1, const Vec& p2) {
    model::Scheme.DefaultShapeDimension = 20;
    int section = e.sectionType < 0 ? 0 : e.sectionType;
    int kind = 1;
    float d[4] = {5, 5, 0, 0};
    if (section > 0 && model::SectionTypeInRange(section)) {
        kind = model::Scheme.SectionTypes[section].shapeKind;
        for (int k = 0; k < 4; k++) d[k] = state.drawnShape[k];
    }
    DrawSolidRod(p1.v, p2.v, kind, d);
}

bool Stop() {
    return picture::DrawingInterrupted() || picture::PictureFailed() || model::StoreFailed();
}

// Shows items 1..count (those wanted, when a filter is given); false once
// the drawing has stopped.
bool ShowEach(int count, void (*show)(int), bool (*wanted)(int) = nullptr) {
    for (int i = 1; i <= count; i++) {
        if (wanted && !wanted(i)) continue;
        show(i);
        if (Stop()) return false;
    }
    return true;
}

bool Overstressed(int element) { return std::fabs(ElementRatio(model::Element(element))) >= 1; }

bool OfHighlightedType(int element) {
    return model::Element(element).sectionType == state.highlightedSectionType;
}

// On the screen only, in the top left of the window beside the corner
// indicator: the files and the extents take no notice of it.
void SayResultsUntrusted() {
    if (state.resultsTrusted || &picture::CurrentSink() != &picture::kScreenSink) return;
    const console::ScreenMetrics& m = console::Metrics();
    console::SetColour(platform::kLightRed);
    console::TextOut(UntrustedResultsText(), 30, 2 * m.charHeight, m.charHeight, m.charWidth);
}

}  // namespace

bool ResultsTrusted() { return state.resultsTrusted; }
void SetResultsTrusted(bool trusted) { state.resultsTrusted = trusted; }

void AfterAnalysis(bool solved, bool singular) {
    if (solved) state.resultsTrusted = true;
    if (!singular) return;
    state.resultsTrusted = false;
    base::ReportError(base::cp866(" Система вырождена: механизм или узлы без связи"),
                      UntrustedResultsText());
}

std::string UntrustedResultsText() { return base::cp866(" Результаты недостоверны"); }

int DiagramMode() { return state.diagramMode; }
void SetDiagramMode(int mode) { state.diagramMode = mode; }
int PlatesShown() { return state.platesShown; }
void SetPlatesShown(int shown) { state.platesShown = shown; }
int HighlightedSectionType() { return state.highlightedSectionType; }
void SetHighlightedSectionType(int type) { state.highlightedSectionType = type; }

void SetDisplayStartValues() {
    model::DisplaySettings& d = model::Scheme.Display;
    d.forceScale = 1;
    d.diagramScale = 0.1f;
    d.displacementScale = 1;
    d.supportSize = 5;
    d.stressLimit = 300;
    state.diagramMode = 1;
    state.platesShown = 1;
    state.highlightedSectionType = -1;
}

void InitDisplay() { SetDisplayStartValues(); }

void SetDrawingColour(int colour) {
    console::SetColour(colour);
    picture::SetLineStyleValue(console::CurrentHue());
}

float StressRatio(float N, float F, float limit) {
    double denominator = static_cast<double>(F) * limit;
    if (denominator == 0) return 0;
    return static_cast<float>(N / denominator);
}

int StressColour(float r) {
    if (!(r == r)) return platform::kDarkGrey;
    if (r < -1.5f) return platform::kLightRed;
    if (r < -1.0f) return platform::kLightMagenta;
    if (r < 1.0f) return platform::kDarkGrey;
    if (r < 1.5f) return platform::kLightGreen;
    return platform::kLightCyan;
}

void DrawNode(int node) {
    picture::ResetFigure();
    model::DisplaySettings& d = model::Scheme.Display;
    float scale = NonZero(d.forceScale, 1);
    NonZero(d.diagramScale, 1);
    const model::NodeRecord n = model::Node(node);
    const float p[3] = {n.X, n.Y, n.Z};
    picture::BeginSegment(picture::kPolyline);
    picture::AddPoint(p[0], p[1], p[2]);
    const float loads[3] = {n.PX, n.PY, n.PZ};
    for (int k = 0; k < 3; k++) {
        float length = loads[k] * scale;
        if (!(std::fabs(length) >= 1)) continue;
        float end[3] = {p[0], p[1], p[2]};
        end[k] += length;
        picture::AddArrow(p, end);
    }
    picture::EndFigure();
}

void DrawElement(int element) {
    picture::ResetFigure();
    const model::ElementRecord e = model::Element(element, state.drawnShape);
    state.drawnElement = e;
    state.drawnStressColour = StressColour(ElementRatio(e));
    switch (e.type) {
        case model::kRod: {
            float scale = NonZero(model::Scheme.Display.displacementScale, 1);
            NonZero(model::Scheme.Display.supportSize, 5);
            Vec p1 = NodePoint(e.nodes[0]), p2 = NodePoint(e.nodes[1]);
            if (view::SolidView() > 0) {
                SolidRod(e, p1, p2);
            } else {
                Line(p1, p2);
                Line(Displaced(e.nodes[0], scale), Displaced(e.nodes[1], scale));
            }
            break;
        }
        case model::kTrianglePlate:
        case model::kQuadPlate: {
            if (state.platesShown <= 0) break;
            int n = e.type == model::kTrianglePlate ? 3 : 4;
            Vec corner[4], pulled[4];
            for (int i = 0; i < n; i++) corner[i] = NodePoint(e.nodes[i]);
            Panel(corner, n, pulled);
            // The sign of the shear flow: one diagonal or the other.
            if (n == 4 && e.N > 0) Line(pulled[0], pulled[2]);
            if (n == 4 && e.N < 0) Line(pulled[1], pulled[3]);
            break;
        }
        case model::kSolid: {
            if (state.platesShown <= 0) break;
            Vec node[4];
            for (int i = 0; i < 4; i++) node[i] = NodePoint(e.nodes[i]);
            static const int kFaces[4][3] = {{0, 1, 2}, {3, 1, 2}, {0, 3, 2}, {0, 1, 3}};
            for (const auto& f : kFaces) {
                Vec corner[3] = {node[f[0]], node[f[1]], node[f[2]]}, pulled[3];
                Panel(corner, 3, pulled);
            }
            break;
        }
        default:
            break;
    }
    picture::EndFigure();
}

void DrawSupport(int support) {
    picture::ResetFigure();
    const model::SupportRecord s = model::Support(support);
    model::DisplaySettings& d = model::Scheme.Display;
    float scale = NonZero(d.forceScale, 1);
    NonZero(d.diagramScale, 1);
    float L = NonZero(d.supportSize, 5), w = L / 2;
    int a = s.direction - 1;
    if (a >= 0 && a <= 2) {
        // The two bars run along the other two axes, in order.
        int b1 = a == 0 ? 1 : 0, b2 = a == 2 ? 1 : 2;
        Vec node = NodePoint(s.node);
        Vec base = node;
        base.v[a] -= L;
        Line(node, base);
        Vec p = base, q = base;
        p.v[b1] -= w;
        q.v[b1] += w;
        Line(p, q);
        p = base;
        q = base;
        p.v[b2] += w;
        q.v[b2] -= w;
        Line(p, q);
        Vec tip = base;
        tip.v[a] += s.reaction * scale;
        picture::AddArrow(base.v, tip.v);
    }
    picture::EndFigure();
}

void DrawForceDiagram(int element, int& colour) {
    picture::ResetFigure();
    const model::ElementRecord e = model::Element(element);
    // A rod without axial force (no analysis yet, or a zero-force member)
    // has no band: one of height zero would only paint over the rod.
    if (e.type != model::kRod || e.N == 0) {
        picture::EndFigure();
        return;
    }
    Vec p1 = NodePoint(e.nodes[0]), p2 = NodePoint(e.nodes[1]);
    if (state.diagramMode > 0) {
        double u[3];
        for (int k = 0; k < 3; k++) u[k] = static_cast<double>(p2.v[k]) - p1.v[k];
        picture::Normalize(u);
        // Plane schemes lie in the XY plane and draw their bands in it.
        double v[3] = {0, 0, 1};
        model::SchemeKind kind = model::CurrentSchemeKind();
        if (kind != model::SchemeKind::PlaneTruss && kind != model::SchemeKind::PlaneFrame) {
            double w[3] = {-u[2] - u[1] / 100, 0, u[0] - u[1] / 100};
            picture::Cross(u, w, v);
            picture::Normalize(v);
        }
        double n[3];
        picture::Cross(u, v, n);
        picture::Normalize(n);
        model::DisplaySettings& d = model::Scheme.Display;
        double height = static_cast<double>(e.N) * NonZero(d.forceScale, 1) * d.diagramScale;
        Vec q1 = p1, q2 = p2;
        for (int k = 0; k < 3; k++) {
            q1.v[k] = static_cast<float>(p1.v[k] + height * n[k]);
            q2.v[k] = static_cast<float>(p2.v[k] + height * n[k]);
        }
        picture::BeginSegment(picture::kPolyline);
        Point(p1);
        Point(q1);
        Point(q2);
        Point(p2);
    }
    colour = e.N >= 0 ? 10 : 12;
    SetDrawingColour(colour);
    picture::EndFigure();
}

void ShowNode(int node) {
    SetDrawingColour(platform::kWhite);
    DrawNode(node);
    picture::OutputFigure();
}

void ShowSupport(int support) {
    SetDrawingColour(platform::kDarkGrey);
    DrawSupport(support);
    picture::OutputFigure();
}

void ShowElement(int element) {
    SetDrawingColour(platform::kWhite);
    DrawElement(element);
    const model::ElementRecord& e = state.drawnElement;
    bool rod = e.nodeCount == 2;
    bool highlighted =
        state.highlightedSectionType != -1 && e.sectionType == state.highlightedSectionType;
    if (rod) {
        if (state.highlightedSectionType == -1) {
            int colour;
            if (state.diagramMode == 0)
                colour =
                    view::SolidView() > 0 ? (e.sectionType == 0 ? 9 : 15) : state.drawnStressColour;
            else
                colour = e.colour >= 1 && e.colour <= 15 ? e.colour : 15;
            SetDrawingColour(colour);
            picture::SetLineStyleValue((state.drawnStressColour + 6) % 7);
        } else if (highlighted) {
            SetDrawingColour(platform::kLightRed);
            picture::SetLineStyleValue(3);
        } else {
            SetDrawingColour(platform::kWhite);
        }
    } else if (e.nodeCount == 4) {
        SetDrawingColour(highlighted ? 12 : 8);
    }
    picture::OutputFigure();
    if (rod && state.diagramMode > 0 && e.N != 0) {
        int colour = platform::kLightGreen;
        SetDrawingColour(platform::kLightGreen);
        DrawForceDiagram(element, colour);
        picture::OutputFigure();
    }
    picture::SetLineStyleValue(0);
}

void RedrawScheme() {
    picture::ClearPictureError();
    model::ClearStoreError();
    const model::SchemeData& s = model::Scheme;
    bool going = ShowEach(s.NodeCount, ShowNode) && ShowEach(s.ElementCount, ShowElement) &&
                 ShowEach(s.SupportCount, ShowSupport);
    // Overstressed members again, on top of the rest.
    if (going && state.diagramMode == 0)
        going = ShowEach(s.ElementCount, ShowElement, Overstressed);
    if (state.highlightedSectionType != -1) {
        SetDrawingColour(platform::kLightRed);
        if (going) ShowEach(s.ElementCount, ShowElement, OfHighlightedType);
    }
    SayResultsUntrusted();
    SetDrawingColour(platform::kWhite);
}

}  // namespace display
