// A scheme built in the program is the scheme on the screen: the node a
// pick finds is the node under the cursor, a point given on a node is
// that node, a singular analysis says that its results mean nothing,
// entries refuse nonsense, sections without an area are not given to
// rods, and the builders make nothing that cannot be analysed. Each
// scenario runs the real program headless on examples/BRIDGE.RMK or from
// an empty screen and reads what it saved.
//
// The cursor goes from node to node in steps of one bay (X sets the step,
// the arrows take it), so that Q picks the node under it.
#include <gtest/gtest.h>

#include <cmath>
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

}  // namespace
