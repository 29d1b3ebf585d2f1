// A scheme file split into its tables, each row a list of words, so that
// whole-program scenarios can compare what a scheme file holds.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace e2e {

using Row = std::vector<std::string>;
using Table = std::vector<Row>;

struct SchemeText {
    Row counts;   // frame flag, dimension, nodes, elements, supports, materials, section types, ...
    Table nodes;  // number, X, Y, Z, PX, PY, PZ, MX, MY, MZ
    Table displacements;  // number, UX, UY, UZ, AX, AY, AZ, M0, MM
    Table elements;  // number, type, node count, 4 nodes, auxiliary, section type, material, colour
    Table sections;  // number, F, Jx, Jy, Jk
    Table forces;    // number, N, QX, QY, MX, MY, MK
    Table supports;  // number, node, direction, displacement, reaction
    Table materials;     // number, modulus
    bool whole = false;  // every table was there
};

inline Row Words(const std::string& line) {
    Row words;
    std::istringstream in(line);
    std::string word;
    while (in >> word) words.push_back(word);
    return words;
}

// The scheme file's text (code page 866, CR LF lines) in tables.
inline SchemeText ParseSchemeText(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    SchemeText s;
    if (lines.size() < 4) return s;
    s.counts = Words(lines[3]);
    if (s.counts.size() < 7) return s;
    const int nodes = std::stoi(s.counts[2]), elements = std::stoi(s.counts[3]),
              supports = std::stoi(s.counts[4]), materials = std::stoi(s.counts[5]),
              sectionTypes = std::stoi(s.counts[6]);
    size_t next = 4;
    // Each table follows its heading line.
    auto take = [&](int count, Table& table) {
        ++next;
        for (int i = 0; i < count && next < lines.size(); ++i)
            table.push_back(Words(lines[next++]));
        return static_cast<int>(table.size()) == count;
    };
    Table sectionTable;
    s.whole = take(nodes, s.nodes) && take(nodes, s.displacements) && take(elements, s.elements) &&
              take(elements, s.sections) && take(elements, s.forces) &&
              take(sectionTypes, sectionTable) && take(supports, s.supports) &&
              take(materials, s.materials);
    return s;
}

// A value with the decimals the pictures give it.
inline std::string Fixed(double value, int decimals) {
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(decimals);
    out << value;
    return out.str();
}

// The rows without the column (the colour of an element, say).
inline Table WithoutColumn(Table table, size_t column) {
    for (Row& row : table)
        if (column < row.size()) row.erase(row.begin() + static_cast<long>(column));
    return table;
}

}  // namespace e2e
