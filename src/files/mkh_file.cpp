#include "files/mkh_file.h"

#include <memory>
#include <vector>

#include "files/exchange_reader.h"
#include "model/load_cases.h"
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
    // A file of several load cases: every block's nodes (loads and
    // displacements) and elements (forces), and the cases made of them.
    std::vector<std::vector<model::NodeRecord>> blockNodes;
    std::vector<std::vector<model::ElementRecord>> blockElements;
    model::LoadCaseTable cases;
};

// Every block a case without a title, the last current (the records hold
// it, as they always held the last block), the others' loads as lists;
// the results of every case: the displacements the file gives (none of
// rotations) and every element's force.
void MakeCases(MkhData& d) {
    const int count = static_cast<int>(d.blockNodes.size());
    model::LoadCaseTable& t = d.cases;
    t.cases.assign(static_cast<size_t>(count), model::LoadCase{});
    t.current = count;
    t.shown = model::ResultSelection{model::ShownKind::Case, count};
    auto results = std::make_shared<model::CaseResults>();
    results->dofPerNode = d.dof;
    results->nodeCount = d.nodeCount;
    results->elementCount = d.elementCount;
    results->forcesPerElement = 1;
    results->computed.assign(static_cast<size_t>(d.elementCount), 1);
    for (int c = 0; c < count; ++c) {
        const std::vector<model::NodeRecord>& nodes = d.blockNodes[static_cast<size_t>(c)];
        const std::vector<model::ElementRecord>& elements = d.blockElements[static_cast<size_t>(c)];
        model::CaseResult r;
        for (int i = 1; i <= d.nodeCount; ++i) {
            const model::NodeRecord n = i < static_cast<int>(nodes.size())
                                            ? nodes[static_cast<size_t>(i)]
                                            : model::NodeRecord{};
            const float u[3] = {n.UX, n.UY, n.UZ};
            for (int k = 0; k < d.dof; ++k) r.displacements.push_back(k < 3 ? u[k] : 0.0f);
            if (c + 1 < count && (n.PX != 0 || n.PY != 0 || n.PZ != 0))
                t.cases[c].nodeLoads.push_back({i, {n.PX, n.PY, n.PZ}});
        }
        for (int i = 1; i <= d.elementCount; ++i)
            r.forces.push_back(
                i < static_cast<int>(elements.size()) ? elements[static_cast<size_t>(i)].N : 0.0f);
        results->cases.push_back(std::move(r));
    }
    t.results = std::move(results);
}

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
    if (d.loadCases > model::kMaxLoadCases) {
        ReaderFail(r, r.lineNumber, "более 99 нагружений");
        return false;
    }
    // Elements refer to material 1 at least, so the table lists it.
    if (d.materialCount < 1) d.materialCount = 1;
    int cases = d.loadCases < 1 ? 1 : d.loadCases;
    for (int c = 1; c <= cases; c++) {
        if (!NextLine(r) || !ReadNodeLines(r, d)) return false;
        if (!NextLine(r) || !ReadElementLines(r, d)) return false;
        if (!NextLine(r)) return false;
        if (cases > 1) {
            d.blockNodes.push_back(d.nodes);
            d.blockElements.push_back(d.elements);
        }
    }
    for (int i = 1; i <= d.elementCount; i++) {
        if (!NodesExist(d.elements[static_cast<size_t>(i)], d.nodeCount)) {
            ReaderFail(r, d.elementLines[static_cast<size_t>(i)],
                       "элемент ссылается на несуществующий узел");
            return false;
        }
    }
    if (cases > 1) MakeCases(d);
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
    if (d.blockNodes.size() > 1)
        model::ReplaceLoadCases(d.cases);
    else
        model::ResetLoadCases();
}

}  // namespace

bool ReadMkhFile(std::FILE* file, const std::string& fileName) {
    MkhData data;
    return ReadExchangeFile(file, fileName, data, ParseMkh, ApplyMkh);
}

}  // namespace files
