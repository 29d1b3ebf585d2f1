// Picking: distances in view units between the cursor and the current
// figure of the picture buffer.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "picture/output.h"
#include "picture/picture.h"
#include "view/cursor.h"
#include "view/view.h"

namespace view {

namespace {

// Every point is projected to view units for measuring and keeps its model coordinates, so that a
// hit can be handed back in model space. The two nearest searches take best as both limit and
// result: they never reset it, and they write their outputs only on a hit, so one best can run
// through several figures told apart by id. All distances here are squared.
struct ViewPoint {
    float x, y;
    float model[3];
};

ViewPoint PointOf(int index) {
    ViewPoint p{};
    picture::BUF_GET(index, p.model[0], p.model[1], p.model[2]);
    ProjectToView(p.model[0], p.model[1], p.model[2], p.x, p.y);
    return p;
}

ViewPoint ViewOf(const float m[3]) {
    ViewPoint p{};
    std::copy(m, m + 3, p.model);
    ProjectToView(m[0], m[1], m[2], p.x, p.y);
    return p;
}

// Calls edge(a, b, firstIndex) for every edge of segment i: the consecutive
// points, or the pairs of a line-pairs segment; a lone point is an edge of
// zero length.
template <typename Edge>
void ForEachEdge(int i, Edge edge) {
    int start = 0, last = -1, kind = 0, colour = 0;
    picture::GetSegment(i, start, last, kind, colour);
    // The start index can be negative, which marks a segment of line pairs; its absolute value is
    // the first point.
    int first = std::abs(start);
    if (last < first) return;
    if (last == first) {
        ViewPoint p = PointOf(first);
        edge(p, p, first);
        return;
    }
    // Points 5 to 8 give the edges 5-6, 6-7, 7-8 as a polyline, but only 5-6 and 7-8 as pairs; an
    // odd last point of a pairs segment gives no edge.
    bool pairs = start < 0 || kind == picture::kLinePairs;
    for (int j = first; j + 1 <= last; j += pairs ? 2 : 1) edge(PointOf(j), PointOf(j + 1), j);
}

// The four sides of text t's box.
template <typename Edge>
void ForEachTextSide(int t, Edge edge) {
    picture::PictureText text;
    picture::GetText(t, text);
    float corner[3];
    // The fourth corner completes the parallelogram: p0 (0,0), p1 (4,0) and p2 (0,1) give (4,1).
    for (int k = 0; k < 3; k++) corner[k] = text.p1[k] + text.p2[k] - text.p0[k];
    ViewPoint p0 = ViewOf(text.p0), p1 = ViewOf(text.p1), p2 = ViewOf(text.p2), p3 = ViewOf(corner);
    // The sides run round the box. Side 1 must come first, because NearestFigureEdge starts its
    // minimum afresh on it.
    edge(p0, p1, 1);
    edge(p1, p3, 2);
    edge(p3, p2, 3);
    edge(p2, p0, 4);
}

float Distance2(const ViewPoint& p, float vx, float vy) {
    return (p.x - vx) * (p.x - vx) + (p.y - vy) * (p.y - vy);
}

// The border counts as inside; a box with its minimum above its maximum contains nothing.
bool Inside(float x, float y, float xmin, float ymin, float xmax, float ymax) {
    return x >= xmin && x <= xmax && y >= ymin && y <= ymax;
}

}  // namespace

float SegmentDistance2(float px, float py, float ax, float ay, float bx, float by) {
    double dx = static_cast<double>(bx) - ax, dy = static_cast<double>(by) - ay;
    double qx = static_cast<double>(px) - ax, qy = static_cast<double>(py) - ay;
    double len2 = dx * dx + dy * dy;
    // A lone point arrives as an edge of zero length, and this keeps the division below from
    // dividing by zero.
    if (len2 == 0) return static_cast<float>(qx * qx + qy * qy);
    double t = (qx * dx + qy * dy) / len2;
    // Beyond the ends the nearer end decides: from (13,4) to the segment (0,0)-(10,0), t is 1.3
    // and the result is min(185, 25) = 25.
    if (t < 0 || t > 1) {
        double rx = static_cast<double>(px) - bx, ry = static_cast<double>(py) - by;
        return static_cast<float>(std::min(qx * qx + qy * qy, rx * rx + ry * ry));
    }
    // Squared distance to the line itself: from (3,4) to the same segment, cross is -40 and 1600 /
    // 100 gives 16.
    double cross = qx * dy - qy * dx;
    return static_cast<float>(cross * cross / len2);
}

void NearestFigurePoint(float vx, float vy, int id, float& best, int& bestId, int& segment,
                        int& pointIndex, float point[3]) {
    for (int i = 1; i <= picture::SegCount(); i++) {
        int start = 0, last = -1, kind = 0, colour = 0;
        picture::GetSegment(i, start, last, kind, colour);
        for (int j = std::abs(start); j <= last; j++) {
            ViewPoint p = PointOf(j);
            float d2 = Distance2(p, vx, vy);
            // On a tie the later point wins, so a point shared by two segments is reported with
            // the higher segment number.
            if (d2 <= best) {
                best = d2;
                bestId = id;
                segment = i;
                pointIndex = j;
                std::copy(p.model, p.model + 3, point);
            }
        }
    }
}

void NearestFigureEdge(float vx, float vy, int id, float& best, int& bestId, int& segment,
                       int& edge) {
    for (int i = 1; i <= picture::SegCount(); i++) {
        float nearest = 0;
        int nearestEdge = 0;
        bool any = false;
        ForEachEdge(i, [&](const ViewPoint& a, const ViewPoint& b, int j) {
            float d2 = SegmentDistance2(vx, vy, a.x, a.y, b.x, b.y);
            if (!any || d2 <= nearest) {
                nearest = d2;
                nearestEdge = j;
                any = true;
            }
        });
        // A segment without points leaves any false and can't win with its initial distance of 0.
        if (any && nearest <= best) {
            best = nearest;
            bestId = id;
            segment = i;
            edge = nearestEdge;
        }
    }
    for (int t = 1; t <= picture::TextCount(); t++) {
        float nearest = 0;
        int nearestSide = 0;
        ForEachTextSide(t, [&](const ViewPoint& a, const ViewPoint& b, int side) {
            float d2 = SegmentDistance2(vx, vy, a.x, a.y, b.x, b.y);
            if (side == 1 || d2 <= nearest) {
                nearest = d2;
                nearestSide = side;
            }
        });
        if (nearest <= best) {
            best = nearest;
            bestId = id;
            segment = -t;
            edge = nearestSide;
        }
    }
}

// An empty segment leaves which and point as the caller set them; equal distances choose the first
// point.
void NearerSegmentEnd(float vx, float vy, int segment, int& which, float point[3]) {
    int start = 0, last = -1, kind = 0, colour = 0;
    picture::GetSegment(segment, start, last, kind, colour);
    int first = std::abs(start);
    if (last < first) return;
    ViewPoint a = PointOf(first), b = PointOf(last);
    float da = Distance2(a, vx, vy), db = Distance2(b, vx, vy);
    const ViewPoint& chosen = db < da ? b : a;
    which = db < da ? 2 : 1;
    std::copy(chosen.model, chosen.model + 3, point);
}

bool FigureTouchesBox(float xmin, float ymin, float xmax, float ymax) {
    double width = static_cast<double>(xmax) - xmin, height = static_cast<double>(ymax) - ymin;
    bool touches = false;
    auto edge = [&](const ViewPoint& a, const ViewPoint& b, int) {
        // The edge walk can't be stopped from here, so the edges left after a hit return at once.
        if (touches) return;
        if (Inside(a.x, a.y, xmin, ymin, xmax, ymax) || Inside(b.x, b.y, xmin, ymin, xmax, ymax)) {
            touches = true;
            return;
        }
        // Samples no farther apart than the box is wide and high.
        double dx = std::fabs(static_cast<double>(b.x) - a.x),
               dy = std::fabs(static_cast<double>(b.y) - a.y);
        double n = 1;
        // An edge spanning 10 by 3 over a box 2 by 1 gets max(5, 3) = 5 steps. A side of zero
        // length can't be divided by, so the cap is taken instead.
        if (width > 0)
            n = std::max(n, std::ceil(dx / width));
        else if (dx > 0)
            n = 100000;
        if (height > 0)
            n = std::max(n, std::ceil(dy / height));
        else if (dy > 0)
            n = 100000;
        long steps = static_cast<long>(std::min(n, 100000.0));
        // Both ends are already tested, so only the points between them are sampled; a single step
        // leaves none.
        for (long s = 1; s < steps && !touches; s++) {
            double t = static_cast<double>(s) / steps;
            float x = static_cast<float>(a.x + t * (b.x - a.x)),
                  y = static_cast<float>(a.y + t * (b.y - a.y));
            touches = Inside(x, y, xmin, ymin, xmax, ymax);
        }
    };
    for (int i = 1; i <= picture::SegCount() && !touches; i++) ForEachEdge(i, edge);
    for (int t = 1; t <= picture::TextCount() && !touches; t++) ForEachTextSide(t, edge);
    return touches;
}

}  // namespace view
