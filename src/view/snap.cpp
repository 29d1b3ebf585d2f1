// Point input with snapping: the cursor, then the key that ended it read as
// a point; and the searches for the nearest drawing object under it.
//
// A search goes through the objects in chain order and keeps an object
// whose figure comes as near as the best so far or nearer, so that at equal
// distances the later object wins. The snap index gives each candidate a
// least possible distance from its box; a candidate whose least distance
// is beyond the best so far cannot be kept and its figure is not built.
// Before the walk the few candidates with the smallest least distances are
// measured: the nearest of them is a distance some object reaches, and
// starting the walk with it keeps exactly the object a walk from the limit
// keeps, while most figures are passed over.
#include "view/snap.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/numbers.h"
#include "base/text.h"
#include "console/console.h"
#include "console/prompts.h"
#include "drawing/drawing.h"
#include "picture/output.h"
#include "picture/picture.h"
#include "platform/device.h"
#include "platform/keys.h"
#include "view/internal.h"

namespace view {

using platform::Device;
using namespace platform::keys;

const Point3& LastInputPoint() { return state.snap.lastInputPoint; }
void SetLastInputPoint(const float point[3]) {
    std::copy(point, point + 3, state.snap.lastInputPoint);
}

namespace {

// A candidate is skipped when its least distance exceeds the best so far by
// more than the rounding of the distances could make up.
constexpr double kSlack = 1e-4;
constexpr int kSeeds = 8;
constexpr int kBlinkMs = 300;
constexpr double kDegreesPerRadian = 57.295779;

const char* const kTypeHints[11] = {
    "",
    "P-точка;P-point",
    "L-прямая;L-line",
    "A-окружность;A-arc",
    "M-линия;M-multipoint line",
    "S-сплайн;S-spline",
    "N-плоскость/штриховка;N-plane/shade",
    "T-текст;T-text",
    "Q-размер;Q-dimension",
    "I-блок;I-block",
    "W-поверхность;W-surface",
};

bool Beyond(double bound, float best) { return bound > best * (1 + kSlack) + 1e-30; }

bool Takes(const IndexedObject& o, int type) {
    return o.status == drawing::kStatusShown && o.group == 0 && !o.empty &&
           (type == 0 || o.type == type);
}

// A key typed during a search becomes the input's key; true for Esc.
// Extended keys (the view keys) are dropped: they mean nothing here.
bool EscTyped(char& key) {
    if (!picture::DrawingInterrupted()) return false;
    unsigned char k = Device.ReadKey();
    if (k == kKeyExtended) {
        Device.ReadRawKey();
        return false;
    }
    key = static_cast<char>(k);
    return k == kKeyEscape;
}

// Builds the object's figure and keeps it in hit when it comes as near as
// best or nearer.
void Examine(bool knots, int address, float vx, float vy, float& best, SnapHit& hit) {
    drawing::BuildFigure(address);
    if (knots)
        NearestFigurePoint(vx, vy, address, best, hit.address, hit.segment, hit.index, hit.point);
    else
        NearestFigureEdge(vx, vy, address, best, hit.address, hit.segment, hit.index);
    if (hit.address != 0) hit.distance2 = best;
}

struct Candidate {
    double bound;
    int entry;  // in the snap index
};

}  // namespace

bool FindNearestObject(bool knots, int type, float vx, float vy, float limit2, SnapHit& hit,
                       char& key) {
    hit = SnapHit{};
    const std::vector<IndexedObject>& index = SnapIndex();
    static std::vector<Candidate> candidates, seeds;
    candidates.clear();
    for (int i = 0; i < static_cast<int>(index.size()); i++) {
        if (!Takes(index[i], type)) continue;
        double bound = ViewDistanceBound(index[i], vx, vy);
        if (!Beyond(bound, limit2)) candidates.push_back({bound, i});
    }

    // The seeds: their nearest distance starts the walk.
    seeds = candidates;
    size_t count = std::min<size_t>(kSeeds, seeds.size());
    std::partial_sort(seeds.begin(), seeds.begin() + count, seeds.end(),
                      [](const Candidate& a, const Candidate& b) { return a.bound < b.bound; });
    float best = limit2;
    SnapHit seedHit;
    for (size_t s = 0; s < count; s++) {
        Examine(knots, index[seeds[s].entry].address, vx, vy, best, seedHit);
        if (EscTyped(key)) {
            hit = seedHit;
            return true;
        }
    }

    for (const Candidate& c : candidates) {
        if (Beyond(c.bound, best)) continue;
        Examine(knots, index[c.entry].address, vx, vy, best, hit);
        if (EscTyped(key)) {
            if (hit.address == 0) hit = seedHit;
            return true;
        }
    }
    return false;
}

int KeyToObjectType(char key) {
    static const char kLetters[] = "PLAMSNTQIW";
    unsigned char k = static_cast<unsigned char>(key);
    if (k == kKeyEnter || k == ']') return -1;
    if (k == kKeyEscape || k == '[') return -2;
    if (k >= 'a' && k <= 'z') k = static_cast<unsigned char>(k - 'a' + 'A');
    for (int t = 0; kLetters[t] != 0; t++)
        if (kLetters[t] == k) return t + 1;
    return 0;
}

// The hints keep left of the cursor's coordinates (squeezed when longer).
void Hint(int row, const char* utf8) {
    console::MessageLineFit(row, base::cp866(utf8),
                            CoordinatesLeft() - console::Metrics().charWidth / 2 - 1);
}

void ShowSnapHint(int filter) {
    if (filter == 0) {
        Hint(1,
             "Пробел-позиция, K,G-координаты, D,O-смещение, F-под углом, U-узел "
             "линии,;Space-kursor, K,G-coordinates, D,O-distance, F-angle, U-curve knot, ");
        Hint(2,
             "C-любой объект, P-точка, L-прямая, A-окружность, M-линия, "
             "T-текст,;C-any object, P-point, L-line, A-arc, M-multipoint "
             "line, T-text,");
        Hint(3,
             "S-сплайн, N-плоскость/штриховка, Q-размер, I-блок, "
             "W-поверхность;S-spline, N-plane/shade, Q-dimension, "
             "I-block, W-surface");
    } else if (filter >= 1 && filter <= 10) {
        Hint(1, kTypeHints[filter]);
    } else if (filter != -1) {
        Hint(1, "C - объект;C-any object");
    }
}

namespace {

// One run of the point input: the cursor's point and key, the point given.
struct SnapRun {
    float cursor[3] = {0, 0, 0};  // model
    float view[2] = {0, 0};       // the cursor in view units
    float point[3] = {0, 0, 0};
    int result = kSnapNothing;
    int segment = 0, pointIndex = 0;
    char key = 0;
};

// An empty entry keeps the value; false when the entry was refused.
bool Entry(const char* promptUtf8, float& value) {
    return console::NumberEntry(base::cp866(promptUtf8), value) != console::Entry::Refused;
}

// base + the sum of a[i] times row i of the drawing plane's rotation.
void AlongPlane(const float base[3], const double a[3], float point[3]) {
    const DrawingPlane& plane = Plane();
    for (int j = 0; j < 3; j++) {
        double v = base[j];
        for (int i = 0; i < 3; i++) v += a[i] * plane.rotation[i][j];
        point[j] = static_cast<float>(v);
    }
}

// The typed points: the values typed are kept for the next input only when
// no entry was refused; a refused one gives no point.
bool Displacement(bool withDepth, float point[3]) {
    float d[3] = {state.snap.displacement[0], state.snap.displacement[1], 0};
    if (!Entry("DX=", d[0]) || !Entry("DY=", d[1])) return false;
    if (withDepth) {
        d[2] = state.snap.displacement[2];
        if (!Entry("DZ=", d[2])) return false;
    }
    std::copy(d, d + 3, state.snap.displacement);
    const double a[3] = {d[0], d[1], d[2]};
    AlongPlane(state.snap.lastInputPoint, a, point);
    return true;
}

bool OffsetUnderAngle(float point[3]) {
    SnapValues& s = state.snap;
    float angle = s.angle, distance = s.distance;
    if (!Entry("Смещение под углом. Угол=;Angle=", angle) ||
        !Entry("Смещение под углом. Смещение=;Distance=", distance))
        return false;
    s.angle = angle;
    s.distance = distance;
    double radians = s.angle / kDegreesPerRadian;
    const double a[3] = {s.distance * std::cos(radians), s.distance * std::sin(radians), 0};
    AlongPlane(s.lastInputPoint, a, point);
    return true;
}

bool ModelCoordinates(float point[3]) {
    float t[3] = {state.snap.typed[0], state.snap.typed[1], state.snap.typed[2]};
    if (!Entry("X=", t[0]) || !Entry("Y=", t[1]) || !Entry("Z=", t[2])) return false;
    std::copy(t, t + 3, state.snap.typed);
    std::copy(t, t + 3, point);
    return true;
}

bool PlaneCoordinates(float point[3]) {
    float t[2] = {state.snap.typed[0], state.snap.typed[1]};
    if (!Entry("X=", t[0]) || !Entry("Y=", t[1])) return false;
    state.snap.typed[0] = t[0];
    state.snap.typed[1] = t[1];
    state.snap.typed[2] = 0;
    const double a[3] = {t[0], t[1], 0};
    AlongPlane(Plane().origin, a, point);
    return true;
}

// The grid knot nearest to the cursor: each plane coordinate rounded to a
// multiple of the grid step, halves to even.
void NearestGridKnot(const float cursor[3], float point[3]) {
    float local[3];
    LocalFromModel(cursor, local);
    double step = GridStep(0);
    if (step > 0)
        for (float& l : local) l = static_cast<float>(base::RoundHalfEven(l / step) * step);
    ModelFromLocal(local, point);
}

// The keys that compute the point; false for the others. A typed point
// whose entry was refused gives nothing: the input is refused.
bool ComputedPoint(unsigned char k, SnapRun& run) {
    bool given = true;
    switch (k) {
        case ' ':
            std::copy(run.cursor, run.cursor + 3, run.point);
            break;
        case 'D':
        case 'd':
            given = Displacement(false, run.point);
            break;
        case 'O':
        case 'o':
            given = Displacement(true, run.point);
            break;
        case 'F':
        case 'f':
            given = OffsetUnderAngle(run.point);
            break;
        case 'G':
        case 'g':
            given = ModelCoordinates(run.point);
            break;
        case 'K':
        case 'k':
            given = PlaneCoordinates(run.point);
            break;
        case 'E':
        case 'e':
            NearestGridKnot(run.cursor, run.point);
            break;
        default:
            return false;
    }
    run.result = given ? kSnapPoint : kSnapRefused;
    if (!given) std::copy(run.cursor, run.cursor + 3, run.point);
    return true;
}

// Objects no nearer on the screen than the window is wide are never found.
float SearchLimit() {
    float width = static_cast<float>(console::World().kx * console::GraphicsWindow().width);
    return width * width;
}

void Blink(int address) {
    drawing::DrawObject(address, 0);
    Device.Delay(kBlinkMs);
    drawing::DrawObject(address, 1);
}

// The nearest object's nearer segment end (the cursor's point when its
// nearest edge was a text's), after it blinked.
void ObjectSnap(int type, SnapRun& run) {
    SnapHit hit;
    bool stopped =
        FindNearestObject(false, type, run.view[0], run.view[1], SearchLimit(), hit, run.key);
    if (hit.address == 0) return;
    run.result = hit.address;
    if (!stopped) Blink(hit.address);
    if (hit.segment <= 0) return;
    drawing::BuildFigure(hit.address);
    int which = 1;
    NearerSegmentEnd(run.view[0], run.view[1], hit.segment, which, run.point);
    int start = 0, last = 0, kind = 0, colour = 0;
    picture::GetSegment(hit.segment, start, last, kind, colour);
    run.segment = hit.segment;
    run.pointIndex = which == 2 ? last : std::abs(start);
}

// The nearest knot of an object.
void KnotSnap(int type, SnapRun& run) {
    SnapHit hit;
    FindNearestObject(true, type, run.view[0], run.view[1], SearchLimit(), hit, run.key);
    if (hit.address == 0) return;
    run.result = hit.address;
    run.segment = hit.segment;
    run.pointIndex = hit.index;
    std::copy(hit.point, hit.point + 3, run.point);
}

bool IsKnotKey(unsigned char k) { return k == 'U' || k == 'u'; }

// What the key that ended the cursor gives.
void Interpret(int filter, SnapRun& run) {
    unsigned char k = static_cast<unsigned char>(run.key);
    int type = KeyToObjectType(run.key);
    if (k == kKeyEscape || k == '[') {
        run.result = kSnapRefused;
    } else if (k == kKeyEnter || k == ']') {
        run.result = kSnapNothing;
    } else if (filter > 0) {
        if (type > 0 && type != filter) return;  // a letter of another type
        if (IsKnotKey(k))
            KnotSnap(filter, run);
        else
            ObjectSnap(filter, run);
    } else if (!ComputedPoint(k, run)) {
        if (IsKnotKey(k))
            KnotSnap(0, run);
        else if (type > 0 || k == 'C' || k == 'c')
            ObjectSnap(type, run);
    }
}

}  // namespace

void SnapPointInput(int filter, int& result, int& segment, int& pointIndex, float& x, float& y,
                    float& z, char& key) {
    state.pointerHidden = 1;
    ShowSnapHint(filter);
    if (filter < 0) filter = 0;
    SnapRun run;
    CursorInput(run.cursor[0], run.cursor[1], run.cursor[2], run.key);
    ProjectToView(run.cursor[0], run.cursor[1], run.cursor[2], run.view[0], run.view[1]);
    std::copy(run.cursor, run.cursor + 3, run.point);
    Interpret(filter, run);
    result = run.result;
    segment = run.segment;
    pointIndex = run.pointIndex;
    x = run.point[0];
    y = run.point[1];
    z = run.point[2];
    key = run.key;
    if (result >= kSnapPoint) SetLastInputPoint(run.point);
}

void PromptedSnapInput(const std::string& prompt, int filter, int& result, float& x, float& y,
                       float& z, char& key) {
    console::MessageLine(0, prompt);
    int segment = 0, pointIndex = 0;
    SnapPointInput(filter, result, segment, pointIndex, x, y, z, key);
}

}  // namespace view
