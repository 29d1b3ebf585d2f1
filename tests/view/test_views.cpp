// Projection, rotation, fitting, windows, saved views and view records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "../picture/recording_device.h"
#include "console/console.h"
#include "drawing/drawing_file.h"
#include "menu/menu.h"
#include "picture/output.h"
#include "view/cursor.h"
#include "view/view.h"

namespace {

using testing_device::RecordingDevice;

// A file-level counter, because the host is handed a plain function that has no fixture to write
// to. SetUp zeroes it for each test, so the tests can expect exact counts.
int redraws = 0;
void CountRedraw() { redraws++; }

// The view, console and picture state lives outside the fixture and outlasts a test, so SetUp puts
// it into a known state and TearDown gives back what other tests may rely on. Tests drive the
// program through key codes and then read that state.
class Views : public ::testing::Test {
protected:
    void SetUp() override {
        // The old host must be read before the counting one replaces it, or TearDown would have
        // nothing to restore.
        savedHost_ = picture::InstalledPictureHost();
        picture::InstallPictureHost({CountRedraw});
        // Zeroed before the reset, so a redraw requested by ResetViewState would show up in the
        // counts.
        redraws = 0;
        view::ResetViewState();  // empty slots, window 1, plan view
        console::SetLanguageIndex(0);
    }
    void TearDown() override {
        picture::InstallPictureHost(savedHost_);
        // Several tests end in another window. The host is already restored here, so a redraw from
        // this call would not reach CountRedraw.
        view::SelectWindow(1);
    }
    // Tests queue answers in rec.keys for commands that go on to read more keys. googletest builds
    // a new fixture for each test, so no queued key carries over.
    RecordingDevice device;
    picture::PictureHost savedHost_;
};

TEST_F(Views, ProjectionUsesTheRotationTheScalesAndTheWindowCentre) {
    int sx, sy, sz;
    view::ProjectToScreen(10, 20, 5, sx, sy, sz);
    EXPECT_EQ(sx, 510);
    EXPECT_EQ(sy, 280);
    EXPECT_EQ(sz, 5);
    // The scales are model units per pixel, so they divide: x gives 500 + (10 - 4) / 2 = 503 and y
    // gives 300 - 20 / 2 = 290, as screen y grows downwards.
    console::SetWorldView(2, 2, 4, 0);
    view::ProjectToScreen(10, 20, 5, sx, sy, sz);
    EXPECT_EQ(sx, 503);
    EXPECT_EQ(sy, 290);
    EXPECT_EQ(sz, 2);  // 2.5 rounds to even

    // A quarter turn about the viewing direction: the model X axis points up.
    console::SetWorldView(1, 1, 0, 0);
    // The arguments are axis, sine and cosine, so 1 and 0 make exactly 90 degrees.
    view::RotateView(3, 1, 0);
    view::ProjectToScreen(10, 0, 0, sx, sy, sz);
    EXPECT_EQ(sx, 500);
    EXPECT_EQ(sy, 290);
    float vx, vy;
    view::ProjectToView(10, 0, 0, vx, vy);
    EXPECT_NEAR(vx, 0, 1e-6);
    EXPECT_NEAR(vy, 10, 1e-6);
}

TEST_F(Views, ArrowKeysRotateAboutTheScreenAxesAndStoreTheView) {
    double s = view::RotationSin(), c = view::RotationCos();
    view::ExtendedViewKey(72);  // Up: axis 1 by -s
    EXPECT_NEAR(view::ViewRotation()[1][1], c, 1e-12);
    EXPECT_NEAR(view::ViewRotation()[1][2], s,
                1e-12);  // row 2 = c*(0,1,0) - (-s)*(0,0,1)... = (0, c, s)
    EXPECT_NEAR(view::ViewRotation()[2][1], -s, 1e-12);
    EXPECT_EQ(view::ViewRotation()[0][0], 1);
    EXPECT_EQ(picture::Projection()[1][2], view::ViewRotation()[1][2]);
    // The slot holds the matrix row by row as floats, so row 1, column 2 is element 1 * 3 + 2 = 5.
    EXPECT_FLOAT_EQ(view::WindowSlots(1).rotation[5],
                    static_cast<float>(view::ViewRotation()[1][2]));
    EXPECT_EQ(redraws, 1);

    view::ExtendedViewKey(80);  // Down undoes it
    EXPECT_NEAR(view::ViewRotation()[1][2], 0, 1e-12);
    EXPECT_NEAR(view::ViewRotation()[1][1], 1, 1e-12);

    view::SetArrowMode(0);  // arrows shift
    // Shift steps are in pixels and get multiplied by the scale: 100 pixels at 2 units each move
    // the centre by 200.
    view::SetShiftSteps(100, 100);
    console::SetWorldView(2, 1, 0, 0);
    view::ExtendedViewKey(75);
    EXPECT_EQ(console::World().cx, 200);
}

TEST_F(Views, PageUpStopsAtTheSmallestScalePageDownHasNoLimit) {
    // At this scale the key must leave the value exactly as it was, hence EXPECT_EQ. Above the
    // limit, one press divides by 1.5 and Page Down multiplies by 1.5.
    console::SetWorldView(0.000009, 0.000009, 0, 0);
    view::ExtendedViewKey(73);
    EXPECT_EQ(console::World().kx, 0.000009);
    console::SetWorldView(1.5, 1.5, 0, 0);
    view::ExtendedViewKey(73);
    EXPECT_DOUBLE_EQ(console::World().kx, 1);
    EXPECT_DOUBLE_EQ(console::World().kz, 1);
    console::SetWorldView(1e30, 1e30, 0, 0);
    view::ExtendedViewKey(81);
    EXPECT_DOUBLE_EQ(console::World().ky, 1.5e30);
    // Three presses give three redraws, the one that changed no scale included.
    EXPECT_EQ(redraws, 3);
}

TEST_F(Views, FittingTheWholePictureAndADegenerateBox) {
    view::ZoomAll();  // an empty picture: the box 0, 0, 420, 300
    // Window 1 of a 1024 x 768 screen: 1024 by 664 pixels, margins of 7.
    EXPECT_DOUBLE_EQ(console::World().ky, 300.0 / 657);
    EXPECT_DOUBLE_EQ(console::World().kx, console::World().ky * console::PixelAspect());
    EXPECT_DOUBLE_EQ(console::World().cx, 210);
    EXPECT_DOUBLE_EQ(console::World().cy, 150);
    EXPECT_FLOAT_EQ(view::WindowSlots(1).scaleY, static_cast<float>(300.0 / 657));
    EXPECT_EQ(redraws, 2);  // the extents run and the redraw

    // A box without size would give scale 0, and projection divides by the scale, so 1 is used
    // while the centre still moves to the box.
    console::SetWorldWindow(5, 5, 5, 5);
    EXPECT_EQ(console::World().ky, 1);
    EXPECT_EQ(console::World().cx, 5);
}

TEST_F(Views, TabGoesRoundTheWindowsOfTheLayout) {
    // Indexed by window number, so entry 0 is only filler. Tab stays within a layout: 1 alone, 2
    // and 3 as a pair, 4 to 7 as a ring.
    const int next[8] = {0, 1, 3, 2, 5, 6, 7, 4};
    for (int w = 1; w <= 7; w++) {
        view::SelectWindow(w);
        view::ViewKey(9);
        EXPECT_EQ(view::CurrentWindow(), next[w]) << "from window " << w;
    }
}

TEST_F(Views, FourWindowsKeepTheirStoredScales) {
    console::SetWorldView(5, 5, 0, 0);
    view::ViewKey('$');
    EXPECT_EQ(view::CurrentWindow(), 4);
    EXPECT_EQ(view::WindowSlots(1).scaleX, 5);  // the view it came from
    for (int w = 4; w <= 6; w++) {
        EXPECT_EQ(view::WindowSlots(w).scaleX, 1) << w;
        double rows[3][3];
        // Windows 4, 5 and 6 start with standard views 1, 2 and 3.
        view::StandardView(w - 3, rows);
        for (int k = 0; k < 9; k++)
            EXPECT_FLOAT_EQ(view::WindowSlots(w).rotation[k], rows[k / 3][k % 3]);
    }
    EXPECT_EQ(console::World().kx, 1);  // window 4 is current with its own slot
    EXPECT_EQ(redraws, 4);
    int x, y, w, h;
    view::WindowRect(7, x, y, w, h);
    // This is the size of current window 4, while x and y belong to window 7, whose corner lies at
    // half of 1024 by 664.
    EXPECT_EQ(console::GraphicsWindow().width, 1024 / 2 - 2);
    EXPECT_EQ(x, 512);
    EXPECT_EQ(y, 332);
}

TEST_F(Views, SavingAViewFillsTheWindowSlotOnlyForOneToSeven) {
    console::SetWorldView(3, 1, 0, 0);
    // The command reads the number of the view from the queue, so the key must be there before
    // ViewKey runs.
    device.rec.keys = {'8'};
    view::ViewKey(22);
    EXPECT_EQ(view::SavedViews(8).scaleX, 3);
    console::SetWorldView(4, 1, 0, 0);
    device.rec.keys = {'3'};
    view::ViewKey(22);
    EXPECT_EQ(view::SavedViews(3).scaleX, 4);
    EXPECT_EQ(view::WindowSlots(3).scaleX, 4);
    // Slot 1 also stays at 1, although window 1 is current and shows scale 4: setting the world
    // view does not by itself write the slot.
    for (int w = 1; w <= 7; w++) {
        if (w == 3) continue;
        EXPECT_EQ(view::WindowSlots(w).scaleX, 1) << w;
    }

    // Recalling: saved view 3, then standard view 5's rotation only.
    console::SetWorldView(1, 1, 0, 0);
    device.rec.keys = {'3'};
    view::ViewKey('V');
    EXPECT_EQ(console::World().kx, 4);
    // A leading 0 picks a standard view instead of a saved one. The scale of 4 from the recall
    // before it must survive.
    device.rec.keys = {'0', '5'};
    view::ViewKey('v');
    EXPECT_NEAR(view::ViewRotation()[1][2], -0.433, 1e-12);
    EXPECT_EQ(console::World().kx, 4);
}

TEST_F(Views, LanguageSolidViewAndShadingKeys) {
    // Starting from index 0, the key steps up to 3 and then wraps to 1, not back to 0.
    const int languages[4] = {1, 2, 3, 1};
    for (int expected : languages) {
        view::ViewKey(11);
        EXPECT_EQ(console::LanguageIndex(), expected);
    }
    console::SetLanguageIndex(0);

    // Counted from here, so that only the four toggles below matter.
    int before = redraws;
    view::ViewKey(19);
    EXPECT_EQ(view::SolidView(), 1);
    view::ViewKey(19);
    EXPECT_EQ(view::SolidView(), 0);
    view::ViewKey(17);
    EXPECT_TRUE(picture::ShadingOn());
    view::ViewKey(17);
    EXPECT_FALSE(picture::ShadingOn());
    EXPECT_EQ(redraws, before + 4);
}

TEST_F(Views, TheDrawingPlaneFollowsTheViewAndItsDepth) {
    view::LoadView(0, 3);  // front view: depth along -Y
    const float remembered[3] = {1, 7, 2};
    view::SetRememberedPoint(remembered);
    view::ViewKey('E');
    EXPECT_EQ(view::Plane().rotation[2][1], -1);
    EXPECT_EQ(view::RememberedPoint()[1], 0);  // dropped onto the plane
    // The depth is typed as digits and ended by Enter (13). The origin is depth times row 2 of the
    // plane: 5 * (0, -1, 0) gives y = -5, and the remembered point moves along.
    device.rec.keys = {'5', 13};
    view::ViewKey('G');
    EXPECT_EQ(view::Plane().depth, 5);
    EXPECT_EQ(view::Plane().origin[1], -5);
    EXPECT_EQ(view::RememberedPoint()[1], -5);
    // In this plane local x runs along model X and local y along model Z, so (1, 2, 0) plus the
    // origin becomes (1, -5, 2).
    float local[3] = {1, 2, 0}, model[3];
    view::ModelFromLocal(local, model);
    EXPECT_EQ(model[0], 1);
    EXPECT_EQ(model[1], -5);
    EXPECT_EQ(model[2], 2);
}

TEST_F(Views, ViewRecordsOfADrawingFileSetTheViewAndTheSteps) {
    // The variable shares its name with the namespace. The calls still compile because a name
    // before :: is looked up among namespaces, types and templates only.
    drawing::ViewRecord view;  // kind 0, b = 0: also saved view c
    view.c = 6;
    const double rows[3][3] = {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}};
    std::copy(&rows[0][0], &rows[0][0] + 9, &view.rows[0][0]);
    view.scaleX = view.scaleY = 2.5;
    view.aspect = 1;
    view.panX = 100;
    view.panY = -50;
    view::ApplyViewRecord(view);
    EXPECT_EQ(view::SavedViews(6).scaleX, 2.5f);
    EXPECT_EQ(view::SavedViews(6).panY, -50);
    EXPECT_EQ(view::ViewRotation()[0][2], 1);
    EXPECT_EQ(console::World().kz, 2.5);

    view.b = 15;  // an object colour: the view is taken, but not saved
    view.c = 2;
    view.scaleX = view.scaleY = 4;
    view::ApplyViewRecord(view);
    EXPECT_EQ(console::World().kx, 4);
    EXPECT_EQ(view::SavedViews(2).scaleX, 1);

    drawing::ViewRecord steps;
    steps.kind = 2;
    steps.gridStep = 25;
    steps.cursorStep = 5;
    view::ApplyViewRecord(steps);
    // One step in the record serves several indexes: the grid step is read back at 1 here and at 0
    // below.
    EXPECT_EQ(view::GridStep(1), 25);
    EXPECT_EQ(view::CursorStep(2), 5);

    drawing::ViewRecord other;  // the version, and kinds this program does not know
    other.kind = 1;
    other.b = 2;
    view::ApplyViewRecord(other);
    other.kind = 7;
    view::ApplyViewRecord(other);
    // Both values still come from the earlier records, so the last two changed neither.
    EXPECT_EQ(console::World().kx, 4);
    EXPECT_EQ(view::GridStep(0), 25);
}

TEST(StandardViews, AreRotations) {
    for (int n = 1; n <= 9; n++) {
        double r[3][3];
        view::StandardView(n, r);
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++) {
                double dot = r[i][0] * r[j][0] + r[i][1] * r[j][1] + r[i][2] * r[j][2];
                // Rows of a rotation have length 1 and are perpendicular to each other. The
                // tolerance is wide because entries are rounded, such as the -0.433 in view 5.
                EXPECT_NEAR(dot, i == j ? 1 : 0, 2e-4) << n << " " << i << j;
            }
    }
}

}  // namespace
