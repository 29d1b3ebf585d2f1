// The value stack and the spline service: tangents, end conditions,
// coinciding points, long chains, Hermite evaluation.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "../support/error_recorder.h"
#include "drawing/spline.h"

namespace {

using drawing::HermitePoint;
using drawing::PrepareSpline;

TEST(ValueStack, TriplesComeBackAsPushedAndSinglesLastInFirstOut) {
    drawing::ClearValueStack();
    drawing::StackPush3(1, 2, 3);
    float x, y, z;
    drawing::StackPop3(x, y, z);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
    EXPECT_EQ(z, 3);
    drawing::StackPush(1);
    drawing::StackPush(2);
    EXPECT_EQ(drawing::StackPop(), 2);
    EXPECT_EQ(drawing::StackPop(), 1);
    EXPECT_EQ(drawing::StackDepth(), 0);
}

TEST(ValueStack, OverflowAndUnderflowAreReportedNotObeyed) {
    testsupport::ErrorRecorder errors;
    drawing::ClearValueStack();
    for (int i = 1; i <= drawing::kValueStackSize + 1; i++) drawing::StackPush(i);
    EXPECT_EQ(drawing::StackDepth(), drawing::kValueStackSize);
    EXPECT_TRUE(errors.saw("переполнен"));
    EXPECT_EQ(drawing::StackPop(), drawing::kValueStackSize);  // the 101st never went in
    drawing::ClearValueStack();
    EXPECT_EQ(drawing::StackPop(), 0);
    EXPECT_TRUE(errors.saw("пуст"));
    EXPECT_EQ(drawing::StackDepth(), 0);
}

struct Chain {
    std::vector<float> x, y, z, dx, dy, dz;
    explicit Chain(const std::vector<std::array<float, 3>>& points) {
        for (const auto& p : points) {
            x.push_back(p[0]);
            y.push_back(p[1]);
            z.push_back(p[2]);
        }
        dx.assign(x.size(), 0);
        dy.assign(x.size(), 0);
        dz.assign(x.size(), 0);
    }
    int n() const { return static_cast<int>(x.size()); }
    void Prepare() {
        PrepareSpline(n(), x.data(), y.data(), z.data(), dx.data(), dy.data(), dz.data(), 0, 0);
    }
    std::array<float, 3> At(float t) const {
        std::array<float, 3> p;
        HermitePoint(t, n(), x.data(), y.data(), z.data(), dx.data(), dy.data(), dz.data(), p[0],
                     p[1], p[2]);
        return p;
    }
};

TEST(PrepareSpline, AStraightLineWithEqualChordsHasUnitTangents) {
    Chain c({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    c.Prepare();
    for (int i = 0; i < 3; i++) {
        EXPECT_NEAR(c.dx[i], 1, 1e-6) << i;
        EXPECT_EQ(c.dy[i], 0) << i;
        EXPECT_EQ(c.dz[i], 0) << i;
    }
}

TEST(PrepareSpline, NaturalEndsAndContinuousCurvatureAtInnerPoints) {
    // Unequal chords in space, so every row of the system matters.
    Chain c({{0, 0, 0}, {3, 1, 0}, {4, 4, 1}, {8, 5, 2}, {9, 9, 0}});
    c.Prepare();
    // Second derivative of piece k (chord-length parameter s in 0..h) at
    // its start and its end, for coordinate x.
    auto chord = [&](int k) {
        return std::hypot(c.x[k + 1] - c.x[k], c.y[k + 1] - c.y[k], c.z[k + 1] - c.z[k]);
    };
    auto secondAtStart = [&](int k) {
        double h = chord(k);
        return (6 * (c.x[k + 1] - c.x[k]) / h - 4 * c.dx[k] - 2 * c.dx[k + 1]) / h;
    };
    auto secondAtEnd = [&](int k) {
        double h = chord(k);
        return (-6 * (c.x[k + 1] - c.x[k]) / h + 2 * c.dx[k] + 4 * c.dx[k + 1]) / h;
    };
    EXPECT_NEAR(secondAtStart(0), 0, 1e-4);
    EXPECT_NEAR(secondAtEnd(3), 0, 1e-4);
    for (int k = 1; k < 4; k++) EXPECT_NEAR(secondAtEnd(k - 1), secondAtStart(k), 1e-4) << k;
}

TEST(PrepareSpline, CoincidingNeighboursGiveZeroTangentsNotADivision) {
    Chain c({{0, 0, 0}, {1, 1, 0}, {1, 1, 0}, {2, 0, 0}});
    c.Prepare();
    for (int i = 0; i < c.n(); i++) {
        EXPECT_TRUE(std::isfinite(c.dx[i]) && std::isfinite(c.dy[i])) << i;
    }
    for (int i : {1, 2}) {
        EXPECT_EQ(c.dx[i], 0) << i;
        EXPECT_EQ(c.dy[i], 0) << i;
    }
    std::array<float, 3> p = c.At(2.5f);  // the piece of zero length stays at its point
    EXPECT_FLOAT_EQ(p[0], 1);
    EXPECT_FLOAT_EQ(p[1], 1);
}

TEST(PrepareSpline, ChainsLongerThanTwoHundredPointsFollowTheirCurve) {
    // 1995 points on a circle of radius 100, as a DXF polyline piece can bring.
    const int n = 1995;
    std::vector<std::array<float, 3>> points;
    for (int i = 0; i < n; i++) {
        double a = 1.5 * std::numbers::pi * i / (n - 1);
        points.push_back(
            {static_cast<float>(100 * std::cos(a)), static_cast<float>(100 * std::sin(a)), 0});
    }
    Chain c(points);
    c.Prepare();
    // Away from the natural ends the tangent is the circle's unit tangent.
    for (int i = 100; i < n - 100; i += 97) {
        double a = 1.5 * std::numbers::pi * i / (n - 1);
        EXPECT_NEAR(c.dx[i], -std::sin(a), 1e-3) << i;
        EXPECT_NEAR(c.dy[i], std::cos(a), 1e-3) << i;
    }
    std::array<float, 3> mid = c.At(1000.5f);
    EXPECT_NEAR(std::hypot(mid[0], mid[1]), 100, 1e-3);
}

TEST(HermitePoint, EndsAndMidpoints) {
    Chain two({{0, 0, 0}, {2, 0, 0}});
    two.dx = {1, 1};
    std::array<float, 3> p = two.At(1.5f);
    EXPECT_FLOAT_EQ(p[0], 1);
    EXPECT_FLOAT_EQ(p[1], 0);

    Chain c({{0, 0, 0}, {3, 1, 2}, {4, 4, 1}});
    c.Prepare();
    for (int k = 0; k < 3; k++) {
        p = c.At(static_cast<float>(k + 1));
        EXPECT_FLOAT_EQ(p[0], c.x[k]) << k;
        EXPECT_FLOAT_EQ(p[1], c.y[k]) << k;
        EXPECT_FLOAT_EQ(p[2], c.z[k]) << k;
    }

    // Outside 1..n the first and last pieces go on: on a straight chain
    // with unit tangents they go on along the line.
    Chain line({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    line.Prepare();
    EXPECT_NEAR(line.At(0.5f)[0], -0.5f, 1e-6);
    EXPECT_NEAR(line.At(3.5f)[0], 2.5f, 1e-6);
}

}  // namespace
