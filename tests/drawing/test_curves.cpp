// The curve kinds of spline objects, their sampling, and the offset of a
// 2-D polyline that the chains of discriminant curves stand on.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "drawing/figures.h"
#include "drawing_test.h"

namespace {

using drawing::CurvePoint;
using drawing::SplineCurve;
using drawing_test::DrawingTest;
using drawing_test::Point;

// Checks the points that spline curves give at chosen parameters, the step counts and ranges they
// are sampled with, and the corners of an offset polyline. Most cases fill a SplineCurve in memory
// through Curve, add shape values with ChainShape where a chain needs them, and evaluate it with
// At, which asks CurvePoint for one point. The first two cases instead go through the drawing
// store, so they also cover how an object's words become a figure. ChainShape has to follow Curve
// because it takes its sizes from the points already there.
SplineCurve Curve(int kind, const std::vector<Point>& points, float extra = 0) {
    SplineCurve c;
    c.kind = kind;
    for (const Point& p : points) {
        c.x.push_back(p[0]);
        c.y.push_back(p[1]);
        c.z.push_back(p[2]);
    }
    c.extra = extra;
    return c;
}

// Second triples (discriminant, split ratio, unused) of a chain.
void ChainShape(SplineCurve& c, float f, float w) {
    // One value per control point, whichever of them the chain uses; points pushed after this call
    // would be left without a shape.
    c.x2.assign(c.x.size(), f);
    c.y2.assign(c.x.size(), w);
    c.z2.assign(c.x.size(), 0);
}

Point At(const SplineCurve& c, float t) {
    // NaN compares unequal to everything, so a coordinate that CurvePoint leaves unwritten fails
    // the caller's check instead of passing as a plausible 0.
    Point p{NAN, NAN, NAN};
    EXPECT_TRUE(CurvePoint(c, t, p.data()));
    return p;
}

void ExpectNear(const Point& got, const Point& want, float tolerance, const char* what) {
    // A tolerance of 0 demands the exact value, which the tests use where a curve must hit its
    // control point without rounding.
    for (int k = 0; k < 3; k++) EXPECT_NEAR(got[k], want[k], tolerance) << what << " [" << k << "]";
}

using SplineObjects = DrawingTest;

TEST_F(SplineObjects, ACubicSplineThroughThreePointsOnALineGivesElevenEvenSamples) {
    // The tangent arrays start uninitialised, so PrepareSpline has to run before the object is
    // built from them. With 3 points and parameter 4 there are (3 - 1)·(4 + 1) = 10 steps over x =
    // 0 to 2, hence 11 samples 0.2 apart.
    float x[] = {0, 1, 2}, y[] = {0, 0, 0}, z[] = {0, 0, 0}, dx[3], dy[3], dz[3];
    drawing::PrepareSpline(3, x, y, z, dx, dy, dz, 0, 0);
    int p = drawing::NewSplineObject(3, 0, 4, x, y, z, dx, dy, dz, 0);
    ASSERT_TRUE(drawing::FinishObject(drawing::kSplineType));
    auto segments = drawing_test::ObjectFigure(p);
    ASSERT_EQ(segments.size(), 1u);
    ASSERT_EQ(segments[0].points.size(), 11u);
    for (int i = 0; i <= 10; i++) ExpectNear(segments[0].points[i], {0.2f * i, 0, 0}, 1e-5f, "");
}

TEST_F(SplineObjects, ACountClaimingMoreWordsThanTheObjectHasIsCutToItsWords) {
    float x[] = {0, 10}, y[] = {0, 0}, z[] = {0, 0}, t[] = {1, 1}, zero[] = {0, 0};
    int p = drawing::NewSplineObject(2, 0, 1, x, y, z, t, zero, zero, 0);
    // The first word after the header is overwritten before FinishObject, so the finishing step
    // meets the bad count as well as the later figure.
    drawing::StorePut(p + drawing::kHeaderWords, 1e6f);  // n as a damaged file could give
    ASSERT_TRUE(drawing::FinishObject(drawing::kSplineType));
    auto segments = drawing_test::ObjectFigure(p);
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].points.size(), 3u);  // (2 - 1)·(1 + 1) + 1
    ExpectNear(segments[0].points.back(), {10, 0, 0}, 1e-5f, "end");
}

TEST(CurveKinds, BezierThroughTheMiddleOfItsControlTriangle) {
    SplineCurve c = Curve(1, {{0, 0, 0}, {1, 2, 0}, {2, 0, 0}});
    // The weights at 0.5 are 1/4, 1/2 and 1/4, so x = 0.5·1 + 0.25·2 = 1 and y = 0.5·2 = 1.
    ExpectNear(At(c, 0.5f), {1, 1, 0}, 1e-6f, "t = 0.5");
    ExpectNear(At(c, 0), {0, 0, 0}, 0, "t = 0");
    ExpectNear(At(c, 1), {2, 0, 0}, 0, "t = 1");
}

TEST(CurveKinds, BezierOfTwentyControlPointsUsesEveryOne) {
    std::vector<Point> points;
    for (int i = 0; i < 20; i++)
        points.push_back({static_cast<float>(i), static_cast<float>((i * 7) % 5), 0});
    SplineCurve c = Curve(1, points);
    for (float t : {0.1f, 0.37f, 0.5f, 0.9f}) {
        // The Bernstein sum, in long double.
        long double x = 0, y = 0, binomial = 1;
        for (int i = 0; i < 20; i++) {
            long double w = binomial * std::pow((long double)t, i) * std::pow(1.0L - t, 19 - i);
            x += w * points[i][0];
            y += w * points[i][1];
            // Steps C(19, i) on to C(19, i + 1): 1, 19, 19·18/2 = 171. It must come after the
            // weight of this i has been used.
            binomial = binomial * (19 - i) / (i + 1);
        }
        ExpectNear(At(c, t), {static_cast<float>(x), static_cast<float>(y), 0}, 1e-4f, "bezier");
    }
    // Moving the 16th control point moves the curve.
    Point before = At(c, 0.75f);
    // At t = 0.75 this point weighs 3876·0.75^15·0.25^4, about 0.2, so the curve should rise by
    // about 20, far above the 1 asked for.
    c.y[15] += 100;
    EXPECT_GT(At(c, 0.75f)[1], before[1] + 1);
}

TEST(CurveKinds, DiscriminantCurve) {
    const Point a{0, 0, 0}, tip{1, 1, 0}, b{2, 0, 0};
    SplineCurve c = Curve(2, {a, tip, b}, 0.5f);
    ExpectNear(At(c, 0), a, 0, "exactly P1 at 0");
    ExpectNear(At(c, 1), b, 0, "exactly P3 at 1");
    // At the middle the curve reaches the shoulder point (1 - f)·(A + B)/2 + f·C.
    ExpectNear(At(c, 0.5f), {1, 0.5f, 0}, 1e-6f, "shoulder");
    // Halfway along the parameter on one side is mirrored on the other.
    Point left = At(c, 0.25f), right = At(c, 0.75f);
    EXPECT_NEAR(left[0] + right[0], 2, 1e-5);
    EXPECT_NEAR(left[1], right[1], 1e-5);

    // The middle point lies only 0.001 off a chord of length 4. A quarter of the way along that
    // chord is (1, 0), and the tolerance of 1e-6 leaves no room for a remaining bend.
    SplineCurve straight = Curve(2, {{0, 0, 0}, {1, 0.001f, 0}, {4, 0, 0}}, 0.5f);
    ExpectNear(At(straight, 0.25f), {1, 0, 0}, 1e-6f, "nearly collinear: the chord");
}

TEST(CurveKinds, DiscriminantCurveInSpaceStaysInThePlaneOfItsPoints) {
    SplineCurve c = Curve(2, {{0, 0, 0}, {0, 5, 5}, {0, 10, 0}}, 0.3f);
    for (float t : {0.2f, 0.5f, 0.8f}) EXPECT_NEAR(At(c, t)[0], 0, 1e-6) << t;
    EXPECT_GT(At(c, 0.5f)[2], 0);
}

TEST(CurveKinds, BlendedChainPassesItsPointsAndBulgesBetween) {
    SplineCurve c = Curve(5, {{0, 10, 0}, {10, 10, 0}, {20, 10, 0}});
    ExpectNear(At(c, 1), {0, 10, 0}, 0, "P1");
    ExpectNear(At(c, 2), {10, 10, 0}, 0, "P2");
    ExpectNear(At(c, 3), {20, 10, 0}, 0, "P3");
    // The two weights add up to 1.125, not 1, so even points on one straight line at y = 10 give
    // 10·1.125 = 11.25 between them.
    EXPECT_NEAR(At(c, 1.5f)[1], 11.25f, 1e-5);  // weights 0.5625 + 0.5625
}

TEST(CurveKinds, OpenChainRunsFromFirstToLastThroughTheEdgeSplits) {
    SplineCurve c = Curve(3, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    ChainShape(c, 0.5f, 0.5f);
    ExpectNear(At(c, 1), {0, 0, 0}, 1e-6f, "P1");
    // Four points make two pieces over the parameters 1 to 3. They meet on the edge from (10, 0)
    // to (10, 10), halfway up for a split ratio of 0.5.
    ExpectNear(At(c, 2), {10, 5, 0}, 1e-5f, "split of the middle edge");
    ExpectNear(At(c, 3), {0, 10, 0}, 1e-5f, "Pn");
    // Each piece bends toward its corner: the first toward (10, 0).
    Point mid = At(c, 1.5f);
    // The first piece runs from (0, 0) to (10, 5), whose chord has its middle at (5, 2.5). Bending
    // toward (10, 0) means more x and less y than that.
    EXPECT_GT(mid[0], 5);
    EXPECT_LT(mid[1], 2.5f);
}

TEST(CurveKinds, ClosedChainOnAnOffsetPolygonClosesOnItself) {
    // The offset goes to the left of the edges: inward on this square.
    SplineCurve c = Curve(4, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, 1);
    ChainShape(c, 0.5f, 0.5f);
    ExpectNear(At(c, 1), {5, 1, 0}, 1e-5f, "split of the first offset edge");
    ExpectNear(At(c, 5), {5, 1, 0}, 1e-5f, "back at the start");
    ExpectNear(At(c, 4), {1, 5, 0}, 1e-5f, "split of the closing edge");
}

TEST(CurveKinds, TooFewPointsOrAnUnknownKindMakeNoCurve) {
    float p[3];
    EXPECT_FALSE(CurvePoint(Curve(2, {{0, 0, 0}, {1, 1, 0}}), 0.5f, p));
    EXPECT_FALSE(CurvePoint(Curve(3, {{0, 0, 0}, {1, 1, 0}}), 1.5f, p));
    EXPECT_FALSE(CurvePoint(Curve(9, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}), 0.5f, p));
    // Curve fills no tangents, so this curve of kind 0 is refused although its parameter lies
    // between its two points.
    SplineCurve noTangents = Curve(0, {{0, 0, 0}, {1, 1, 0}});
    EXPECT_FALSE(CurvePoint(noTangents, 1.5f, p));
}

TEST(CurveSampling, CountsStepsAndRangesByKind) {
    // The count is of steps, and delta is (t1 - t0) / count. Kinds 0 and 5 take (n - 1)·(m + 1)
    // steps, the open chain (n - 2)·(m + 1), as 3·2 = 6, and the closed chain n·(m + 1), as 4·4 =
    // 16. Kind 1 takes m - 1 steps, as 9 - 1 = 8.
    struct Case {
        int kind, n, m;
        int count;
        float delta, t0, t1;
    } cases[] = {
        {0, 3, 4, 10, 0.2f, 1, 3},
        {5, 4, 1, 6, 0.5f, 1, 4},
        {3, 5, 1, 6, 0.5f, 1, 4},
        {4, 4, 3, 16, 0.25f, 1, 5},
        {1, 12, 9, 8, 0.125f, 0, 1},
        {2, 3, 0, 1, 1, 0, 1},
        {0, 3, -7, 2, 1, 1, 3},  // a negative parameter samples the points only
        {0, 3, 1 << 30, drawing::kMaxCurveSamples, 2.0f / drawing::kMaxCurveSamples, 1, 3},
    };
    for (const Case& c : cases) {
        drawing::CurveSampling s = drawing::SamplingOf(c.kind, c.n, c.m);
        EXPECT_EQ(s.count, c.count) << c.kind << " " << c.m;
        EXPECT_FLOAT_EQ(s.delta, c.delta) << c.kind << " " << c.m;
        EXPECT_EQ(s.t0, c.t0) << c.kind;
        EXPECT_EQ(s.t1, c.t1) << c.kind;
    }
}

TEST(OffsetPolyline, OpenAndClosedPolylinesKeepMitredCorners) {
    struct Case {
        // The offset is 1 to the left of the direction of travel. In the first case the edge along
        // y = 0 moves up to y = 1 and the edge at x = 10 moves in to x = 9, so their corner
        // becomes (9, 1).
        std::vector<float> x, y, wantX, wantY;
    } cases[] = {
        {{0, 10, 10}, {0, 0, 10}, {0, 9, 9}, {1, 1, 10}},
        // Closed: the first point becomes the corner of the last and first edges.
        {{0, 10, 10, 0, 0}, {0, 0, 10, 10, 0}, {1, 9, 9, 1, 1}, {1, 1, 9, 9, 1}},
        // A zero edge keeps its point and the count.
        {{0, 5, 5, 10}, {0, 0, 0, 0}, {0, 5, 5, 10}, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        int n = static_cast<int>(c.x.size());
        std::vector<float> ox(n), oy(n);
        drawing::OffsetPolyline(n, c.x.data(), c.y.data(), 1, ox.data(), oy.data());
        for (int i = 0; i < n; i++) {
            EXPECT_NEAR(ox[i], c.wantX[i], 1e-5) << n << " point " << i;
            EXPECT_NEAR(oy[i], c.wantY[i], 1e-5) << n << " point " << i;
        }
    }
}

}  // namespace
