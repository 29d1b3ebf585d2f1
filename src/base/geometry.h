// Small geometry helpers in 32-bit floats, shared by the drawing and editing code.
#pragma once

namespace base {

// Angle of (dx, dy) in [0, 2*pi); for dx = 0: pi/2 when dy > 0, else 3*pi/2.
float PolarAngle(float dy, float dx);

// Makes v unit length and returns its former length; a zero vector stays zero.
float Normalize3(float v[3]);
void CrossProduct(const float a[3], const float b[3], float out[3]);
// Normalised cross product; returns the length of the cross product.
float UnitNormal(const float a[3], const float b[3], float out[3]);

// The line through two points as a*x - b*y + c = 0 with a, b the unit direction.
void LineThroughPoints(float x1, float y1, float x2, float y2, float& a, float& b, float& c,
                       float& length);
// Intersection of two such lines; false when they are parallel.
bool IntersectLines(float a1, float b1, float c1, float a2, float b2, float c2, float& x, float& y);

}  // namespace base
