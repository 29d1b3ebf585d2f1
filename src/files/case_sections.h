// The load-case sections of a version 4 scheme file: what a scheme of
// several load cases (or with a case title or a combination) brings beyond
// the version 3 layout, appended after its display settings in the same
// token style. The version 3 content holds the current case's loads and the
// results the records hold; after it come
//
//   " Нагружения  Текущее  Сочетания  Показаны"
//   case count, current case, combination count, what the records show
//   (0 a case, 1 a combination, 2 envelope max, 3 envelope min) and its
//   number (an envelope: 0 over the cases, 1 over the combinations);
//   per case: " Нагружение" with its number, the count of its loaded nodes
//   and of its imposed displacements; its title line; " Узел PX PY PZ"
//   and a line per loaded node (node, PX, PY, PZ); " Опора  Смещение" and
//   a line per displacement (support, value). The current case lists
//   nothing: its loads are those of the node and support tables;
//   per combination: " Сочетание" with its number and its term count; its
//   name line; " Нагружение  Коэффициент" and a line per term (case,
//   factor);
//   " Результаты" with the count of cases that have results (0 or all),
//   the force values per element (1, 3 or 6) and the count of elements
//   without forces, and a line with the number of each; per case:
//   " Результаты нагружения" with its number, 1 when it is singular, and 1
//   when its values are those of the tables above (the case the records
//   show, where they hold all of them); else " Перемещения узлов" and a
//   line per node (its DofPerNode displacements), " Реакции опор" and a
//   line per support, " Усилия в элементах" and a line per element (its
//   force values, zeros for an element without).
//
// Values are 32-bit floats as everywhere in the file, as many decimals as
// each needs to read back the same; factors read back as the same double.
#pragma once

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/text_reader.h"
#include "model/case_table.h"
#include "model/scheme.h"

namespace files {

// The sections' text, made in blocks on a few threads of their own from
// StartCaseSections on, while the rest of the file is written; the scheme
// must not change until EndCaseSections (or WriteCaseSections) has run.
struct CaseSectionsText {
    std::vector<std::string> blocks;
    std::vector<char> made;
    int next = 0;
    bool started = false;
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::thread> workers;
};
void StartCaseSections(CaseSectionsText& text);
// Writes the sections in order as their blocks are made (starting them
// first if need be), then ends the threads. False when writing failed.
bool WriteCaseSections(std::FILE* file, CaseSectionsText& text);
// Ends the threads without writing (the file failed before).
void EndCaseSections(CaseSectionsText& text);

// The file's counts that the sections refer to, and its records as read:
// the results of the case the records show are taken from them.
struct FileCounts {
    int nodes = 0, elements = 0, supports = 0, dimension = 0;
    const base::LargeVector<model::NodeRecord>* nodeRecords = nullptr;
    const model::ElementTable* elementRecords = nullptr;
    const std::vector<model::SupportRecord>* supportRecords = nullptr;
};

// Reads and checks the sections (node and support numbers as in the file):
// a fault is kept in the reader with its line. The text stands after the
// display settings' values.
void ReadCaseSections(base::TextReader& r, const FileCounts& counts, model::LoadCaseTable& table);

// How the file's cases join the scheme's. Loading (a scheme without nodes,
// elements or supports): the file's table as it stands, its results with
// it. Merging a file of one case into a scheme of one case: the file's
// loads join that case, its combinations are added. Otherwise the file's
// cases come behind the scheme's: the file's nodes and supports take no
// loads in the scheme's cases and the scheme's none in the file's, the
// records keep the scheme's current case (the file's nodes and supports
// get zero loads there, and the loads the file had in its records go to
// its own current case), the file's combinations follow with their case
// numbers moved. A merge drops the results of every case. The file's node
// and support numbers move behind the scheme's (by oldNodes, oldSupports).
//
// Fills the table the scheme is to take and changes the file's records as
// they are to be stored; false with the reason (UTF-8) when the cases or
// combinations cannot join: too many, or a combination's name taken.
struct CasePlan {
    model::LoadCaseTable table;
    const char* problem = nullptr;
    std::string problemName;  // the combination, code page 866
};
bool PlanCaseTakeOver(const model::LoadCaseTable& file, bool loading, int oldNodes, int oldSupports,
                      base::LargeVector<model::NodeRecord>& fileNodes,
                      std::vector<model::SupportRecord>& fileSupports, CasePlan& plan);

}  // namespace files
