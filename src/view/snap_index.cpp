// The snap index: the drawing objects in chain order with the header fields
// the snap searches test and the box of each figure, so that a search can
// pass over the objects that lie farther from the cursor than the best one
// found, without building their figures.
//
// An entry is made by building the object's figure once. The drawing tells
// the lowest store address written since it was last asked; the entries
// whose words reach that address are dropped and the chain is walked on from
// the last entry kept, so that a new object costs its own figure only. A
// figure cached elsewhere in the store comes from the extent of the object
// that holds the cache, so the entry also depends on the words up to that
// object's end. A plane drawn from its own words reads the objects it
// names: its entry is renewed after every write.
//
// A box is in model units; projected into the current view it gives a
// rectangle holding every projected point of the figure, widened by a
// margin far above what the projection in floats rounds.
#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include "drawing/drawing.h"
#include "picture/output.h"
#include "picture/picture.h"
#include "view/internal.h"

namespace view {

namespace {

constexpr double kMargin = 1e-5;  // of the coordinates' size, per view axis

// The box of the figure in the picture buffer: its points and the corners
// of its texts (the fourth as the picking computes it). False when the
// figure has a coordinate that is not finite.
bool FigureBox(IndexedObject& o) {
    const float inf = std::numeric_limits<float>::infinity();
    std::fill(o.low, o.low + 3, inf);
    std::fill(o.high, o.high + 3, -inf);
    bool finite = true;
    auto take = [&](const float p[3]) {
        for (int k = 0; k < 3; k++) {
            if (!std::isfinite(p[k])) finite = false;
            o.low[k] = std::min(o.low[k], p[k]);
            o.high[k] = std::max(o.high[k], p[k]);
        }
    };
    for (int j = 1; j <= picture::BufCount(); j++) {
        float p[3];
        picture::BUF_GET(j, p[0], p[1], p[2]);
        take(p);
    }
    for (int t = 1; t <= picture::TextCount(); t++) {
        picture::PictureText text;
        picture::GetText(t, text);
        float corner[3];
        for (int k = 0; k < 3; k++) corner[k] = text.p1[k] + text.p2[k] - text.p0[k];
        take(text.p0);
        take(text.p1);
        take(text.p2);
        take(corner);
    }
    o.empty = picture::BufCount() == 0 && picture::TextCount() == 0;
    return finite;
}

// The header fields and the figure's box of the object at o.address.
void Describe(IndexedObject& o) {
    drawing::ObjectHeader h;
    drawing::ReadHeader(o.address, h);
    o.next = h.next;
    o.link = h.link;
    o.status = h.status;
    o.type = h.type;
    o.group = h.pair / 10;
    o.fromOthers = h.link == o.address && h.parameters > 0;
    drawing::BuildFigure(o.address);
    o.noBox = !FigureBox(o);
}

// The words below which the entry's figure comes from: its own, and those of
// the object holding its cache.
int DependsTo(const std::vector<IndexedObject>& index, const IndexedObject& o) {
    if (o.fromOthers) return INT_MAX;
    if (o.link == o.address) return o.next;
    auto holder =
        std::upper_bound(index.begin(), index.end(), o.link,
                         [](int link, const IndexedObject& entry) { return link < entry.address; });
    if (holder == index.begin()) return INT_MAX;
    --holder;
    return o.link < holder->next ? std::max(o.next, holder->next) : INT_MAX;
}

}  // namespace

const std::vector<IndexedObject>& SnapIndex() {
    std::vector<IndexedObject>& index = state.snapIndex;
    int written = drawing::TakeLowestWrite();
    int end = drawing::StoreEnd();
    bool anyWrite = written < drawing::kMaxStoreWords;
    size_t keep = 0;
    while (keep < index.size() && index[keep].next <= std::min(written, end)) keep++;
    index.resize(keep);
    std::vector<size_t> renewed;
    for (size_t i = 0; i < keep && anyWrite; i++)
        if (index[i].dependsTo > written) {
            Describe(index[i]);
            renewed.push_back(i);
        }
    int p = 0;
    bool valid = false;
    if (index.empty()) {
        valid = drawing::FirstObject(p);
    } else {
        p = index.back().next;
        valid = p > 0 && p < end;
    }
    for (; valid; valid = drawing::NextObject(p)) {
        IndexedObject o;
        o.address = p;
        Describe(o);
        index.push_back(o);
    }
    for (size_t i : renewed) index[i].dependsTo = DependsTo(index, index[i]);
    for (size_t i = keep; i < index.size(); i++) index[i].dependsTo = DependsTo(index, index[i]);
    return index;
}

double ViewDistanceBound(const IndexedObject& o, float vx, float vy) {
    if (o.noBox) return 0;
    const picture::ProjectionRows& P = picture::Projection();
    const double v[2] = {vx, vy};
    double d2 = 0;
    for (int r = 0; r < 2; r++) {
        double centre = 0, reach = 0, size = 0;
        for (int j = 0; j < 3; j++) {
            double c = 0.5 * (static_cast<double>(o.low[j]) + o.high[j]);
            double h = 0.5 * (static_cast<double>(o.high[j]) - o.low[j]);
            centre += P[r][j] * c;
            reach += std::fabs(P[r][j]) * h;
            size += std::fabs(P[r][j]) * (std::fabs(c) + h);
        }
        double gap = std::fabs(v[r] - centre) - reach - kMargin * size;
        if (gap > 0) d2 += gap * gap;
    }
    return d2;
}

}  // namespace view
