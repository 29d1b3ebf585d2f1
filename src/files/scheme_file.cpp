#include "files/scheme_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <future>
#include <string_view>
#include <vector>

#include <sys/stat.h>

#include "base/numbers.h"
#include "base/parallel.h"
#include "base/parse.h"
#include "base/report.h"
#include "base/text.h"
#include "base/text_reader.h"
#include "files/case_sections.h"
#include "model/load_cases.h"
#include "model/scheme.h"

namespace files {

using model::Scheme;

// ---------------------------------------------------------------------------
// Writing

namespace {

// Beyond this many decimals a value is written with an exponent.
constexpr int kMostDecimals = 20;

// Whether a field of the file reads back as value.
bool ReadsBack(const std::string& field, float value) {
    size_t start = field.find_first_not_of(' ');
    float back = 0;
    return start != std::string::npos &&
           base::ParseFloat(std::string_view(field).substr(start), back) && back == value;
}

}  // namespace

std::string ExactField(float value, int width, int decimals) {
    std::string field = base::FormatFixed(value, width, decimals);
    if (!std::isfinite(value) || ReadsBack(field, value)) return field;
    // The shortest fixed form that reads back says how many decimals are
    // needed; more never hurt, should the reading round differently.
    char text[128];
    auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr;
    std::string_view shortest(text, static_cast<size_t>(end - text));
    size_t point = shortest.find('.');
    int needed =
        point == std::string_view::npos ? 0 : static_cast<int>(shortest.size() - point - 1);
    for (int d = std::max(decimals + 1, needed); d <= kMostDecimals; ++d) {
        field = base::FormatFixed(value, width, d);
        if (ReadsBack(field, value)) return field;
    }
    end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific).ptr;
    field.assign(text, end);
    if (static_cast<int>(field.size()) < width) field.insert(0, width - field.size(), ' ');
    return field;
}

namespace {

// The file's text is formatted straight into one large buffer with
// std::to_chars (no stream or printf machinery, no string per field) and
// handed to the file a megabyte at a time. std::to_chars with a precision
// gives the digits printf's "%.*f" gives, so the layout and every value
// stay as they were; a value whose fixed form does not read back takes
// ExactField's way.
struct Output {
    std::FILE* file = nullptr;
    std::string text;
    bool failed = false;
};

void Flush(Output& out) {
    if (out.text.empty() || out.failed) return;
    if (std::fwrite(out.text.data(), 1, out.text.size(), out.file) != out.text.size())
        out.failed = true;
    out.text.clear();
}

void EndLine(Output& out) {
    out.text += "\r\n";
    if (out.text.size() > (1 << 20)) Flush(out);
}

void PutLine(Output& out, const std::string& line) {
    out.text += line;
    EndLine(out);
}

// text right-aligned in width (wider text widens the field).
void PutField(std::string& out, const char* text, size_t length, int width) {
    if (static_cast<int>(length) < width) out.append(width - length, ' ');
    out.append(text, length);
}

void PutInt(std::string& out, long value, int width) {
    char text[24];
    char* end = std::to_chars(text, text + sizeof text, value).ptr;
    PutField(out, text, static_cast<size_t>(end - text), width);
}

constexpr double kPowersOfTen[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};

// The fixed form of value with up to six decimals as std::to_chars gives
// it (the exact binary value rounded half to even), for |value| below 2^30,
// in integers: value is m 2^e, so value 10^d rounded is m 10^d shifted by e.
// back is the double the text reads back as (an integer below 2^53 over a
// power of ten is rounded once, as the reading rounds). False beyond that
// range.
bool IntegerFixed(float value, int decimals, char* text, size_t& length, double& back) {
    if (decimals < 0 || decimals > 6) return false;
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    const int biased = static_cast<int>((bits >> 23) & 0xff);
    uint64_t m = bits & 0x7fffff;
    const int e = biased == 0 ? -149 : biased - 150;
    if (biased != 0) m |= 0x800000;
    if (biased == 0xff || e > 6) return false;
    const uint64_t n = m * static_cast<uint64_t>(kPowersOfTen[decimals]);  // below 2^44
    uint64_t q = 0;
    if (e >= 0) {
        q = n << e;
    } else if (-e < 64) {
        const int s = -e;
        q = n >> s;
        const uint64_t rest = n & ((uint64_t{1} << s) - 1), half = uint64_t{1} << (s - 1);
        if (rest > half || (rest == half && (q & 1))) ++q;
    }
    char digits[24];
    const int count =
        static_cast<int>(std::to_chars(digits, digits + sizeof digits, q).ptr - digits);
    char* at = text;
    if (bits >> 31) *at++ = '-';
    const int whole = count - decimals;
    if (decimals == 0) {
        at = std::copy(digits, digits + count, at);
    } else if (whole <= 0) {
        *at++ = '0';
        *at++ = '.';
        at = std::fill_n(at, -whole, '0');
        at = std::copy(digits, digits + count, at);
    } else {
        at = std::copy(digits, digits + whole, at);
        *at++ = '.';
        at = std::copy(digits + whole, digits + count, at);
    }
    length = static_cast<size_t>(at - text);
    back = static_cast<double>(q) / kPowersOfTen[decimals];
    if (bits >> 31) back = -back;
    return true;
}

// As ExactField, the usual case without building strings.
void PutFix(std::string& out, float value, int width, int decimals) {
    char text[80];
    size_t length = 0;
    double back = 0;
    if (IntegerFixed(value, decimals, text, length, back)) {
        if (static_cast<float>(back) == value) {
            PutField(out, text, length, width);
            return;
        }
    } else if (std::isfinite(value)) {
        auto [end, ec] = std::to_chars(text, text + sizeof text, static_cast<double>(value),
                                       std::chars_format::fixed, decimals);
        double read = 0;
        if (ec == std::errc() && std::from_chars(text, end, read).ptr == end &&
            std::fabs(read) <= FLT_MAX && static_cast<float>(read) == value) {
            PutField(out, text, static_cast<size_t>(end - text), width);
            return;
        }
    }
    out += ExactField(value, width, decimals);
}

// A blank and then the field.
void SpInt(std::string& out, long value, int width) {
    out += ' ';
    PutInt(out, value, width);
}
void SpFix(std::string& out, float value, int width, int decimals) {
    out += ' ';
    PutFix(out, value, width, decimals);
}

// A field written straight after another value: when the number fills or
// overflows its width it would run into the value before it and the file
// could not be read back, so it gets one blank of its own then.
void ApartInt(std::string& out, long value, int width) {
    size_t at = out.size();
    PutInt(out, value, width);
    if (out.size() == at || out[at] != ' ') out.insert(out.begin() + at, ' ');
}
void ApartFix(std::string& out, float value, int width, int decimals) {
    size_t at = out.size();
    PutFix(out, value, width, decimals);
    if (out.size() == at || out[at] != ' ') out.insert(out.begin() + at, ' ');
}

// Title, version, the counts line.
void WriteHead(Output& out, const std::string& title, int materialCount, int sectionCount) {
    // A line break inside the title would split the file's first line.
    std::string titleLine = title;
    for (char& c : titleLine)
        if (c == '\r' || c == '\n') c = ' ';
    PutLine(out, titleLine);
    PutInt(out.text, model::UsesLoadCases() ? 4 : 3, 6);
    EndLine(out);
    PutLine(out, base::cp866(" Размерность Узлов Элементов Опор Материалов   Тип пластин"));
    std::string& t = out.text;
    PutInt(t, Scheme.FrameFlag, 0);
    for (int value : {Scheme.DofPerNode, Scheme.NodeCount, Scheme.ElementCount, Scheme.SupportCount,
                      materialCount, sectionCount, Scheme.PlateMode})
        ApartInt(t, value, 8);
    EndLine(out);
}

// The large sections are formatted in parts on several threads and
// written in order as the parts are done (base::MakeTextsInOrder). A part
// formats the lines of records [first, last) of its section; the records
// were read from the store in one pass before.
constexpr int64_t kLinesPerPart = 16384;

template <typename FormatLines>
void WriteInParts(Output& out, int count, FormatLines formatLines) {
    Flush(out);
    if (out.failed) return;
    base::MakeTextsInOrder(
        count, base::PartSize(kLinesPerPart),
        [&](std::string& text, int64_t first, int64_t last) {
            formatLines(text, static_cast<int>(first), static_cast<int>(last));
        },
        [&](std::string& text) {
            out.text.swap(text);
            Flush(out);
            out.text.swap(text);
        });
}

// Coordinates and loads, then displacements; the scheme-wide moments and
// rotations on every line. nodes[i] is node i + 1.
void WriteNodes(Output& out, const base::LargeVector<model::NodeRecord>& nodes) {
    PutLine(out,
            base::cp866(
                " Узел    X      Y      Z       PX       PY       PZ       MX       MY       MZ"));
    const int count = static_cast<int>(nodes.size());
    // The scheme-wide values end every line alike: formatted once.
    std::string moments;
    for (float m : Scheme.MomentLoad) SpFix(moments, m, 8, 1);
    moments += "\r\n";
    WriteInParts(out, count, [&](std::string& t, int first, int last) {
        for (int i = first; i < last; ++i) {
            const model::NodeRecord& n = nodes[i];
            PutInt(t, i + 1, 4);
            SpFix(t, n.X, 7, 1);
            SpFix(t, n.Y, 7, 1);
            SpFix(t, n.Z, 7, 1);
            SpFix(t, n.PX, 8, 1);
            SpFix(t, n.PY, 8, 1);
            SpFix(t, n.PZ, 8, 1);
            t += moments;
        }
    });
    PutLine(out,
            base::cp866(" Узел    UX       UY       UZ       AX       AY       AZ    M0     MM"));
    // A plane truss has no UZ (older analyses left the load PZ there).
    const bool planeTruss = model::CurrentSchemeKind() == model::SchemeKind::PlaneTruss;
    std::string rotations;
    SpFix(rotations, Scheme.Rotation[0], 8, 4);
    SpFix(rotations, Scheme.Rotation[1], 8, 4);
    SpFix(rotations, Scheme.Rotation[2], 8, 5);
    WriteInParts(out, count, [&](std::string& t, int first, int last) {
        for (int i = first; i < last; ++i) {
            const model::NodeRecord& n = nodes[i];
            PutInt(t, i + 1, 4);
            SpFix(t, n.UX, 8, 4);
            SpFix(t, n.UY, 8, 4);
            SpFix(t, planeTruss ? 0.0f : n.UZ, 8, 5);
            t += rotations;
            ApartFix(t, n.M0, 8, 3);
            SpFix(t, n.MM, 8, 3);
            t += "\r\n";
        }
    });
}

// The three element sections: types and nodes, section values, forces.
// elements[i] is element i + 1 as fetched.
void WriteElements(Output& out, const model::ElementTable& elements) {
    const int count = static_cast<int>(elements.size());
    PutLine(out,
            base::cp866(" Элемент  Тип           Узлы           Тип сечения   Материал   Цвет"));
    WriteInParts(out, count, [&](std::string& t, int first, int last) {
        for (int i = first; i < last; ++i) {
            const model::ElementRecord& e = elements[i];
            PutInt(t, i + 1, 4);
            SpInt(t, e.type, 3);
            SpInt(t, e.nodeCount, 2);
            for (int slot = 0; slot < 4; ++slot) SpInt(t, e.nodes[slot], 4);
            SpInt(t, e.aux, 3);
            SpInt(t, e.sectionType, 3);
            SpInt(t, e.material, 3);
            SpInt(t, e.colour, 3);
            t += "\r\n";
        }
    });
    PutLine(out, base::cp866(" Элемент    F          Jx       Jy       Jk"));
    WriteInParts(out, count, [&](std::string& t, int first, int last) {
        for (int i = first; i < last; ++i) {
            const model::ElementRecord& e = elements[i];
            PutInt(t, i + 1, 6);
            for (float v : {e.F, e.Jx, e.Jy, e.Jk}) SpFix(t, v, 9, 2);
            t += "\r\n";
        }
    });
    PutLine(out, base::cp866(" Элемент  N        QX       QY        MX         MY        MK"));
    WriteInParts(out, count, [&](std::string& t, int first, int last) {
        for (int i = first; i < last; ++i) {
            const model::ElementRecord& e = elements[i];
            PutInt(t, i + 1, 6);
            for (float v : {e.N, e.QX, e.QY, e.MX, e.MY, e.MK}) SpFix(t, v, 10, 2);
            t += "\r\n";
        }
    });
}

void WriteSectionTypes(Output& out, int sectionCount) {
    PutLine(out, base::cp866(" Типы сечений"));
    std::string& t = out.text;
    for (int k = 1; k <= sectionCount; ++k) {
        const model::SectionTypeEntry& s = Scheme.SectionTypes[k];
        PutInt(t, k, 2);
        SpInt(t, s.shapeKind, 3);
        SpInt(t, s.material, 3);
        for (float d : s.d) SpFix(t, d, 6, 2);
        SpFix(t, s.F, 6, 2);
        SpFix(t, s.Jx, 9, 2);
        SpFix(t, s.Jy, 9, 2);
        SpFix(t, s.Jk, 9, 2);
        t += ' ';
        t += s.name;
        EndLine(out);
    }
}

void WriteSupports(Output& out, const std::vector<model::SupportRecord>& supports) {
    PutLine(out, base::cp866(" Опора  Узел  Направление  Смещение  Реакция "));
    WriteInParts(out, static_cast<int>(supports.size()), [&](std::string& t, int first, int last) {
        for (int i = first; i < last; ++i) {
            const model::SupportRecord& s = supports[i];
            PutInt(t, i + 1, 6);
            ApartInt(t, s.node, 6);
            ApartInt(t, s.direction, 6);
            SpFix(t, s.displacement, 11, 2);
            SpFix(t, s.reaction, 12, 2);
            t += "\r\n";
        }
    });
}

// Materials, the closing rule and the display settings.
void WriteTail(Output& out, int materialCount) {
    PutLine(out, base::cp866(" Материал  Модуль упругости "));
    std::string& t = out.text;
    for (int k = 1; k <= materialCount; ++k) {
        PutInt(t, k, 6);
        ApartFix(t, Scheme.Materials[k], 12, 2);
        EndLine(out);
    }
    PutLine(out, std::string(47, '='));
    const model::DisplaySettings& d = Scheme.Display;
    PutFix(t, d.stressLimit, 6, 3);
    for (float v : {d.diagramScale, d.forceScale, d.spare, d.displacementScale, d.supportSize})
        SpFix(t, v, 6, 3);
    EndLine(out);
}

}  // namespace

bool WriteSchemeFile(std::FILE* file, const std::string& title) {
    if (!file) return false;
    if (Scheme.MaterialCount <= 0) Scheme.MaterialCount = 1;
    // The tables cannot hold more; never index beyond them.
    int materialCount =
        Scheme.MaterialCount > model::kMaxMaterials ? model::kMaxMaterials : Scheme.MaterialCount;
    int sectionCount = Scheme.SectionTypeCount;
    if (sectionCount < 0) sectionCount = 0;
    if (sectionCount > model::kMaxSectionTypes) sectionCount = model::kMaxSectionTypes;

    // The records in one pass over each store. The nodes are written on a
    // thread of their own while this one reads the elements (the stores are
    // only ever read by this thread: their failures go to the message line).
    model::ClearStoreError();
    base::LargeVector<model::NodeRecord> nodes(static_cast<size_t>(std::max(Scheme.NodeCount, 0)));
    model::ElementTable elements(static_cast<size_t>(std::max(Scheme.ElementCount, 0)));
    std::vector<model::SupportRecord> supports(
        static_cast<size_t>(std::max(Scheme.SupportCount, 0)));
    if (!model::ReadNodes(1, static_cast<int>(nodes.size()), nodes.data()) ||
        !model::ReadSupports(1, static_cast<int>(supports.size()), supports.data()))
        return false;

    Output out;
    out.file = file;
    out.text.reserve((1 << 20) + 4096);
    // The load cases' sections are made while the tables are written.
    CaseSectionsText cases;
    if (model::UsesLoadCases()) StartCaseSections(cases);
    std::future<void> nodesWritten = std::async(std::launch::async, [&] {
        WriteHead(out, title, materialCount, sectionCount);
        WriteNodes(out, nodes);
    });
    bool elementsRead = model::ReadElements(1, static_cast<int>(elements.size()), elements.data());
    nodesWritten.get();
    if (!elementsRead) {
        EndCaseSections(cases);
        return false;
    }
    WriteElements(out, elements);
    WriteSectionTypes(out, sectionCount);
    WriteSupports(out, supports);
    WriteTail(out, materialCount);
    Flush(out);
    if (!out.failed && model::UsesLoadCases() && !WriteCaseSections(file, cases)) out.failed = true;
    EndCaseSections(cases);
    if (!out.failed && std::fflush(file) != 0) out.failed = true;
    if (std::ferror(file) || model::StoreFailed()) out.failed = true;
    return !out.failed;
}

// ---------------------------------------------------------------------------
// Reading

namespace {

// Records of any one kind a file may bring, together with those already in
// the scheme: equation numbers and matrix rows must stay within int.
constexpr int64_t kMaxRecords = INT_MAX / 8;

// The text is read token by token, Pascal fashion (base/text_reader.h): a
// number may be preceded by blanks and line ends; after a record's values
// the rest of its line is skipped. The first failure is kept with its line;
// later reads do nothing.
using base::TextReader;

// A count from the counts line: 0..limit.
int ReadCount(TextReader& r, int64_t limit) {
    int value = 0;
    if (ReadInt(r, value) && (value < 0 || value > limit)) FailValue(r, "недопустимое количество");
    return value;
}

// The running number that opens a record line: a number, not kept.
void SkipRunningNumber(TextReader& r) {
    int number = 0;
    ReadInt(r, number);
}

struct SectionRead {
    int shapeKind = 0, material = 0;
    float d[4] = {0, 0, 0, 0};
    float F = 0, Jx = 0, Jy = 0, Jk = 0;
    std::string text;  // the rest of the line after Jk
};

// Everything a file brings, read and checked before the scheme is touched.
struct FileScheme {
    std::string title;
    int version = 0;
    int frameFlag = 0, dimension = 0;
    int nodeCount = 0, elementCount = 0, supportCount = 0, materialCount = 0;
    int sectionCount = 0, plateMode = 0;
    base::LargeVector<model::NodeRecord> nodes;
    float moment[3] = {0, 0, 0};    // of the last node line
    float rotation[3] = {0, 0, 0};  // of the last node result line
    model::ElementTable elements;
    std::vector<SectionRead> sections;
    std::vector<model::SupportRecord> supports;
    std::vector<float> materials;
    model::DisplaySettings display;
    model::LoadCaseTable cases;  // version 4: its load cases (case_sections.h)
};

// Title, version and counts line. A version outside 0..3 is an error.
bool ReadHead(TextReader& r, FileScheme& f) {
    if (!ReadLine(r, &f.title) || !ReadInt(r, f.version)) return false;
    if (f.version < 0 || f.version > 4)
        return FailValue(r, ("неизвестная версия " + std::to_string(f.version)).c_str());
    SkipLine(r);
    ReadLine(r, nullptr);

    const int64_t oldNodes = Scheme.NodeCount, oldElements = Scheme.ElementCount,
                  oldSupports = Scheme.SupportCount;
    bool newLayout = f.version >= 2;
    if (newLayout && ReadInt(r, f.frameFlag) && f.frameFlag != 0 && f.frameFlag != 1)
        FailValue(r, "недопустимое значение");
    if (ReadInt(r, f.dimension) && f.dimension != 2 && f.dimension != 3 && f.dimension != 6)
        FailValue(r, "недопустимая размерность");
    f.nodeCount = ReadCount(r, kMaxRecords - oldNodes);
    f.elementCount = ReadCount(r, kMaxRecords - oldElements);
    f.supportCount = ReadCount(r, kMaxRecords - oldSupports);
    f.materialCount = ReadCount(r, model::kMaxMaterials);
    if (newLayout) f.sectionCount = ReadCount(r, model::kMaxSectionTypes);
    if (ReadInt(r, f.plateMode)) InRange(r, f.plateMode, 0, 2, "недопустимое значение");
    SkipLine(r);
    return !r.failed;
}

// A node reference of an element or support: 1..file node count; elements
// may carry a negative number (a frame hinge), checked by its magnitude.
int ReadNodeRef(TextReader& r, int nodeCount, bool signedRef) {
    int n = 0;
    if (!ReadInt(r, n)) return 0;
    int64_t magnitude = signedRef && n < 0 ? -static_cast<int64_t>(n) : n;
    if (magnitude < 1 || magnitude > nodeCount) FailValue(r, "номер узла вне диапазона");
    return n;
}

// One section: its heading line, then count record lines. Each record line
// opens with its running number (not kept); readFields(i) takes the values of
// record i and the rest of the line is skipped. After a failure nothing
// more is read.
template <typename ReadFields>
void ReadSection(TextReader& r, int count, ReadFields readFields) {
    ReadLine(r, nullptr);
    for (int i = 0; i < count && !r.failed; ++i) {
        SkipRunningNumber(r);
        readFields(i);
        SkipLine(r);
    }
}

// Room for count records of a section, as far as the text can hold them
// (a record line takes more than 16 characters): a count that the file
// cannot fill reserves nothing beyond it.
template <typename Records>
void Reserve(const TextReader& r, Records& records, int count) {
    records.reserve(std::min<size_t>(static_cast<size_t>(count), (r.text.size() - r.pos) / 16));
}

// The values of one record line after its running number, one function
// per section. Each writes only the fields its own section carries, so
// that the sections of one record can be read at the same time.
void ReadNodeFields(TextReader& r, const FileScheme& f, model::NodeRecord& n, float moment[3]) {
    ReadFloat(r, n.X);
    ReadFloat(r, n.Y);
    ReadFloat(r, n.Z);
    ReadFloat(r, n.PX);
    ReadFloat(r, n.PY);
    ReadFloat(r, n.PZ);
    if (f.version >= 2) {
        ReadFloats(r, moment, 3);
    } else {
        ReadFloat(r, n.UX);
        ReadFloat(r, n.UY);
        ReadFloat(r, n.UZ);
    }
}

void ReadNodeResultFields(TextReader& r, const FileScheme& f, model::NodeRecord& n,
                          float rotation[3]) {
    ReadFloat(r, n.UX);
    ReadFloat(r, n.UY);
    ReadFloat(r, n.UZ);
    ReadFloats(r, rotation, 3);
    if (f.version >= 3) {
        ReadFloat(r, n.M0);
        ReadFloat(r, n.MM);
    }
}

// Type, nodes and, by layout, the section and material (new) or the area,
// force and material (old).
void ReadElementFields(TextReader& r, const FileScheme& f, model::ElementRecord& e) {
    if (f.version == 0) {
        ReadInt(r, e.nodeCount);
        e.type = e.nodeCount;
    } else {
        ReadInt(r, e.type);
        ReadInt(r, e.nodeCount);
    }
    InRange(r, e.nodeCount, 0, 4, "недопустимое количество");
    for (int k = 0; k < 4; ++k) {
        if (k < e.nodeCount)
            e.nodes[k] = ReadNodeRef(r, f.nodeCount, true);
        else
            ReadInt(r, e.nodes[k]);
    }
    if (f.version >= 2) {
        ReadInt(r, e.aux);
        ReadInt(r, e.sectionType);
        InRange(r, e.sectionType, INT_MIN, model::kMaxSectionTypes,
                "номер типа сечения вне диапазона");
        ReadInt(r, e.material);
        InRange(r, e.material, 0, model::kMaxMaterials, "номер материала вне диапазона");
        ReadInt(r, e.colour);
    } else {
        ReadFloat(r, e.F);
        ReadFloat(r, e.N);
        ReadInt(r, e.material);
        InRange(r, e.material, 0, model::kMaxMaterials, "номер материала вне диапазона");
        e.colour = 15;
    }
}

void ReadPropertyFields(TextReader& r, model::ElementRecord& e) {
    ReadFloat(r, e.F);
    ReadFloat(r, e.Jx);
    ReadFloat(r, e.Jy);
    ReadFloat(r, e.Jk);
}

void ReadForceFields(TextReader& r, model::ElementRecord& e) {
    ReadFloat(r, e.N);
    ReadFloat(r, e.QX);
    ReadFloat(r, e.QY);
    ReadFloat(r, e.MX);
    ReadFloat(r, e.MY);
    ReadFloat(r, e.MK);
}

// Node lines; from version 2 on a second section with the results.
void ReadNodes(TextReader& r, FileScheme& f) {
    Reserve(r, f.nodes, f.nodeCount);
    ReadSection(r, f.nodeCount, [&](int) {
        model::NodeRecord n;
        ReadNodeFields(r, f, n, f.moment);
        f.nodes.push_back(n);
    });
    if (f.version < 2) return;
    ReadSection(r, f.nodeCount, [&](int i) { ReadNodeResultFields(r, f, f.nodes[i], f.rotation); });
}

// Element lines; from version 2 on two more sections with the section
// values and the forces.
void ReadElements(TextReader& r, FileScheme& f) {
    Reserve(r, f.elements, f.elementCount);
    ReadSection(r, f.elementCount, [&](int) {
        model::ElementRecord e;
        ReadElementFields(r, f, e);
        f.elements.push_back(e);
    });
    if (f.version < 2) return;
    ReadSection(r, f.elementCount, [&](int i) { ReadPropertyFields(r, f.elements[i]); });
    ReadSection(r, f.elementCount, [&](int i) { ReadForceFields(r, f.elements[i]); });
}

// A section type line ends in its name: the rest of the line is kept.
void ReadSectionTypes(TextReader& r, FileScheme& f) {
    ReadLine(r, nullptr);
    for (int k = 0; k < f.sectionCount && !r.failed; ++k) {
        SectionRead s;
        SkipRunningNumber(r);
        ReadInt(r, s.shapeKind);
        ReadInt(r, s.material);
        InRange(r, s.material, 0, model::kMaxMaterials, "номер материала вне диапазона");
        ReadFloats(r, s.d, 4);
        ReadFloat(r, s.F);
        ReadFloat(r, s.Jx);
        ReadFloat(r, s.Jy);
        ReadFloat(r, s.Jk);
        if (!r.failed) s.text = base::LineAhead(r).substr(0, 80);
        SkipLine(r);
        f.sections.push_back(std::move(s));
    }
}

void ReadSupports(TextReader& r, FileScheme& f) {
    ReadSection(r, f.supportCount, [&](int) {
        model::SupportRecord s;
        s.node = ReadNodeRef(r, f.nodeCount, false);
        ReadInt(r, s.direction);
        ReadFloat(r, s.displacement);
        ReadFloat(r, s.reaction);
        f.supports.push_back(s);
    });
}

void ReadDisplaySettings(TextReader& r, FileScheme& f) {
    ReadLine(r, nullptr);
    model::DisplaySettings& d = f.display;
    ReadFloat(r, d.stressLimit);
    ReadFloat(r, d.diagramScale);
    ReadFloat(r, d.forceScale);
    ReadFloat(r, d.spare);
    ReadFloat(r, d.displacementScale);
    ReadFloat(r, d.supportSize);
}

// The sections after the element forces (the old layout: after the
// elements); the old layout has no section types and no display settings,
// and its closing line carries nothing (it may be missing).
bool ReadTail(TextReader& r, FileScheme& f) {
    bool newLayout = f.version >= 2;
    if (newLayout) ReadSectionTypes(r, f);
    ReadSupports(r, f);
    ReadSection(r, f.materialCount, [&](int) {
        float modulus = 0;
        ReadFloat(r, modulus);
        f.materials.push_back(modulus);
    });
    if (newLayout) ReadDisplaySettings(r, f);
    if (f.version >= 4)
        ReadCaseSections(r,
                         {f.nodeCount, f.elementCount, f.supportCount, f.dimension, &f.nodes,
                          &f.elements, &f.supports},
                         f.cases);
    return !r.failed;
}

// The sections in file order.
bool ReadBody(TextReader& r, FileScheme& f) {
    ReadNodes(r, f);
    ReadElements(r, f);
    return ReadTail(r, f);
}

// ---- A large file on several threads
// The program writes one record a line, so a file's counts line says on
// which line every record of the node and element sections stands. Such a
// file is read in blocks of whole lines (base::ReadLineBlocks), parsed on
// several threads: each record line by the functions the serial reader
// uses, with its values all on its own line. The rest (section types,
// supports, materials, settings) is read serially from where the forces
// end. Should a record not keep to its line, or anything fail, the serial
// reader reads the whole text again, so that the scheme, and every fault
// with its line, is the one it finds.

enum class LineKind { Nodes, NodeResults, Elements, Properties, Forces };

// count records of a kind on lines first .. first + count - 1.
struct RecordLines {
    LineKind kind;
    int64_t first;
    int count;
};

struct BlockReading {
    bool never = false;     // tests: always the serial reader
    size_t blockBytes = 0;  // tests: blocks of this size for any file; 0 the usual
    int completed = 0;      // reads that the blocks completed
};
BlockReading blockReading;

constexpr size_t kBlockBytes = size_t{1} << 20;
// Below this a file is read whole: the threads would cost more than they save.
constexpr size_t kSmallestBlockRead = size_t{4} << 20;

// The record lines of the file as written after its head, and the line the
// rest starts on.
std::vector<RecordLines> RecordLayout(const FileScheme& f, int64_t& restLine) {
    std::vector<RecordLines> layout;
    int64_t line = 6;  // after the title, version, heading, counts, node heading
    auto add = [&](LineKind kind, int count) {
        layout.push_back(RecordLines{kind, line, count});
        line += count + 1;  // the records, then the next heading
    };
    add(LineKind::Nodes, f.nodeCount);
    if (f.version >= 2) add(LineKind::NodeResults, f.nodeCount);
    add(LineKind::Elements, f.elementCount);
    if (f.version >= 2) {
        add(LineKind::Properties, f.elementCount);
        add(LineKind::Forces, f.elementCount);
    }
    restLine = line - 1;
    return layout;
}

// One record line of a kind at the reader's position (the start of the
// line): true when it was read without a fault and ended on its own line.
bool ReadRecordLine(TextReader& r, FileScheme& f, LineKind kind, int i, float last[3]) {
    const int line = r.line;
    SkipRunningNumber(r);
    switch (kind) {
        case LineKind::Nodes:
            ReadNodeFields(r, f, f.nodes[i], last);
            break;
        case LineKind::NodeResults:
            ReadNodeResultFields(r, f, f.nodes[i], last);
            break;
        case LineKind::Elements:
            ReadElementFields(r, f, f.elements[i]);
            break;
        case LineKind::Properties:
            ReadPropertyFields(r, f.elements[i]);
            break;
        case LineKind::Forces:
            ReadForceFields(r, f.elements[i]);
            break;
    }
    if (r.failed || r.tokenLine != line) return false;
    SkipLine(r);
    return true;
}

// The record lines of block b; false when one did not read as it should.
bool ReadBlock(const base::LineBlocks& blocks, size_t b, const std::vector<RecordLines>& layout,
               FileScheme& f) {
    const int64_t blockEnd = blocks.firstLine[b + 1];
    if (blockEnd <= layout.front().first ||
        blocks.firstLine[b] >= layout.back().first + layout.back().count)
        return true;
    thread_local TextReader r;
    base::StartReader(r,
                      blocks.Text().substr(blocks.start[b], blocks.start[b + 1] - blocks.start[b]),
                      static_cast<int>(blocks.firstLine[b]));
    for (const RecordLines& section : layout) {
        const int64_t first = std::max(section.first, blocks.firstLine[b]);
        const int64_t last = std::min(section.first + section.count, blockEnd);
        if (first >= last) continue;
        while (r.line < first && !AtEnd(r)) SkipLine(r);
        if (r.line != first) return false;
        // The scheme-wide values of the section's last line are the file's.
        float values[3] = {0, 0, 0};
        for (int64_t line = first; line < last; ++line)
            if (!ReadRecordLine(r, f, section.kind, static_cast<int>(line - section.first), values))
                return false;
        if (last == section.first + section.count) {
            if (section.kind == LineKind::Nodes && f.version >= 2)
                std::copy(values, values + 3, f.moment);
            if (section.kind == LineKind::NodeResults) std::copy(values, values + 3, f.rotation);
        }
    }
    return true;
}

// The file read from its blocks; false when it must be read serially (not
// laid out as written, a fault anywhere). f is then to be thrown away.
bool ReadFromBlocks(const base::LineBlocks& blocks, FileScheme& f) {
    TextReader head;
    base::StartReader(head, blocks.Text().substr(0, base::LineStart(blocks, 5)), 1);
    if (!ReadHead(head, f) || head.line != 5 || !AtEnd(head)) return false;
    int64_t restLine = 0;
    std::vector<RecordLines> layout = RecordLayout(f, restLine);
    // Every record line is there, ends, and is long enough for its values
    // (so that counts the text cannot hold allocate nothing).
    if (blocks.firstLine.back() < restLine) return false;  // a line end after every record
    for (const RecordLines& section : layout)
        if (base::LineStart(blocks, section.first + section.count) -
                base::LineStart(blocks, section.first) <
            static_cast<size_t>(section.count) * 16)
            return false;
    f.nodes.resize(static_cast<size_t>(f.nodeCount));
    f.elements.resize(static_cast<size_t>(f.elementCount));
    const int blockCount = static_cast<int>(blocks.start.size()) - 1;
    std::vector<char> read(static_cast<size_t>(blockCount), 0);
    base::RunParts(blockCount, [&](int b) { read[b] = ReadBlock(blocks, b, layout, f) ? 1 : 0; });
    if (std::find(read.begin(), read.end(), 0) != read.end()) return false;
    TextReader rest;
    base::StartReader(rest, blocks.Text().substr(base::LineStart(blocks, restLine)),
                      static_cast<int>(restLine));
    return ReadTail(rest, f);
}

// Reads the whole file into f: in blocks on several threads when it is
// large, serially otherwise or when the blocks will not do. False with the
// fault kept in r (the serial reader) or, for a read error, r.what empty.
bool ReadFileScheme(std::FILE* file, TextReader& r, FileScheme& f) {
    base::LineBlocks blocks;
    const size_t blockBytes = blockReading.blockBytes > 0 ? blockReading.blockBytes : kBlockBytes;
    long from = std::ftell(file);
    struct stat status;
    bool large =
        fstat(fileno(file), &status) == 0 && from >= 0 &&
        static_cast<uint64_t>(status.st_size) >= static_cast<uint64_t>(from) + kSmallestBlockRead;
    if (!blockReading.never && (large || blockReading.blockBytes > 0) &&
        base::ReadLineBlocks(file, blockBytes, blocks)) {
        if (ReadFromBlocks(blocks, f)) {
            ++blockReading.completed;
            return true;
        }
        f = FileScheme{};
        r.text.assign(blocks.Text());
        blocks = base::LineBlocks{};
    } else if (!base::ReadWholeFile(file, r.text)) {
        return false;
    }
    return ReadHead(r, f) && ReadBody(r, f);
}

// A node reference shifted behind the scheme's nodes; a hinge keeps its sign.
int Shift(int node, int by) { return node < 0 ? node - by : node + by; }

// Where the file's materials and section types go in the scheme's tables:
// the tables as they will be and, for each number the file uses, the
// number in the scheme.
struct TablePlan {
    float materials[model::kMaxMaterials + 1];
    int materialCount = 0;
    model::SectionTypeEntry sections[model::kMaxSectionTypes + 1];
    int sectionCount = 0;
    int materialOf[model::kMaxMaterials + 1];    // file material -> scheme material
    int sectionOf[model::kMaxSectionTypes + 1];  // file section type -> scheme section type
};

// A section type of the file as a table entry: the name after the blank
// that follows Jk, or the one the entry had when the line ends there.
model::SectionTypeEntry SectionEntry(const SectionRead& s, const model::SectionTypeEntry& before) {
    model::SectionTypeEntry entry = before;
    entry.shapeKind = s.shapeKind;
    entry.material = s.material;
    for (int j = 0; j < 4; ++j) entry.d[j] = s.d[j];
    entry.F = s.F;
    entry.Jx = s.Jx;
    entry.Jy = s.Jy;
    entry.Jk = s.Jk;
    entry.colour = 0;
    if (s.text.size() > 1 && s.text[0] == ' ') entry.name = s.text.substr(1, 40);
    return entry;
}

bool SameSection(const model::SectionTypeEntry& a, const model::SectionTypeEntry& b) {
    return a.shapeKind == b.shapeKind && a.material == b.material &&
           std::equal(a.d, a.d + 4, b.d) && a.F == b.F && a.Jx == b.Jx && a.Jy == b.Jy &&
           a.Jk == b.Jk && a.extra1 == b.extra1 && a.extra2 == b.extra2 && a.name == b.name;
}

// Loading into a scheme without nodes: the file's materials and section
// types take the first entries of the tables, as they stand in the file.
void PlanLoading(const FileScheme& f, TablePlan& plan) {
    std::copy(Scheme.Materials, Scheme.Materials + model::kMaxMaterials + 1, plan.materials);
    for (int k = 1; k <= f.materialCount; ++k) plan.materials[k] = f.materials[k - 1];
    plan.materialCount = std::max(f.materialCount, 5);
    std::copy(Scheme.SectionTypes, Scheme.SectionTypes + model::kMaxSectionTypes + 1,
              plan.sections);
    for (int k = 1; k <= f.sectionCount; ++k)
        plan.sections[k] = SectionEntry(f.sections[k - 1], plan.sections[k]);
    plan.sectionCount = f.version >= 2 ? f.sectionCount : Scheme.SectionTypeCount;
}

// Merging: nothing the scheme's elements use changes. A file material goes
// into its own entry when no element of the scheme uses that entry or the
// entry holds the same modulus; otherwise the file's elements take an entry
// with that modulus, or a new one. The file's section types are appended
// (one equal to an entry already there is that entry). False when a table
// would overflow.
bool PlanMerge(const FileScheme& f, const std::vector<char>& materialUsed, TablePlan& plan,
               const char*& fullTable) {
    const int oldMaterials = std::clamp(Scheme.MaterialCount, 0, model::kMaxMaterials);
    std::copy(Scheme.Materials, Scheme.Materials + model::kMaxMaterials + 1, plan.materials);
    int listed = std::max({oldMaterials, f.materialCount, 5});
    std::vector<int> conflicts;
    for (int k = 1; k <= f.materialCount; ++k) {
        float modulus = f.materials[k - 1];
        if (!materialUsed[k] || plan.materials[k] == modulus)
            plan.materials[k] = modulus;
        else
            conflicts.push_back(k);
    }
    for (int k : conflicts) {
        float modulus = f.materials[k - 1];
        int at = 0;
        for (int j = 1; j <= listed && at == 0; ++j)
            if (plan.materials[j] == modulus) at = j;
        if (at == 0) {
            if (listed == model::kMaxMaterials) {
                fullTable = " ***   Таблица материалов заполнена";
                return false;
            }
            at = ++listed;
            plan.materials[at] = modulus;
        }
        plan.materialOf[k] = at;
    }
    plan.materialCount = listed;

    std::copy(Scheme.SectionTypes, Scheme.SectionTypes + model::kMaxSectionTypes + 1,
              plan.sections);
    int count = std::clamp(Scheme.SectionTypeCount, 0, model::kMaxSectionTypes);
    for (int k = 1; k <= f.sectionCount; ++k) {
        model::SectionTypeEntry blank;
        model::SectionTypeEntry entry = SectionEntry(f.sections[k - 1], blank);
        if (entry.material >= 1 && entry.material <= model::kMaxMaterials)
            entry.material = plan.materialOf[entry.material];
        int at = 0;
        for (int j = 1; j <= count && at == 0; ++j)
            if (SameSection(plan.sections[j], entry)) at = j;
        if (at == 0) {
            if (count == model::kMaxSectionTypes) {
                fullTable = " ***   Таблица типов сечений заполнена";
                return false;
            }
            at = ++count;
            plan.sections[at] = entry;
        }
        plan.sectionOf[k] = at;
    }
    plan.sectionCount = count;
    return true;
}

// Takes over a checked file: the merge proper. The records go behind the
// scheme's own first; should a store fail (reported by the store), the
// counts and scheme-wide values are left alone, so the scheme stays as it was.
bool Merge(const FileScheme& f, const TablePlan& plan, int frameFlag, int dimension,
           std::string& title) {
    const int oldNodes = Scheme.NodeCount, oldElements = Scheme.ElementCount;
    const int oldSupports = Scheme.SupportCount;
    const int oldDimension = Scheme.DofPerNode;
    bool newLayout = f.version >= 2;

    model::ClearStoreError();
    Scheme.DofPerNode = dimension;  // support equations are numbered with it
    model::PutNodes(oldNodes + 1, f.nodeCount, f.nodes.data());
    // Elements and supports in batches, each changed on its way.
    constexpr int kBatch = 8192;
    std::vector<model::ElementRecord> elements;
    for (int done = 0; done < f.elementCount && !model::StoreFailed(); done += kBatch) {
        int n = std::min(kBatch, f.elementCount - done);
        elements.assign(f.elements.begin() + done, f.elements.begin() + done + n);
        for (model::ElementRecord& e : elements) {
            for (int k = 0; k < e.nodeCount; ++k) e.nodes[k] = Shift(e.nodes[k], oldNodes);
            if (e.material >= 1 && e.material <= model::kMaxMaterials)
                e.material = plan.materialOf[e.material];
            if (e.sectionType >= 1 && e.sectionType <= model::kMaxSectionTypes)
                e.sectionType = plan.sectionOf[e.sectionType];
        }
        model::PutElements(oldElements + 1 + done, n, elements.data());
    }
    std::vector<model::SupportRecord> supports(f.supports);
    for (model::SupportRecord& s : supports) s.node += oldNodes;
    if (!model::StoreFailed()) model::PutSupports(oldSupports + 1, f.supportCount, supports.data());
    if (model::StoreFailed()) {
        Scheme.DofPerNode = oldDimension;
        return false;
    }

    Scheme.FrameFlag = frameFlag;
    // A merge keeps how the scheme's plates are modelled.
    if (oldNodes == 0) Scheme.PlateMode = f.plateMode;
    if (f.nodeCount > 0) {
        for (int c = 0; c < 3; ++c) Scheme.MomentLoad[c] = f.moment[c];
        if (newLayout)
            for (int c = 0; c < 3; ++c) Scheme.Rotation[c] = f.rotation[c];
    }
    std::copy(plan.materials, plan.materials + model::kMaxMaterials + 1, Scheme.Materials);
    Scheme.MaterialCount = plan.materialCount;
    std::copy(plan.sections, plan.sections + model::kMaxSectionTypes + 1, Scheme.SectionTypes);
    Scheme.SectionTypeCount = plan.sectionCount;
    if (newLayout) Scheme.Display = f.display;

    Scheme.NodeCount = oldNodes + f.nodeCount;
    Scheme.ElementCount = oldElements + f.elementCount;
    Scheme.SupportCount = oldSupports + f.supportCount;
    title = f.title;
    return true;
}

// Which material entries the scheme's elements use (through their section
// types where they have one). False when a store failed.
bool MaterialsInUse(std::vector<char>& used) {
    used.assign(model::kMaxMaterials + 1, 0);
    model::ClearStoreError();
    for (int e = 1; e <= Scheme.ElementCount && !model::StoreFailed(); ++e) {
        int material = model::Element(e).material;
        if (material >= 1 && material <= model::kMaxMaterials) used[material] = 1;
    }
    return !model::StoreFailed();
}

}  // namespace

void SetBlockReadingForTests(bool never, size_t blockBytes) {
    blockReading.never = never;
    blockReading.blockBytes = blockBytes;
}

int BlockReadsForTests() { return blockReading.completed; }

int KeepFileKind(int fileFrameFlag) { return fileFrameFlag; }

bool ReadSchemeFile(std::FILE* file, const std::string& fileName, std::string& title,
                    MergedKindAnswer mergedKind) {
    if (!file) {
        base::ReportReadError(fileName, 0, "файл не открыт");
        return false;
    }
    TextReader r;
    FileScheme f;
    if (!ReadFileScheme(file, r, f)) {
        if (r.failed)
            base::ReportReadError(fileName, r.errorLine, r.what);
        else
            base::ReportReadError(fileName, 0, base::ReadFailure(file));
        return false;
    }

    const int oldFrame = Scheme.FrameFlag, oldDimension = Scheme.DofPerNode;
    const int oldNodes = Scheme.NodeCount;

    // The old layout knows only trusses: it would turn the scheme's frame
    // rods into truss bars.
    if (f.version < 2 && oldFrame == 1 && oldNodes > 0) {
        base::ReportError(
            base::cp866(" ***   Ферма старого формата не может присоединяться к раме"),
            base::cp866(" Схема не изменена"));
        return false;
    }
    if (f.dimension > oldDimension && oldNodes > 0) {
        base::ReportError(
            base::cp866(" ***   Пространственная схема не может присоединяться к плоской "),
            base::cp866(" Размерность исходной схемы ") + base::FormatInt(oldDimension, 4) +
                base::cp866(", новой - ") + base::FormatInt(f.dimension, 4));
        return false;
    }
    // A plane file joins a space scheme with the scheme's degrees of freedom.
    int dimension = f.dimension;
    if (f.dimension < oldDimension && oldNodes > 0) dimension = oldDimension;

    TablePlan plan;
    for (int k = 0; k <= model::kMaxMaterials; ++k) plan.materialOf[k] = k;
    for (int k = 0; k <= model::kMaxSectionTypes; ++k) plan.sectionOf[k] = k;
    if (oldNodes == 0) {
        PlanLoading(f, plan);
    } else {
        std::vector<char> used;
        if (!MaterialsInUse(used)) {
            base::ReportError(base::cp866(" Ошибка временного файла при вводе ") + fileName,
                              base::cp866(" Схема не изменена"));
            return false;
        }
        const char* fullTable = nullptr;
        if (!PlanMerge(f, used, plan, fullTable)) {
            base::ReportError(base::cp866(fullTable), base::cp866(" Схема не изменена"));
            return false;
        }
    }

    CasePlan cases;
    if (!PlanCaseTakeOver(f.cases, oldNodes == 0 && Scheme.SupportCount == 0, oldNodes,
                          Scheme.SupportCount, f.nodes, f.supports, cases)) {
        base::ReportError(base::cp866(" ***   ") + base::cp866(cases.problem) + cases.problemName,
                          base::cp866(" Схема не изменена"));
        return false;
    }

    int frameFlag = f.version >= 2 ? f.frameFlag : 0;
    if (f.version >= 2 && f.frameFlag != oldFrame) frameFlag = mergedKind(f.frameFlag) == 1 ? 1 : 0;

    if (Merge(f, plan, frameFlag, dimension, title)) {
        model::ReplaceLoadCases(cases.table);
        return true;
    }
    // The records written behind the scheme's own are left unused.
    base::ReportError(base::cp866(" Ошибка временного файла при вводе ") + fileName,
                      base::cp866(" Схема не изменена"));
    return false;
}

void ClearScheme() {
    Scheme.DofPerNode = 3;
    Scheme.NodeCount = 0;
    Scheme.ElementCount = 0;
    Scheme.SupportCount = 0;
    Scheme.MaterialCount = 0;
    model::ResetLoadCases();
}

std::FILE* OpenFile866(const std::string& name866, const char* mode) {
    return std::fopen(base::Utf8FromCp866(name866).c_str(), mode);
}

}  // namespace files
