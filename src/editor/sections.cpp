// The section catalogue: the section types in pages of five lines, "+"
// and "-" turning the pages, a digit choosing the line.
#include <algorithm>

#include "base/numbers.h"
#include "base/report.h"
#include "editor/internal.h"
#include "menu/menu.h"
#include "model/scheme.h"

namespace editor {

namespace {

constexpr int kPage = 5;

// Line i of the list: its number and the entry's name (the names of the
// unused entries beyond the count stay as a file left them).
std::string ListLine(int i) {
    std::string name = i <= model::kMaxSectionTypes ? model::Scheme.SectionTypes[i].name : "";
    return base::FormatInt(i, 2) + " " + name;
}

void FillCatalogue(int offset) {
    menu::SetMenuItem(0, Text("Типоразмеры стержней.  -Предыдущие,+Следующие"));
    for (int k = 1; k <= kPage; ++k) menu::SetMenuItem(k, ListLine(offset + k));
}

// The first line of the next (step 1) or the previous (step -1) page: the
// last page ends with the last entry, the first starts with the first.
int TurnPage(int offset, int step) {
    int count = std::min(model::Scheme.SectionTypeCount, model::kMaxSectionTypes);
    offset += step * kPage;
    if (step > 0) offset = std::min(offset, count - kPage);
    return std::max(offset, 0);
}

void RefuseSection(int section, const char* missing) {
    base::ReportError(Text(" Типоразмер") + base::FormatInt(section, 3) + Text(missing),
                      Text(" Стержню его дать нельзя: выберите другой"));
}

}  // namespace

bool SectionForRods(int section) {
    if (section == 0 || !model::SectionTypeInRange(section)) return true;
    const model::SectionTypeEntry& s = model::Scheme.SectionTypes[section];
    if (!(s.F > 0)) {
        RefuseSection(section, " без площади сечения");
        return false;
    }
    if (!model::MaterialInRange(s.material)) {
        RefuseSection(section, " без материала");
        return false;
    }
    if (model::Scheme.FrameFlag == 1 && !(s.Jx > 0)) {
        RefuseSection(section, " без момента инерции");
        return false;
    }
    return true;
}

void ChooseSectionType(int& selected, char& key) {
    int offset = 0;
    for (;;) {
        FillCatalogue(offset);
        menu::RunMenu(kPage, key);
        if (key == '+' || key == '=') {
            offset = TurnPage(offset, 1);
        } else if (key == '-' || key == '_') {
            offset = TurnPage(offset, -1);
        } else if (key >= '1' && key <= '5') {
            int chosen = offset + (key - '0');
            // A line beyond the table holds no section type.
            if (chosen <= model::Scheme.SectionTypeCount) {
                selected = chosen;
                return;
            }
            base::ReportError(Text(" Типоразмер") + base::FormatInt(chosen, 5) +
                              Text("  Номер сечения выходит за границы"));
        } else {
            return;
        }
    }
}

}  // namespace editor
