// Directions of the figure builders in doubles (arrows, shading, prisms,
// diagrams); the model points themselves stay floats.
#pragma once

#include <cmath>

namespace picture {

// Makes v unit length and returns its former length; a zero vector stays zero.
inline double Normalize(double v[3]) {
    double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > 0)
        for (int k = 0; k < 3; k++) v[k] /= length;
    return length;
}

inline void Cross(const double a[3], const double b[3], double out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

}  // namespace picture
