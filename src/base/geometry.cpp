/*
 * Vector and line arithmetic in floats, in which UnitNormal chains CrossProduct into Normalize3
 * and IntersectLines takes the a, b, c that LineThroughPoints yields.
 */
#include "base/geometry.h"

#include <cmath>

namespace base {

float PolarAngle(float dy, float dx) {
    const float pi = 3.14159265358979f;
    if (dx == 0) return dy > 0 ? pi / 2 : 3 * pi / 2;
    float a = std::atan2(dy, dx);
    if (a < 0) a += 2 * pi;
    // A tiny negative angle such as -1e-9 plus 2*pi rounds to 2*pi itself, which must become 0 to
    // stay in the half-open range.
    if (a >= 2 * pi) a -= 2 * pi;
    return a;
}

float Normalize3(float v[3]) {
    float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len > 0) {
        v[0] /= len;
        v[1] /= len;
        v[2] /= len;
    }
    return len;
}

void CrossProduct(const float a[3], const float b[3], float out[3]) {
    // Temporaries let out be the same array as a or b.
    float x = a[1] * b[2] - b[1] * a[2];
    float y = a[2] * b[0] - b[2] * a[0];
    float z = a[0] * b[1] - b[0] * a[1];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

float UnitNormal(const float a[3], const float b[3], float out[3]) {
    CrossProduct(a, b, out);
    return Normalize3(out);
}

void LineThroughPoints(float x1, float y1, float x2, float y2, float& a, float& b, float& c,
                       float& length) {
    length = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
    // Coincident points give a = b = c = 0, which IntersectLines then reports as parallel.
    float l = length > 0 ? length : 1;
    a = (y2 - y1) / l;
    b = (x2 - x1) / l;
    c = -x1 * a + y1 * b;
}

bool IntersectLines(float a1, float b1, float c1, float a2, float b2, float c2, float& x,
                    float& y) {
    float d = b1 * a2 - a1 * b2;
    if (d == 0) return false;
    x = (c1 * b2 - c2 * b1) / d;
    y = (c1 * a2 - c2 * a1) / d;
    return true;
}

}  // namespace base
