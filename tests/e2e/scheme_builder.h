// Scheme files written by the tests themselves: any elements, sections and
// materials (for the scheme check), and large braced walls (for the stores'
// overflow files and for saves that take a while). Values are written in
// the shortest form, so that the program's own writer, which pads them,
// never writes the same bytes back.
#pragma once

#include <string>
#include <vector>

#include "base/text.h"

namespace e2e {

struct NodeLine {
    double x, y, px = 0, py = 0;
};
struct ElementLine {
    int type;  // 2 rod, 3 triangle, 4 quadrilateral plate
    std::vector<int> nodes;
    double F = 1;         // area or thickness
    int sectionType = 0;  // 0: the element's own values
    int material = 1;
};
struct SupportLine {
    int node, direction;
};

struct PlaneScheme {
    std::string title = " Generated";
    std::vector<NodeLine> nodes;
    std::vector<ElementLine> elements;
    std::vector<SupportLine> supports;
    std::vector<double> sectionAreas;  // section types 1, 2, ...
    std::vector<double> moduli = {210000};
};

inline std::string Number(double v) {
    std::string text = std::to_string(v);
    while (text.find('.') != std::string::npos && (text.back() == '0' || text.back() == '.')) {
        bool dot = text.back() == '.';
        text.pop_back();
        if (dot) break;
    }
    return text;
}

// The scheme file (version 3, a plane truss) in code page 866.
inline std::string SchemeFileText(const PlaneScheme& s) {
    std::string t = s.title + "\r\n     3\r\n Размерность\r\n";
    t += "0 2 " + std::to_string(s.nodes.size()) + " " + std::to_string(s.elements.size()) + " " +
         std::to_string(s.supports.size()) + " " + std::to_string(s.moduli.size()) + " " +
         std::to_string(s.sectionAreas.size()) + " 0\r\n Узел\r\n";
    for (size_t i = 0; i < s.nodes.size(); ++i) {
        const NodeLine& n = s.nodes[i];
        t += std::to_string(i + 1) + " " + Number(n.x) + " " + Number(n.y) + " 0 " + Number(n.px) +
             " " + Number(n.py) + " 0 0 0 0\r\n";
    }
    t += " Узел UX\r\n";
    for (size_t i = 0; i < s.nodes.size(); ++i) t += std::to_string(i + 1) + " 0 0 0 0 0 0 0 0\r\n";
    t += " Элемент\r\n";
    for (size_t i = 0; i < s.elements.size(); ++i) {
        const ElementLine& e = s.elements[i];
        t += std::to_string(i + 1) + " " + std::to_string(e.type) + " " +
             std::to_string(e.nodes.size());
        for (size_t k = 0; k < 4; ++k)
            t += " " + std::to_string(k < e.nodes.size() ? e.nodes[k] : 0);
        t += " 0 " + std::to_string(e.sectionType) + " " + std::to_string(e.material) + " 0\r\n";
    }
    t += " Элемент F\r\n";
    for (size_t i = 0; i < s.elements.size(); ++i)
        t += std::to_string(i + 1) + " " + Number(s.elements[i].F) + " 0 0 0\r\n";
    t += " Элемент N\r\n";
    for (size_t i = 0; i < s.elements.size(); ++i) t += std::to_string(i + 1) + " 0 0 0 0 0 0\r\n";
    t += " Типы сечений\r\n";
    for (size_t k = 0; k < s.sectionAreas.size(); ++k)
        t += std::to_string(k + 1) + " 1 1 10 2 0 0 " + Number(s.sectionAreas[k]) + " 0 0 0 S\r\n";
    t += " Опора\r\n";
    for (size_t i = 0; i < s.supports.size(); ++i)
        t += std::to_string(i + 1) + " " + std::to_string(s.supports[i].node) + " " +
             std::to_string(s.supports[i].direction) + " 0 0\r\n";
    t += " Материал\r\n";
    for (size_t k = 0; k < s.moduli.size(); ++k)
        t += std::to_string(k + 1) + " " + Number(s.moduli[k]) + "\r\n";
    t += "=====\r\n 0 1 1 0 1 1\r\n";
    return base::cp866(t);
}

// A braced plane wall of columns x rows nodes a metre apart: horizontals,
// verticals and one diagonal per cell, held along the bottom, loaded along
// the top; load scales the loads, so that two walls give different results.
inline PlaneScheme Wall(int columns, int rows, double load = 10) {
    PlaneScheme s;
    s.title = " Wall " + std::to_string(columns) + "x" + std::to_string(rows);
    auto id = [&](int i, int j) { return j * columns + i + 1; };
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i)
            s.nodes.push_back(
                {i * 1000.0, j * 1000.0, j == rows - 1 ? load : 0, j == rows - 1 ? -4 * load : 0});
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            if (i + 1 < columns) s.elements.push_back({2, {id(i, j), id(i + 1, j)}, 800});
            if (j + 1 < rows) s.elements.push_back({2, {id(i, j), id(i, j + 1)}, 800});
            if (i + 1 < columns && j + 1 < rows)
                s.elements.push_back({2, {id(i, j), id(i + 1, j + 1)}, 500});
        }
    for (int i = 0; i < columns; ++i) {
        s.supports.push_back({id(i, 0), 1});
        s.supports.push_back({id(i, 0), 2});
    }
    return s;
}

}  // namespace e2e
