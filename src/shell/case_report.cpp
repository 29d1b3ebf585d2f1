// The CSV report of load cases and combinations: the report of one case
// with a first column naming the case (its number) or the combination (its
// name) each row belongs to; or the envelope: for every row a "max" and a
// "min" row, and after the values the case or combination that gave each.
// The values are those the analysis computed for every case, in double
// precision; elements without a force formula show their records' forces.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/text.h"
#include "model/case_results.h"
#include "model/load_cases.h"
#include "model/scheme.h"
#include "shell/case_report.h"
#include "shell/report_text.h"

namespace shell {

namespace {

// What every row needs of the scheme, read once.
struct SchemeRows {
    std::vector<model::SupportRecord> supports;
    model::ElementTable elements;
    std::vector<float> areas;
    // Indexed by element number minus one; a nonzero entry means the N/F column is filled for that
    // element.
    std::vector<char> hasStress;
};

// The records in one pass over each store.
bool ReadRows(SchemeRows& rows) {
    // Clearing first makes the StoreFailed() test at the end speak for these reads alone, not for
    // an error left by earlier work.
    model::ClearStoreError();
    // A negative count would turn into a huge size_t, so it is raised to 0 before the cast.
    rows.supports.resize(static_cast<size_t>(std::max(model::Scheme.SupportCount, 0)));
    rows.elements.resize(static_cast<size_t>(std::max(model::Scheme.ElementCount, 0)));
    return model::ReadSupports(1, static_cast<int>(rows.supports.size()), rows.supports.data()) &&
           model::ReadElements(1, static_cast<int>(rows.elements.size()), rows.elements.data()) &&
           model::ElementAreas(rows.areas, rows.hasStress) && !model::StoreFailed();
}

// Writes the first three columns and leaves no comma at the end: each later field brings its own
// leading comma, so an empty field is just one more comma.
void RowStart(std::string& t, const std::string& first, const char* kind, long number) {
    t += first;
    t += ',';
    t += kind;
    t += ',';
    PutInt(t, number);
}

// The rows of one case or combination.
void SourceRows(ReportText& out, const std::string& name, const model::CaseResults& r,
                const model::ResultValues& v, const SchemeRows& rows) {
    // Each row below must end up with 13 commas for the 14 columns of the header, whichever kind
    // it is. A node row has 2 from RowStart, 3 for type, node and direction, 3 with the
    // displacements and 5 for the rest.
    const int dof = r.dofPerNode, width = r.forcesPerElement;
    // The callback gets a zero-based range without its end, while rows are numbered from 1: first
    // = 0 and last = 3 write rows 1, 2 and 3.
    WriteRowsInParts(out, r.nodeCount, [&](std::string& t, int first, int last) {
        for (int i = first + 1; i <= last; ++i) {
            RowStart(t, name, "node", i);
            t += ",,,";
            // Displacements lie node after node, dof values each: with dof = 2, uy of node 3 is at
            // (3 - 1) * 2 + 1 = 5, and uz, which has no value, is written as 0. The cast comes
            // before the product so that it is computed in size_t.
            for (int c = 0; c < 3; ++c)
                PrintPrecise(t,
                             c < dof ? v.displacements[static_cast<size_t>(i - 1) * dof + c] : 0.0);
            t += ",,,,,\n";
        }
    });
    WriteRowsInParts(out, r.supportCount, [&](std::string& t, int first, int last) {
        for (int i = first + 1; i <= last; ++i) {
            // ReadRows sized this vector from the scheme, but the loop runs to the results' count,
            // so that count must not exceed the scheme's.
            const model::SupportRecord& s = rows.supports[i - 1];
            RowStart(t, name, "support", i);
            PutSupportPlace(t, s.node, s.direction);
            t += ",,,";
            PrintPrecise(t, v.reactions[i - 1]);
            t += ",,,,\n";
        }
    });
    WriteRowsInParts(out, r.elementCount, [&](std::string& t, int first, int last) {
        for (int i = first + 1; i <= last; ++i) {
            const model::ElementRecord& e = rows.elements[i - 1];
            RowStart(t, name, "element", i);
            t += ',';
            PutInt(t, e.type);
            t += ",,,,,,";
            const bool computed = r.computed[i - 1] != 0;
            const double* f = &v.forces[static_cast<size_t>(i - 1) * width];
            double N = computed ? f[model::kForceN] : e.N;
            if (computed) {
                PrintPrecise(t, N);
                // A scheme with fewer forces per element has no such entry in its run; the column
                // then shows 0 rather than reading into the next element.
                PrintPrecise(t, width > model::kForceQX ? f[model::kForceQX] : 0.0);
                PrintPrecise(t, width > model::kForceMX ? f[model::kForceMX] : 0.0);
            } else {
                // Forces from the record go through PrintNumber, with nine significant digits,
                // instead of the full double precision of computed ones.
                PrintNumber(t, e.N);
                PrintNumber(t, e.QX);
                PrintNumber(t, e.MX);
            }
            // The stress is written with the same precision as the N it is derived from; without a
            // stress the field stays empty, not 0.
            if (rows.hasStress[i - 1] && computed)
                PrintPrecise(t, N / e.F);
            else if (rows.hasStress[i - 1])
                PrintNumber(t, N / e.F);
            else
                t += ',';
            t += '\n';
        }
    });
}

// The envelope's rows: the values of the largest (or smallest) of each, then
// the names of the sources that gave them.
struct EnvelopeSide {
    // The members are references, so the EnvelopeValues they are bound to must outlive the call.
    // Each "From" vector runs parallel to its values and holds indices into the list of source
    // names.
    const std::vector<double>& displacements;
    const std::vector<int>& displacementFrom;
    const std::vector<double>& reactions;
    const std::vector<int>& reactionFrom;
    const std::vector<double>& forces;
    const std::vector<int>& forceFrom;
    const std::vector<double>& stress;
    const std::vector<int>& stressFrom;
};

void EnvelopeRows(ReportText& out, const char* side, const EnvelopeSide& v,
                  const std::vector<std::string>& names, const model::CaseResults& r,
                  const SchemeRows& rows) {
    // The envelope has 22 columns, so each row needs 21 commas: the 13 of a case row and 8 for the
    // "by" columns.
    const int dof = r.dofPerNode, width = r.forcesPerElement;
    auto by = [&](std::string& t, int source) {
        t += ',';
        t += names[source];
    };
    WriteRowsInParts(out, r.nodeCount, [&](std::string& t, int first, int last) {
        for (int i = first + 1; i <= last; ++i) {
            RowStart(t, side, "node", i);
            t += ",,,";
            const size_t at = static_cast<size_t>(i - 1) * dof;
            for (int c = 0; c < 3; ++c) PrintPrecise(t, c < dof ? v.displacements[at + c] : 0.0);
            t += ",,,,,";
            // With fewer than three displacements per node the value above is a filler 0 that no
            // source gave, so its "by" field stays empty. The cast to void gives both branches the
            // same type as by().
            for (int c = 0; c < 3; ++c)
                c < dof ? by(t, v.displacementFrom[at + c]) : void(t += ',');
            t += ",,,,,\n";
        }
    });
    WriteRowsInParts(out, r.supportCount, [&](std::string& t, int first, int last) {
        for (int i = first + 1; i <= last; ++i) {
            const model::SupportRecord& s = rows.supports[i - 1];
            RowStart(t, side, "support", i);
            PutSupportPlace(t, s.node, s.direction);
            t += ",,,";
            PrintPrecise(t, v.reactions[i - 1]);
            // Seven commas pass over N, QX, MX and N/F and then the three "by" columns of the
            // displacements.
            t += ",,,,,,,";
            by(t, v.reactionFrom[i - 1]);
            t += ",,,,\n";
        }
    });
    WriteRowsInParts(out, r.elementCount, [&](std::string& t, int first, int last) {
        for (int i = first + 1; i <= last; ++i) {
            const model::ElementRecord& e = rows.elements[i - 1];
            RowStart(t, side, "element", i);
            t += ',';
            PutInt(t, e.type);
            t += ",,,,,,";
            // An element that was not computed has no envelope, and its record's forces are not
            // used here. Nine commas are already written, and these twelve complete the 21.
            if (!r.computed[i - 1]) {
                t += ",,,,,,,,,,,,\n";
                continue;
            }
            const size_t at = static_cast<size_t>(i - 1) * width;
            // Unlike SourceRows this counts straight through the element's run, so the columns are
            // right only while N, QX and MX are its entries 0, 1 and 2 in that order.
            for (int k = 0; k < 3; ++k) PrintPrecise(t, k < width ? v.forces[at + k] : 0.0);
            const bool stress = rows.hasStress[i - 1] != 0;
            if (stress)
                PrintPrecise(t, v.stress[i - 1]);
            else
                t += ',';
            t += ",,,,";
            for (int k = 0; k < 3; ++k) k < width ? by(t, v.forceFrom[at + k]) : void(t += ',');
            stress ? by(t, v.stressFrom[i - 1]) : void(t += ',');
            t += '\n';
        }
    });
}

}  // namespace

bool WriteCaseReport(std::FILE* file, const CaseReportChoice& choice) {
    const model::CaseResults* r = model::SchemeCaseResults();
    SchemeRows rows;
    if (!r || !ReadRows(rows)) return false;
    // Kept in the order of choice.sources, because both the loop over the cases and the envelope's
    // "From" indices look names up by position.
    std::vector<std::string> names;
    for (const model::ResultSource& s : choice.sources)
        names.push_back(base::Utf8FromCp866(model::SourceName(s)));
    ReportText out{file, {}};
    // Room for the 1 << 20 characters past which EndRow flushes, and 4096 more for the row that
    // crosses that mark.
    out.text.reserve((1 << 20) + 4096);
    // Shared by both headers; a column added or moved here needs the same change in the comma
    // counts of SourceRows and EnvelopeRows.
    const char* const columns = "kind,number,type,node,direction,ux,uy,uz,reaction,N,QX,MX,N/F";
    if (!choice.envelope) {
        out.text += std::string("case,") + columns;
        EndRow(out);
        for (size_t s = 0; s < choice.sources.size(); ++s) {
            model::ResultValues v;
            // Rows of earlier sources may already have been flushed by then, so a false result
            // does not mean that nothing was written.
            if (!model::ValuesOf(choice.sources[s], v)) return false;
            SourceRows(out, names[s], *r, v, rows);
        }
    } else {
        model::EnvelopeValues e;
        if (!model::Envelope(choice.sources, rows.areas, e)) return false;
        out.text += std::string("envelope,") + columns +
                    ",ux by,uy by,uz by,reaction by,N by,QX by,MX by,N/F by";
        EndRow(out);
        EnvelopeRows(
            out, "max",
            {e.max.displacements, e.maxDisplacementFrom, e.max.reactions, e.maxReactionFrom,
             e.max.forces, e.maxForceFrom, e.maxStress, e.maxStressFrom},
            names, *r, rows);
        EnvelopeRows(
            out, "min",
            {e.min.displacements, e.minDisplacementFrom, e.min.reactions, e.minReactionFrom,
             e.min.forces, e.minForceFrom, e.minStress, e.minStressFrom},
            names, *r, rows);
    }
    FlushReport(out);
    // Pushes out what stdio still buffers, so that a late write error shows in ferror() below. The
    // file stays open for the caller.
    std::fflush(file);
    return !out.failed && !std::ferror(file);
}

}  // namespace shell
