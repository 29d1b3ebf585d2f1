// A fresh drawing for each import test (the drawing fixture), files
// written into its temporary directory and read by a reader, and the
// objects of the drawing as the tests compare them: type, colour, level,
// status and the points of the figure (or the text and its corners).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "base/text.h"
#include "drawing/drawing_test.h"
#include "import/import.h"

namespace import_test {

using drawing_test::Point;

struct Object {
    int type = 0, status = 0, colour = 0, level = 0;
    std::vector<Point> points;  // of the figure, all segments in turn
    std::string text;           // UTF-8; texts only
    Point corners[3] = {};      // texts: P0, P1, P2
};

inline std::vector<Object> DrawingObjects() {
    std::vector<Object> out;
    int p = 0;
    for (bool valid = drawing::FirstObject(p); valid; valid = drawing::NextObject(p)) {
        Object o;
        drawing::GetObjectFields(p, o.status, o.type, o.colour, o.level);
        for (const drawing_test::Segment& s : drawing_test::ObjectFigure(p))
            o.points.insert(o.points.end(), s.points.begin(), s.points.end());
        if (picture::TextCount() > 0) {
            picture::PictureText t;
            picture::GetText(1, t);
            o.text = base::Utf8FromCp866(t.text);
            for (int k = 0; k < 3; k++) {
                o.corners[0][k] = t.p0[k];
                o.corners[1][k] = t.p1[k];
                o.corners[2][k] = t.p2[k];
            }
        }
        out.push_back(o);
    }
    return out;
}

inline bool Near(const Point& a, const Point& b, float tolerance = 1e-4f) {
    for (int k = 0; k < 3; k++)
        if (!(std::fabs(a[k] - b[k]) <= tolerance)) return false;
    return true;
}

inline std::string Show(const Point& p) {
    return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) +
           ")";
}

// The figure point at index (negative: from the end) near the expected one.
inline void ExpectPoint(const Object& o, int index, const Point& expected,
                        const std::string& what) {
    int n = static_cast<int>(o.points.size());
    int i = index < 0 ? n + index : index;
    ASSERT_TRUE(i >= 0 && i < n) << what << ": no point " << index << " of " << n;
    EXPECT_TRUE(Near(o.points[i], expected))
        << what << ": point " << index << " is " << Show(o.points[i]) << ", expected "
        << Show(expected);
}

using Reader = bool (*)(std::FILE* file, const std::string& fileName866);

inline bool ReadDxfQuietly(std::FILE* file, const std::string& fileName866) {
    return importer::ReadDxfFile(file, fileName866, importer::NeverStop);
}

inline void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary);
    out << bytes;
}

inline bool ReadFile(Reader reader, const std::string& name) {
    std::FILE* f = std::fopen(name.c_str(), "rb");
    bool ok = reader(f, name);
    if (f) std::fclose(f);
    return ok;
}

// Writes the text to a file of that name and reads it.
inline bool ReadText(Reader reader, const std::string& name, const std::string& bytes) {
    WriteFile(name, bytes);
    return ReadFile(reader, name);
}

// Lines joined with CR LF.
inline std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// A DXF file of one ENTITIES section with these pairs (code, value).
inline std::string DxfFile(const std::vector<std::pair<int, std::string>>& entityPairs,
                           const std::string& header = "") {
    std::string text = header + "  0\nSECTION\n  2\nENTITIES\n";
    for (const auto& [code, value] : entityPairs)
        text += std::to_string(code) + "\n" + value + "\n";
    return text + "  0\nENDSEC\n  0\nEOF\n";
}

}  // namespace import_test
