// The load-case sections of a version 4 scheme file (case_sections.h).
// The blocks of the cases' loads and results, the bulk of a large scheme's
// sections, are formatted on several threads a round at a time and written
// in order.
#include "files/case_sections.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/parallel.h"
#include "base/parse.h"
#include "base/text.h"
#include "model/case_results.h"
#include "model/load_cases.h"

namespace files {

using base::cp866;

// ---------------------------------------------------------------------------
// Writing

namespace {

void EndLine(std::string& t) { t += "\r\n"; }

void PutField(std::string& t, const char* text, size_t length, int width) {
    if (static_cast<int>(length) < width) t.append(width - length, ' ');
    t.append(text, length);
}

void PutInt(std::string& t, long value, int width) {
    char text[24];
    char* end = std::to_chars(text, text + sizeof text, value).ptr;
    PutField(t, text, static_cast<size_t>(end - text), width);
}

// The shortest text that reads back as the same float, in fixed point (an
// exponent for a value that would need very many digits), after one blank
// unless it opens the line.
void PutValue(std::string& t, float value, bool first = false) {
    char text[80];
    if (!first) t += ' ';
    auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    if (ec != std::errc() || end - text > 24)
        end = std::to_chars(text, text + sizeof text, value).ptr;
    t.append(text, end);
}

void PutDouble(std::string& t, double value, int width) {
    char text[40];
    t += ' ';
    char* end = std::to_chars(text, text + sizeof text, value).ptr;
    PutField(t, text, static_cast<size_t>(end - text), width);
}

// A title or a name as one line of the file.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return text;
}

void PutLine(std::string& t, const std::string& line) {
    t += line;
    EndLine(t);
}

// What the records show, as the file's two numbers.
int ShownCode(model::ShownKind kind) {
    switch (kind) {
        case model::ShownKind::Case:
            return 0;
        case model::ShownKind::Combination:
            return 1;
        case model::ShownKind::EnvelopeMax:
            return 2;
        case model::ShownKind::EnvelopeMin:
            return 3;
    }
    return 0;
}

void CaseBlock(std::string& t, int k, const model::LoadCase& c) {
    PutLine(t, cp866(" Нагружение  Узлов с нагрузкой  Смещений опор"));
    PutInt(t, k, 6);
    PutInt(t, static_cast<long>(c.nodeLoads.size()), 8);
    PutInt(t, static_cast<long>(c.displacements.size()), 8);
    EndLine(t);
    PutLine(t, OneLine(c.title));
    PutLine(t, cp866(" Узел PX PY PZ"));
    for (const model::NodeLoad& load : c.nodeLoads) {
        PutInt(t, load.node, 0);
        for (float p : load.P) PutValue(t, p);
        EndLine(t);
    }
    PutLine(t, cp866(" Опора  Смещение"));
    for (const model::ImposedDisplacement& d : c.displacements) {
        PutInt(t, d.support, 0);
        PutValue(t, d.value);
        EndLine(t);
    }
}

void CombinationBlock(std::string& t, int j, const model::Combination& c) {
    PutLine(t, cp866(" Сочетание  Слагаемых"));
    PutInt(t, j, 6);
    PutInt(t, static_cast<long>(c.terms.size()), 8);
    EndLine(t);
    PutLine(t, OneLine(c.name));
    PutLine(t, cp866(" Нагружение  Коэффициент"));
    for (const model::CombinationTerm& term : c.terms) {
        PutInt(t, term.loadCase, 6);
        PutDouble(t, term.factor, 12);
        EndLine(t);
    }
}

// A case's results, values only: a line per node (its displacements), per
// support (its reaction) and per element (its forces, zeros for one
// without).
// The case the records show, in a scheme whose records hold all of its
// values (three degrees of freedom per node and forces per element at
// most), has its values there: only the heading, with 1 for "in the tables".
void ResultBlock(std::string& t, int k, const model::CaseResults& r, bool inTables) {
    const model::CaseResult& c = r.cases[k - 1];
    PutLine(t, cp866(" Результаты нагружения  Вырождены  В таблицах"));
    PutInt(t, k, 6);
    PutInt(t, c.singular ? 1 : 0, 8);
    PutInt(t, inTables ? 1 : 0, 8);
    EndLine(t);
    if (inTables) return;
    t.reserve(static_cast<size_t>(r.nodeCount) * 12 * r.dofPerNode +
              static_cast<size_t>(r.elementCount) * 12 * r.forcesPerElement + 4096);
    PutLine(t, cp866(" Перемещения узлов"));
    const int dof = r.dofPerNode;
    for (size_t n = 0; n < static_cast<size_t>(r.nodeCount); ++n) {
        for (int d = 0; d < dof; ++d)
            PutValue(t, static_cast<float>(c.displacements[n * dof + d]), d == 0);
        EndLine(t);
    }
    PutLine(t, cp866(" Реакции опор"));
    for (int s = 0; s < r.supportCount; ++s) {
        PutValue(t, static_cast<float>(c.reactions[s]), true);
        EndLine(t);
    }
    PutLine(t, cp866(" Усилия в элементах"));
    const int width = r.forcesPerElement;
    for (size_t e = 0; e < static_cast<size_t>(r.elementCount); ++e) {
        for (int f = 0; f < width; ++f)
            PutValue(t, static_cast<float>(c.forces[e * width + f]), f == 0);
        EndLine(t);
    }
}

bool RecordsHoldEveryValue(const model::CaseResults& r) {
    return r.dofPerNode <= 3 && r.forcesPerElement <= 3;
}

bool InTables(const model::LoadCaseTable& table, const model::CaseResults& r, int k) {
    return table.shown.kind == model::ShownKind::Case && table.shown.number == k &&
           RecordsHoldEveryValue(r);
}

// The sections in blocks: the head, a block per case's loads, the
// combinations with the results' head, a block per case's results.
void MakeBlock(int i, std::string& t) {
    const model::LoadCaseTable& table = model::Scheme.LoadCases;
    const int cases = static_cast<int>(table.cases.size());
    const model::CaseResults* r = model::SchemeCaseResults();
    if (i == 0) {
        PutLine(t, cp866(" Нагружения  Текущее  Сочетания  Показаны"));
        PutInt(t, cases, 6);
        PutInt(t, table.current, 8);
        PutInt(t, static_cast<long>(table.combinations.size()), 8);
        PutInt(t, ShownCode(table.shown.kind), 8);
        PutInt(t, table.shown.number, 4);
        EndLine(t);
    } else if (i <= cases) {
        // The current case's lists are empty: its loads are in the records.
        CaseBlock(t, i, table.cases[i - 1]);
    } else if (i == cases + 1) {
        for (size_t j = 0; j < table.combinations.size(); ++j)
            CombinationBlock(t, static_cast<int>(j) + 1, table.combinations[j]);
        PutLine(t, cp866(" Результаты  Усилий в элементе  Элементов без усилий"));
        PutInt(t, r ? cases : 0, 6);
        PutInt(t, r ? r->forcesPerElement : 1, 8);
        PutInt(t, r ? static_cast<long>(std::count(r->computed.begin(), r->computed.end(), 0)) : 0,
               8);
        EndLine(t);
        for (size_t e = 0; r && e < r->computed.size(); ++e) {
            if (r->computed[e]) continue;
            PutInt(t, static_cast<long>(e) + 1, 6);
            EndLine(t);
        }
    } else if (r) {
        int k = i - cases - 1;
        ResultBlock(t, k, *r, InTables(table, *r, k));
    }
}

}  // namespace

// A megabyte at a time: the system takes much larger writes far more
// slowly (a block of tens of megabytes at a tenth of the speed).
static bool WriteInPieces(std::FILE* file, const std::string& text) {
    constexpr size_t kPiece = size_t{1} << 20;
    for (size_t at = 0; at < text.size(); at += kPiece) {
        size_t count = std::min(kPiece, text.size() - at);
        if (std::fwrite(text.data() + at, 1, count, file) != count) return false;
    }
    return true;
}

void StartCaseSections(CaseSectionsText& text) {
    const int cases = static_cast<int>(model::Scheme.LoadCases.cases.size());
    const int count = 2 + 2 * cases;
    text.blocks.resize(static_cast<size_t>(count));
    text.made.assign(static_cast<size_t>(count), 0);
    text.next = 0;
    text.started = true;
    const int threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 6u));
    for (int t = 0; t < std::min(threads, count); ++t)
        text.workers.emplace_back([&text, count] {
            for (;;) {
                int i;
                {
                    std::lock_guard<std::mutex> hold(text.lock);
                    if (text.next >= count) return;
                    i = text.next++;
                }
                std::string block;
                MakeBlock(i, block);
                std::lock_guard<std::mutex> hold(text.lock);
                text.blocks[i] = std::move(block);
                text.made[i] = 1;
                text.changed.notify_all();
            }
        });
}

void EndCaseSections(CaseSectionsText& text) {
    for (std::thread& w : text.workers) w.join();
    text.workers.clear();
    text.started = false;
}

bool WriteCaseSections(std::FILE* file, CaseSectionsText& text) {
    if (!text.started) StartCaseSections(text);
    bool ok = true;
    for (size_t i = 0; i < text.blocks.size() && ok; ++i) {
        std::string block;
        {
            std::unique_lock<std::mutex> hold(text.lock);
            text.changed.wait(hold, [&] { return text.made[i] != 0; });
            block = std::move(text.blocks[i]);
        }
        ok = WriteInPieces(file, block);
    }
    EndCaseSections(text);
    return ok;
}

// ---------------------------------------------------------------------------
// Reading

namespace {

using base::TextReader;

// A header line, then the numbers of a heading line (the rest skipped).
void ReadHeading(TextReader& r, int* values, int count) {
    ReadLine(r, nullptr);
    for (int i = 0; i < count && !r.failed; ++i) ReadInt(r, values[i]);
    SkipLine(r);
}

// A number that must be the expected one: the sections stand in order.
void Expect(TextReader& r, int value, int expected) {
    if (!r.failed && value != expected) FailValue(r, "неверный номер в разделе нагружений");
}

// A count within 0..limit.
void CheckCount(TextReader& r, int value, int limit, const char* what) {
    if (!r.failed && (value < 0 || value > limit)) FailValue(r, what);
}

// The next value of the current line: a line that ends before it is a
// fault of that line, the text's end an early end.
bool LineValue(TextReader& r, float& value) {
    std::string_view token;
    if (r.failed) return false;
    if (!NextTokenOnLine(r, token))
        return AtEnd(r) ? FailEnd(r) : Fail(r, r.line, "в строке не хватает значений");
    return base::ParseFloat(token, value) || FailValue(r, "неверное число");
}

void ReadCase(TextReader& r, const FileCounts& counts, int k, model::LoadCase& c, bool current) {
    int head[3] = {0, 0, 0};
    ReadHeading(r, head, 3);
    Expect(r, head[0], k);
    CheckCount(r, head[1], counts.nodes, "недопустимое количество");
    CheckCount(r, head[2], counts.supports, "недопустимое количество");
    if (!r.failed && current && (head[1] > 0 || head[2] > 0))
        FailValue(r, "нагрузки текущего нагружения стоят в таблице узлов");
    if (!r.failed) ReadLine(r, &c.title);
    if (c.title.size() > model::kMaxCaseTitle) c.title.resize(model::kMaxCaseTitle);
    ReadLine(r, nullptr);
    for (int i = 0; i < head[1] && !r.failed; ++i) {
        model::NodeLoad load;
        ReadInt(r, load.node);
        InRange(r, load.node, 1, counts.nodes, "номер узла вне диапазона");
        for (float& p : load.P) LineValue(r, p);
        SkipLine(r);
        c.nodeLoads.push_back(load);
    }
    ReadLine(r, nullptr);
    for (int i = 0; i < head[2] && !r.failed; ++i) {
        model::ImposedDisplacement d;
        ReadInt(r, d.support);
        InRange(r, d.support, 1, counts.supports, "номер опоры вне диапазона");
        LineValue(r, d.value);
        SkipLine(r);
        c.displacements.push_back(d);
    }
}

// The name of a combination is read whole and stripped of blanks at its
// ends; it must be one the table can hold.
const char* NameProblem(const std::string& name, const std::vector<model::Combination>& before) {
    if (name.empty()) return "пустое имя сочетания";
    if (name.size() > model::kMaxCaseTitle) return "имя сочетания длиннее 40 знаков";
    if (name.find_first_of(",\"") != std::string::npos)
        return "запятая или кавычка в имени сочетания";
    int number = 0;
    if (base::ParseInt(name, number)) return "имя сочетания - число";
    for (const model::Combination& c : before)
        if (c.name == name) return "сочетание с этим именем уже есть";
    return nullptr;
}

void ReadCombination(TextReader& r, int j, int cases, std::vector<model::Combination>& list) {
    int head[2] = {0, 0};
    ReadHeading(r, head, 2);
    Expect(r, head[0], j);
    CheckCount(r, head[1], cases, "недопустимое количество");
    model::Combination c;
    std::string line;
    if (!r.failed) ReadLine(r, &line);
    c.name = std::string(base::TrimBlanks(line));
    if (!r.failed)
        if (const char* problem = NameProblem(c.name, list)) FailValue(r, problem);
    ReadLine(r, nullptr);
    for (int i = 0; i < head[1] && !r.failed; ++i) {
        model::CombinationTerm term;
        ReadInt(r, term.loadCase);
        InRange(r, term.loadCase, 1, cases, "сочетание ссылается на несуществующее нагружение");
        std::string_view token;
        if (!r.failed && NextTokenOnLine(r, token) && !base::ParseDouble(token, term.factor))
            FailValue(r, "коэффициент сочетания не число");
        else if (!r.failed && token.empty())
            FailValue(r, "нет коэффициента сочетания");
        for (const model::CombinationTerm& t : c.terms)
            if (!r.failed && t.loadCase == term.loadCase)
                FailValue(r, "нагружение в сочетании дважды");
        SkipLine(r);
        c.terms.push_back(term);
    }
    list.push_back(std::move(c));
}

// count values of one line, then the next line.
void ReadValues(TextReader& r, double* out, int count) {
    for (int i = 0; i < count && !r.failed; ++i) {
        float v = 0;
        LineValue(r, v);
        out[i] = v;
    }
    SkipLine(r);
}

// One case's results: a line per node, support and element.
// The results of the case the records show, from the file's tables.
void ResultsFromTables(const FileCounts& counts, const model::CaseResults& results,
                       model::CaseResult& c) {
    const int dof = results.dofPerNode, width = results.forcesPerElement;
    for (size_t n = 0; n < (*counts.nodeRecords).size(); ++n) {
        const model::NodeRecord& node = (*counts.nodeRecords)[n];
        const float u[3] = {node.UX, node.UY, node.UZ};
        for (int d = 0; d < dof; ++d) c.displacements[n * dof + d] = u[d];
    }
    for (size_t s = 0; s < (*counts.supportRecords).size(); ++s)
        c.reactions[s] = (*counts.supportRecords)[s].reaction;
    for (size_t e = 0; e < (*counts.elementRecords).size(); ++e) {
        if (!results.computed[e]) continue;
        const model::ElementRecord& el = (*counts.elementRecords)[e];
        const float f[3] = {el.N, el.QX, el.MX};
        for (int k = 0; k < width; ++k) c.forces[e * width + k] = f[k];
    }
}

void ReadCaseResult(TextReader& r, int k, const FileCounts& counts,
                    const model::LoadCaseTable& table, const model::CaseResults& results,
                    model::CaseResult& c) {
    int head[3] = {0, 0, 0};
    ReadHeading(r, head, 3);
    Expect(r, head[0], k);
    if (!r.failed) InRange(r, head[1], 0, 1, "недопустимое значение");
    if (!r.failed)
        InRange(r, head[2], 0, InTables(table, results, k) ? 1 : 0, "недопустимое значение");
    c.singular = head[1] == 1;
    const int dof = results.dofPerNode, width = results.forcesPerElement;
    c.displacements.assign(static_cast<size_t>(results.nodeCount) * dof, 0.0);
    c.reactions.assign(static_cast<size_t>(results.supportCount), 0.0);
    c.forces.assign(static_cast<size_t>(results.elementCount) * width, 0.0);
    if (!r.failed && head[2] == 1) {
        ResultsFromTables(counts, results, c);
        return;
    }
    ReadLine(r, nullptr);
    for (size_t n = 0; n < static_cast<size_t>(results.nodeCount) && !r.failed; ++n)
        ReadValues(r, &c.displacements[n * dof], dof);
    ReadLine(r, nullptr);
    for (int s = 0; s < results.supportCount && !r.failed; ++s) ReadValues(r, &c.reactions[s], 1);
    ReadLine(r, nullptr);
    for (size_t e = 0; e < static_cast<size_t>(results.elementCount) && !r.failed; ++e) {
        ReadValues(r, &c.forces[e * width], width);
        if (!results.computed[e])
            for (int f = 0; f < width && !r.failed; ++f)
                if (c.forces[e * width + f] != 0) FailValue(r, "усилия элемента без усилий");
    }
}

// ---- Blocks on several threads
// A case's loads and a case's results are blocks of lines whose count the
// block's heading gives. The blocks of a file are found one after another
// by their headings, each passed over by its count of lines, and are then
// read at the same time, each by a reader of its own over its own lines
// (which numbers them as the file does), with the functions that read them
// in turn. A block read so must end where its count said; any fault, and
// the sections are read again in turn (ReadCaseSections), so that the
// fault reported is the one the reader in turn meets, with its line.

// Reads blocks k = 1..count by read(reader, k); linesAfter(head) gives the
// lines that follow a block's heading from its three numbers (-1 for
// numbers that cannot be). False when any block failed.
template <typename LinesAfter, typename ReadBlock>
bool ReadBlocksInParts(TextReader& r, int count, LinesAfter linesAfter, ReadBlock read) {
    struct Block {
        size_t begin = 0, end = 0;
        int line = 0;
    };
    std::vector<Block> blocks(static_cast<size_t>(std::max(count, 0)));
    for (Block& b : blocks) {
        b.begin = r.pos;
        b.line = r.line;
        int head[3] = {0, 0, 0};
        ReadHeading(r, head, 3);
        const int64_t lines = linesAfter(head);
        if (r.failed || lines < 0) return false;
        for (int64_t i = 0; i < lines && !AtEnd(r); ++i) SkipLine(r);
        b.end = r.pos;
    }
    std::vector<char> whole(blocks.size(), 0);
    const std::string_view text(r.text);
    base::RunParts(count, [&](int p) {
        const Block& b = blocks[p];
        TextReader block;
        StartReader(block, text.substr(b.begin, b.end - b.begin), b.line);
        read(block, p + 1);
        whole[p] = !block.failed && AtEnd(block);
    });
    return std::all_of(whole.begin(), whole.end(), [](char ok) { return ok != 0; });
}

void ReadResults(TextReader& r, const FileCounts& counts, model::LoadCaseTable& table,
                 bool inParts) {
    int head[3] = {0, 0, 0};
    ReadHeading(r, head, 3);
    const int cases = static_cast<int>(table.cases.size());
    if (!r.failed && head[0] != 0 && head[0] != cases) FailValue(r, "недопустимое количество");
    if (!r.failed && head[1] != 1 && head[1] != 3 && head[1] != 6)
        FailValue(r, "недопустимое значение");
    CheckCount(r, head[2], counts.elements, "недопустимое количество");
    if (!r.failed && head[0] == 0 && head[2] != 0) FailValue(r, "недопустимое количество");
    if (r.failed || head[0] == 0) return;
    auto results = std::make_shared<model::CaseResults>();
    results->dofPerNode = counts.dimension;
    results->nodeCount = counts.nodes;
    results->elementCount = counts.elements;
    results->supportCount = counts.supports;
    results->forcesPerElement = head[1];
    results->computed.assign(static_cast<size_t>(counts.elements), 1);
    int previous = 0;
    for (int i = 0; i < head[2] && !r.failed; ++i) {
        int e = 0;
        ReadInt(r, e);
        if (!r.failed && (e <= previous || e > counts.elements))
            FailValue(r, "номер элемента вне диапазона");
        SkipLine(r);
        if (r.failed) break;
        results->computed[e - 1] = 0;
        previous = e;
    }
    results->cases.resize(static_cast<size_t>(cases));
    auto read = [&](TextReader& reader, int k) {
        ReadCaseResult(reader, k, counts, table, *results, results->cases[k - 1]);
    };
    if (inParts) {
        // After the heading: nothing for the case the tables hold, else a
        // heading and a line for every node, support and element in turn.
        auto lines = [&](const int* head) -> int64_t {
            if (head[2] == 1) return 0;
            if (head[2] != 0) return -1;
            return 3 + int64_t{counts.nodes} + counts.supports + counts.elements;
        };
        if (!ReadBlocksInParts(r, cases, lines, read)) r.failed = true;
    } else {
        for (int k = 1; k <= cases && !r.failed; ++k) read(r, k);
    }
    if (!r.failed) table.results = std::move(results);
}

model::ShownKind ShownKindOf(int code) {
    static const model::ShownKind kinds[4] = {model::ShownKind::Case, model::ShownKind::Combination,
                                              model::ShownKind::EnvelopeMax,
                                              model::ShownKind::EnvelopeMin};
    return kinds[std::clamp(code, 0, 3)];
}

void CheckShown(TextReader& r, int line, int code, int number, const model::LoadCaseTable& table) {
    if (r.failed) return;
    const int cases = static_cast<int>(table.cases.size());
    const int combinations = static_cast<int>(table.combinations.size());
    bool fits = (code == 0 && number >= 1 && number <= cases) ||
                (code == 1 && number >= 1 && number <= combinations) ||
                ((code == 2 || code == 3) && (number == 0 || (number == 1 && combinations > 0)));
    if (!fits) Fail(r, line, "недопустимое значение");
}

}  // namespace

namespace {

void ReadSections(TextReader& r, const FileCounts& counts, model::LoadCaseTable& table,
                  bool inParts) {
    SkipLine(r);  // the rest of the display settings' line
    int head[5] = {0, 0, 0, 0, 0};
    ReadHeading(r, head, 5);
    const int headLine = r.tokenLine;
    if (!r.failed && (head[0] < 1 || head[0] > model::kMaxLoadCases))
        FailValue(
            r, head[0] > model::kMaxLoadCases ? "более 99 нагружений" : "недопустимое количество");
    if (!r.failed) InRange(r, head[1], 1, head[0], "недопустимое значение");
    if (!r.failed && (head[2] < 0 || head[2] > model::kMaxCombinations))
        FailValue(r, head[2] > model::kMaxCombinations ? "более 99 сочетаний"
                                                       : "недопустимое количество");
    if (!r.failed) InRange(r, head[3], 0, 3, "недопустимое значение");
    if (r.failed) return;
    table = model::LoadCaseTable{};
    table.cases.assign(static_cast<size_t>(head[0]), model::LoadCase{});
    table.current = head[1];
    auto read = [&](TextReader& reader, int k) {
        ReadCase(reader, counts, k, table.cases[k - 1], k == head[1]);
    };
    if (inParts) {
        // After the heading: the title, a heading, a line per loaded node,
        // a heading, a line per imposed displacement.
        auto lines = [&](const int* caseHead) -> int64_t {
            if (caseHead[1] < 0 || caseHead[1] > counts.nodes || caseHead[2] < 0 ||
                caseHead[2] > counts.supports)
                return -1;
            return 3 + int64_t{caseHead[1]} + caseHead[2];
        };
        if (!ReadBlocksInParts(r, head[0], lines, read)) r.failed = true;
    } else {
        for (int k = 1; k <= head[0] && !r.failed; ++k) read(r, k);
    }
    for (int j = 1; j <= head[2] && !r.failed; ++j)
        ReadCombination(r, j, head[0], table.combinations);
    CheckShown(r, headLine, head[3], head[4], table);
    table.shown = model::ResultSelection{ShownKindOf(head[3]), head[4]};
    ReadResults(r, counts, table, inParts);
}

}  // namespace

void ReadCaseSections(TextReader& r, const FileCounts& counts, model::LoadCaseTable& table) {
    if (r.failed) return;
    const size_t pos = r.pos;
    const int line = r.line, tokenLine = r.tokenLine;
    ReadSections(r, counts, table, true);
    if (!r.failed) return;
    // Again in turn, for the fault and its line.
    r.pos = pos;
    r.line = line;
    r.tokenLine = tokenLine;
    r.failed = false;
    r.errorLine = 0;
    r.what.clear();
    ReadSections(r, counts, table, false);
}

// ---------------------------------------------------------------------------
// Taking over

namespace {

void Shift(model::LoadCase& c, int oldNodes, int oldSupports) {
    for (model::NodeLoad& load : c.nodeLoads) load.node += oldNodes;
    for (model::ImposedDisplacement& d : c.displacements) d.support += oldSupports;
}

bool AddCombinations(const std::vector<model::Combination>& from, int caseShift, CasePlan& plan) {
    for (model::Combination c : from) {
        for (const model::Combination& there : plan.table.combinations) {
            if (there.name != c.name) continue;
            plan.problem = "сочетание с этим именем уже есть: ";
            plan.problemName = c.name;
            return false;
        }
        if (plan.table.combinations.size() >= static_cast<size_t>(model::kMaxCombinations)) {
            plan.problem = "более 99 сочетаний";
            return false;
        }
        for (model::CombinationTerm& term : c.terms) term.loadCase += caseShift;
        plan.table.combinations.push_back(std::move(c));
    }
    return true;
}

}  // namespace

bool PlanCaseTakeOver(const model::LoadCaseTable& file, bool loading, int oldNodes, int oldSupports,
                      base::LargeVector<model::NodeRecord>& fileNodes,
                      std::vector<model::SupportRecord>& fileSupports, CasePlan& plan) {
    const model::LoadCaseTable& scheme = model::Scheme.LoadCases;
    if (loading) {
        plan.table = file;
        return true;
    }
    plan.table = scheme;
    plan.table.results.reset();
    plan.table.shown = model::ResultSelection{model::ShownKind::Case, scheme.current};
    const int schemeCases = static_cast<int>(scheme.cases.size());
    const int fileCases = static_cast<int>(file.cases.size());
    if (schemeCases == 1 && fileCases == 1) return AddCombinations(file.combinations, 0, plan);
    if (schemeCases + fileCases > model::kMaxLoadCases) {
        plan.problem = "более 99 нагружений";
        return false;
    }
    // The file's records' loads are its current case's: they go to its list.
    for (int k = 1; k <= fileCases; ++k) {
        model::LoadCase c = file.cases[k - 1];
        if (k == file.current) {
            c.nodeLoads.clear();
            c.displacements.clear();
            for (size_t i = 0; i < fileNodes.size(); ++i) {
                model::NodeRecord& n = fileNodes[i];
                model::NodeLoad load{static_cast<int32_t>(i) + 1, {n.PX, n.PY, n.PZ}};
                if (load.P[0] != 0 || load.P[1] != 0 || load.P[2] != 0) c.nodeLoads.push_back(load);
                n.PX = n.PY = n.PZ = 0;
            }
            for (size_t i = 0; i < fileSupports.size(); ++i) {
                model::SupportRecord& s = fileSupports[i];
                if (s.displacement != 0)
                    c.displacements.push_back({static_cast<int32_t>(i) + 1, s.displacement});
                s.displacement = 0;
            }
        }
        Shift(c, oldNodes, oldSupports);
        plan.table.cases.push_back(std::move(c));
    }
    return AddCombinations(file.combinations, schemeCases, plan);
}

}  // namespace files
