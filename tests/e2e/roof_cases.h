// A roof truss of four load cases and the combinations of a design code,
// for the whole-program scenarios of load cases: a triangular truss of six
// panels of 2 m, 2 m high at the ridge, held at its ends (node 1 in X and
// Y, node 7 in Y). Dead load on every top node and the eaves; snow on the
// top nodes; wind from the left on the left slope and from the right on
// the right slope (a push along X and an uplift), the right wind with a
// settlement of the right support. Every factored load is exact in a
// 32-bit float, so that a combination analysed as a scheme of its own
// has exactly the combination's loads.
#pragma once

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/text.h"
#include "truss_scheme.h"

namespace e2e {

struct RoofCase {
    const char* title;                               // UTF-8
    std::map<int, std::pair<double, double>> loads;  // node -> PX, PY
    double settlement;                               // of support 3 (node 7 in Y)
};

inline std::vector<RoofCase> RoofCases() {
    return {
        {"Собственный вес",
         {{1, {0, -5000}},
          {7, {0, -5000}},
          {8, {0, -10000}},
          {9, {0, -10000}},
          {10, {0, -10000}},
          {11, {0, -10000}},
          {12, {0, -10000}}},
         0},
        {"Снег",
         {{8, {0, -8000}}, {9, {0, -8000}}, {10, {0, -8000}}, {11, {0, -8000}}, {12, {0, -8000}}},
         0},
        {"Ветер слева", {{1, {3000, 2000}}, {8, {3000, 2000}}, {9, {3000, 2000}}}, 0},
        {"Ветер справа", {{11, {-3000, 2000}}, {12, {-3000, 2000}}, {7, {-3000, 2000}}}, -2},
    };
}

struct RoofCombination {
    const char* name;
    std::vector<std::pair<int, double>> terms;  // case, factor
    const char* factors;                        // as the file writes them
};

inline std::vector<RoofCombination> RoofCombinations() {
    return {
        {"1.35D+1.5S", {{1, 1.35}, {2, 1.5}}, "1.35|1.5"},
        {"1.0D+1.5WL", {{1, 1.0}, {3, 1.5}}, "1|1.5"},
        {"1.0D+1.5WR", {{1, 1.0}, {4, 1.5}}, "1|1.5"},
        {"1.35D+1.5S+0.9WL", {{1, 1.35}, {2, 1.5}, {3, 0.9}}, "1.35|1.5|0.9"},
    };
}

// hanging: node 13 on a rod along X from node 7, without stiffness across it.
inline std::vector<std::pair<int, int>> RoofRods(bool hanging = false) {
    std::vector<std::pair<int, int>> rods = {{1, 2}, {2, 3},  {3, 4},  {4, 5},   {5, 6},   {6, 7},
                                             {1, 8}, {8, 9},  {9, 10}, {10, 11}, {11, 12}, {12, 7},
                                             {2, 8}, {3, 9},  {4, 10}, {5, 11},  {6, 12},  {8, 3},
                                             {9, 4}, {11, 4}, {12, 5}};
    if (hanging) rods.push_back({7, 13});
    return rods;
}

inline std::vector<Point> RoofNodes(const std::map<int, std::pair<double, double>>& loads,
                                    bool hanging = false) {
    std::vector<Point> nodes;
    for (int i = 0; i <= 6; ++i) nodes.push_back({2000.0 * i, 0, 0, 0});
    for (int i = 1; i <= 5; ++i)
        nodes.push_back({2000.0 * i, i <= 3 ? 600.0 * i : 600.0 * (6 - i), 0, 0});
    if (hanging) nodes.push_back({14000.0, 0, 0, 0});
    for (auto& [node, p] : loads) {
        nodes[node - 1].px += p.first;
        nodes[node - 1].py += p.second;
    }
    return nodes;
}

// The loads of a factored sum of cases, summed node by node.
inline std::map<int, std::pair<double, double>> SumOfCases(
    const std::vector<std::pair<int, double>>& terms, double& settlement) {
    std::map<int, std::pair<double, double>> sum;
    settlement = 0;
    const std::vector<RoofCase> cases = RoofCases();
    for (auto& [k, factor] : terms) {
        for (auto& [node, p] : cases[k - 1].loads) {
            sum[node].first += factor * p.first;
            sum[node].second += factor * p.second;
        }
        settlement += factor * cases[k - 1].settlement;
    }
    return sum;
}

// The roof as a scheme of one case with these loads and settlement.
inline std::string RoofFile(const std::map<int, std::pair<double, double>>& loads,
                            double settlement, bool hanging = false) {
    return PlaneTrussFile(RoofNodes(loads, hanging), RoofRods(hanging),
                          {{1, 1, 0.0}, {1, 2, 0.0}, {7, 2, settlement}});
}

// The roof with its four cases and four combinations: the first case in
// the tables, the others and the combinations in the load-case sections
// of a version 4 file. hanging: with node 13, which case 2 pulls across
// its rod.
inline std::string RoofCasesFile(bool hanging = false) {
    std::vector<RoofCase> cases = RoofCases();
    if (hanging) cases[1].loads[13] = {0, -100};
    std::string file = RoofFile(cases[0].loads, cases[0].settlement, hanging);
    file.replace(file.find("\r\n     3\r\n"), 10, "\r\n     4\r\n");
    const std::vector<RoofCombination> combinations = RoofCombinations();
    std::string t = " Нагружения  Текущее  Сочетания  Показаны\r\n";
    t += "     4     1     " + std::to_string(combinations.size()) + "     0     1\r\n";
    for (size_t k = 0; k < cases.size(); ++k) {
        const RoofCase& c = cases[k];
        const bool current = k == 0;
        t += " Нагружение  Узлов с нагрузкой  Смещений опор\r\n";
        t += "     " + std::to_string(k + 1) + "     " +
             std::to_string(current ? 0 : c.loads.size()) + "     " +
             std::to_string(!current && c.settlement != 0 ? 1 : 0) + "\r\n";
        t += std::string(c.title) + "\r\n";
        t += " Узел PX PY PZ\r\n";
        for (auto& [node, p] : c.loads) {
            if (current) break;
            char line[80];
            std::snprintf(line, sizeof line, "%d %g %g 0\r\n", node, p.first, p.second);
            t += line;
        }
        t += " Опора  Смещение\r\n";
        if (!current && c.settlement != 0) t += "3 " + std::to_string(c.settlement) + "\r\n";
    }
    for (size_t j = 0; j < combinations.size(); ++j) {
        const RoofCombination& c = combinations[j];
        t += " Сочетание  Слагаемых\r\n";
        t += "     " + std::to_string(j + 1) + "     " + std::to_string(c.terms.size()) + "\r\n";
        t += std::string(c.name) + "\r\n";
        t += " Нагружение  Коэффициент\r\n";
        std::istringstream factors(c.factors);
        std::string factor;
        for (auto& term : c.terms) {
            std::getline(factors, factor, '|');
            t += "     " + std::to_string(term.first) + " " + factor + "\r\n";
        }
    }
    t += " Результаты  Усилий в элементе  Элементов без усилий\r\n     0     1     0\r\n";
    return file + base::cp866(t);
}

// The rows of a report of cases, by their first cell (a case's number or a
// combination's name), without that cell: each a report of one case.
inline std::map<std::string, std::string> ReportsBySource(const std::string& csv) {
    std::map<std::string, std::string> reports;
    std::istringstream in(csv);
    std::string line, header;
    std::getline(in, header);
    header = header.substr(header.find(',') + 1);
    while (std::getline(in, line)) {
        size_t comma = line.find(',');
        std::string& report = reports[line.substr(0, comma)];
        if (report.empty()) report = header + "\n";
        report += line.substr(comma + 1) + "\n";
    }
    return reports;
}

}  // namespace e2e
