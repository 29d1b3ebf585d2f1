// Point input with snapping in the headless backend, driven by key scripts:
// every key on a small drawing, the hints, the blink of the object found and
// Esc during a search; and the object searches checked against a plain walk
// through every figure on a random drawing that changes between searches.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "../console/harness.h"
#include "../support/temp_dir.h"
#include "base/text.h"
#include "console/console.h"
#include "drawing/drawing.h"
#include "drawing/spline.h"
#include "menu/menu.h"
#include "picture/output.h"
#include "picture/picture.h"
#include "platform/device.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "view/cursor.h"
#include "view/snap.h"
#include "view/view.h"

namespace {

using testing_console::Keys;

void NoRedraw() {}

// A fresh drawing in the plan view at one model unit per pixel, the model
// point (500, 300) in the middle of the window (about 1000 by 700 units).
class Snap : public ::testing::Test {
protected:
    void SetUp() override {
        testing_console::StartHeadless();
        savedHost_ = picture::InstalledPictureHost();
        picture::InstallPictureHost({NoRedraw});
        platform::ClearKeyQueue();
        view::InitViews();
        console::SetWorldView(1, 1, 500, 300);
        console::SetupGraphicsScreen();
        picture::SetSink(picture::kScreenSink);
        drawing::InitDrawing();
        const float origin[3] = {0, 0, 0};
        view::SetLastInputPoint(origin);
    }
    void TearDown() override {
        drawing::FreeDrawing();
        picture::FreePictureBuffer();
        picture::InstallPictureHost(savedHost_);
    }

    struct Input {
        int result = 0, segment = 0, index = 0;
        float point[3] = {0, 0, 0};
        char key = 0;
    };

    // The cursor starts at (x, y, 0); the script ends it and answers the entries.
    Input Run(float x, float y, int filter, const std::string& script) {
        const float start[3] = {x, y, 0};
        view::SetRememberedPoint(start);
        Keys(script);
        Input in;
        view::SnapPointInput(filter, in.result, in.segment, in.index, in.point[0], in.point[1],
                             in.point[2], in.key);
        return in;
    }

    testsupport::TempDirectory dir;
    picture::PictureHost savedHost_;
};

// Objects of the small drawing, by name.
enum Name { kNone, kPoint, kLine1, kLine2, kArc, kPolyline, kBezier, kPlane, kText };

int Line(float x1, float y1, float x2, float y2, int colour = 15) {
    drawing::SetCurrentObjectColour(colour);
    drawing::StackPush3(x1, y1, 0);
    drawing::StackPush3(x2, y2, 0);
    drawing::NewLineObject();
    drawing::FinishObject(drawing::kLineType);
    drawing::SetCurrentObjectColour(15);
    return drawing::LastObjectAddress();
}

// P (700, 500); lines (100, 100)-(300, 100) and (100, 200)-(300, 200); a
// circle of radius 50 about (600, 150); a polyline (400, 400)-(500, 400)-
// (500, 500); a Bézier curve from (100, 400) to (300, 400) bulging up to y
// 475; the outline of a plane 100 x 100 from (800, 100); the text "AB" in
// the box (800, 400)-(900, 450). Between the two lines at y 130 and 150
// lie a hidden line and one whose header word 3 starts with 1: no search
// finds them.
std::map<Name, int> SmallDrawing() {
    std::map<Name, int> at;
    drawing::StackPush3(700, 500, 0);
    drawing::NewPointObject();
    drawing::FinishObject(drawing::kPointType);
    at[kPoint] = drawing::LastObjectAddress();
    at[kLine1] = Line(100, 100, 300, 100);
    at[kLine2] = Line(100, 200, 300, 200);
    int hidden = Line(100, 150, 300, 150);
    drawing::SetObjectFields(hidden, drawing::kStatusHidden, 15, 0);
    int grouped = Line(100, 130, 300, 130);
    drawing::StorePut(grouped + 3, 12);
    drawing::StackPush3(600, 150, 0);
    drawing::StackPush3(1, 0, 0);
    drawing::StackPush3(0, 1, 0);
    drawing::StackPush3(50, 0, 6.2831853f);
    drawing::StackPush(0);
    drawing::NewArcObject();
    drawing::FinishObject(drawing::kArcType);
    at[kArc] = drawing::LastObjectAddress();
    const float mx[] = {400, 500, 500}, my[] = {400, 400, 500}, mz[] = {0, 0, 0};
    drawing::NewPolylineObject(3, mx, my, mz);
    drawing::FinishObject(drawing::kPolylineType);
    at[kPolyline] = drawing::LastObjectAddress();
    const float bx[] = {100, 150, 250, 300}, by[] = {400, 500, 500, 400}, bz[] = {0, 0, 0, 0};
    drawing::NewSplineObject(4, 1, 16, bx, by, bz, nullptr, nullptr, nullptr, 0);
    drawing::FinishObject(drawing::kSplineType);
    at[kBezier] = drawing::LastObjectAddress();
    int plane = drawing::NewObject(13, 0, 0);
    const float words[13] = {800, 100, 0, 1, 0, 0, 0, 1, 0, 100, 100, 25, 45};
    for (int k = 0; k < 13; k++) drawing::StorePut(plane + 9 + k, words[k]);
    drawing::FinishObject(drawing::kPlaneType);
    at[kPlane] = plane;
    const float p0[3] = {800, 400, 0}, p1[3] = {900, 400, 0}, p2[3] = {800, 450, 0};
    drawing::NewTextObject("AB", p0, p1, p2, 0);
    drawing::FinishObject(drawing::kTextType);
    at[kText] = drawing::LastObjectAddress();
    return at;
}

// The mouse in a point input: a click on the picture gives the point under
// it; a click on a letter of the keypad is that letter; a click on the
// panel off the keys means nothing; and the pointer going down to the
// panel leaves the crosshair where it was.
TEST_F(Snap, ClicksOnThePictureAndOnTheKeypad) {
    menu::DrawPointKeypad();
    auto centre = [](int index) {
        const menu::PanelButton& b = menu::PanelButtons(index);
        return std::to_string((b.x1 + b.x2) / 2) + " " + std::to_string((b.y1 + b.y2) / 2);
    };
    int g = -1, e = -1;
    for (int i = 0; i <= menu::PanelButtonCount(); ++i) {
        if (menu::PanelButtons(i).key == 'G') g = i;
        if (menu::PanelButtons(i).key == 'E') e = i;
    }
    ASSERT_GE(g, 0);
    ASSERT_GE(e, 0);
    const console::GraphicsWindowRect& w = console::GraphicsWindow();
    const int border = w.x + w.border;

    Input in = Run(300, 300, 0, "{Click 700 200}");
    EXPECT_EQ(in.result, view::kSnapPoint);
    int sx = 0, sy = 0, sz = 0;
    view::ProjectToScreen(in.point[0], in.point[1], in.point[2], sx, sy, sz);
    EXPECT_EQ(sx + border, 700);
    EXPECT_EQ(sy + border, 200);

    in = Run(300, 300, 0, "{Click " + centre(g) + "}7{Enter}8{Enter}9{Enter}");
    EXPECT_EQ(in.result, view::kSnapPoint);
    EXPECT_FLOAT_EQ(in.point[0], 7);
    EXPECT_FLOAT_EQ(in.point[2], 9);

    // On the hints: nothing; the typed Space then takes the cursor's place.
    in = Run(300, 300, 0, "{Click 40 720} ");
    EXPECT_EQ(in.key, ' ');
    EXPECT_FLOAT_EQ(in.point[0], 300);
    EXPECT_FLOAT_EQ(in.point[1], 300);

    // Down to the keypad's "E" past the bottom of the picture: the knot
    // nearest the crosshair, which stayed at (310, 290).
    view::SetGridStep(100);
    for (const std::string& keys :
         {"{Move 700 690}{Click " + centre(e) + "}", std::string("{Move 700 690}e")}) {
        in = Run(310, 290, 0, keys);
        EXPECT_EQ(in.result, view::kSnapPoint) << keys;
        EXPECT_FLOAT_EQ(in.point[0], 300) << keys;
        EXPECT_FLOAT_EQ(in.point[1], 300) << keys;
    }
}

TEST_F(Snap, EveryKeyGivesItsPoint) {
    std::map<Name, int> at = SmallDrawing();
    struct Case {
        const char* script;
        float x, y;  // the cursor
        int filter;
        Name object;  // kNone: the result is code
        int code;
        float point[3];
        int segment, index;
    } cases[] = {
        {" ", 210, 140, 0, kNone, view::kSnapPoint, {210, 140, 0}, 0, 0},
        // Nearest line by its drawn edge (hidden and grouped lines are passed
        // over), then its nearer end.
        {"L", 210, 140, 0, kLine1, 0, {300, 100, 0}, 1, 2},
        {"l", 110, 180, 0, kLine2, 0, {100, 200, 0}, 1, 1},
        {"C", 210, 140, 0, kLine1, 0, {300, 100, 0}, 1, 2},
        {"P", 690, 480, 0, kPoint, 0, {700, 500, 0}, 1, 1},
        {"A", 600, 210, 0, kArc, 0, {650, 150, 0}, 0, 0},  // segment and index checked apart
        {"M", 480, 410, 0, kPolyline, 0, {400, 400, 0}, 1, 1},
        {"S", 210, 480, 0, kBezier, 0, {300, 400, 0}, 1, 16},
        {"N", 850, 90, 0, kPlane, 0, {800, 100, 0}, 2, 3},
        {"T", 850, 455, 0, kText, 0, {850, 455, 0}, 0, 0},  // a text: the cursor's point
        {"c", 850, 455, 0, kText, 0, {850, 455, 0}, 0, 0},
        // The nearest knot of any object.
        {"U", 295, 195, 0, kLine2, 0, {300, 200, 0}, 1, 2},
        {"u", 498, 440, 0, kPolyline, 0, {500, 400, 0}, 1, 2},
        // No such objects, keys without meaning, completion and refusal.
        {"Q", 210, 140, 0, kNone, view::kSnapNothing, {210, 140, 0}, 0, 0},
        {"I", 210, 140, 0, kNone, view::kSnapNothing, {210, 140, 0}, 0, 0},
        {"W", 210, 140, 0, kNone, view::kSnapNothing, {210, 140, 0}, 0, 0},
        {"H", 210, 140, 0, kNone, view::kSnapNothing, {210, 140, 0}, 0, 0},
        {"{Enter}", 210, 140, 0, kNone, view::kSnapNothing, {210, 140, 0}, 0, 0},
        {"]", 210, 140, 0, kNone, view::kSnapNothing, {210, 140, 0}, 0, 0},
        {"{Esc}", 210, 140, 0, kNone, view::kSnapRefused, {210, 140, 0}, 0, 0},
        {"[", 210, 140, 0, kNone, view::kSnapRefused, {210, 140, 0}, 0, 0},
        // The nearest grid knot (step 10), halves to even.
        {"E", 14, 26, 0, kNone, view::kSnapPoint, {10, 30, 0}, 0, 0},
        {"e", 15, 25, 0, kNone, view::kSnapPoint, {20, 20, 0}, 0, 0},
        // Typed coordinates: in the model, and in the drawing plane.
        {"G1{Enter}2{Enter}3{Enter}", 0, 0, 0, kNone, view::kSnapPoint, {1, 2, 3}, 0, 0},
        {"K3{Enter}4{Enter}", 0, 0, 0, kNone, view::kSnapPoint, {3, 4, 0}, 0, 0},
        // A filter: its type only, letters of other types give nothing, "U"
        // the knots of that type.
        {"P", 210, 140, 2, kNone, view::kSnapNothing, {210, 140, 0}, 0, 0},
        {" ", 690, 480, 2, kLine2, 0, {300, 200, 0}, 1, 2},
        {"C", 690, 480, 1, kPoint, 0, {700, 500, 0}, 1, 1},
        {"L", 210, 140, 2, kLine1, 0, {300, 100, 0}, 1, 2},
        {"U", 498, 440, 2, kLine2, 0, {300, 200, 0}, 1, 2},
        {"{Esc}", 210, 140, 2, kNone, view::kSnapRefused, {210, 140, 0}, 0, 0},
        {" ", 210, 140, -1, kNone, view::kSnapPoint, {210, 140, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " filter " + std::to_string(c.filter));
        float before[3] = {7, 8, 9};
        view::SetLastInputPoint(before);
        Input in = Run(c.x, c.y, c.filter, c.script);
        EXPECT_EQ(in.result, c.object == kNone ? c.code : at[c.object]);
        EXPECT_NEAR(in.point[0], c.point[0], 1e-3);
        EXPECT_NEAR(in.point[1], c.point[1], 1e-3);
        EXPECT_NEAR(in.point[2], c.point[2], 1e-3);
        if (c.object != kArc) {
            EXPECT_EQ(in.segment, c.segment);
            EXPECT_EQ(in.index, c.index);
        }
        // The given point is the base of the next displacement; the cursor
        // stays where it stopped.
        const float* last = in.result >= 0 ? in.point : before;
        EXPECT_EQ(view::LastInputPoint()[0], last[0]);
        EXPECT_EQ(view::LastInputPoint()[1], last[1]);
        EXPECT_EQ(view::RememberedPoint()[0], c.x);
        EXPECT_EQ(view::RememberedPoint()[1], c.y);
    }
}

TEST_F(Snap, DisplacementsAndOffsetsFromTheLastPoint) {
    struct Case {
        const char* script;
        float last[3];
        int result;
        float point[3];
    } cases[] = {
        {"O1{Enter}2{Enter}3{Enter}", {5, 5, 0}, view::kSnapPoint, {6, 7, 3}},
        // "D" makes DZ 0 again.
        {"D10{Enter}0{Enter}", {5, 5, 0}, view::kSnapPoint, {15, 5, 0}},
        // Entries left empty keep their values: the same displacement again.
        {"D{Enter}{Enter}", {15, 5, 0}, view::kSnapPoint, {25, 5, 0}},
        {"F90{Enter}10{Enter}", {0, 0, 0}, view::kSnapPoint, {0, 10, 0}},
        // A refused entry gives no point, and what was typed before it in
        // the same input is not kept.
        {"f45{Enter}{Esc}", {1, 1, 0}, view::kSnapRefused, {300, 300, 0}},
        {"F{Enter}{Enter}", {1, 1, 0}, view::kSnapPoint, {1, 11, 0}},
        {"G7{Enter}8{Enter}{Esc}", {1, 1, 0}, view::kSnapRefused, {300, 300, 0}},
        {"O{Esc}", {1, 1, 0}, view::kSnapRefused, {300, 300, 0}},
        {"D{Enter}{Enter}", {1, 1, 0}, view::kSnapPoint, {11, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        view::SetLastInputPoint(c.last);
        Input in = Run(300, 300, 0, c.script);
        EXPECT_EQ(in.result, c.result);
        for (int k = 0; k < 3; k++) EXPECT_NEAR(in.point[k], c.point[k], 1e-5) << k;
        // A refused point is not the base of the next displacement.
        if (c.result == view::kSnapRefused) {
            EXPECT_EQ(view::LastInputPoint()[0], c.last[0]);
        }
    }
}

TEST_F(Snap, PlaneCoordinatesAndDisplacementsFollowTheDrawingPlane) {
    // The drawing plane at depth 10: "K" gives a point of it.
    Keys("10{Enter}");
    view::PlaneDepthCommand();
    Input in = Run(0, 0, 0, "K3{Enter}4{Enter}");
    EXPECT_FLOAT_EQ(in.point[0], 3);
    EXPECT_FLOAT_EQ(in.point[1], 4);
    EXPECT_FLOAT_EQ(in.point[2], 10);
    // "G" starts with the Z that "K" set: 0.
    in = Run(0, 0, 0, "G{Enter}{Enter}{Enter}");
    EXPECT_FLOAT_EQ(in.point[2], 0);

    // The plane of the side view (standard view 2): its local x axis is the
    // model z axis, so DX moves along z.
    view::LoadView(0, 2);
    view::SetPlaneFromView();
    const float last[3] = {1, 2, 3};
    view::SetLastInputPoint(last);
    in = Run(0, 0, 0, "D10{Enter}0{Enter}");
    EXPECT_NEAR(in.point[0], 1, 1e-5);
    EXPECT_NEAR(in.point[1], 2, 1e-5);
    EXPECT_NEAR(in.point[2], 13, 1e-5);
}

TEST_F(Snap, APromptedInputShowsItsPromptAndTheFilterHint) {
    std::map<Name, int> at = SmallDrawing();
    view::SetRememberedPoint(std::array<float, 3>{690, 480, 0}.data());
    Keys(" ");
    int result = 0;
    float x, y, z;
    char key = 0;
    console::SetBatchMode(true);  // the message line on standard error
    testing::internal::CaptureStderr();
    view::PromptedSnapInput(base::cp866("Конец линии"), 2, result, x, y, z, key);
    std::string shown = testing::internal::GetCapturedStderr();
    console::SetBatchMode(false);
    EXPECT_EQ(shown, "Конец линии\nL-прямая\n");
    EXPECT_EQ(result, at[kLine2]);
    EXPECT_FLOAT_EQ(x, 300);
    EXPECT_FLOAT_EQ(y, 200);
    EXPECT_EQ(key, ' ');
}

TEST_F(Snap, ObjectsFartherThanTheWindowIsWideAreNotFound) {
    std::map<Name, int> at = SmallDrawing();
    console::SetWorldView(0.05, 0.05, 200, 110);  // a window about 50 units wide
    EXPECT_EQ(Run(200, 110, 0, "P").result, view::kSnapNothing);
    EXPECT_EQ(Run(200, 110, 0, "L").result, at[kLine1]);
    EXPECT_EQ(Run(200, 110, 0, "U").result, view::kSnapNothing);  // the knots are 100 away
}

TEST_F(Snap, TheObjectFoundBlinks) {
    int line = Line(100, 100, 300, 100, 14);
    int sx, sy, sz;
    view::ProjectToScreen(150, 100, 0, sx, sy, sz);
    const console::GraphicsWindowRect& g = console::GraphicsWindow();
    static int px, py;
    px = g.x + g.border + sx;
    py = g.y + g.border + sy;
    static std::vector<uint32_t> seen;
    seen.clear();
    void (*savedDelay)(int) = platform::Device.Delay;
    platform::Device.Delay = [](int ms) {
        if (ms == 300) seen.push_back(platform::PixelAt(px, py));
    };
    ASSERT_EQ(platform::PixelAt(px, py), platform::ColourTable(14));
    Input in = Run(200, 150, 0, "L");
    platform::Device.Delay = savedDelay;
    EXPECT_EQ(in.result, line);
    // Erased during the pause, drawn again in its colour afterwards.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], platform::ColourTable(0));
    EXPECT_EQ(platform::PixelAt(px, py), platform::ColourTable(14));

    seen.clear();
    platform::Device.Delay = [](int ms) {
        if (ms == 300) seen.push_back(0);
    };
    Run(200, 150, 0, "U");  // a knot: no blink
    platform::Device.Delay = savedDelay;
    EXPECT_TRUE(seen.empty());
}

// An object type whose figure, once armed, types Esc while it is built: a
// square 200 x 200 about (500, 300).
bool trapArmed = false;
void BuildTrap(int) {
    picture::BeginSegment(picture::kPolyline);
    const float xs[] = {400, 600, 600, 400, 400}, ys[] = {200, 200, 400, 400, 200};
    for (int k = 0; k < 5; k++) picture::AddPoint(xs[k], ys[k], 0);
    if (trapArmed) platform::AppendKey(platform::keys::kKeyEscape);
    trapArmed = false;
}

TEST_F(Snap, EscDuringASearchEndsItWithWhatWasFound) {
    constexpr int kTrapType = 11;
    drawing::RegisterObjectType(kTrapType, "TRAP", "", false, BuildTrap, nullptr);
    int farLine = Line(500, 350, 520, 350);  // 50 from the cursor
    drawing::NewObject(0, 0, 0);
    drawing::FinishObject(kTrapType);  // 100 from the cursor, its box round it
    int trap = drawing::LastObjectAddress();
    int nearLine = Line(490, 310, 510, 310);  // 10 from the cursor
    EXPECT_EQ(Run(500, 300, 0, "C").result, nearLine);

    trapArmed = true;
    Input in = Run(500, 300, 0, "C");
    EXPECT_EQ(in.key, platform::keys::kKeyEscape);
    EXPECT_TRUE(in.result == farLine || in.result == trap) << in.result;
    if (in.result == trap) {
        EXPECT_FLOAT_EQ(in.point[0], 400);
        EXPECT_FLOAT_EQ(in.point[1], 200);
    }
    EXPECT_EQ(platform::KeyQueueCount(), 0);
}

TEST(SnapKeys, LettersNameTheObjectTypes) {
    struct Case {
        char key;
        int type;
    } cases[] = {
        {'P', 1},  {'l', 2}, {'A', 3}, {'m', 4}, {'S', 5}, {'n', 6},  {'T', 7}, {'q', 8},  {'I', 9},
        {'w', 10}, {'C', 0}, {'U', 0}, {' ', 0}, {13, -1}, {']', -1}, {27, -2}, {'[', -2}, {0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(view::KeyToObjectType(c.key), c.type) << int(c.key);
}

TEST(SnapKeys, HintsOnTheMessageLine) {
    struct Case {
        int filter;
        std::string shown;
    } cases[] = {
        {0,
         "Пробел-позиция, K,G-координаты, D,O-смещение, F-под углом, U-узел линии,\n"
         "C-любой объект, P-точка, L-прямая, A-окружность, M-линия, T-текст,\n"
         "S-сплайн, N-плоскость/штриховка, Q-размер, I-блок, W-поверхность\n"},
        {2, "L-прямая\n"},
        {6, "N-плоскость/штриховка\n"},
        {10, "W-поверхность\n"},
        {-1, ""},
        {11, "C - объект\n"},
        {-5, "C - объект\n"},
    };
    // In batch mode the message line goes to standard error.
    console::SetLanguageIndex(0);
    console::SetBatchMode(true);
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        view::ShowSnapHint(c.filter);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.shown) << c.filter;
    }
    console::SetLanguageIndex(1);
    testing::internal::CaptureStderr();
    view::ShowSnapHint(5);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "S-spline\n");
    console::SetLanguageIndex(0);
    console::SetBatchMode(false);
}

// ---------------------------------------------------------------------------
// The searches against a walk through every figure

// The search as it stands written out: every object in chain order.
view::SnapHit PlainSearch(bool knots, int type, float vx, float vy, float limit2) {
    view::SnapHit hit;
    float best = limit2;
    int p = 0;
    for (bool valid = drawing::FirstObject(p); valid; valid = drawing::NextObject(p)) {
        int status, objectType, colour, level;
        drawing::GetObjectFields(p, status, objectType, colour, level);
        if (status != drawing::kStatusShown || drawing::StoreGetInt(p + 3) / 10 != 0) continue;
        if (type != 0 && objectType != type) continue;
        drawing::BuildFigure(p);
        if (knots)
            view::NearestFigurePoint(vx, vy, p, best, hit.address, hit.segment, hit.index,
                                     hit.point);
        else
            view::NearestFigureEdge(vx, vy, p, best, hit.address, hit.segment, hit.index);
    }
    if (hit.address != 0) hit.distance2 = best;
    return hit;
}

// Objects of every type on a grid of 10 units, so that equal distances are
// common; some are exact copies of the one before them, some are hidden
// or grouped.
class RandomDrawing {
public:
    explicit RandomDrawing(unsigned seed) : random_(seed) {}

    float Coordinate(int cells) { return 10.0f * Pick(0, cells); }
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    void Add(int count) {
        for (int i = 0; i < count; i++) {
            int kind = Pick(0, 9);
            float x = Coordinate(80), y = Coordinate(60), z = Coordinate(4) - 20;
            switch (kind) {
                case 0:
                    drawing::StackPush3(x, y, z);
                    drawing::NewPointObject();
                    drawing::FinishObject(drawing::kPointType);
                    break;
                case 1:
                case 2:
                    drawing::StackPush3(x, y, z);
                    drawing::StackPush3(x + Coordinate(10) - 50, y + Coordinate(10) - 50, z);
                    drawing::NewLineObject();
                    drawing::FinishObject(drawing::kLineType);
                    break;
                case 3: {
                    drawing::StackPush3(x, y, z);
                    drawing::StackPush3(1, 0, 0);
                    drawing::StackPush3(0, 1, 0);
                    drawing::StackPush3(Coordinate(5) + 10, 0,
                                        0.5f * static_cast<float>(Pick(1, 12)));
                    drawing::StackPush(0);
                    drawing::NewArcObject();
                    drawing::FinishObject(drawing::kArcType);
                    break;
                }
                case 4: {
                    int n = Pick(2, 6) * (Pick(0, 3) == 0 ? -1 : 1);
                    float xs[6], ys[6], zs[6];
                    for (int k = 0; k < std::abs(n); k++) {
                        xs[k] = x + Coordinate(10);
                        ys[k] = y + Coordinate(10);
                        zs[k] = z;
                    }
                    drawing::NewPolylineObject(n, xs, ys, zs);
                    drawing::FinishObject(drawing::kPolylineType);
                    lastPolylines_.push_back(drawing::LastObjectNumber());
                    break;
                }
                case 5: {
                    float xs[5], ys[5], zs[5] = {}, dx[5], dy[5], dz[5];
                    for (int k = 0; k < 5; k++) {
                        xs[k] = x + 20.0f * k;
                        ys[k] = y + Coordinate(4);
                    }
                    drawing::PrepareSpline(5, xs, ys, zs, dx, dy, dz, 0, 0);
                    drawing::NewSplineObject(5, Pick(0, 1) == 0 ? 0 : 5, 4, xs, ys, zs, dx, dy, dz,
                                             0);
                    drawing::FinishObject(drawing::kSplineType);
                    break;
                }
                case 6: {
                    const float p0[3] = {x, y, z}, p1[3] = {x + 40, y, z}, p2[3] = {x, y + 10, z};
                    drawing::NewTextObject("T", p0, p1, p2, 0);
                    drawing::FinishObject(drawing::kTextType);
                    break;
                }
                case 7: {
                    if (lastPolylines_.empty()) break;
                    int p = drawing::NewObject(13, 1, 0);
                    const float words[13] = {x, y, 0, 1, 0, 0, 0, 1, 0, 100, 100, 15, 30};
                    for (int k = 0; k < 13; k++) drawing::StorePut(p + 9 + k, words[k]);
                    drawing::StorePut(p + 22, static_cast<float>(lastPolylines_.back()));
                    drawing::FinishObject(drawing::kPlaneType);
                    break;
                }
                case 8: {  // a copy of the object before: equal distances
                    int last = drawing::LastObjectAddress();
                    if (drawing::ObjectCount() == 0 || last <= 0) break;
                    int status, type, colour, level;
                    drawing::GetObjectFields(last, status, type, colour, level);
                    if (type != drawing::kLineType) break;
                    float w[6];
                    for (int k = 0; k < 6; k++) w[k] = drawing::StoreGet(last + 9 + k);
                    drawing::StackPush3(w[0], w[1], w[2]);
                    drawing::StackPush3(w[3], w[4], w[5]);
                    drawing::NewLineObject();
                    drawing::FinishObject(drawing::kLineType);
                    break;
                }
                default: {  // hide or group an object made before
                    int p = 0, target = Pick(1, std::max(drawing::ObjectCount(), 1));
                    bool valid = drawing::FirstObject(p);
                    for (int k = 1; k < target && valid; k++) valid = drawing::NextObject(p);
                    if (!valid) break;
                    if (Pick(0, 1) == 0) {
                        int status, type, colour, level;
                        drawing::GetObjectFields(p, status, type, colour, level);
                        drawing::SetObjectFields(p, status == 1 ? 2 : 1, colour, level);
                    } else {
                        drawing::StorePut(p + 3, static_cast<float>(10 * Pick(0, 1) + Pick(0, 9)));
                    }
                    break;
                }
            }
        }
    }

private:
    std::mt19937 random_;
    std::vector<int> lastPolylines_;
};

TEST_F(Snap, SearchesFindWhatAWalkThroughEveryFigureFinds) {
    RandomDrawing random(11);
    random.Add(800);
    struct View {
        int standard;
        int turns;  // quarter steps of 15 degrees about the screen's x axis
    } views[] = {{1, 0}, {5, 0}, {4, 3}};
    int compared = 0, found = 0;
    auto compareAll = [&](const char* stage) {
        for (const View& v : views) {
            view::LoadView(0, v.standard);
            for (int t = 0; t < v.turns; t++)
                view::RotateView(1, view::RotationSin(), view::RotationCos());
            for (int q = 0; q < 12; q++) {
                float vx = random.Coordinate(90) - 50, vy = random.Coordinate(70) - 50;
                float limit2 = q % 4 == 0 ? 900.0f : 1e12f;
                for (bool knots : {false, true}) {
                    for (int type : {0, 1, 2, 3, 4, 5, 6, 7, 9}) {
                        if (knots && type != 0 && type != 2 && type != 5) continue;
                        SCOPED_TRACE(std::string(stage) + " view " + std::to_string(v.standard) +
                                     " at " + std::to_string(vx) + ", " + std::to_string(vy) +
                                     " type " + std::to_string(type) + (knots ? " knots" : ""));
                        view::SnapHit want = PlainSearch(knots, type, vx, vy, limit2);
                        view::SnapHit got;
                        char key = 0;
                        EXPECT_FALSE(
                            view::FindNearestObject(knots, type, vx, vy, limit2, got, key));
                        ASSERT_EQ(got.address, want.address);
                        EXPECT_EQ(got.segment, want.segment);
                        EXPECT_EQ(got.index, want.index);
                        if (want.address == 0) continue;
                        found++;
                        EXPECT_EQ(got.distance2, want.distance2);
                        if (knots) {
                            for (int k = 0; k < 3; k++) EXPECT_EQ(got.point[k], want.point[k]);
                        }
                    }
                }
                compared++;
            }
        }
    };
    compareAll("as made");
    // The searches follow the drawing as objects come and go, are hidden or
    // moved.
    random.Add(200);
    compareAll("grown");
    view::LoadView(0, 1);
    for (int q = 0; q < 30; q++) {
        float vx = random.Coordinate(80), vy = random.Coordinate(60);
        view::SnapHit first = PlainSearch(false, 0, vx, vy, 1e12f);
        ASSERT_NE(first.address, 0);
        int status, type, colour, level;
        drawing::GetObjectFields(first.address, status, type, colour, level);
        if (q % 2 == 0)
            drawing::SetObjectFields(first.address, drawing::kStatusHidden, colour, level);
        else if (type == drawing::kLineType || type == drawing::kPointType)
            drawing::StorePut(first.address + 9, drawing::StoreGet(first.address + 9) + 500);
        view::SnapHit want = PlainSearch(false, 0, vx, vy, 1e12f), got;
        char key = 0;
        view::FindNearestObject(false, 0, vx, vy, 1e12f, got, key);
        EXPECT_EQ(got.address, want.address) << q;
        EXPECT_EQ(got.segment, want.segment) << q;
    }
    compareAll("hidden and moved");
    drawing::DeleteLast();
    random.Add(1);
    drawing::DeleteLast();
    compareAll("cut back");
    drawing::RegenerateAll();  // every object moves and is cached anew
    random.Add(50);
    compareAll("regenerated");
    EXPECT_GT(found, compared * 6);  // most searches find something
}

}  // namespace
