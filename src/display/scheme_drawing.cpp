// Scheme rendering: one figure per node, element, support and diagram.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "base/numbers.h"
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
    // The scales the display chose itself (the start values at first):
    // while the scheme's settings are these, nobody chose them, and they
    // follow the scheme as it grows, takes loads and gets results.
    float chosenForceScale = 1, chosenDisplacementScale = 1, chosenSupportSize = 5;
    // The largest moment reaction of a plane frame's supports, which sets
    // the moments' own scale.
    float largestMoment = 0;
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

// While a fit measures the scheme itself, what only shows loads and
// results is left out.
bool MeasuringScheme() { return view::FittingScheme() && picture::CollectingExtents(); }

void Line(const Vec& a, const Vec& b) {
    picture::BeginSegment(picture::kPolyline);
    Point(a);
    Point(b);
}

// Moves a point a fifth of the way to the centre: a coordinate of 0 with the centre at 50 becomes
// 10. Neighbouring panels thus show separate outlines instead of one shared edge.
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
    // The pulled corners go back to the caller, which draws the diagonal of a quad between these
    // same points.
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
        // The test comes after the item, so a waiting key lets the current figure finish, and a
        // pass with any wanted item draws at least one.
        if (Stop()) return false;
    }
    return true;
}

// An item's number a few pixels to the upper right of a point, upright on
// the screen whatever the view, as a figure of its own: the item's figure
// (what a pick measures) keeps none of it. Not drawn into the extents, so
// that a fit takes the scheme itself.
constexpr int kNumberOffsetPixels = 3;

void ShowNumber(int number, const Vec& at, int colour) {
    if (view::NumbersShown() <= 0 || picture::CollectingExtents()) return;
    const console::ScreenMetrics& m = console::Metrics();
    const console::WorldMapping& w = console::World();
    const view::Rows3& rows = view::ViewRotation();
    std::string text = base::FormatInt(number, 1);
    double right = w.kx, up = w.ky;  // model units per pixel along the screen
    double along = text.size() * m.charWidth * 0.75, height = m.charHeight * 0.75;
    float p0[3], p1[3], p2[3];
    for (int k = 0; k < 3; k++) {
        double base = at.v[k] + kNumberOffsetPixels * (right * rows[0][k] + up * rows[1][k]);
        p0[k] = static_cast<float>(base);
        p1[k] = static_cast<float>(base + along * right * rows[0][k]);
        p2[k] = static_cast<float>(base + height * up * rows[1][k]);
    }
    picture::ResetFigure();
    picture::AddText(text, p0, p1, p2, 0);
    picture::EndFigure();
    SetDrawingColour(colour);
    picture::OutputFigure();
}

// A moment about Z in the frame's plane: three quarters of a circle round
// the node, turning counterclockwise for a positive moment, with a head at
// its end. Its radius is the support size times the moment's share of the
// largest moment reaction (a third at least), whatever the force scale.
constexpr float kMomentSweep = 4.712389f;   // 270 degrees
constexpr float kMomentStart = -0.785398f;  // from -45 degrees

void MomentArrow(const Vec& node, float moment, float supportSize) {
    if (moment == 0 || !std::isfinite(moment)) return;
    state.largestMoment = std::max(state.largestMoment, std::fabs(moment));
    float share = std::max(std::fabs(moment) / state.largestMoment, 1.0f / 3);
    float r = supportSize * share;
    const float u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
    float a0 = moment > 0 ? kMomentStart : kMomentStart + kMomentSweep;
    float a1 = moment > 0 ? kMomentStart + kMomentSweep : kMomentStart;
    picture::AddArc(node.v, u, v, r, a0, a1, 0, 24);
    // The head: two strokes back along the arc's direction at its end.
    double c = std::cos(static_cast<double>(a1)), s = std::sin(static_cast<double>(a1));
    double turn = moment > 0 ? 1 : -1;
    double tangent[2] = {-s * turn, c * turn}, radial[2] = {c, s};
    Vec end = node;
    end.v[0] = static_cast<float>(node.v[0] + r * c);
    end.v[1] = static_cast<float>(node.v[1] + r * s);
    for (int side : {1, -1}) {
        Vec q = end;
        for (int k = 0; k < 2; k++)
            q.v[k] =
                static_cast<float>(end.v[k] - 0.4 * r * tangent[k] + side * 0.2 * r * radial[k]);
        Line(end, q);
    }
}

// The size of the scheme (its largest extent), its largest load, support
// force, displacement and (plane frames) support moment.
struct SchemeMeasures {
    double size = 0, load = 0, reaction = 0, displacement = 0, moment = 0;
};

void Widen(double& low, double& high, double value) {
    low = std::min(low, value);
    high = std::max(high, value);
}

double Largest(double now, double value) {
    return std::isfinite(value) ? std::max(now, std::fabs(value)) : now;
}

SchemeMeasures MeasureScheme() {
    SchemeMeasures m;
    const model::SchemeData& s = model::Scheme;
    double low[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, high[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (int i = 1; i <= s.NodeCount && !model::StoreFailed(); i++) {
        model::NodeRecord n = model::Node(i);
        const double p[3] = {n.X, n.Y, n.Z}, load[3] = {n.PX, n.PY, n.PZ},
                     u[3] = {n.UX, n.UY, n.UZ};
        for (int k = 0; k < 3; k++) {
            if (std::isfinite(p[k])) Widen(low[k], high[k], p[k]);
            m.load = Largest(m.load, load[k]);
            m.displacement = Largest(m.displacement, u[k]);
        }
    }
    for (int k = 0; k < 3; k++)
        if (high[k] >= low[k]) m.size = std::max(m.size, high[k] - low[k]);
    bool frame = model::CurrentSchemeKind() == model::SchemeKind::PlaneFrame;
    for (int i = 1; i <= s.SupportCount && !model::StoreFailed(); i++) {
        model::SupportRecord support = model::Support(i);
        if (frame && support.direction == 3)
            m.moment = Largest(m.moment, support.reaction);
        else
            m.reaction = Largest(m.reaction, support.reaction);
    }
    return m;
}

// A round value at or below x (x > 0): 1, 2 or 5 times a power of ten.
float RoundDown125(double x) {
    double decade = std::pow(10.0, std::floor(std::log10(x)));
    double mantissa = x / decade;
    double nice = mantissa >= 5 ? 5 : mantissa >= 2 ? 2 : 1;
    return static_cast<float>(nice * decade);
}

// Shares of the scheme's size: the largest load arrow, the largest
// reaction arrow at most, a support symbol, the largest displacement as
// drawn.
constexpr double kArrowShare = 0.15;
constexpr double kReactionShare = 0.4;
constexpr double kSupportShare = 0.03;
constexpr double kDisplacementShare = 0.08;

// The middle of an element: the mean of its corners.
Vec ElementMiddle(const model::ElementRecord& e) {
    int n = std::clamp(static_cast<int>(e.nodeCount), 1, 4);
    Vec corner[4];
    for (int i = 0; i < n; i++) corner[i] = NodePoint(e.nodes[i]);
    return Mean(corner, n);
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

bool DefaultScales() {
    const model::DisplaySettings& d = model::Scheme.Display;
    return d.forceScale == state.chosenForceScale &&
           d.displacementScale == state.chosenDisplacementScale &&
           d.supportSize == state.chosenSupportSize;
}

bool RefreshDefaultScales() {
    // Nothing to measure for scales that were set, but in a plane frame.
    bool frame = model::CurrentSchemeKind() == model::SchemeKind::PlaneFrame;
    if (!DefaultScales() && !frame) return false;
    SchemeMeasures m = MeasureScheme();
    state.largestMoment = static_cast<float>(m.moment);
    if (!DefaultScales() || !(m.size > 0) || !std::isfinite(m.size)) return false;
    model::DisplaySettings& d = model::Scheme.Display;
    const float before[3] = {d.forceScale, d.displacementScale, d.supportSize};
    d.supportSize = RoundDown125(kSupportShare * m.size);
    double force = HUGE_VAL;
    if (m.load > 0) force = kArrowShare * m.size / m.load;
    if (m.reaction > 0) force = std::min(force, kReactionShare * m.size / m.reaction);
    if (force < HUGE_VAL) d.forceScale = RoundDown125(force);
    if (m.displacement > 0)
        d.displacementScale = RoundDown125(kDisplacementShare * m.size / m.displacement);
    state.chosenForceScale = d.forceScale;
    state.chosenDisplacementScale = d.displacementScale;
    state.chosenSupportSize = d.supportSize;
    return d.forceScale != before[0] || d.displacementScale != before[1] ||
           d.supportSize != before[2];
}

void SetDisplayStartValues() {
    model::DisplaySettings& d = model::Scheme.Display;
    d.forceScale = state.chosenForceScale = 1;
    d.diagramScale = 0.1f;
    d.displacementScale = state.chosenDisplacementScale = 1;
    d.supportSize = state.chosenSupportSize = 5;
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
    // In double the product of two floats neither overflows nor shrinks to zero, so the test below
    // fires just when F or the limit is zero. N = -450 with F = 1 and a limit of 300 gives -1.5.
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
    picture::SetPicturePart(picture::kPartScheme);
    picture::ResetFigure();
    model::DisplaySettings& d = model::Scheme.Display;
    float scale = NonZero(d.forceScale, 1);
    NonZero(d.diagramScale, 1);
    const model::NodeRecord n = model::Node(node);
    const float p[3] = {n.X, n.Y, n.Z};
    picture::BeginSegment(picture::kPolyline);
    picture::AddPoint(p[0], p[1], p[2]);
    picture::SetPicturePart(picture::kPartLoads);
    const float loads[3] = {n.PX, n.PY, n.PZ};
    for (int k = 0; k < 3 && !MeasuringScheme(); k++) {
        float length = loads[k] * scale;
        if (!(std::fabs(length) >= 1)) continue;
        float end[3] = {p[0], p[1], p[2]};
        end[k] += length;
        picture::AddArrow(p, end);
    }
    picture::EndFigure();
}

void DrawElement(int element) {
    picture::SetPicturePart(picture::kPartScheme);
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
                picture::SetPicturePart(picture::kPartResults);
                if (!MeasuringScheme())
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
    picture::SetPicturePart(picture::kPartSupports);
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
        if (MeasuringScheme()) {
            // a support shows its reaction only
        } else if (a == 2 && model::CurrentSchemeKind() == model::SchemeKind::PlaneFrame) {
            picture::SetPicturePart(picture::kPartResults);
            MomentArrow(node, s.reaction, L);
        } else {
            Vec tip = base;
            tip.v[a] += s.reaction * scale;
            picture::SetPicturePart(picture::kPartResults);
            picture::AddArrow(base.v, tip.v);
        }
    }
    picture::EndFigure();
}

void DrawForceDiagram(int element, int& colour) {
    picture::SetPicturePart(picture::kPartResults);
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
    ShowNumber(node, NodePoint(node), platform::kYellow);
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
    if (rod && state.diagramMode > 0 && e.N != 0 && !MeasuringScheme()) {
        int colour = platform::kLightGreen;
        SetDrawingColour(platform::kLightGreen);
        DrawForceDiagram(element, colour);
        picture::OutputFigure();
    }
    picture::SetLineStyleValue(0);
    if (e.nodeCount >= 2 && (rod || state.platesShown > 0))
        ShowNumber(element, ElementMiddle(e), platform::kLightCyan);
}

void RedrawScheme() {
    picture::ClearPictureError();
    model::ClearStoreError();
    RefreshDefaultScales();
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
    picture::SetPicturePart(picture::kPartOther);
}

}  // namespace display
