// The scheme editor in the real program: a scheme built from an empty
// screen by key script, analysed, saved and compared with the example it
// copies; edits of an example scheme (a refused deletion, a turn and a
// scaling, copies, a new material) seen in the saved file; and the results
// browser, whose inspectors show the values of the CSV report.
//
// The cursor goes from node to node in steps of one bay (X sets the step,
// the arrows take it), so that Q picks the node under it; B and Page Down
// fit the scheme into the window with a margin.
//
// To make the golden images anew (after a deliberate change of the
// pictures), run with PELORA_UPDATE_GOLDEN=1 and look at every image
// written to tests/e2e/golden/editor_*.png before committing it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"
#include "scheme_text.h"

namespace {

namespace fs = std::filesystem;
using e2e::SchemeText;

// ---- Key scripts

// "G" and the three coordinates: a point by typed coordinates.
std::string Typed(int x, int y, int z = 0) {
    return "G" + std::to_string(x) + "{Enter}" + std::to_string(y) + "{Enter}" + std::to_string(z) +
           "{Enter}";
}

// The bridge of examples/BRIDGE.RMK: bays of 3000, nodes 1..5 along the
// lower chord, 6..8 along the upper one.
constexpr int kBay = 3000;
struct Knot {
    int x, y;  // in bays
};
const Knot kBridgeNodes[9] = {{0, 0}, {0, 0}, {1, 0}, {2, 0}, {3, 0},
                              {4, 0}, {1, 1}, {2, 1}, {3, 1}};

// A key script written step by step, with the cursor's place in bays, so
// that the arrows to the next node follow from where the last pick left
// it. Steps are chained calls: their order is the order of the keys.
struct Script {
    std::string keys;
    int x = 0, y = 0;  // node 1, where the cursor starts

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
    // To the node, and Q.
    Script& Node(int node) { return To(kBridgeNodes[node]).Keys("q"); }
    Script& Nodes(std::initializer_list<int> nodes) {
        for (int n : nodes) Node(n);
        return *this;
    }
};

// In the first cursor of a command: the scheme fitted with a margin, the
// cursor step one bay.
const std::string kFitAndStep = "B{PgDn}X3000{Enter}";

// Writes the scheme as OUT.RMK from the main menu and ends the program.
const std::string kSaveAndExit = "41OUT{Enter}{Enter}{Esc}~";
// The same when the name entry starts from BRIDGE, the file read.
const std::string kSaveBridgeAndExit =
    "41{Bksp}{Bksp}{Bksp}{Bksp}{Bksp}{Bksp}OUT{Enter}{Enter}{Esc}~";

// The bridge from an empty screen: nodes by typed coordinates, rods,
// supports and loads by picking the nodes, then the analysis.
std::string BuildBridge() {
    Script s;
    // Past the start-up message and the help page; "Схема", a plane truss.
    s.Keys("{Space}{Space}11");
    // "Узел": the eight nodes typed in; then the view is fitted.
    s.Keys("1");
    for (int n = 1; n <= 8; ++n) s.Keys(Typed(kBridgeNodes[n].x * kBay, kBridgeNodes[n].y * kBay));
    s.Keys("B{PgDn}{Esc}");
    // "Пояс" twice: the lower chord 1-2-3-4-5 and the upper 6-7-8.
    s.Keys("41000{Enter}X3000{Enter}").Nodes({1, 2, 3, 4, 5}).Keys("{Esc}");
    s.Keys("41000{Enter}").Nodes({6, 7, 8}).Keys("{Esc}");
    // "Стержень": the end posts, the verticals and the two diagonals.
    s.Keys("21000{Enter}").Nodes({1, 6, 5, 8, 2, 6, 3, 7, 4, 8, 6, 3, 3, 8}).Keys("{Esc}");
    // "Опоры": node 1 in X and Y, node 5 in Y.
    s.Keys("7").Node(1).Keys("1{Enter}").Node(1).Keys("2{Enter}").Node(5).Keys("2{Enter}{Esc}");
    // "Нагрузки", "В узлах": 10 kN down at nodes 2, 3, 4 and 7.
    s.Keys("810{Enter}-10000{Enter}0{Enter}").Nodes({2, 3, 4, 7}).Keys("{Esc}{Esc}");
    // Out of the definition; "Расчет".
    s.Keys("{Esc}2");
    return s.keys;
}

// The example analysed in batch mode, written as REF.RMK, with its report.
void AnalyseExample(const fs::path& dir, const std::string& name) {
    e2e::CopyExample(dir, name + ".RMK");
    auto r = e2e::RunPelora(dir, "--analyse " + name + ".RMK -o REF.RMK --report report.csv");
    ASSERT_EQ(r.status, 0) << r.err;
}

SchemeText Saved(const fs::path& file) {
    SchemeText s = e2e::ParseSchemeText(e2e::ReadFile(file));
    EXPECT_TRUE(s.whole) << file;
    return s;
}

// Columns of the element table.
constexpr size_t kMaterial = 9, kColour = 10;

double Number(const e2e::Table& table, int row, int column) {
    return std::stod(table.at(row - 1).at(column));
}

// ---- Building from an empty screen

// Counts, nodes, displacements, elements (but for their colours), sections,
// forces and supports of a built scheme equal the example's.
void ExpectSameSchemeAndResults(const SchemeText& built, const SchemeText& example) {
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

// The saved scheme holds the example's geometry, loads, elements, supports
// and results; it differs in the title, the colours of the rods, the
// material table (only the material used) and the display settings.
TEST(EditorBuild, BridgeByTypedCoordinatesMatchesTheExample) {
    e2e::TempDir dir;
    auto r = e2e::RunScript(dir.path, BuildBridge() + kSaveAndExit);
    ASSERT_EQ(r.status, 0) << r.err;
    AnalyseExample(dir.path, "BRIDGE");
    SchemeText built = Saved(dir.path / "OUT.RMK"), example = Saved(dir.path / "REF.RMK");
    ExpectSameSchemeAndResults(built, example);
    ASSERT_EQ(built.materials.size(), 1u);
    EXPECT_EQ(built.materials[0], example.materials[0]);

    // The saved file reads back: analysed again, it gives itself.
    auto again = e2e::RunPelora(dir.path, "--analyse OUT.RMK -o AGAIN.RMK");
    ASSERT_EQ(again.status, 0) << again.err;
    SchemeText reread = Saved(dir.path / "AGAIN.RMK");
    EXPECT_EQ(reread.nodes, built.nodes);
    EXPECT_EQ(reread.elements, built.elements);
    EXPECT_EQ(reread.supports, built.supports);
    EXPECT_EQ(reread.displacements, built.displacements);
    EXPECT_EQ(reread.forces, built.forces);
}

// The shear-panel cantilever of examples/PANELS.RMK by the mouse and the
// grid: grid step 1000 and the view zoomed out three steps from the main
// menu, so that (x, y) in model units lies under pixel kPanelOrigin +
// (x, -y) / kUnitsPerPixel. "E" takes the grid knot nearest to the pointer,
// which is moved near each node; "Q" picks the node under the pointer.
const int kPanelOrigin[2] = {423, 420};
const double kUnitsPerPixel[2] = {5.6072, 5.6507};
const Knot kPanelNodes[9] = {{0, 0}, {0, 0}, {1, 0}, {2, 0}, {3, 0},
                             {0, 1}, {1, 1}, {2, 1}, {3, 1}};

// The pointer moved to the node's place, off by (dx, dy) pixels, and the key.
std::string PointerAt(int node, const std::string& key, int dx = 0, int dy = 0) {
    const Knot k = kPanelNodes[node];
    const long px = std::lround(kPanelOrigin[0] + k.x * 1000 / kUnitsPerPixel[0]) + dx;
    const long py = std::lround(kPanelOrigin[1] - k.y * 1000 / kUnitsPerPixel[1]) + dy;
    return "{Move " + std::to_string(px) + " " + std::to_string(py) + "}" + key;
}

std::string PickPanelNodes(std::initializer_list<int> nodes) {
    std::string keys;
    for (int n : nodes) keys += PointerAt(n, "q");
    return keys;
}

std::string BuildPanels() {
    // Grid step 1000 (the grid shown), zoomed out; "Схема", a plane truss.
    std::string k = "{Space}{Space}X1000{Enter}{PgDn}{PgDn}{PgDn}11";
    // "Редактировать", "Изменить материал": aluminium for what follows (the
    // section list and the element picks left with Esc).
    k += "92"
         "2{Esc}{Esc}{Esc}{Esc}";
    // "Узел": the pointer up to 40 pixels off each node, E to the knot.
    k += "1";
    const int off[9][2] = {{0, 0},  {7, -5},    {-30, 12}, {25, 20}, {-8, -40},
                           {15, 9}, {-21, -17}, {33, 3},   {-4, 26}};
    for (int n = 1; n <= 8; ++n) k += PointerAt(n, "e", off[n][0], off[n][1]);
    k += "{Esc}";
    // "Пояс" along the lower and the upper row, "Стержень" for the posts,
    // "Пластина" with four corners for the panels.
    k += "4500{Enter}" + PickPanelNodes({1, 2, 3, 4}) + "{Esc}";
    k += "4500{Enter}" + PickPanelNodes({5, 6, 7, 8}) + "{Esc}";
    k += "2500{Enter}" + PickPanelNodes({1, 5, 2, 6, 3, 7, 4, 8}) + "{Esc}";
    k += "32{Enter}4" + PickPanelNodes({1, 2, 6, 5, 2, 3, 7, 6, 3, 4, 8, 7}) + "{Esc}";
    // "Опоры": node 1 in X and Y, node 5 in X; 10 kN down at node 8.
    k += "7" + PointerAt(1, "q1{Enter}") + PointerAt(1, "q2{Enter}") + PointerAt(5, "q1{Enter}");
    k += "{Esc}810{Enter}-10000{Enter}0{Enter}" + PointerAt(8, "q") + "{Esc}{Esc}";
    // Out of the definition; "Расчет".
    return k + "{Esc}2";
}

TEST(EditorBuild, ShearPanelsByMouseAndGridMatchTheExample) {
    e2e::TempDir dir;
    auto r = e2e::RunScript(dir.path, BuildPanels() + kSaveAndExit);
    ASSERT_EQ(r.status, 0) << r.err;
    AnalyseExample(dir.path, "PANELS");
    SchemeText built = Saved(dir.path / "OUT.RMK"), example = Saved(dir.path / "REF.RMK");
    ExpectSameSchemeAndResults(built, example);
    ASSERT_EQ(built.materials.size(), 2u);  // the table up to the material used
    EXPECT_EQ(built.materials,
              e2e::Table(example.materials.begin(), example.materials.begin() + 2));
}

// ---- Editing the example

// Runs the keys on examples/BRIDGE.RMK (the first key passes the start-up
// message) and saves it as OUT.RMK; the example analysed in batch mode is
// REF.RMK.
void EditBridge(const fs::path& dir, const std::string& keys, SchemeText& out,
                SchemeText& reference) {
    AnalyseExample(dir, "BRIDGE");
    auto r = e2e::RunScript(dir, "{Space}" + keys + kSaveBridgeAndExit, " BRIDGE");
    ASSERT_EQ(r.status, 0) << r.err;
    out = Saved(dir / "OUT.RMK");
    reference = Saved(dir / "REF.RMK");
}

void ExpectNode(const SchemeText& s, int node, double x, double y) {
    EXPECT_NEAR(Number(s.nodes, node, 1), x, 0.05) << "node " << node;
    EXPECT_NEAR(Number(s.nodes, node, 2), y, 0.05) << "node " << node;
}

// Node 7 carries rods and a load: its deletion is refused with a message (a
// key passes it). The support under node 5 can go.
TEST(EditorEdit, DeletingALoadedNodeIsRefused) {
    e2e::TempDir dir;
    Script s;
    // "Схема", "Редактировать", "Удалить".
    s.Keys("193" + kFitAndStep).Node(7).Keys("{Shot refused.png}{Space}").To({4, 0});
    s.Keys("j{Esc}{Esc}{Esc}");
    SchemeText out, reference;
    EditBridge(dir.path, s.keys, out, reference);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(out.nodes, reference.nodes);
    EXPECT_EQ(out.elements, reference.elements);
    ASSERT_EQ(out.supports.size(), 2u);
    EXPECT_EQ(out.supports[1][1], "1");  // the supports of node 1 stay
    e2e::ExpectGolden(dir.path / "refused.png", "editor_deletion_refused.png");
}

// The upper chord turned by 90 degrees about the Z axis through the origin
// ((x, y) goes to (y, -x)), then every coordinate times 2.
TEST(EditorEdit, TurningAGroupAndScaling) {
    e2e::TempDir dir;
    Script s;
    // "Повернуть": the axis by typed points, the angle, nodes 6, 7, 8;
    // "Масштабировать" leaves the edit menu.
    s.Keys("195" + kFitAndStep + Typed(0, 0, 0) + Typed(0, 0, 1) + "90{Enter}");
    s.Nodes({6, 7, 8}).Keys("{Esc}72{Enter}{Esc}");
    SchemeText out, reference;
    EditBridge(dir.path, s.keys, out, reference);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(out.nodes.size(), 8u);
    for (int n = 1; n <= 5; ++n) ExpectNode(out, n, 2 * kBridgeNodes[n].x * kBay, 0);
    ExpectNode(out, 6, 6000, -6000);
    ExpectNode(out, 7, 6000, -12000);
    ExpectNode(out, 8, 6000, -18000);
    // Only the coordinates changed: the loads stayed.
    for (int n = 1; n <= 8; ++n) EXPECT_EQ(out.nodes[n - 1][5], reference.nodes[n - 1][5]) << n;
}

// Copies of the upper chord 6000 higher: nodes 9, 10, 11 with the loads
// of the nodes copied.
TEST(EditorEdit, CopyingNodes) {
    e2e::TempDir dir;
    Script s;
    // "Копировать узлы": from A to B by typed points, then nodes 6, 7, 8.
    s.Keys("196" + kFitAndStep + Typed(0, 0) + Typed(0, 6000));
    s.Nodes({6, 7, 8}).Keys("{Esc}{Esc}{Esc}");
    SchemeText out, reference;
    EditBridge(dir.path, s.keys, out, reference);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(out.nodes.size(), 11u);
    for (int n = 9; n <= 11; ++n) ExpectNode(out, n, (n - 8) * kBay, 9000);
    EXPECT_EQ(Number(out.nodes, 10, 5), -10000);
    EXPECT_EQ(Number(out.nodes, 9, 5), 0);
    EXPECT_EQ(e2e::Table(out.nodes.begin(), out.nodes.begin() + 8), reference.nodes);
}

// Rod 1 (nodes 1-2) made of aluminium through the chooser ("Алюминий",
// Esc; the section list left with Esc), then a new analysis: the truss is
// statically determinate, so the forces stay and the lower chord stretches
// 200000 / 72000 times as far.
TEST(EditorEdit, ANewMaterialChangesTheResults) {
    e2e::TempDir dir;
    SchemeText out, reference;
    // "Изменить материал и типоразмер"; the cursor half a bay along rod 1;
    // out to the main menu, "Расчет".
    EditBridge(dir.path, "1922{Esc}{Esc}B{PgDn}X1500{Enter}{Right}h{Esc}{Esc}{Esc}2", out,
               reference);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(out.elements[0][kMaterial], "2");  // the material of rod 1
    for (int e = 2; e <= 13; ++e) EXPECT_EQ(out.elements[e - 1][kMaterial], "1") << e;
    EXPECT_EQ(out.forces, reference.forces);
    const double stretch = 20000.0 * 3000 / (1000 * 72000.0);  // N L / (E F) of rod 1
    EXPECT_NEAR(Number(out.displacements, 2, 1), stretch, 1e-4);
    EXPECT_NEAR(Number(reference.displacements, 2, 1), stretch * 72000 / 200000, 1e-4);
}

// ---- Screens

// The definition menu after three stations of a girder (two chords, posts
// and web panels; typed points, then the view fitted and the builder left).
TEST(EditorScreens, DefinitionMenuWithAHalfBuiltGirder) {
    e2e::TempDir dir;
    std::string keys =
        "{Space}{Space}11"
        "51000{Enter}1000{Enter}500{Enter}10{Enter}";
    for (int station = 0; station < 3; ++station)
        keys += Typed(station * 1000, 1000) + Typed(station * 1000, 0);
    keys += "B{PgDn}{Esc}{Shot shot.png}{Esc}~";
    auto r = e2e::RunScript(dir.path, keys);
    ASSERT_EQ(r.status, 0) << r.err;
    e2e::ExpectGolden(dir.path / "shot.png", "editor_definition_girder.png");
}

// ---- The results browser

// The rows of the CSV report keyed by "kind number".
std::map<std::string, std::vector<std::string>> ReportRows(const std::string& csv) {
    std::map<std::string, std::vector<std::string>> rows;
    std::istringstream in(csv);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::istringstream ls(line);
        std::string cell;
        while (std::getline(ls, cell, ',')) cells.push_back(cell);
        if (cells.size() >= 2) rows[cells[0] + " " + cells[1]] = cells;
    }
    return rows;
}

// The bridge analysed; the results menu in stress colours with a stress
// limit of 12 (the chords above 1.5 times it, the diagonals between 1 and
// 1.5, the posts below); then node 3, rod 10 and the support under node 5
// picked. The pictures show the values of the CSV report: the test checks
// the report against the numbers the pictures were seen to show.
TEST(EditorResults, PickedValuesMatchTheReport) {
    e2e::TempDir dir;
    AnalyseExample(dir.path, "BRIDGE");
    Script s;
    // "Расчет", "Результаты", stress colours, the limit.
    s.Keys(
        "{Space}232"
        "712{Enter}{Shot results.png}");
    // "Объект": node 3 (Q), Esc goes on; rod 10 half way up (H); the
    // support under node 5 (J), a key goes on; Esc back to the menu, Esc out.
    s.Keys("1" + kFitAndStep).Node(3).Keys("{Shot node.png}{Esc}");
    s.Keys("X1500{Enter}{Up}h{Shot element.png}{Esc}");
    s.Keys("{Down}{Right}{Right}{Right}{Right}j{Shot support.png}{Space}{Esc}{Esc}~");
    auto r = e2e::RunScript(dir.path, s.keys, " BRIDGE");
    ASSERT_EQ(r.status, 0) << r.err;
    e2e::ExpectGolden(dir.path / "results.png", "editor_results_stress.png");
    e2e::ExpectGolden(dir.path / "node.png", "editor_node_inspector.png");
    e2e::ExpectGolden(dir.path / "element.png", "editor_element_inspector.png");
    e2e::ExpectGolden(dir.path / "support.png", "editor_support_values.png");

    auto rows = ReportRows(e2e::ReadFile(dir.path / "report.csv"));
    const int kUx = 5, kUy = 6, kReaction = 8, kN = 9, kStress = 12;
    struct Shown {
        const char* row;
        int column, decimals;
        const char* text;  // as the picture shows it
    } shown[] = {
        {"node 3", kUx, 3, "0.600"},
        {"node 3", kUy, 3, "-2.773"},
        {"element 10", kN, 2, "-10000.00"},
        {"element 10", kStress, 2, "-10.00"},
        {"support 3", kReaction, 2, "20000.00"},
    };
    for (const Shown& v : shown) {
        ASSERT_TRUE(rows.count(v.row)) << v.row;
        EXPECT_EQ(e2e::Fixed(std::stod(rows[v.row][v.column]), v.decimals), v.text) << v.row;
    }
    EXPECT_EQ(rows["support 3"][3], "5");  // the node the picture names
}

}  // namespace
