// A small plane truss scheme file shared by the whole-program scenarios, and
// a look into scheme files.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/text.h"

namespace e2e {

// A plane truss triangle: nodes (0,0), (3,0), (0,4); node 1 held in X and Y,
// node 2 in Y; 10 units pulling node 3 along X. By statics and the method of
// joints: N12 = 10, N23 = -50/3, N13 = 40/3; reactions -10, -40/3, +40/3.
// Variants: a node that no element uses (the check refuses it), and a rod
// hanging from node 2 along X whose free end has no stiffness across it (an
// exact zero pivot: a mechanism).
enum Variant { kPlain, kLooseNode, kHangingRod };

inline std::string TrussFile(Variant variant = kPlain) {
    bool withLooseNode = variant != kPlain;
    int elementCount = variant == kHangingRod ? 4 : 3;
    std::string nodes = withLooseNode ? "4" : "3";
    std::string elements = std::to_string(elementCount);
    std::string t;
    t += " Triangle truss\r\n     3\r\n";
    t += " Размерность Узлов Элементов Опор Материалов   Тип пластин\r\n";
    t += "0       2       " + nodes + "       " + elements + "       3       1       1       0\r\n";
    t += " Узел    X      Y      Z       PX       PY       PZ       MX       MY       MZ\r\n";
    t += "   1     0.0     0.0     0.0      0.0      0.0      0.0      0.0      0.0      0.0\r\n";
    t += "   2     3.0     0.0     0.0      0.0      0.0      0.0      0.0      0.0      0.0\r\n";
    t += "   3     0.0     4.0     0.0     10.0      0.0      0.0      0.0      0.0      0.0\r\n";
    if (withLooseNode)
        t += "   4     6.0     0.0     0.0      0.0      0.0      0.0      0.0      0.0      "
             "0.0\r\n";
    t += " Узел    UX       UY       UZ       AX       AY       AZ    M0     MM\r\n";
    for (int i = 1; i <= (withLooseNode ? 4 : 3); i++)
        t += "   " + std::to_string(i) +
             "   0.0000   0.0000  0.00000   0.0000   0.0000  0.00000   0.000    0.000\r\n";
    t += " Элемент  Тип           Узлы           Тип сечения   Материал   Цвет\r\n";
    t += "   1   2  2    1    2    0    0   0   0   1   0\r\n";
    t += "   2   2  2    2    3    0    0   0   0   1   0\r\n";
    t += "   3   2  2    1    3    0    0   0   0   1   0\r\n";
    if (variant == kHangingRod) t += "   4   2  2    2    4    0    0   0   0   1   0\r\n";
    t += " Элемент    F          Jx       Jy       Jk\r\n";
    for (int i = 1; i <= elementCount; i++)
        t += "     " + std::to_string(i) + "      1.00      0.00      0.00      0.00\r\n";
    t += " Элемент  N        QX       QY        MX         MY        MK\r\n";
    for (int i = 1; i <= elementCount; i++)
        t += "     " + std::to_string(i) +
             "       0.00       0.00       0.00       0.00       0.00       0.00\r\n";
    t += " Типы сечений\r\n";
    t += " 1   0   0  20.00   2.00   0.00   0.00   0.00      0.00      0.00      0.00 Труба\r\n";
    t += " Опора  Узел  Направление  Смещение  Реакция \r\n";
    t += "     1     1     1        0.00         0.00\r\n";
    t += "     2     1     2        0.00         0.00\r\n";
    t += "     3     2     2        0.00         0.00\r\n";
    t += " Материал  Модуль упругости \r\n";
    t += "     1   200000.00\r\n";
    t += "===============================================\r\n";
    t += " 0.000  1.000  1.000  0.000  1.000  1.000\r\n";
    return base::cp866(t);
}

// The counts line of a scheme file (its line 4): frame flag, dimension,
// nodes, elements, supports...
inline std::string CountsLine(const std::string& scheme) {
    size_t start = scheme.find("\r\n", scheme.find("\r\n", scheme.find("\r\n") + 2) + 2) + 2;
    return scheme.substr(start, scheme.find("\r\n", start) - start);
}

// The numeric cells of a CSV report, row by row (empty cells as 0).
inline std::vector<std::vector<double>> Numbers(const std::string& csv) {
    std::vector<std::vector<double>> rows;
    std::istringstream in(csv);
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::vector<double> row;
        std::istringstream cells(line);
        std::string cell;
        for (int column = 0; std::getline(cells, cell, ','); ++column)
            if (column >= 5) row.push_back(cell.empty() ? 0.0 : std::stod(cell));
        row.resize(8, 0.0);
        rows.push_back(row);
    }
    return rows;
}

// Column by column (displacements, reactions, forces, stresses), each
// within 1e-9 of the column's largest value.
inline void ExpectSameReport(const std::string& expected, const std::string& got) {
    auto a = Numbers(expected), b = Numbers(got);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_FALSE(a.empty());
    std::vector<double> largest(8, 0.0), difference(8, 0.0);
    for (size_t r = 0; r < a.size(); ++r) {
        for (size_t c = 0; c < largest.size(); ++c) {
            largest[c] = std::max(largest[c], std::fabs(a[r][c]));
            difference[c] = std::max(difference[c], std::fabs(a[r][c] - b[r][c]));
        }
    }
    for (size_t c = 0; c < largest.size(); ++c) EXPECT_LE(difference[c], 1e-9 * largest[c]) << c;
    EXPECT_GT(largest[0] + largest[1] + largest[2], 0);
    EXPECT_GT(largest[3], 0);  // solids have no force columns, so only these
}

struct Point {
    double x, y, px, py;
};
struct Held {
    int node, direction;
    double displacement;
};

// A plane truss scheme file of rods between the given nodes.
inline std::string PlaneTrussFile(const std::vector<Point>& nodes,
                                  const std::vector<std::pair<int, int>>& rods,
                                  const std::vector<Held>& supports) {
    auto number = [](double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%.4f", v);
        return std::string(text);
    };
    std::string t = " Generated truss\r\n     3\r\n";
    t += " Размерность Узлов Элементов Опор Материалов   Тип пластин\r\n";
    t += "0       2       " + std::to_string(nodes.size()) + "       " +
         std::to_string(rods.size()) + "       " + std::to_string(supports.size()) +
         "       1       1       0\r\n";
    t += " Узел    X      Y      Z       PX       PY       PZ       MX       MY       MZ\r\n";
    for (size_t i = 0; i < nodes.size(); ++i)
        t += "   " + std::to_string(i + 1) + " " + number(nodes[i].x) + " " + number(nodes[i].y) +
             " 0.0 " + number(nodes[i].px) + " " + number(nodes[i].py) + " 0.0 0.0 0.0 0.0\r\n";
    t += " Узел    UX       UY       UZ       AX       AY       AZ    M0     MM\r\n";
    for (size_t i = 0; i < nodes.size(); ++i)
        t += "   " + std::to_string(i + 1) + "   0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0\r\n";
    t += " Элемент  Тип           Узлы           Тип сечения   Материал   Цвет\r\n";
    for (size_t i = 0; i < rods.size(); ++i)
        t += "   " + std::to_string(i + 1) + "   2  2    " + std::to_string(rods[i].first) +
             "    " + std::to_string(rods[i].second) + "    0    0   0   0   1   0\r\n";
    t += " Элемент    F          Jx       Jy       Jk\r\n";
    for (size_t i = 0; i < rods.size(); ++i)
        t += "     " + std::to_string(i + 1) + "      " + number(1.0 + 0.25 * (i % 3)) +
             "      0.00      0.00      0.00\r\n";
    t += " Элемент  N        QX       QY        MX         MY        MK\r\n";
    for (size_t i = 0; i < rods.size(); ++i)
        t += "     " + std::to_string(i + 1) + "  0.00 0.00 0.00 0.00 0.00 0.00\r\n";
    t += " Типы сечений\r\n";
    t += " 1   0   0  20.00   2.00   0.00   0.00   0.00      0.00      0.00      0.00 Труба\r\n";
    t += " Опора  Узел  Направление  Смещение  Реакция \r\n";
    for (size_t i = 0; i < supports.size(); ++i)
        t += "     " + std::to_string(i + 1) + "     " + std::to_string(supports[i].node) +
             "     " + std::to_string(supports[i].direction) + "  " +
             number(supports[i].displacement) + "  0.00\r\n";
    t += " Материал  Модуль упругости \r\n     1   200000.00\r\n";
    t += "===============================================\r\n";
    t += " 0.000  1.000  1.000  0.000  1.000  1.000\r\n";
    return base::cp866(t);
}

// A braced cantilever of bays panels, held at its left end (one support
// pushed by a given displacement), loaded along its top chord. With
// supportEvery, a support under every supportEvery-th bottom node too
// makes it a long girder.
inline std::string CantileverFile(int bays, int supportEvery = 0) {
    std::vector<Point> nodes;
    std::vector<std::pair<int, int>> rods;
    std::vector<Held> supports = {{1, 1, 0.0}, {1, 2, 0.0}, {2, 1, 0.002}};
    for (int b = 0; b <= bays; ++b) {
        nodes.push_back(Point{2.0 * b, 0.0, 0.0, 0.0});
        nodes.push_back(Point{2.0 * b, 1.5, 0.5, b > 0 ? -10.0 - b % 7 : 0.0});
        int bottom = 2 * b + 1, top = 2 * b + 2;
        rods.push_back({bottom, top});
        if (b > 0) {
            rods.push_back({bottom - 2, bottom});
            rods.push_back({top - 2, top});
            rods.push_back({b % 2 ? bottom - 2 : top - 2, b % 2 ? top : bottom});
        }
        if (supportEvery > 0 && b > 0 && b % supportEvery == 0)
            supports.push_back({bottom, 2, 0.0});
    }
    return PlaneTrussFile(nodes, rods, supports);
}

}  // namespace e2e
