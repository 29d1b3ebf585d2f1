// Cubic spline through a chain of points.
//
// For each coordinate separately the tangents d1..dn solve a tridiagonal
// system: an inner row i is the continuity of the second derivative,
//   h(i)·d(i-1) + 2·(h(i-1) + h(i))·d(i) + h(i-1)·d(i+1)
//     = 3·(h(i)·(p(i) - p(i-1))/h(i-1) + h(i-1)·(p(i+1) - p(i))/h(i)),
// multiplied through by h(i-1)·h(i) so that no chord divides; the end rows
// are the natural conditions 2·d1 + d2 = 3·(p2 - p1)/h1 and its mirror,
// likewise multiplied by the chord. A chord of zero length makes its rows
// degenerate; such a row is replaced by d = 0. The system is solved by
// elimination without pivoting (it is diagonally dominant), and a pivot
// that still comes out zero gives a zero tangent instead of a division.
#include "drawing/spline.h"

#include <cmath>
#include <vector>

#include "base/report.h"
#include "base/text.h"

namespace drawing {

namespace {

struct ValueStack {
    float values[kValueStackSize + 1] = {};  // 1..kValueStackSize
    int top = 0;
};
ValueStack stack;

// Rows of a degenerate system are replaced below this diagonal magnitude.
constexpr double kTinyDiagonal = 1e-6;

struct Tridiagonal {
    std::vector<double> below, diagonal, above, rhs;
    explicit Tridiagonal(int n) : below(n), diagonal(n), above(n), rhs(n) {}
};

// The row of an unknown fixed to value.
void FixedRow(Tridiagonal& s, int i, double value) {
    s.below[i] = s.above[i] = 0;
    s.diagonal[i] = 1;
    s.rhs[i] = value;
}

// The system of one coordinate p (rows 0..n-1) with the chords h (0..n-2).
void SetUpRows(Tridiagonal& s, int n, const float p[], const std::vector<double>& h,
               const float fixedStart, const float fixedEnd, int startFlag, int endFlag) {
    for (int i = 1; i < n - 1; i++) {
        double hb = h[i - 1], ha = h[i], f = ha * hb;
        s.below[i] = ha * f;
        s.diagonal[i] = 2 * (ha + hb) * f;
        s.above[i] = hb * f;
        s.rhs[i] = 3 * ((ha * ha - hb * hb) * p[i] + hb * hb * p[i + 1] - ha * ha * p[i - 1]);
        if (std::fabs(s.diagonal[i]) < kTinyDiagonal) FixedRow(s, i, 0);
    }
    double h1 = h[0], hn = h[n - 2];
    if (startFlag != 0) {
        FixedRow(s, 0, fixedStart);
    } else if (std::fabs(2 * h1) < kTinyDiagonal) {
        FixedRow(s, 0, 0);
    } else {
        s.below[0] = 0;
        s.diagonal[0] = 2 * h1;
        s.above[0] = h1;
        s.rhs[0] = 3.0 * (static_cast<double>(p[1]) - p[0]);
    }
    if (endFlag != 0) {
        FixedRow(s, n - 1, fixedEnd);
    } else if (std::fabs(2 * hn) < kTinyDiagonal) {
        FixedRow(s, n - 1, 0);
    } else {
        s.below[n - 1] = hn;
        s.diagonal[n - 1] = 2 * hn;
        s.above[n - 1] = 0;
        s.rhs[n - 1] = 3.0 * (static_cast<double>(p[n - 1]) - p[n - 2]);
    }
}

void Solve(Tridiagonal& s, int n, float d[]) {
    for (int i = 1; i < n; i++) {
        if (s.diagonal[i - 1] == 0) continue;
        double m = s.below[i] / s.diagonal[i - 1];
        s.diagonal[i] -= s.above[i - 1] * m;
        s.rhs[i] -= s.rhs[i - 1] * m;
    }
    double next = s.diagonal[n - 1] != 0 ? s.rhs[n - 1] / s.diagonal[n - 1] : 0;
    d[n - 1] = static_cast<float>(next);
    for (int i = n - 2; i >= 0; i--) {
        next = s.diagonal[i] != 0 ? (s.rhs[i] - s.above[i] * next) / s.diagonal[i] : 0;
        d[i] = static_cast<float>(next);
    }
}

double Distance(const float X[], const float Y[], const float Z[], int a, int b) {
    double dx = static_cast<double>(X[b]) - X[a], dy = static_cast<double>(Y[b]) - Y[a],
           dz = static_cast<double>(Z[b]) - Z[a];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

void StackPush(float value) {
    if (stack.top >= kValueStackSize) {
        base::ReportError(base::cp866("StackPush-Стек значений переполнен"));
        return;
    }
    stack.values[++stack.top] = value;
}

float StackPop() {
    if (stack.top <= 0) {
        base::ReportError(base::cp866("StackPop-Стек значений пуст"));
        return 0;
    }
    return stack.values[stack.top--];
}

void StackPush3(float x, float y, float z) {
    StackPush(x);
    StackPush(y);
    StackPush(z);
}

void StackPop3(float& x, float& y, float& z) {
    z = StackPop();
    y = StackPop();
    x = StackPop();
}

int StackDepth() { return stack.top; }
void ClearValueStack() { stack.top = 0; }

void PrepareSpline(int n, const float X[], const float Y[], const float Z[], float DX[], float DY[],
                   float DZ[], int startFlag, int endFlag) {
    if (n <= 0) return;
    if (n == 1) {
        if (startFlag == 0 && endFlag == 0) DX[0] = DY[0] = DZ[0] = 0;
        return;
    }
    std::vector<double> h(n - 1);
    for (int k = 0; k < n - 1; k++) h[k] = Distance(X, Y, Z, k, k + 1);
    const float* points[3] = {X, Y, Z};
    float* tangents[3] = {DX, DY, DZ};
    for (int c = 0; c < 3; c++) {
        Tridiagonal s(n);
        SetUpRows(s, n, points[c], h, tangents[c][0], tangents[c][n - 1], startFlag, endFlag);
        Solve(s, n, tangents[c]);
    }
}

void HermitePoint(float t, int n, const float X[], const float Y[], const float Z[],
                  const float DX[], const float DY[], const float DZ[], float& x, float& y,
                  float& z) {
    if (n <= 0) {
        x = y = z = 0;
        return;
    }
    if (n == 1) {
        x = X[0], y = Y[0], z = Z[0];
        return;
    }
    double truncated = std::trunc(static_cast<double>(t));
    int k = truncated < 1 ? 1 : truncated > n - 1 ? n - 1 : static_cast<int>(truncated);
    double s = static_cast<double>(t) - k;
    int a = k - 1, b = k;  // 0-based points k and k + 1
    double h = Distance(X, Y, Z, a, b);
    double h00 = (2 * s + 1) * (1 - s) * (1 - s), h01 = (3 - 2 * s) * s * s;
    double h10 = s * (1 - s) * (1 - s), h11 = (s - 1) * s * s;
    auto mix = [&](const float p[], const float d[]) {
        return static_cast<float>(h00 * p[a] + h01 * p[b] + h * (h10 * d[a] + h11 * d[b]));
    };
    x = mix(X, DX);
    y = mix(Y, DY);
    z = mix(Z, DZ);
}

}  // namespace drawing
