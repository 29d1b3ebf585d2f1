// A scheme built in the program is the scheme on the screen: the node a
// pick finds is the node under the cursor, a point given on a node is
// that node, a singular analysis says that its results mean nothing,
// entries refuse nonsense, sections without an area are not given to
// rods, the builders make nothing that cannot be analysed, numbers and
// scales show the scheme, and the mouse alone builds it. The scenarios run
// the real program headless (the last one in a window under Xvfb) on the
// examples or from an empty screen and read what it saved and showed.
//
// The cursor goes from node to node in steps of one bay (X sets the step,
// the arrows take it), so that Q picks the node under it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "run_program.h"
#include "scheme_text.h"

namespace {

namespace fs = std::filesystem;
using e2e::SchemeText;

// "G" and the three coordinates: a point by typed coordinates.
std::string Typed(int x, int y, int z = 0) {
    return "G" + std::to_string(x) + "{Enter}" + std::to_string(y) + "{Enter}" + std::to_string(z) +
           "{Enter}";
}

// The bridge of examples/BRIDGE.RMK: bays of 3000, nodes 1..5 along the
// lower chord, 6..8 along the upper one.
struct Knot {
    int x, y;  // in bays
};
const Knot kBridgeNodes[9] = {{0, 0}, {0, 0}, {1, 0}, {2, 0}, {3, 0},
                              {4, 0}, {1, 1}, {2, 1}, {3, 1}};

// A key script with the cursor's place in bays (it starts at node 1).
struct Script {
    std::string keys;
    int x = 0, y = 0;

    Script& Keys(const std::string& more) {
        keys += more;
        return *this;
    }
    Script& To(Knot k) {
        for (; x < k.x; ++x) keys += "{Right}";
        for (; x > k.x; --x) keys += "{Left}";
        for (; y < k.y; ++y) keys += "{Up}";
        for (; y > k.y; --y) keys += "{Down}";
        return *this;
    }
    Script& Node(int node) { return To(kBridgeNodes[node]).Keys("q"); }
    Script& Nodes(std::initializer_list<int> nodes) {
        for (int n : nodes) Node(n);
        return *this;
    }
};

// In the first cursor of a command: the scheme fitted, the step one bay.
const std::string kFitAndStep = "B{PgDn}X3000{Enter}";
// Writes the scheme as OUT.RMK from the main menu and ends the program.
const std::string kSaveAndExit = "41OUT{Enter}{Enter}{Esc}~";
const std::string kSaveBridgeAndExit =
    "41{Bksp}{Bksp}{Bksp}{Bksp}{Bksp}{Bksp}OUT{Enter}{Enter}{Esc}~";

SchemeText Saved(const fs::path& file) {
    SchemeText s = e2e::ParseSchemeText(e2e::ReadFile(file));
    EXPECT_TRUE(s.whole) << file;
    return s;
}

double Number(const e2e::Table& table, int row, int column) {
    return std::stod(table.at(row - 1).at(column));
}

// Columns of the tables.
constexpr int kPX = 4, kPY = 5;
constexpr int kSectionType = 8, kMaterial = 9;

// Runs the keys on the bridge (the first key passes the start-up message)
// and reads what it saved as OUT.RMK.
SchemeText EditBridge(const fs::path& dir, const std::string& keys) {
    e2e::CopyExample(dir, "BRIDGE.RMK");
    auto r = e2e::RunScript(dir, "{Space}" + keys + kSaveBridgeAndExit, " BRIDGE");
    EXPECT_EQ(r.status, 0) << r.err;
    return Saved(dir / "OUT.RMK");
}

// ---- Picks find the node under the cursor

// Node 6 gets a load whose arrow reaches down to node 2; the load then
// meant for node 2 goes to node 2, and node 6 keeps its own.
TEST(SchemeOnScreen, ANodeUnderANeighboursLoadArrowIsPicked) {
    e2e::TempDir dir;
    Script s;
    // "Схема", "Нагрузки", "В узлах": 60 kN down at node 6 (an arrow of
    // 3000 at the bridge's force scale), then 7 kN down at node 2.
    s.Keys(
         "181"
         "0{Enter}-60000{Enter}0{Enter}" +
         kFitAndStep)
        .Node(6)
        .Keys("{Esc}");
    s.Keys(
         "1"
         "0{Enter}-7000{Enter}0{Enter}")
        .Node(2)
        .Keys("{Esc}{Esc}{Esc}");
    SchemeText out = EditBridge(dir.path, s.keys);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Number(out.nodes, 2, kPY), -7000);
    EXPECT_EQ(Number(out.nodes, 6, kPY), -60000);
    EXPECT_EQ(Number(out.nodes, 3, kPY), -10000);
}

// With the upper chord's arrows reaching down to the lower chord, a line
// load along the lower chord goes node by node along it: every inner node
// gets q times a bay, the end nodes half of it.
TEST(SchemeOnScreen, ALineLoadAlongAChordUnderArrowsStaysOnTheChord) {
    e2e::TempDir dir;
    Script s;
    s.Keys(
         "181"
         "0{Enter}-60000{Enter}0{Enter}" +
         kFitAndStep)
        .Nodes({6, 7, 8})
        .Keys("{Esc}");
    // "Распределенная", in the plane Z = const, q = 2 along nodes 1 to 5.
    s.Keys(
         "23"
         "2{Enter}")
        .Nodes({1, 2, 3, 4, 5})
        .Keys("{Esc}{Esc}{Esc}");
    SchemeText out = EditBridge(dir.path, s.keys);
    ASSERT_FALSE(HasFatalFailure());
    const double want[9] = {0, 3000, -4000, -4000, -4000, 3000, -60000, -60000, -60000};
    for (int n = 1; n <= 8; ++n) {
        EXPECT_EQ(Number(out.nodes, n, kPY), want[n]) << "node " << n;
        EXPECT_EQ(Number(out.nodes, n, kPX), 0) << "node " << n;
    }
}

// ---- A point given on a node is that node

// Two rods clicked from an empty screen, the second started with a click
// two pixels beside the first one's end: three nodes, joined, and the
// supports and the load given by clicks on the nodes as well; the
// analysis solves it.
TEST(SchemeOnScreen, ClicksOnARodsEndJoinTheRods) {
    e2e::TempDir dir;
    const std::string a = "{Click 300 400}", b = "{Click 500 400}", c = "{Click 500 200}";
    std::string keys = "{Space}{Space}11";                             // a plane truss
    keys += "21000{Enter}" + a + b + "{Click 502 401}" + c + "{Esc}";  // "Стержень"
    keys +=
        "7" + a + "1{Enter}" + a + "2{Enter}" + c + "1{Enter}" + c + "2{Enter}{Esc}";  // "Опоры"
    keys +=
        "81"
        "-1000{Enter}-1000{Enter}0{Enter}" +
        b + "{Esc}{Esc}{Esc}";  // a load at b
    keys += "2";                // "Расчет"
    auto r = e2e::RunScript(dir.path, keys + kSaveAndExit);
    ASSERT_EQ(r.status, 0) << r.err;
    SchemeText out = Saved(dir.path / "OUT.RMK");
    ASSERT_EQ(out.nodes.size(), 3u);
    ASSERT_EQ(out.elements.size(), 2u);
    EXPECT_EQ(out.elements[0][3], "1");
    EXPECT_EQ(out.elements[0][4], "2");
    EXPECT_EQ(out.elements[1][3], "2");
    EXPECT_EQ(out.elements[1][4], "3");
    ASSERT_EQ(out.supports.size(), 4u);
    EXPECT_EQ(Number(out.nodes, 2, kPX), -1000);
    EXPECT_EQ(Number(out.nodes, 2, kPY), -1000);
    // Solved: both rods carry the load.
    EXPECT_NE(Number(out.forces, 1, 1), 0);
    EXPECT_NE(Number(out.forces, 2, 1), 0);
}

// ---- A singular analysis says its results mean nothing

// Two rods in a line carry a load across it: a mechanism. The message
// waits for a key, the picture and the results menu say the results are
// not to be believed, and saving asks first (N writes nothing, Y writes).
TEST(SchemeOnScreen, AMechanismInTheWindowIsSaidAndSavedOnlyWhenWanted) {
    e2e::TempDir dir;
    std::string keys = "{Space}{Space}11";
    keys += "1" + Typed(0, 0) + Typed(1000, 0) + Typed(2000, 0) + "B{PgDn}{Esc}";
    keys +=
        "2100{Enter}" + Typed(0, 0) + Typed(1000, 0) + Typed(1000, 0) + Typed(2000, 0) + "{Esc}";
    keys += "7" + Typed(0, 0) + "1{Enter}" + Typed(0, 0) + "2{Enter}" + Typed(2000, 0) +
            "2{Enter}{Esc}";
    keys +=
        "81"
        "0{Enter}-1000{Enter}0{Enter}" +
        Typed(1000, 0) + "{Esc}{Esc}{Esc}";
    keys += "2{Shot message.png}{Space}{Shot picture.png}3{Shot results.png}{Esc}";
    keys += "41{Shot question.png}N";
    auto r = e2e::RunScript(dir.path, keys + "{Esc}~");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(fs::exists(dir.path / "OUT.RMK"));
    e2e::ExpectGolden(dir.path / "message.png", "screen_mechanism_message.png");
    e2e::ExpectGolden(dir.path / "picture.png", "screen_mechanism_picture.png");
    e2e::ExpectGolden(dir.path / "results.png", "screen_mechanism_results.png");
    e2e::ExpectGolden(dir.path / "question.png", "screen_mechanism_save_question.png");

    r = e2e::RunScript(dir.path, keys + "1Y" + kSaveAndExit.substr(2));
    ASSERT_EQ(r.status, 0) << r.err;
    SchemeText out = Saved(dir.path / "OUT.RMK");
    EXPECT_EQ(out.nodes.size(), 3u);
}

// ---- Entries refuse nonsense

// A number of 40 digits (beyond a float) and a word are refused and asked
// again; the file saved then reads back. Esc at Z of a typed node makes
// no node.
TEST(SchemeOnScreen, ATypedOverflowIsRefusedAndTheSavedFileReadsBack) {
    e2e::TempDir dir;
    Script s;
    s.Keys(
        "181"
        "1234567890123456789012345678901234567890{Enter}{Shot overflow.png}{Space}");
    s.Keys("0{Enter}abc{Enter}{Space}-5000{Enter}0{Enter}" + kFitAndStep)
        .Node(2)
        .Keys("{Esc}{Esc}");
    s.Keys(
        "1"
        "G1{Enter}2{Enter}{Esc}{Esc}");
    SchemeText out = EditBridge(dir.path, s.keys);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(out.nodes.size(), 8u);
    EXPECT_EQ(Number(out.nodes, 2, kPX), 0);
    EXPECT_EQ(Number(out.nodes, 2, kPY), -5000);
    auto r = e2e::RunPelora(dir.path, "--analyse OUT.RMK -o AGAIN.RMK");
    EXPECT_EQ(r.status, 0) << r.err;
    e2e::ExpectGolden(dir.path / "overflow.png", "screen_entry_overflow.png");
}

// ---- Sections and builders

// The section list's only entry has no area: it is refused with the
// reason and the list comes again; rod 1, left with its own values, gets
// the material and analyses as before.
TEST(SchemeOnScreen, ASectionWithoutAreaIsNotGivenToARod) {
    e2e::TempDir dir;
    SchemeText out = EditBridge(
        dir.path,
        "192{Esc}1{Shot refused.png}{Space}{Esc}B{PgDn}X1500{Enter}{Right}h{Esc}{Esc}{Esc}2");
    ASSERT_FALSE(HasFatalFailure());
    auto ref = e2e::RunPelora(dir.path, "--analyse BRIDGE.RMK -o REF.RMK");
    ASSERT_EQ(ref.status, 0) << ref.err;
    SchemeText reference = Saved(dir.path / "REF.RMK");
    EXPECT_EQ(out.elements[0][kSectionType], "0");
    EXPECT_EQ(out.elements[0][kMaterial], "1");
    EXPECT_EQ(out.forces, reference.forces);
    e2e::ExpectGolden(dir.path / "refused.png", "screen_section_refused.png");
}

// A rod from node 2 to itself and a plate on three nodes of the lower
// chord are refused with the reason; nothing is added.
TEST(SchemeOnScreen, BuildersRefuseWhatCannotBeAnalysed) {
    e2e::TempDir dir;
    Script s;
    s.Keys("121000{Enter}" + kFitAndStep).Nodes({2, 2}).Keys("{Shot rod.png}{Space}{Esc}");
    s.Keys("35{Enter}3").Nodes({1, 2, 3}).Keys("{Shot plate.png}{Space}{Esc}{Esc}");
    SchemeText out = EditBridge(dir.path, s.keys);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(out.elements.size(), 13u);
    EXPECT_EQ(out.nodes.size(), 8u);
    e2e::ExpectGolden(dir.path / "rod.png", "screen_rod_refused.png");
    e2e::ExpectGolden(dir.path / "plate.png", "screen_plate_refused.png");
}

// ---- Numbers and scales on the picture

// The roof with its node and element numbers ("#") in the plan, the front,
// the side and the axonometric view, each fitted with "B"; then in four
// windows at once.
TEST(SchemeOnScreen, NumbersInEveryView) {
    e2e::TempDir dir;
    e2e::CopyExample(dir.path, "ROOF.RMK");
    auto r = e2e::RunScript(dir.path,
                            "{Space}#V01B{Shot plan.png}V03B{Shot front.png}V02B{Shot side.png}"
                            "V04B{Shot axonometric.png}${Ctrl+B}{Shot windows.png}~",
                            " ROOF");
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* view : {"plan", "front", "side", "axonometric", "windows"})
        e2e::ExpectGolden(dir.path / (std::string(view) + ".png"),
                          std::string("screen_numbers_") + view + ".png");
}

// "K" and the two coordinates: a point of the drawing plane.
std::string InPlane(int x, int y) {
    return "K" + std::to_string(x) + "{Enter}" + std::to_string(y) + "{Enter}";
}

// A plane truss tower 15 m tall and 2 m wide in N and mm, built from an
// empty screen (no display settings of its own), with 30 kN across its top:
// the force scale, the support size and the displacement scale are chosen
// from it, so that the load arrow is a part of the tower's height, the
// supports show and the deformed shape is seen. The results menu shows the
// scales chosen.
TEST(SchemeOnScreen, ATowerBuiltHereGetsScalesThatShowIt) {
    e2e::TempDir dir;
    std::string keys = "{Space}{Space}11";
    for (int x : {0, 2000}) {
        keys += "41000{Enter}";  // "Пояс": a leg
        for (int y = 0; y <= 15000; y += 3000) keys += InPlane(x, y);
        keys += "{Esc}";
    }
    keys += "2500{Enter}";  // "Стержень": the levels and the diagonals
    for (int y = 3000; y <= 15000; y += 3000) keys += InPlane(0, y) + InPlane(2000, y);
    for (int y = 0; y < 15000; y += 3000) keys += InPlane(0, y) + InPlane(2000, y + 3000);
    keys += "{Esc}7";
    for (int x : {0, 2000}) keys += InPlane(x, 0) + "1{Enter}" + InPlane(x, 0) + "2{Enter}";
    keys +=
        "{Esc}81"
        "30000{Enter}0{Enter}0{Enter}" +
        InPlane(0, 15000) + "{Esc}{Esc}{Esc}";
    keys += "2B{Shot tower.png}3{Shot scales.png}{Esc}";
    auto r = e2e::RunScript(dir.path, keys + kSaveAndExit);
    ASSERT_EQ(r.status, 0) << r.err;
    SchemeText out = Saved(dir.path / "OUT.RMK");
    EXPECT_EQ(out.nodes.size(), 12u);
    EXPECT_EQ(out.elements.size(), 20u);
    e2e::ExpectGolden(dir.path / "tower.png", "screen_tower_default_scales.png");
    e2e::ExpectGolden(dir.path / "scales.png", "screen_tower_results_menu.png");
}

// The three-hinged frame of examples/FRAME.RMK with both feet clamped (two
// more supports, in the rotation): after the analysis its moment reactions
// are curved arrows round the feet in the frame's plane.
TEST(SchemeOnScreen, AFramesSupportMomentsAreCurvedArrows) {
    e2e::TempDir dir;
    std::string text = e2e::ReadFile(fs::path(PELORA_SOURCE_DIR) / "examples/FRAME.RMK");
    const std::string counts = "1       3       5       4       4       5       1       0";
    const std::string lastSupport = "     4     5     2        0.00         0.00\r\n";
    ASSERT_NE(text.find(counts), std::string::npos);
    ASSERT_NE(text.find(lastSupport), std::string::npos);
    text.replace(text.find(counts), counts.size(),
                 "1       3       5       4       6       5       1       0");
    text.insert(text.find(lastSupport) + lastSupport.size(),
                "     5     1     3        0.00         0.00\r\n"
                "     6     5     3        0.00         0.00\r\n");
    e2e::WriteFile(dir.path / "FRAME.RMK", text);
    // Read as a frame (1), analysed (2), fitted.
    auto r = e2e::RunScript(dir.path, "{Space}12B{Shot frame.png}~", " FRAME");
    ASSERT_EQ(r.status, 0) << r.err;
    e2e::ExpectGolden(dir.path / "frame.png", "screen_frame_support_moments.png");
}

// ---- The mouse only

// Pixels of the 1024 x 768 window. The panel starts at y 664, its rows are
// 26 pixels apart and its three menu columns 306 wide; the keypad of a
// point input puts its 18 letters 17 pixels apart from x 612 on row 0 and
// "B" at the left of the view pad from x 918. After "B" the eight nodes of
// the bridge lie 231 pixels a bay apart from (50, 448) up and right.
struct Pixel {
    int x, y;
};
Pixel MenuItem(int item) { return {153 + 306 * ((item - 1) / 3), 702 + 26 * ((item - 1) % 3)}; }
const Pixel kKeypadK = {680 + 8, 676};  // "QHJGK": the fifth letter
const Pixel kViewPadB = {935, 681};
const Pixel kKindPlaneTruss = {100, 676};     // on "1 - Плоская ферма"
const Pixel kExitWithoutSaving = {367, 676};  // on "0 - Выход без записи"
const Pixel kEmptyPicture = {600, 100};
Pixel BridgeNode(int node) {
    const Knot k = kBridgeNodes[node];
    return {50 + 231 * k.x, 448 - 232 * k.y};
}

// xdotool steps, each followed by a short wait so that the program reads
// them in order and its key queue never overflows.
struct MouseScript {
    std::string steps;
    // The waits cover what the program does meanwhile: a node picked
    // flashes for 200 ms, an entry shows its value for 400 ms.
    MouseScript& Click(Pixel p, int button = 1, const char* wait = "0.15") {
        steps += "xdotool mousemove --window $W " + std::to_string(p.x) + " " +
                 std::to_string(p.y) + " click " + std::to_string(button) + "; sleep " + wait +
                 "; ";
        return *this;
    }
    MouseScript& Nodes(std::initializer_list<int> nodes) {
        for (int n : nodes) Click(BridgeNode(n), 1, "0.3");
        return *this;
    }
    MouseScript& RightClick() { return Click(kEmptyPicture, 3); }
    // A value asked for: typed, then Enter.
    MouseScript& Type(const std::string& value) {
        if (!value.empty()) steps += "xdotool type --delay 20 -- " + e2e::Quote(value) + "; ";
        steps += "xdotool key Return; sleep 0.5; ";
        return *this;
    }
    MouseScript& Wait(const char* seconds) {
        steps += std::string("sleep ") + seconds + "; ";
        return *this;
    }
};

// The bridge of examples/BRIDGE.RMK built in the real window by the mouse:
// clicks on menu items, on the keypad's "K" and "B", on the kind question's
// answer, on the nodes in the picture (a click on a node is that node) and
// on the exit question's answer; only the values asked for are typed. The
// scheme saved equals the example's, analysed the same.
TEST(SchemeOnScreen, TheBridgeBuiltWithTheMouseOnlyIsTheExample) {
    if (std::system("command -v Xvfb >/dev/null && command -v xdotool >/dev/null") != 0)
        GTEST_SKIP() << "Xvfb or xdotool missing: no X server to run the window in";
    e2e::TempDir dir;
    MouseScript m;
    m.Click(kEmptyPicture).Click(kEmptyPicture);  // the start-up message and the help page
    m.Click(MenuItem(1)).Click(kKindPlaneTruss);  // "Схема", a plane truss
    m.Click(MenuItem(1));  // "Узел": eight nodes typed in the drawing plane
    for (int n = 1; n <= 8; ++n) {
        const Knot k = kBridgeNodes[n];
        m.Click(kKeypadK).Type(std::to_string(k.x * 3000)).Type(std::to_string(k.y * 3000));
    }
    m.Click(kViewPadB).Wait("0.3").RightClick();
    m.Click(MenuItem(4)).Type("1000").Nodes({1, 2, 3, 4, 5}).RightClick();  // "Пояс"
    m.Click(MenuItem(4)).Type("1000").Nodes({6, 7, 8}).RightClick();
    m.Click(MenuItem(2)).Type("1000").Nodes({1, 6, 5, 8, 2, 6, 3, 7, 4, 8, 6, 3, 3, 8});
    m.RightClick();  // "Стержень"
    m.Click(MenuItem(7)).Nodes({1}).Type("1").Nodes({1}).Type("2").Nodes({5}).Type("2");
    m.RightClick();                                                              // "Опоры"
    m.Click(MenuItem(8)).Click(MenuItem(1)).Type("0").Type("-10000").Type("0");  // "В узлах"
    m.Nodes({2, 3, 4, 7}).RightClick().RightClick().RightClick();
    m.Click(MenuItem(2)).Wait("1");                                // "Расчет"
    m.Click(MenuItem(4)).Click(MenuItem(1)).Type("OUT").Type("");  // "Вывод в файл"
    m.Click(MenuItem(3)).Click(kExitWithoutSaving);                // "Выход"
    std::string script =
        "Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>display.txt >/dev/null 2>&1 & "
        "XPID=$!; for i in $(seq 1 100); do [ -s display.txt ] && break; sleep 0.1; done; "
        "export DISPLAY=:$(head -1 display.txt); "
        // The X client libraries keep start-up allocations that a sanitized
        // build would call leaks; the headless runs keep leak detection.
        "ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" " +
        e2e::Quote(PELORA_BINARY) +
        " >out.txt 2>err.txt & PID=$!; "
        "W=; for i in $(seq 1 50); do W=$(xdotool search --pid $PID 2>/dev/null | head -1); "
        "[ -n \"$W\" ] && break; sleep 0.2; done; "
        "sleep 0.5; " +
        m.steps +
        "for i in $(seq 1 100); do kill -0 $PID 2>/dev/null || break; sleep 0.1; done; "
        "if kill -0 $PID 2>/dev/null; then kill $PID; STATUS=99; else wait $PID; STATUS=$?; fi; "
        "kill $XPID; exit $STATUS";
    int raw = std::system(
        ("cd " + e2e::Quote(dir.path.string()) + " && bash -c " + e2e::Quote(script)).c_str());
    ASSERT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 0) << e2e::ReadFile(dir.path / "err.txt");
    ASSERT_TRUE(fs::exists(dir.path / "OUT.RMK"));

    e2e::CopyExample(dir.path, "BRIDGE.RMK");
    auto r = e2e::RunPelora(dir.path, "--analyse BRIDGE.RMK -o REF.RMK");
    ASSERT_EQ(r.status, 0) << r.err;
    SchemeText built = Saved(dir.path / "OUT.RMK"), example = Saved(dir.path / "REF.RMK");
    constexpr size_t kColour = 10;
    EXPECT_EQ(e2e::Row(built.counts.begin(), built.counts.begin() + 5),
              e2e::Row(example.counts.begin(), example.counts.begin() + 5));
    EXPECT_EQ(built.nodes, example.nodes);
    EXPECT_EQ(built.displacements, example.displacements);
    EXPECT_EQ(e2e::WithoutColumn(built.elements, kColour),
              e2e::WithoutColumn(example.elements, kColour));
    EXPECT_EQ(built.sections, example.sections);
    EXPECT_EQ(built.forces, example.forces);
    EXPECT_EQ(built.supports, example.supports);
}

}  // namespace
