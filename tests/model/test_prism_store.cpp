// The prism store: PRZ.TMP overflow, outline ranges, the local frame and the
// prism's faces and edges as the figure it hands back.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "../picture/recording_device.h"
#include "model/prism_store.h"
#include "model/scheme.h"
#include "support/run_files.h"

namespace {

// A figure of the store as lists of kinds and segments of points.
struct Drawn {
    std::vector<int> kinds;
    std::vector<std::vector<std::array<float, 3>>> segments;
};
Drawn Unpack(const model::PrismFigure& figure) {
    Drawn drawn;
    for (const model::PrismFigure::Segment& s : figure.segments) {
        drawn.kinds.push_back(s.kind);
        drawn.segments.emplace_back(figure.points.begin() + s.first,
                                    figure.points.begin() + s.first + s.count);
    }
    return drawn;
}

class PrismStore : public ::testing::Test {
protected:
    void SetUp() override { model::ClearStoreError(); }
    // A square outline of side 2 round the origin (closed) and a triangle.
    void TwoOutlines() {
        model::PrismOutlines outlines;
        outlines.starts = {1, -6, 10};
        outlines.u = {-1, 1, 1, -1, -1, 0, 3, 0, 0};
        outlines.v = {-1, -1, 1, 1, -1, 0, 0, 3, 0};
        model::StoreOutlines(outlines);
    }
    testing_device::TempDirectory dir_;
    model::PrismFigure figure_;
};

TEST_F(PrismStore, PointsBeyondFourHundredGoToTheFile) {
    model::PRZ_PUT(400, 1, 2);
    EXPECT_FALSE(model::PrismFileOpen());
    model::PRZ_PUT(401, 3.5f, -4.25f);
    EXPECT_TRUE(model::PrismFileOpen());
    model::FlushPrismStore();
    std::ifstream in(testsupport::RunFile("PRZ.TMP"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 20u);  // file records 3 and 4: bytes 12 to 19
    float u, v;
    std::memcpy(&u, bytes.data() + 12, 4);
    std::memcpy(&v, bytes.data() + 16, 4);
    EXPECT_EQ(u, 3.5f);
    EXPECT_EQ(v, -4.25f);
    model::PRZ_GET(401, u, v);
    EXPECT_EQ(u, 3.5f);
    model::PRZ_GET(400, u, v);
    EXPECT_EQ(v, 2);

    u = 9;
    model::PRZ_GET(-1, u, v);  // reported, not obeyed
    EXPECT_EQ(u, 9);
    EXPECT_TRUE(model::StoreFailed());
}

TEST_F(PrismStore, OutlineRangesUseTheClosingEntryAndMagnitudes) {
    TwoOutlines();
    EXPECT_EQ(model::OutlineCount(), 2);
    EXPECT_EQ(model::PrismPointCount(), 9);
    int first = 0, last = 0;
    model::GetOutlineRange(1, first, last);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 5);  // the negative start of outline 2 taken by magnitude
    model::GetOutlineRange(2, first, last);
    EXPECT_EQ(first, 6);
    EXPECT_EQ(last, 9);  // closing entry 10
    float u, v;
    model::PRZ_GET(7, u, v);
    EXPECT_EQ(u, 3);
    EXPECT_EQ(v, 0);
    first = last = -7;
    model::GetOutlineRange(3, first, last);
    EXPECT_EQ(first, -7);
}

TEST_F(PrismStore, FrameAndFacesOfAPrism) {
    TwoOutlines();
    // A rod along Y from (10, 0, 0): axes u = X, v = Z, w = Y; a sloped far end.
    model::PrismFrame frame;
    const float axes[3][3] = {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}};
    std::memcpy(frame.axes, axes, sizeof axes);
    frame.origin[0] = 10;
    const float planes[2][3] = {{0, 0, 0}, {50, 1, 0}};
    std::memcpy(frame.endPlanes, planes, sizeof planes);
    model::SetPrismFrame(frame);

    float x, y, z, u, v, w;
    model::ToWorld(1, 2, 3, x, y, z);
    EXPECT_EQ(x, 11);
    EXPECT_EQ(y, 3);
    EXPECT_EQ(z, 2);
    model::ToLocal(x, y, z, u, v, w);
    EXPECT_EQ(u, 1);
    EXPECT_EQ(v, 2);
    EXPECT_EQ(w, 3);

    model::DrawPrismFaces(figure_);
    Drawn faces = Unpack(figure_);
    ASSERT_EQ(faces.segments.size(), 7u);  // four square sides and three triangle sides
    for (int kind : faces.kinds) EXPECT_EQ(kind, 4);
    const auto& face = faces.segments[0];
    ASSERT_EQ(face.size(), 4u);
    EXPECT_EQ(face[0], (std::array<float, 3>{9, 0, -1}));    // point 1 on plane 1
    EXPECT_EQ(face[1], (std::array<float, 3>{9, 49, -1}));   // on plane 2: w = 50 + u
    EXPECT_EQ(face[2], (std::array<float, 3>{11, 51, -1}));  // point 2 on plane 2
    EXPECT_EQ(face[3], (std::array<float, 3>{11, 0, -1}));

    model::DrawPrismEdges(figure_);  // the faces before are gone
    Drawn edges = Unpack(figure_);
    ASSERT_EQ(edges.segments.size(), 5u);  // two outlines on two planes, then the lines
    EXPECT_EQ(edges.kinds[4], 2);
    EXPECT_EQ(edges.segments[4].size(), 18u);
    EXPECT_EQ(edges.segments[2][0], (std::array<float, 3>{9, 49, -1}));
}

}  // namespace
