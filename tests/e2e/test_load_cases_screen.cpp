// Load cases in the program: the roof truss built from an empty screen by
// a key script, with four cases (titled), their loads and two combinations;
// analysed; the envelope of the cases shown (its picture and the
// inspectors are golden images, looked at); the saved scheme holds the
// envelope in its tables, and those values, as the pictures show them, are
// the envelope of the CSV report of the same file in batch mode.
//
// To make the golden images anew, run with PELORA_UPDATE_GOLDEN=1 and look
// at every image written to tests/e2e/golden/cases_*.png before committing.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"
#include "scheme_text.h"

namespace {

// "G" and the three coordinates: a point by typed coordinates (on a node,
// that node).
std::string At(int x, int y) {
    return "G" + std::to_string(x) + "{Enter}" + std::to_string(y) + "{Enter}0{Enter}";
}

struct XY {
    int x, y;
};
// The roof's nodes: the bottom chord 1..7, the top 8..12 (mm).
const XY kNodes[13] = {{0, 0},       {0, 0},       {2000, 0},   {4000, 0},   {6000, 0},
                       {8000, 0},    {10000, 0},   {12000, 0},  {2000, 600}, {4000, 1200},
                       {6000, 1800}, {8000, 1200}, {10000, 600}};
const int kRods[21][2] = {{1, 2},  {2, 3},  {3, 4},   {4, 5},   {5, 6},  {6, 7},  {1, 8},
                          {8, 9},  {9, 10}, {10, 11}, {11, 12}, {12, 7}, {2, 8},  {3, 9},
                          {4, 10}, {5, 11}, {6, 12},  {8, 3},   {9, 4},  {11, 4}, {12, 5}};

std::string Node(int n) { return At(kNodes[n].x, kNodes[n].y); }

// "В узлах": the load, then the nodes, Esc.
std::string NodalLoads(const std::string& load, std::initializer_list<int> nodes) {
    std::string k = "1" + load;
    for (int n : nodes) k += Node(n);
    return k + "{Esc}";
}

std::string BuildRoof() {
    // Past the start-up message and the help page; "Схема", a plane truss.
    std::string k = "{Space}{Space}11";
    // "Узел": the twelve nodes typed in.
    k += "1";
    for (int n = 1; n <= 12; ++n) k += Node(n);
    k += "{Esc}";
    // "Стержень" of 1000 mm2: the scheme fitted first, then the 21 rods.
    k += "21000{Enter}B{PgDn}";
    for (const auto& rod : kRods) k += Node(rod[0]) + Node(rod[1]);
    k += "{Esc}";
    // "Опоры": node 1 in X and Y, node 7 in Y.
    k += "7" + Node(1) + "1{Enter}" + Node(1) + "2{Enter}" + Node(7) + "2{Enter}{Esc}";
    // "Нагрузки": case 1, dead load, titled D.
    k += "8";
    k += NodalLoads("0{Enter}-10000{Enter}0{Enter}", {8, 9, 10, 11, 12});
    k += NodalLoads("0{Enter}-5000{Enter}0{Enter}", {1, 7});
    k += "43D{Enter}{Esc}";
    // "Нагружения", "Новое": snow S, wind from the left WL, from the right WR.
    k += "42S{Enter}{Esc}" + NodalLoads("0{Enter}-8000{Enter}0{Enter}", {8, 9, 10, 11, 12});
    k += "42WL{Enter}{Esc}" + NodalLoads("3000{Enter}2000{Enter}0{Enter}", {1, 8, 9});
    k += "42WR{Enter}{Esc}" + NodalLoads("-3000{Enter}2000{Enter}0{Enter}", {11, 12, 7});
    // "Сочетания", "Новое": 1.35D+1.5S and 1.0D+1.5WR, factor by factor
    // on the lines of their cases.
    k += "46";
    k += "11.35D+1.5S{Enter}11.35{Enter}21.5{Enter}{Shot combination.png}{Esc}";
    k += "11.0D+1.5WR{Enter}11{Enter}41.5{Enter}{Esc}";
    k += "{Esc}{Shot cases.png}{Esc}{Esc}";
    // Out of the definition; "Расчет".
    return k + "{Esc}2";
}

// The results menu, the envelope of the cases (max) shown; then rod 1,
// node 4 and the support under node 7 looked at, the pointer moved to each
// (the roof fitted in the window: node 1 at pixel (204, 378), node 7 at
// (820, 378)).
std::string ShowEnvelope() {
    std::string k = "39";
    k += "3{Esc}{Shot envelope.png}";
    k += "1{Move 255 378}h{Shot element.png}{Esc}";
    k += "{Move 512 378}q{Shot node.png}{Esc}";
    k += "{Move 820 378}j{Shot support.png}{Space}{Esc}{Esc}";
    return k;
}

const std::string kSaveAndExit = "41OUT{Enter}{Enter}{Esc}~";

// The envelope's "max" rows keyed by "kind number".
std::map<std::string, std::vector<std::string>> MaxRows(const std::string& csv) {
    std::map<std::string, std::vector<std::string>> rows;
    std::istringstream in(csv);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::istringstream ls(line);
        for (std::string cell; std::getline(ls, cell, ',');) cells.push_back(cell);
        if (cells.size() >= 3 && cells[0] == "max") rows[cells[1] + " " + cells[2]] = cells;
    }
    return rows;
}

TEST(LoadCasesScreen, TheRoofBuiltWithCasesShowsItsEnvelopeAsTheReport) {
    e2e::TempDir dir;
    auto r = e2e::RunScript(dir.path, BuildRoof() + ShowEnvelope() + kSaveAndExit);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* shot : {"combination", "cases", "envelope", "element", "node", "support"})
        e2e::ExpectGolden(dir.path / (std::string(shot) + ".png"),
                          std::string("cases_") + shot + ".png");

    // The saved scheme: version 4, twelve nodes, 21 rods, the envelope in
    // its tables; the same file in batch mode gives its envelope's report.
    const std::string saved = e2e::ReadFile(dir.path / "OUT.RMK");
    e2e::SchemeText s = e2e::ParseSchemeText(saved);
    ASSERT_TRUE(s.whole);
    EXPECT_EQ(s.counts[2], "12");
    EXPECT_EQ(s.counts[3], "21");
    EXPECT_NE(saved.find("\r\n     4\r\n"), std::string::npos);
    // The factors as typed, not as a 32-bit entry holds them (1.35000002).
    EXPECT_NE(saved.find("\r\n     1         1.35\r\n"), std::string::npos);
    EXPECT_NE(saved.find("\r\n     2          1.5\r\n"), std::string::npos);
    auto batch =
        e2e::RunPelora(dir.path, "--analyse OUT.RMK -o AGAIN.RMK --envelope --report env.csv");
    ASSERT_EQ(batch.status, 0) << batch.err;
    auto rows = MaxRows(e2e::ReadFile(dir.path / "env.csv"));
    ASSERT_EQ(rows.size(), 12u + 3u + 21u);
    // Every value the tables hold is the report's, as a 32-bit float holds it.
    for (int n = 1; n <= 12; ++n) {
        const std::vector<std::string>& row = rows["node " + std::to_string(n)];
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(std::stof(s.displacements[n - 1][1 + c]), std::stof(row[6 + c]))
                << "node " << n;
    }
    for (int e = 1; e <= 21; ++e)
        EXPECT_EQ(std::stof(s.forces[e - 1][1]),
                  std::stof(rows["element " + std::to_string(e)][10]))
            << "element " << e;
    for (int sup = 1; sup <= 3; ++sup)
        EXPECT_EQ(std::stof(s.supports[sup - 1][4]),
                  std::stof(rows["support " + std::to_string(sup)][9]))
            << "support " << sup;

    // The numbers the pictures were seen to show (the records' 32-bit
    // values, so the report's rounded to them).
    const int kUx = 6, kUy = 7, kReaction = 9, kN = 10, kStress = 13;
    struct Shown {
        const char* row;
        int column, decimals;
        const char* text;  // as the picture shows it
    } shown[] = {
        {"node 4", kUx, 3, "2.333"},
        {"node 4", kUy, 3, "1.730"},
        {"element 1", kN, 2, "83333.34"},
        {"element 1", kStress, 2, "83.33"},
        {"support 3", kReaction, 2, "30000.00"},
    };
    for (const Shown& v : shown) {
        ASSERT_TRUE(rows.count(v.row)) << v.row;
        EXPECT_EQ(e2e::Fixed(std::stof(rows[v.row][v.column]), v.decimals), v.text) << v.row;
    }
}

}  // namespace
