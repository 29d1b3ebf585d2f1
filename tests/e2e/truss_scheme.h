// A small plane truss scheme file shared by the whole-program scenarios, and
// a look into scheme files.
#pragma once

#include <string>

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

}  // namespace e2e
