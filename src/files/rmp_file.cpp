#include "files/rmp_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <vector>

#include "base/numbers.h"
#include "base/parse.h"
#include "base/report.h"
#include "base/text.h"
#include "files/exchange_reader.h"
#include "files/scheme_file.h"
#include "model/case_results.h"
#include "model/load_cases.h"
#include "model/scheme.h"

namespace files {

using base::cp866;
using base::FormatInt;

// ---------------------------------------------------------------------------
// Writing

namespace {

// Both line-end bytes are written here, so the stream has to be binary; text mode on Windows would
// add a second CR. Write errors are not tested per line: WriteRmpFile asks ferror once at the end.
void PutLine(std::FILE* f, const std::string& text) {
    std::fputs(text.c_str(), f);
    std::fputs("\r\n", f);
}

// A blank and a real field; a field that follows a number directly gets
// a blank of its own when it fills its width, so that the two stay apart.
std::string Sp(float value, int width, int decimals) {
    return " " + ExactField(value, width, decimals);
}
// The six-character field "123456" becomes " 123456", one column wider, while "  1234" stays as it
// is. An empty field becomes a single blank.
std::string Apart(std::string field) {
    if (field.empty() || field[0] != ' ') field.insert(field.begin(), ' ');
    return field;
}
// Adds no separating blank: for the first field of a line, or where the caller puts the blank
// itself.
std::string Int(long value, int width) { return FormatInt(value, width); }
std::string ApartInt(long value, int width) { return Apart(FormatInt(value, width)); }

// The counting pass and both rod tables use this same test, so the rod count in the file equals
// the number of rows. A second, differing condition would shift the lines for the reader.
bool IsRod(const model::ElementRecord& e) { return e.type == model::kRod && e.nodeCount == 2; }
// Quadrilateral plates only: a four-node solid is no panel of a frame program.
bool IsPanel(const model::ElementRecord& e) {
    return e.type == model::kQuadPlate && e.nodeCount == 4;
}

// The elements the layout has no place for, by kind, for the message.
struct LeftOut {
    // A rod or quadrilateral whose node count does not match its type also ends up in others.
    int triangles = 0, solids = 0, others = 0;
};

// Joins the kinds that occur into one message, separated by commas. When nothing was left out,
// kinds stays empty and no message is sent.
void ReportLeftOut(const LeftOut& out) {
    std::string kinds;
    auto add = [&kinds](const char* what, int count) {
        if (count == 0) return;
        if (!kinds.empty()) kinds += ",";
        kinds += cp866(what) + FormatInt(count, 5);
    };
    add(" треугольные пластины", out.triangles);
    add(" объемные элементы", out.solids);
    add(" прочие элементы", out.others);
    if (!kinds.empty()) base::ReportError(cp866(" В файл RMP не выведены:"), kinds);
}

// The three inertias of a rod: its own, or for a rod that has none those of
// a square section of its area, as the frame program needs all three.
void RodInertias(const model::ElementRecord& e, float J[3]) {
    // One inertia other than zero is enough to keep all three as they are, zeros included.
    if (e.Jx != 0 || e.Jy != 0 || e.Jk != 0) {
        J[0] = e.Jx, J[1] = e.Jy, J[2] = e.Jk;
        return;
    }
    // A square of side a has F = a*a and the inertia a^4/12, which is F*F/12: an area of 6 gives
    // 36/12 = 3. The product is formed in double, so F*F cannot overflow a float before the
    // division.
    float square = static_cast<float>(static_cast<double>(e.F) * e.F / 12);
    J[0] = J[1] = J[2] = square;
}

// The loads of a case by node and its imposed displacements and
// reactions by support (index 0 unused): the records' for the current
// case, the case's lists and results for another.
struct CaseColumns {
    std::vector<std::array<float, 3>> loads;
    std::vector<float> displacements, reactions;
};

CaseColumns ColumnsOfCase(int k) {
    const model::SchemeData& s = model::Scheme;
    CaseColumns c;
    c.loads.assign(static_cast<size_t>(s.NodeCount) + 1, {0, 0, 0});
    c.displacements.assign(static_cast<size_t>(s.SupportCount) + 1, 0.0f);
    c.reactions.assign(c.displacements.size(), 0.0f);
    if (k == model::CurrentLoadCase()) {
        for (int i = 1; i <= s.NodeCount; i++) {
            const model::NodeRecord n = model::Node(i);
            c.loads[i] = {n.PX, n.PY, n.PZ};
        }
        for (int i = 1; i <= s.SupportCount; i++) {
            const model::SupportRecord sup = model::Support(i);
            c.displacements[i] = sup.displacement;
            c.reactions[i] = sup.reaction;
        }
    } else {
        model::CaseLoads loads;
        model::ReadCaseLoads(k, loads);
        for (const model::NodeLoad& l : loads.nodeLoads)
            if (l.node >= 1 && l.node <= s.NodeCount) c.loads[l.node] = {l.P[0], l.P[1], l.P[2]};
        for (const model::ImposedDisplacement& d : loads.displacements)
            if (d.support >= 1 && d.support <= s.SupportCount) c.displacements[d.support] = d.value;
    }
    // A case of results other than the records shows its own reactions.
    const model::CaseResults* r = model::SchemeCaseResults();
    if (r &&
        !(k == model::CurrentLoadCase() && model::ShownResults().kind == model::ShownKind::Case &&
          model::ShownResults().number == k))
        for (int i = 1; i <= s.SupportCount; i++)
            c.reactions[i] = static_cast<float>(r->cases[k - 1].reactions[i - 1]);
    return c;
}

// Lines 4 to 15 of the layout: one load case's block.
void WriteCaseBlock(std::FILE* file, int k, bool planeFrame) {
    const model::SchemeData& s = model::Scheme;
    const CaseColumns c = ColumnsOfCase(k);
    PutLine(file, cp866(" Узел      X      Y      Z      PX    PY    PZ     MX      MY      MZ"));
    for (int i = 1; i <= s.NodeCount; i++) {
        const model::NodeRecord n = model::Node(i);
        const std::array<float, 3>& P = c.loads[i];
        float PZ = planeFrame ? 0.0f : P[2], MZ = planeFrame ? P[2] : 0.0f;
        PutLine(file, Int(i, 5) + Apart(ExactField(n.X, 7, 1)) + Sp(n.Y, 6, 1) + Sp(n.Z, 6, 1) +
                          Sp(P[0], 6, 1) + Sp(P[1], 6, 1) + Sp(PZ, 6, 1) + Sp(0, 8, 1) +
                          Sp(0, 8, 1) + Sp(MZ, 8, 1));
    }
    PutLine(file, cp866(" Узел      UX      UY       UZ       AX       AY       AZ"));
    for (int i = 1; i <= s.NodeCount; i++)
        PutLine(file, Int(i, 5) + Sp(0, 8, 4) + Sp(0, 8, 4) + Sp(0, 8, 4) + Sp(0, 8, 5) +
                          Sp(0, 8, 5) + Sp(0, 8, 5));

    PutLine(file,
            cp866(" Элемент     Узлы   Угол      F         JY        JZ        JK   Материал"));
    for (int i = 1; i <= s.ElementCount; i++) {
        const model::ElementRecord e = model::Element(i);
        if (!IsRod(e)) continue;
        float J[3];
        RodInertias(e, J);
        PutLine(file, Int(i, 6) + ApartInt(e.nodes[0], 6) + ApartInt(e.nodes[1], 6) + Sp(0, 6, 2) +
                          Sp(e.F, 9, 2) + Sp(J[0], 9, 2) + Sp(J[1], 9, 2) + Sp(J[2], 9, 2) +
                          ApartInt(e.material, 6));
    }
    PutLine(file, cp866(" Элемент      N          QY         QZ         MY          MZ        MK"));
    for (int i = 1; i <= s.ElementCount; i++) {
        if (!IsRod(model::Element(i))) continue;
        std::string line = Int(i, 6);
        for (int f = 0; f < 6; f++) line += Sp(0, 10, 2);
        PutLine(file, line);
    }
    PutLine(file, cp866(" Панель     Узлы           Толщина  Материал"));
    for (int i = 1; i <= s.ElementCount; i++) {
        const model::ElementRecord e = model::Element(i);
        if (!IsPanel(e)) continue;
        std::string line = Int(i, 6);
        for (int slot = 0; slot < 4; slot++) line += ApartInt(e.nodes[slot], 6);
        PutLine(file, line + Sp(e.F, 6, 2) + ApartInt(e.material, 6));
    }
    PutLine(file, cp866(" Опора  Узел  Направление  Смещение  Реакция "));
    for (int i = 1; i <= s.SupportCount; i++) {
        const model::SupportRecord sup = model::Support(i);
        int direction = planeFrame && sup.direction == 3 ? 6 : sup.direction;
        PutLine(file, Int(i, 6) + ApartInt(sup.node, 6) + ApartInt(direction, 6) +
                          Sp(c.displacements[i], 11, 2) + Sp(c.reactions[i], 12, 2));
    }
}

}  // namespace

bool WriteRmpFile(std::FILE* file, const std::string& title) {
    const model::SchemeData& s = model::Scheme;
    model::ClearStoreError();
    // In a plane frame the third degree of freedom is the rotation about Z:
    // its loads are moments and its supports hold the rotation.
    const bool planeFrame = model::CurrentSchemeKind() == model::SchemeKind::PlaneFrame;

    int rods = 0, panels = 0;
    LeftOut left;
    for (int i = 1; i <= s.ElementCount; i++) {
        const model::ElementRecord e = model::Element(i);
        if (IsRod(e))
            rods++;
        else if (IsPanel(e))
            panels++;
        else if (e.type == model::kTrianglePlate)
            left.triangles++;
        else if (e.type == model::kSolid)
            left.solids++;
        else
            left.others++;
    }
    int materials = s.MaterialCount < 1 ? 1 : s.MaterialCount;
    if (materials > model::kMaxMaterials) materials = model::kMaxMaterials;
    int sections = s.SectionTypeCount < 0 ? 0 : s.SectionTypeCount;
    if (sections > model::kMaxSectionTypes) sections = model::kMaxSectionTypes;
    // Every load case is a block of its own, with its loads and reactions.
    const int cases = model::LoadCaseCount();

    PutLine(file, title);
    PutLine(file, cp866(" Узлов Элементов Опор Р.сл.  Материалов"));
    PutLine(file, Int(s.NodeCount, 6) + ApartInt(rods, 6) + ApartInt(panels, 6) +
                      ApartInt(s.SupportCount, 6) + ApartInt(cases, 6) + ApartInt(materials, 6));

    for (int k = 1; k <= cases; k++) WriteCaseBlock(file, k, planeFrame);

    PutLine(file, cp866(" Материал  Модуль упругости "));
    for (int k = 1; k <= materials; k++)
        PutLine(file, Int(k, 6) + Apart(ExactField(s.Materials[k], 12, 2)));
    PutLine(file, std::string(47, '='));
    PutLine(file, Int(sections, 6) + cp866(" Типы сечений"));
    for (int k = 1; k <= sections; k++) {
        const model::SectionTypeEntry& t = s.SectionTypes[k];
        PutLine(file, Int(k, 2) + Sp(t.d[0], 6, 2) + Sp(t.d[1], 6, 2) + Sp(t.d[2], 6, 2) +
                          Sp(t.d[3], 6, 2) + Sp(t.F, 6, 2) + Sp(t.Jx, 9, 2) + Sp(t.Jy, 9, 2) +
                          Sp(t.Jk, 9, 2) + " " + Int(t.material, 3) + " " + Int(t.shapeKind, 3) +
                          " " + t.name);
    }
    ReportLeftOut(left);
    return std::ferror(file) == 0 && !model::StoreFailed();
}

// ---------------------------------------------------------------------------
// Reading: the whole file goes into these tables first (index 0 unused).

namespace {

struct RmpSection {
    float d[4] = {0, 0, 0, 0};
    float F = 0, Jx = 0, Jy = 0, Jk = 0;
    int material = 0, shapeKind = 0;
    std::string text;  // the rest of the line: a blank and the name
};

// What one load-case block brought: its loads, displacements and
// rotations, rod forces, imposed displacements and reactions (tables
// indexed from 1).
struct RmpBlock {
    std::vector<model::NodeRecord> nodes;
    std::vector<std::array<float, 3>> rotations;
    std::vector<model::ElementRecord> rods;
    std::vector<model::SupportRecord> supports;
};

struct RmpData {
    CountCorrection correctCount = nullptr;
    // Of a file of several load cases: every block, and the cases made of them.
    std::vector<RmpBlock> blocks;
    std::vector<std::array<float, 3>> nodeRotations = std::vector<std::array<float, 3>>(1);
    model::LoadCaseTable cases;
    // The layout this program writes: no integer line after the title and
    // no line between the section-type count and the section types.
    bool ownLayout = false;
    std::vector<model::NodeRecord> nodes = std::vector<model::NodeRecord>(1);
    std::vector<model::ElementRecord> rods = std::vector<model::ElementRecord>(1);
    std::vector<int> rodLines = std::vector<int>(1);
    std::vector<model::SupportRecord> supports = std::vector<model::SupportRecord>(1);
    std::vector<int> supportLines = std::vector<int>(1);
    std::vector<float> moduli = std::vector<float>(1);
    std::vector<RmpSection> sections = std::vector<RmpSection>(1);
    // Records that the file defines (coordinates, rod lines, support lines...).
    int nodesRead = 0, rodsRead = 0, supportsRead = 0, materialsRead = 0, sectionsRead = 0;
    // Counts as the file and the entries leave them.
    int nodeCount = 0, rodCount = 0, panelCount = 0, supportCount = 0, loadCases = 0;
    int materialCount = 0, sectionCount = 0;
    bool haveRotations = false;  // moments come with any node line read
    float moments[3] = {0, 0, 0}, rotations[3] = {0, 0, 0};
};

// The count entries between the sections; what the user leaves is used.
void CountEntry(const RmpData& d, const char* prompt, int& count) {
    // Without a callback the file's count stands. The answer is not checked here: a negative one
    // makes the later loops run zero times and ends as 0 in Clamp.
    if (d.correctCount) d.correctCount(prompt, count);
}

// The text does not matter, but the line must exist: a file that ends here fails the parse.
bool SkipLine(ExchangeReader& r) { return NextLine(r); }

bool ReadNodes(ExchangeReader& r, RmpData& d) {
    if (!SkipLine(r)) return false;
    for (int i = 1; i <= d.nodeCount; i++) {
        if (!ReadNodeLine(r, TableAt(d.nodes, i), d.moments)) return false;
        if (i > d.nodesRead) d.nodesRead = i;
    }
    return true;
}

bool ReadNodeResults(ExchangeReader& r, RmpData& d) {
    if (!SkipLine(r)) return false;
    for (int i = 1; i <= d.nodeCount; i++) {
        float v[6];
        if (!ReadNumberedReals(r, v, 6)) return false;
        model::NodeRecord& n = TableAt(d.nodes, i);
        n.UX = v[0], n.UY = v[1], n.UZ = v[2];
        for (int k = 0; k < 3; k++) d.rotations[k] = v[3 + k];
        TableAt(d.nodeRotations, i) = {v[3], v[4], v[5]};
        d.haveRotations = true;
    }
    return true;
}

bool ReadRods(ExchangeReader& r, RmpData& d) {
    if (!SkipLine(r)) return false;
    for (int i = 1; i <= d.rodCount; i++) {
        // number and angle are read only to get past their fields. A rod is filed by its position,
        // so rods numbered 1 and 3 in the file become 1 and 2.
        int number, node1, node2, material;
        float angle, v[4];
        if (!NextLine(r) || !ReadInt(r, number) || !ReadInt(r, node1) || !ReadInt(r, node2) ||
            !ReadReal(r, angle) || !ReadReals(r, v, 4) || !ReadInt(r, material))
            return false;
        // Fields the file does not carry start cleared, not from the last record.
        model::ElementRecord& e = TableAt(d.rods, i);
        e = model::ElementRecord{};
        e.type = 2;
        e.nodeCount = 2;
        e.nodes[0] = node1;
        e.nodes[1] = node2;
        e.F = v[0], e.Jx = v[1], e.Jy = v[2], e.Jk = v[3];
        // The check is against the model's limit, as the file's own material count may still be
        // corrected later. Zero is accepted.
        if (material < 0 || material > model::kMaxMaterials) {
            ReaderFail(r, r.lineNumber, "номер материала вне диапазона");
            return false;
        }
        e.material = material;
        // Node references are checked only after the whole file is read; the line number is kept
        // so that the message can still name the right line.
        TableAt(d.rodLines, i) = r.lineNumber;
        if (i > d.rodsRead) d.rodsRead = i;
    }
    return true;
}

bool ReadRodForces(ExchangeReader& r, RmpData& d) {
    if (!SkipLine(r)) return false;
    for (int i = 1; i <= d.rodCount; i++) {
        float v[6];
        if (!ReadNumberedReals(r, v, 6)) return false;
        // No reset here: ReadRods has just filled this record. The columns headed QY, QZ, MY and
        // MZ go to QX, QY, MX and MY, the same shift of names as for the inertias.
        model::ElementRecord& e = TableAt(d.rods, i);
        e.N = v[0], e.QX = v[1], e.QY = v[2], e.MX = v[3], e.MY = v[4], e.MK = v[5];
    }
    return true;
}

bool ReadSupports(ExchangeReader& r, RmpData& d) {
    if (!SkipLine(r)) return false;
    for (int i = 1; i <= d.supportCount; i++) {
        int number, node, direction;
        float displacement, reaction;
        if (!NextLine(r) || !ReadInt(r, number) || !ReadInt(r, node) || !ReadInt(r, direction) ||
            !ReadReal(r, displacement) || !ReadReal(r, reaction))
            return false;
        model::SupportRecord& s = TableAt(d.supports, i);
        s = model::SupportRecord{};
        // Node and direction are stored unchecked; ParseRmp tests them once the node count is
        // final.
        s.node = node;
        s.direction = direction;
        s.displacement = displacement;
        s.reaction = reaction;
        TableAt(d.supportLines, i) = r.lineNumber;
        if (i > d.supportsRead) d.supportsRead = i;
    }
    return true;
}

bool ReadLoadCase(ExchangeReader& r, RmpData& d) {
    if (!ReadNodes(r, d)) return false;
    CountEntry(d, " NY", d.nodeCount);
    if (!ReadNodeResults(r, d)) return false;
    CountEntry(d, " NY", d.nodeCount);
    if (!ReadRods(r, d)) return false;
    CountEntry(d, " NAMKE", d.rodCount);
    if (!ReadRodForces(r, d)) return false;
    CountEntry(d, " NAMKE", d.rodCount);
    if (!SkipLine(r)) return false;
    for (int i = 1; i <= d.panelCount; i++)  // panels are not taken over
        if (!SkipLine(r)) return false;
    CountEntry(d, " NP", d.panelCount);
    if (!ReadSupports(r, d)) return false;
    CountEntry(d, " NG", d.supportCount);
    if (d.loadCases > 1) d.blocks.push_back({d.nodes, d.nodeRotations, d.rods, d.supports});
    return true;
}

// A value of a block's table, the default where the block had none.
template <typename T>
T BlockAt(const std::vector<T>& table, int i) {
    return i >= 0 && i < static_cast<int>(table.size()) ? table[static_cast<size_t>(i)] : T{};
}

// The load cases of a file of several: every block a case (without a
// title), the last current (the records hold it, as they always held the
// last block), the others' loads as lists; the results of every case,
// six values per node and per rod.
void MakeCases(RmpData& d) {
    const int count = static_cast<int>(d.blocks.size());
    model::LoadCaseTable& t = d.cases;
    t.cases.assign(static_cast<size_t>(count), model::LoadCase{});
    t.current = count;
    t.shown = model::ResultSelection{model::ShownKind::Case, count};
    auto results = std::make_shared<model::CaseResults>();
    results->dofPerNode = 6;
    results->nodeCount = d.nodeCount;
    results->elementCount = d.rodCount;
    results->supportCount = d.supportCount;
    results->forcesPerElement = 6;
    results->computed.assign(static_cast<size_t>(d.rodCount), 1);
    for (int c = 0; c < count; ++c) {
        const RmpBlock& b = d.blocks[static_cast<size_t>(c)];
        model::CaseResult r;
        for (int i = 1; i <= d.nodeCount; ++i) {
            const model::NodeRecord n = BlockAt(b.nodes, i);
            const std::array<float, 3> turn = BlockAt(b.rotations, i);
            r.displacements.insert(r.displacements.end(),
                                   {n.UX, n.UY, n.UZ, turn[0], turn[1], turn[2]});
            model::NodeLoad load{i, {n.PX, n.PY, n.PZ}};
            if (c + 1 < count && (n.PX != 0 || n.PY != 0 || n.PZ != 0))
                t.cases[c].nodeLoads.push_back(load);
        }
        for (int i = 1; i <= d.supportCount; ++i) {
            const model::SupportRecord sup = BlockAt(b.supports, i);
            r.reactions.push_back(sup.reaction);
            if (c + 1 < count && sup.displacement != 0)
                t.cases[c].displacements.push_back({i, sup.displacement});
        }
        for (int i = 1; i <= d.rodCount; ++i) {
            const model::ElementRecord e = BlockAt(b.rods, i);
            r.forces.insert(r.forces.end(), {e.N, e.QX, e.MX, e.QY, e.MY, e.MK});
        }
        results->cases.push_back(std::move(r));
    }
    t.results = std::move(results);
}

bool ReadMaterialsAndSections(ExchangeReader& r, RmpData& d) {
    if (!SkipLine(r)) return false;
    for (int k = 1; k <= d.materialCount; k++) {
        if (!ReadNumberedReals(r, &TableAt(d.moduli, k), 1)) return false;
        d.materialsRead = k;
    }
    CountEntry(d, " NM", d.materialCount);

    if (!SkipLine(r) || !NextLine(r) || !ReadInt(r, d.sectionCount)) return false;
    if (d.sectionCount < 0 || d.sectionCount > model::kMaxSectionTypes) {
        ReaderFail(r, r.lineNumber, "неверное число типов сечений");
        return false;
    }
    if (!d.ownLayout && !SkipLine(r)) return false;
    for (int k = 1; k <= d.sectionCount; k++) {
        RmpSection& t = TableAt(d.sections, k);
        if (!ReadNumberedReals(r, t.d, 4) || !ReadReal(r, t.F) || !ReadReal(r, t.Jx) ||
            !ReadReal(r, t.Jy) || !ReadReal(r, t.Jk) || !ReadInt(r, t.material) ||
            !ReadInt(r, t.shapeKind))
            return false;
        if (t.material < 0 || t.material > model::kMaxMaterials) {
            ReaderFail(r, r.lineNumber, "номер материала вне диапазона");
            return false;
        }
        t.text = base::LineAhead(r.text);
        d.sectionsRead = k;
    }
    CountEntry(d, " NTMKE", d.sectionCount);
    return true;
}

// With 10 records available, 12 becomes 10, 8 stays 8 and -3 becomes 0.
int Clamp(int count, int available) {
    if (count < 0) return 0;
    return count > available ? available : count;
}

// The line after the title: an integer in the files frame programs give
// back, the header of the counts in the files this program writes.
bool ReadLayout(ExchangeReader& r, RmpData& d) {
    if (!NextLine(r)) return false;
    std::string_view first;
    int ignored = 0;
    d.ownLayout = !base::NextTokenOnLine(r.text, first) || !base::ParseInt(first, ignored);
    return d.ownLayout || SkipLine(r);
}

bool ParseRmp(ExchangeReader& r, RmpData& d) {
    if (!SkipLine(r)) return false;  // title
    if (!ReadLayout(r, d)) return false;
    if (!NextLine(r) || !ReadInt(r, d.nodeCount) || !ReadInt(r, d.rodCount) ||
        !ReadInt(r, d.panelCount) || !ReadInt(r, d.supportCount) || !ReadInt(r, d.loadCases) ||
        !ReadInt(r, d.materialCount))
        return false;
    if (d.nodeCount < 0 || d.rodCount < 0 || d.panelCount < 0 || d.supportCount < 0 ||
        d.materialCount < 0 || d.materialCount > model::kMaxMaterials) {
        ReaderFail(r, r.lineNumber, "недопустимое число записей");
        return false;
    }
    if (d.loadCases > model::kMaxLoadCases) {
        ReaderFail(r, r.lineNumber, "более 99 нагружений");
        return false;
    }
    // A file always has at least the one block its sections stand in.
    int cases = d.loadCases < 1 ? 1 : d.loadCases;
    for (int c = 1; c <= cases; c++)
        if (!ReadLoadCase(r, d)) return false;
    if (!ReadMaterialsAndSections(r, d)) return false;

    // Counts may only take in records that some section of the file defined.
    d.nodeCount = Clamp(d.nodeCount, d.nodesRead);
    d.rodCount = Clamp(d.rodCount, d.rodsRead);
    d.supportCount = Clamp(d.supportCount, d.supportsRead);
    d.materialCount = Clamp(d.materialCount, d.materialsRead);
    d.sectionCount = Clamp(d.sectionCount, d.sectionsRead);

    for (int i = 1; i <= d.rodCount; i++) {
        if (!NodesExist(d.rods[static_cast<size_t>(i)], d.nodeCount)) {
            ReaderFail(r, d.rodLines[static_cast<size_t>(i)],
                       "стержень ссылается на несуществующий узел");
            return false;
        }
    }
    for (int i = 1; i <= d.supportCount; i++) {
        const model::SupportRecord& s = d.supports[static_cast<size_t>(i)];
        int line = d.supportLines[static_cast<size_t>(i)];
        if (s.node < 1 || s.node > d.nodeCount) {
            ReaderFail(r, line, "опора ссылается на несуществующий узел");
            return false;
        }
        if (s.direction < 1 || s.direction > 6) {
            ReaderFail(r, line, "неверное направление опоры");
            return false;
        }
    }
    if (d.blocks.size() > 1) MakeCases(d);
    return true;
}

void ApplyRmp(const RmpData& d) {
    model::SchemeData& s = model::Scheme;
    s.DofPerNode = 6;  // the RMP file is a space frame
    for (int i = 1; i <= d.nodeCount && !model::StoreFailed(); i++)
        model::PutNode(i, d.nodes[static_cast<size_t>(i)]);
    for (int k = 0; k < 3; k++) {
        if (d.nodesRead > 0) s.MomentLoad[k] = d.moments[k];
        if (d.haveRotations) s.Rotation[k] = d.rotations[k];
    }
    for (int i = 1; i <= d.rodCount && !model::StoreFailed(); i++)
        model::PutElement(i, d.rods[static_cast<size_t>(i)]);
    for (int i = 1; i <= d.supportCount && !model::StoreFailed(); i++)
        model::PutSupport(i, d.supports[static_cast<size_t>(i)]);
    for (int k = 1; k <= d.materialCount; k++) s.Materials[k] = d.moduli[static_cast<size_t>(k)];
    for (int k = 1; k <= d.sectionCount; k++) {
        const RmpSection& t = d.sections[static_cast<size_t>(k)];
        model::SectionTypeEntry& e = s.SectionTypes[k];
        for (int j = 0; j < 4; j++) e.d[j] = t.d[j];
        e.F = t.F, e.Jx = t.Jx, e.Jy = t.Jy, e.Jk = t.Jk;
        e.material = t.material;
        e.shapeKind = t.shapeKind;
        e.colour = 0;
        e.extra1 = e.extra2 = 0;
        // After the numbers a blank and the name, as in the scheme file; a
        // line without one keeps the name the entry had.
        if (t.text.size() > 1 && t.text[0] == ' ') e.name = t.text.substr(1, 40);
    }
    s.NodeCount = d.nodeCount;
    s.ElementCount = d.rodCount;
    s.SupportCount = d.supportCount;
    s.MaterialCount = d.materialCount;
    s.SectionTypeCount = d.sectionCount;
    if (d.blocks.size() > 1)
        model::ReplaceLoadCases(d.cases);
    else
        model::ResetLoadCases();
}

}  // namespace

// The title line of an RMP file is not taken over.
bool ReadRmpFile(std::FILE* file, const std::string& fileName, std::string&,
                 CountCorrection correctCount) {
    RmpData data;
    // ParseRmp receives only the reader and the data, so the callback travels inside the data.
    data.correctCount = correctCount;
    return ReadExchangeFile(file, fileName, data, ParseRmp, ApplyRmp);
}

}  // namespace files
