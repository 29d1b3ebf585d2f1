#include "files/mkh_file.h"

#include <vector>

#include "files/exchange_reader.h"
#include "model/scheme.h"

namespace files {

namespace {

struct MkhData {
    int dof = 0, nodeCount = 0, elementCount = 0, supportCount = 0, loadCases = 0;
    int materialCount = 0;
    // 1..nodeCount and 1..elementCount, index 0 unused.
    std::vector<model::NodeRecord> nodes;
    std::vector<model::ElementRecord> elements;
    std::vector<int> elementLines;
};

bool ReadNodeLines(ExchangeReader& r, MkhData& d) {
    for (int i = 1; i <= d.nodeCount; i++) {
        // Rotations, mass and the mark are not in the file: they start cleared.
        model::NodeRecord n;
        float displacement[3];
        if (!ReadNodeLine(r, n, displacement)) return false;
        n.UX = displacement[0], n.UY = displacement[1], n.UZ = displacement[2];
        TableAt(d.nodes, i) = n;
    }
    return true;
}

bool ReadElementLines(ExchangeReader& r, MkhData& d) {
    for (int i = 1; i <= d.elementCount; i++) {
        int number, type, nodes[8], material;
        float F, N;
        if (!NextLine(r) || !ReadInt(r, number) || !ReadInt(r, type)) return false;
        for (int& node : nodes)
            if (!ReadInt(r, node)) return false;
        if (!ReadReal(r, F) || !ReadReal(r, N) || !ReadInt(r, material)) return false;
        if (type < model::kRod || type > model::kSolid) {
            ReaderFail(r, r.lineNumber, "неизвестный тип элемента");
            return false;
        }
        // Section type, colour, inertias and further forces start cleared.
        model::ElementRecord& e = TableAt(d.elements, i);
        e = model::ElementRecord{};
        e.type = type;
        // The type is the node count, except for the solid: a tetrahedron of four.
        e.nodeCount = type == model::kSolid ? 4 : type;
        for (int k = 0; k < e.nodeCount; k++) e.nodes[k] = nodes[k];
        e.F = F;
        e.N = N;
        e.material = material <= 0 ? 1 : material;
        TableAt(d.elementLines, i) = r.lineNumber;
    }
    return true;
}

bool ParseMkh(ExchangeReader& r, MkhData& d) {
    if (!NextLine(r) || !NextLine(r)) return false;  // title and second line
    if (!NextLine(r) || !ReadInt(r, d.dof) || !ReadInt(r, d.nodeCount) ||
        !ReadInt(r, d.elementCount) || !ReadInt(r, d.supportCount) || !ReadInt(r, d.loadCases) ||
        !ReadInt(r, d.materialCount))
        return false;
    if (d.dof != 2 && d.dof != 3 && d.dof != 6) {
        ReaderFail(r, r.lineNumber, "неверная размерность схемы");
        return false;
    }
    if (d.nodeCount < 0 || d.elementCount < 0 || d.materialCount > model::kMaxMaterials) {
        ReaderFail(r, r.lineNumber, "недопустимое число записей");
        return false;
    }
    // Elements refer to material 1 at least, so the table lists it.
    if (d.materialCount < 1) d.materialCount = 1;
    int cases = d.loadCases < 1 ? 1 : d.loadCases;
    for (int c = 1; c <= cases; c++) {
        if (!NextLine(r) || !ReadNodeLines(r, d)) return false;
        if (!NextLine(r) || !ReadElementLines(r, d)) return false;
        if (!NextLine(r)) return false;
    }
    for (int i = 1; i <= d.elementCount; i++) {
        if (!NodesExist(d.elements[static_cast<size_t>(i)], d.nodeCount)) {
            ReaderFail(r, d.elementLines[static_cast<size_t>(i)],
                       "элемент ссылается на несуществующий узел");
            return false;
        }
    }
    // The support lines after the blocks carry nothing this program takes;
    // a file that ends before them is complete.
    return true;
}

void ApplyMkh(const MkhData& d) {
    model::SchemeData& s = model::Scheme;
    // The model's rods, plates and solids are truss elements: a frame
    // scheme would give its plates and solids no stiffness.
    s.FrameFlag = 0;
    s.DofPerNode = d.dof;
    for (int i = 1; i <= d.nodeCount && !model::StoreFailed(); i++)
        model::PutNode(i, d.nodes[static_cast<size_t>(i)]);
    for (int i = 1; i <= d.elementCount && !model::StoreFailed(); i++)
        model::PutElement(i, d.elements[static_cast<size_t>(i)]);
    s.NodeCount = d.nodeCount;
    s.ElementCount = d.elementCount;
    s.SupportCount = 0;
    s.MaterialCount = d.materialCount;
}

}  // namespace

bool ReadMkhFile(std::FILE* file, const std::string& fileName) {
    MkhData data;
    return ReadExchangeFile(file, fileName, data, ParseMkh, ApplyMkh);
}

}  // namespace files
