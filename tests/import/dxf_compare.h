// What the reader made of a DXF file beside ezdxf's own decomposition of
// the same file (dxf_decompose.py): the curves (every one cut into the
// straight pieces it is drawn with), the points and the texts of each, and
// the comparison of the two within a tolerance.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "import_test.h"

namespace dxf_compare {

using Vec = std::array<double, 3>;

// Texts from both sides share this type, but only ezdxf's have halign and valign filled in. On
// ours both stay 0, so ExpectTexts takes the alignment from ezdxf's text and works out the
// matching point of our box.
struct Text {
    std::string text;  // UTF-8
    Vec p0{}, p1{},
        p2{};  // ours: the corners; ezdxf's: insertion point, direction, alignment point
    int halign = 0, valign = 0;
};

// attachment counts 1 to 9 along rows of three from the top left, so 5 is the middle of the block
// and 9 its bottom right corner. One entry of lines is matched with one text of ours.
struct Mtext {
    Vec at{}, direction{};
    double height = 0;
    int attachment = 1;
    std::vector<std::string> lines;
};

// size is set only from ezdxf's SIZE line and stays 0 in ours, which is why ExpectSameDrawing
// takes the tolerance from theirs.
struct Drawn {
    double size = 0;
    std::vector<std::vector<Vec>> curves;
    std::vector<Vec> points;
    std::vector<Text> texts;
    std::vector<Mtext> mtexts;  // ezdxf's only
};

inline Vec Minus(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline Vec Plus(const Vec& a, const Vec& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline Vec Times(const Vec& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
inline double Dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline double Length(const Vec& a) { return std::sqrt(Dot(a, a)); }
// A zero vector comes back as it is instead of being divided by zero. Its length stays 0, so it
// fails a direction check against a real unit vector.
inline Vec Unit(const Vec& a) { return Length(a) > 0 ? Times(a, 1 / Length(a)) : a; }
inline std::string Show(const Vec& a) {
    std::ostringstream s;
    s << "(" << a[0] << ", " << a[1] << ", " << a[2] << ")";
    return s.str();
}

inline Vec Of(const drawing_test::Point& p) { return {p[0], p[1], p[2]}; }

// The drawing's objects, hidden ones too.
inline Drawn Ours() {
    Drawn d;
    int p = 0;
    for (bool valid = drawing::FirstObject(p); valid; valid = drawing::NextObject(p)) {
        int status, type, colour, level;
        drawing::GetObjectFields(p, status, type, colour, level);
        // GetText below is given no object, only an index, so it has to follow the ObjectFigure
        // call for this same object.
        std::vector<drawing_test::Segment> segments = drawing_test::ObjectFigure(p);
        if (type == drawing::kPointType) {
            for (const drawing_test::Segment& s : segments)
                for (const drawing_test::Point& q : s.points) d.points.push_back(Of(q));
        } else if (type == drawing::kTextType) {
            picture::PictureText t;
            picture::GetText(1, t);
            d.texts.push_back({base::Utf8FromCp866(t.text),
                               {t.p0[0], t.p0[1], t.p0[2]},
                               {t.p1[0], t.p1[1], t.p1[2]},
                               {t.p2[0], t.p2[1], t.p2[2]}});
        } else {
            for (const drawing_test::Segment& s : segments) {
                // Line pairs are separate strokes: points 0 and 1 make one curve, 2 and 3 the
                // next, with nothing drawn from 1 to 2. The other kinds run through all their
                // points as one curve.
                if (s.kind == picture::kLinePairs) {
                    for (size_t i = 0; i + 1 < s.points.size(); i += 2)
                        d.curves.push_back({Of(s.points[i]), Of(s.points[i + 1])});
                } else {
                    std::vector<Vec> c;
                    for (const drawing_test::Point& q : s.points) c.push_back(Of(q));
                    d.curves.push_back(c);
                }
            }
        }
    }
    return d;
}

// Empty parts between two separators are kept, but getline gives none after a separator that ends
// the text: "a||b|" gives "a", "" and "b".
inline std::vector<std::string> Split(const std::string& text, char by) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, by)) parts.push_back(part);
    return parts;
}

// ezdxf's items, from the script's report.
inline Drawn Theirs(const std::string& report) {
    Drawn d;
    std::istringstream in(report);
    std::string line;
    while (std::getline(in, line)) {
        // Numbers are read from the part before the first bar only, so a text after it cannot be
        // mistaken for one. A line with no bar is taken whole.
        std::string head = line.substr(0, line.find('|'));
        std::istringstream words(head);
        std::string key;
        words >> key;
        if (key == "SIZE") {
            words >> d.size;
        } else if (key == "CURVE") {
            int n = 0;
            words >> n;
            std::vector<Vec> c(n);
            // The coordinates stand on the lines after the CURVE line, so they come from the
            // report stream and not from words. The newline after the last of them is then taken,
            // and the next getline starts at the next item.
            for (Vec& v : c) in >> v[0] >> v[1] >> v[2];
            in.ignore(1, '\n');
            d.curves.push_back(c);
        } else if (key == "POINT") {
            Vec v;
            words >> v[0] >> v[1] >> v[2];
            d.points.push_back(v);
        } else if (key == "TEXT") {
            Text t;
            words >> t.p0[0] >> t.p0[1] >> t.p0[2] >> t.p1[0] >> t.p1[1] >> t.p1[2] >> t.halign >>
                t.valign >> t.p2[0] >> t.p2[1] >> t.p2[2];
            // Everything after the first bar is the text, further bars included. An MTEXT line is
            // instead cut at each bar, its first part being the numbers already read.
            t.text = line.substr(line.find('|') + 1);
            d.texts.push_back(t);
        } else if (key == "MTEXT") {
            Mtext m;
            words >> m.at[0] >> m.at[1] >> m.at[2] >> m.direction[0] >> m.direction[1] >>
                m.direction[2] >> m.height >> m.attachment;
            std::vector<std::string> parts = Split(line, '|');
            m.lines.assign(parts.begin() + 1, parts.end());
            d.mtexts.push_back(m);
        }
    }
    return d;
}

// The foot of the perpendicular is held between the ends of the piece. For a = (0, 0, 0), b = (10,
// 0, 0) and p = (12, 3, 0), t is 120 / 100, cut to 1, and the distance is that to b, about 3.61. A
// piece of no length counts as the point a.
inline double SegmentDistance(const Vec& p, const Vec& a, const Vec& b) {
    Vec ab = Minus(b, a), ap = Minus(p, a);
    double l2 = Dot(ab, ab);
    double t = l2 > 0 ? std::fmin(std::fmax(Dot(ap, ab) / l2, 0.0), 1.0) : 0;
    return Length(Minus(ap, Times(ab, t)));
}

// With no curves the result is infinite, so a point compared with an empty drawing fails. A curve
// of one vertex has no pieces and is measured as a point.
inline double CurvesDistance(const Vec& p, const std::vector<std::vector<Vec>>& curves) {
    double best = INFINITY;
    for (const std::vector<Vec>& c : curves) {
        if (c.size() == 1) best = std::fmin(best, Length(Minus(p, c[0])));
        for (size_t i = 0; i + 1 < c.size(); i++)
            best = std::fmin(best, SegmentDistance(p, c[i], c[i + 1]));
    }
    return best;
}

// Every curve of from lies on the curves of to: its vertices and the points
// a quarter, half and three quarters along each of its pieces.
inline void ExpectOn(const std::vector<std::vector<Vec>>& from,
                     const std::vector<std::vector<Vec>>& to, double tolerance,
                     const std::string& what) {
    // Three misses end the check, so that a wholly misplaced drawing doesn't flood the log. The
    // break after a miss skips the other samples of that piece.
    int misses = 0;
    for (size_t k = 0; k < from.size() && misses < 3; k++) {
        const std::vector<Vec>& c = from[k];
        for (size_t i = 0; i < c.size() && misses < 3; i++) {
            for (double f : {0.0, 0.25, 0.5, 0.75}) {
                // The last vertex starts no piece, so only the vertex itself is sampled and c[i +
                // 1] is never read past the end.
                if (f > 0 && i + 1 >= c.size()) break;
                Vec p = f > 0 ? Plus(c[i], Times(Minus(c[i + 1], c[i]), f)) : c[i];
                double d = CurvesDistance(p, to);
                if (d > tolerance) {
                    ADD_FAILURE() << what << ": curve " << k << " at " << Show(p) << " lies " << d
                                  << " away (tolerance " << tolerance << ")";
                    misses++;
                    break;
                }
            }
        }
    }
}

inline void ExpectSamePoints(const std::vector<Vec>& a, const std::vector<Vec>& b, double tolerance,
                             const std::string& what) {
    // This looks one way only, from a to b, so the caller runs it twice with the lists swapped. An
    // empty b fails for each point of a.
    for (const Vec& p : a) {
        double best = INFINITY;
        for (const Vec& q : b) best = std::fmin(best, Length(Minus(p, q)));
        EXPECT_LE(best, tolerance) << what << ": no point near " << Show(p);
    }
}

// The first of ours with that text, or nullptr.
inline const Text* Find(const Drawn& d, const std::string& text, std::vector<bool>& used) {
    for (size_t i = 0; i < d.texts.size(); i++) {
        if (!used[i] && d.texts[i].text == text) {
            used[i] = true;
            return &d.texts[i];
        }
    }
    return nullptr;
}

// The point of our text box that its justification puts at the alignment
// point: along the base line by halign, up by valign (middle: both half).
inline Vec Justified(const Text& ours, int halign, int valign) {
    // Halign 2 with valign 3 gives along 1 and up 1, the corner opposite p0; halign 1 with valign
    // 0 gives the middle of the base line. Halign 4 means half the height whatever valign says.
    double along = halign == 1 || halign == 4 ? 0.5 : halign == 2 ? 1 : 0;
    double up = halign == 4 || valign == 2 ? 0.5 : valign == 3 ? 1 : 0;
    return Plus(ours.p0,
                Plus(Times(Minus(ours.p1, ours.p0), along), Times(Minus(ours.p2, ours.p0), up)));
}

inline void ExpectTexts(const Drawn& ours, const Drawn& theirs, double tolerance,
                        const std::string& what) {
    // Shared by the TEXT and MTEXT loops, so a text matched in the first cannot serve again as a
    // paragraph line.
    std::vector<bool> used(ours.texts.size());
    for (const Text& t : theirs.texts) {
        const Text* o = Find(ours, t.text, used);
        if (!o) {
            ADD_FAILURE() << what << ": no text \"" << t.text << "\"";
            continue;
        }
        Vec direction = Unit(Minus(o->p1, o->p0));
        // Halign 3 (aligned) and 5 (fit) stretch the text between two points, so its direction
        // comes from those points and both ends of the base line are checked.
        bool between = t.halign == 3 || t.halign == 5;
        Vec expected = between ? Unit(Minus(t.p2, t.p0)) : Unit(t.p1);
        EXPECT_LE(Length(Minus(direction, expected)), 1e-4)
            << what << ": \"" << t.text << "\" runs along " << Show(direction);
        if (between) {
            EXPECT_LE(Length(Minus(o->p0, t.p0)), tolerance) << what << ": " << t.text;
            EXPECT_LE(Length(Minus(o->p1, t.p2)), tolerance) << what << ": " << t.text;
        } else {
            // In DXF the alignment point counts only when a justification is set; a plain left,
            // base line text is placed by its insertion point.
            Vec anchor = t.halign == 0 && t.valign == 0 ? t.p0 : t.p2;
            EXPECT_LE(Length(Minus(Justified(*o, t.halign, t.valign), anchor)), tolerance)
                << what << ": \"" << t.text << "\" placed at " << Show(o->p0);
        }
    }
    // The lines of each MTEXT, in turn, the block of them placed by its attachment point.
    for (const Mtext& m : theirs.mtexts) {
        std::vector<const Text*> lines;
        for (const std::string& line : m.lines) {
            if (line.find_first_not_of(' ') == std::string::npos) continue;
            const Text* o = Find(ours, line, used);
            if (!o) {
                ADD_FAILURE() << what << ": no line \"" << line << "\"";
                return;
            }
            lines.push_back(o);
        }
        if (lines.empty()) continue;
        Vec d = Unit(Minus(lines[0]->p1, lines[0]->p0));
        EXPECT_LE(Length(Minus(d, Unit(m.direction))), 1e-4) << what << ": " << m.lines[0];
        Vec up = Unit(Minus(lines[0]->p2, lines[0]->p0));
        // The block reaches from one text height above the first base line down to the last base
        // line. With height 2 and base lines at 8, 4.67 and 1.33, the top is 10, the bottom 1.33
        // and the middle row's anchor 5.67. Dividing by 2.0 matters: in integers row 1 would give
        // 0.
        Vec top = Plus(lines[0]->p0, Times(up, m.height));
        Vec bottom = lines.back()->p0;
        int row = (m.attachment - 1) / 3, column = (m.attachment - 1) % 3;
        Vec anchor = Plus(top, Times(Minus(bottom, top), row / 2.0));
        // Only the offset across the lines is taken here. The offset along them is checked line by
        // line below, since each line is justified by its own width: its start, middle or end for
        // columns 0, 1 and 2.
        double across = Dot(Minus(m.at, anchor), up), alongTop = 0;
        EXPECT_LE(std::fabs(across), tolerance) << what << ": " << m.lines[0] << " lies off";
        for (const Text* o : lines) {
            alongTop = Dot(Minus(m.at, Plus(o->p0, Times(Minus(o->p1, o->p0), column / 2.0))), d);
            EXPECT_LE(std::fabs(alongTop), tolerance) << what << ": " << o->text << " lies off";
        }
    }
}

// ours against theirs: curves both ways, points both ways, texts.
inline void ExpectSameDrawing(const Drawn& ours, const Drawn& theirs, const std::string& what) {
    // A thousandth of the drawing's size: 0.5 for a size of 500.
    double tolerance = theirs.size / 1000;
    ExpectOn(theirs.curves, ours.curves, tolerance, what + " (ezdxf's curves on ours)");
    ExpectOn(ours.curves, theirs.curves, tolerance, what + " (our curves on ezdxf's)");
    ExpectSamePoints(theirs.points, ours.points, tolerance, what + " (ezdxf's points)");
    ExpectSamePoints(ours.points, theirs.points, tolerance, what + " (our points)");
    ExpectTexts(ours, theirs, tolerance, what);
    // ExpectTexts looks only for ezdxf's texts among ours, so this count is what catches extra
    // ones. Blank MTEXT lines are left out here as they are there.
    EXPECT_EQ(
        ours.texts.size(), theirs.texts.size() +
                               [&] {
                                   size_t n = 0;
                                   for (const Mtext& m : theirs.mtexts)
                                       for (const std::string& l : m.lines)
                                           n += l.find_first_not_of(' ') != std::string::npos;
                                   return n;
                               }())
        << what << ": texts";
}

// The python that has ezdxf, or "" when none has.
inline std::string PythonWithEzdxf() {
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        std::string command = std::string(python) + " -c 'import ezdxf' >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0) return python;
    }
    return "";
}

// ezdxf's decomposition of the file; empty when the script failed.
inline std::string Decompose(const std::string& python, const std::string& file) {
    std::string report = file + ".ezdxf";
    // The path is joined to the macro as adjacent literals, so PELORA_SOURCE_DIR must be defined
    // as a quoted string.
    std::string script = PELORA_SOURCE_DIR "/tests/import/dxf_decompose.py";
    if (std::system((python + " " + script + " '" + file + "' > '" + report + "'").c_str()) != 0)
        return "";
    std::ifstream in(report);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace dxf_compare
