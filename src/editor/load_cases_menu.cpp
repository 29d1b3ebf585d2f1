// The load cases in the program: the menu that chooses, adds, names,
// copies and removes the current case, the combinations menu and the
// editor of one combination, which lists the cases with their factors a
// page at a time; and the choice of the results the pictures show.
#include <algorithm>
#include <cmath>
#include <string>

#include "base/numbers.h"
#include "base/report.h"
#include "console/console.h"
#include "console/prompts.h"
#include "display/display.h"
#include "editor/internal.h"
#include "menu/menu.h"
#include "model/case_results.h"
#include "model/load_cases.h"
#include "model/scheme.h"
#include "view/view.h"

namespace editor {

namespace {

using base::FormatInt;
using menu::SetMenuItem;

// Seven cases plus "Имя" and "Дальше" make nine items at most, so a single digit key 1..9 reaches
// each of them. A larger page would put the last items beyond '9', which EditCombination could not
// read from one key.
constexpr int kCasesPerPage = 7;

// " Нагружение  2 Снег": a case's number and title, the title cut to fit.
std::string CaseLabel(int k, size_t titleRoom = 24) {
    std::string title = model::LoadCaseTitle(k);
    if (title.size() > titleRoom) title.resize(titleRoom);
    return Text("Нагружение") + FormatInt(k, 3) + (title.empty() ? "" : " " + title);
}

// An integer entry of a number from 1 to count; false when refused or out
// of range (said on the message line).
bool EnterNumberOf(const std::string& prompt, int count, int& number) {
    // The entry works on a copy, so the caller's number stays as it was when the entry is refused
    // or out of range. The value passed in serves as the default: anything but a refusal goes on
    // to the range check, even when the value is unchanged.
    int value = number;
    if (console::IntegerEntry(prompt, value) == console::Entry::Refused) return false;
    if (value >= 1 && value <= count) {
        number = value;
        return true;
    }
    base::ReportError(Text(" Номер ") + FormatInt(value, 1) + Text(" вне диапазона 1..") +
                      FormatInt(count, 1));
    return false;
}

void Redraw() { view::RedrawWindow(); }

void ChooseCase() {
    int k = model::CurrentLoadCase();
    if (!EnterNumberOf(Text(" Номер нагружения"), model::LoadCaseCount(), k)) return;
    if (model::MakeLoadCaseCurrent(k)) Redraw();
}

void AddCase() {
    // The limit is checked before the title is asked, so nobody types a title for a case that
    // cannot be added.
    if (model::LoadCaseCount() >= model::kMaxLoadCases) {
        base::ReportError(Text(" Нагружений не больше 99"));
        return;
    }
    std::string title;
    if (!console::EditLine(Text(" Заголовок нагружения: "), title, model::kMaxCaseTitle)) return;
    int k = model::AddLoadCase(title);
    // The new case becomes current only when the model gave it a number above 0, and the window is
    // drawn again only after that switch.
    if (k > 0 && model::MakeLoadCaseCurrent(k)) Redraw();
}

// Nothing is drawn here: LoadCasesMenu fills its items again after each command, and its heading
// then shows the new title.
void NameCase() {
    std::string title = model::LoadCaseTitle(model::CurrentLoadCase());
    if (console::EditLine(Text(" Заголовок нагружения: "), title, model::kMaxCaseTitle))
        model::SetLoadCaseTitle(model::CurrentLoadCase(), title);
}

// The loads of one case into another, times a factor.
void CopyCase() {
    // Both numbers start at the current case. With case 2 current, typing 1 at the first prompt
    // and keeping the second copies case 1 into case 2. The first refusal ends the chain of
    // prompts before anything is copied.
    int from = model::CurrentLoadCase(), to = from;
    float factor = 1;
    const int count = model::LoadCaseCount();
    if (!EnterNumberOf(Text(" Копировать нагружение"), count, from) ||
        !EnterNumberOf(Text(" В нагружение"), count, to) ||
        !EnterNumber(Text(" Коэффициент ="), factor))
        return;
    if (model::CopyLoadCase(from, to, factor)) Redraw();
}

void DeleteCase() {
    const int k = model::CurrentLoadCase();
    // A scheme keeps at least one case through this command, so the last one is turned down before
    // the question is asked.
    if (model::LoadCaseCount() < 2) {
        base::ReportError(Text(" Единственное нагружение не удаляется"));
        return;
    }
    if (!console::AskYesNo(Text(" Удалить нагружение ") + FormatInt(k, 1) + Text("? (Y/N)")))
        return;
    if (model::DeleteLoadCase(k)) Redraw();
}

// ---- Combinations

// A name typed for a combination: its blanks at both ends go; false when
// refused or not a name a combination can have (said why).
bool EnterName(std::string& name, int except) {
    std::string typed = name;
    if (!console::EditLine(Text(" Имя сочетания: "), typed, model::kMaxCaseTitle)) return false;
    // For "  A B " first is 2 and last is 4, so three characters are kept: "A B". A name of blanks
    // only finds no position at all and becomes empty; substr from npos would throw.
    size_t first = typed.find_first_not_of(' '), last = typed.find_last_not_of(' ');
    typed = first == std::string::npos ? "" : typed.substr(first, last - first + 1);
    // EditCombination passes its own number as except, NewCombination 0, as its combination has no
    // number yet. A null result means the name can be used; only then does it reach the caller's
    // string.
    if (const char* problem = model::CombinationNameProblem(typed, except)) {
        base::ReportError(Text(" ") + Text(problem));
        return false;
    }
    name = typed;
    return true;
}

// The cases of a page of the combination editor: kCasesPerPage at most.
int CasesOnPage(int page) {
    // With 16 cases, pages 0 and 1 hold 7 and page 2 holds 16 - 14 = 2. A page past the end would
    // come out negative and is clamped to 0.
    return std::clamp(model::LoadCaseCount() - page * kCasesPerPage, 0, kCasesPerPage);
}

// Items 1..n the cases of the page with their factors, then "Имя" and,
// with more than one page, "Дальше".
int FillCombinationPage(int j, const model::Combination& c, int page, bool paged) {
    SetMenuItem(0, Text("Сочетание ") + FormatInt(j, 1) + ": " + c.name +
                       (paged ? Text("  Стр. ") + FormatInt(page + 1, 1) : ""));
    const int n = CasesOnPage(page);
    for (int i = 1; i <= n; ++i) {
        // Item 3 of page 1 is case 7 + 3 = 10. EditCombination turns the key back into a case with
        // the same formula, so the two must change together.
        const int k = page * kCasesPerPage + i;
        menu::SetMenuItemNumber(i, CaseLabel(k, 14) + " x",
                                static_cast<float>(model::CombinationFactor(c, k)), 7, 3);
    }
    // The item follows the last case directly, so its digit depends on the page: 8 on a full page,
    // 3 on a page of two cases. EditCombination finds it as n + 1 and the page turn as n + 2.
    SetMenuItem(n + 1, Text("Имя"));
    if (paged) SetMenuItem(n + 2, Text("Дальше"));
    return paged ? n + 2 : n + 1;
}

// The editor of combination j: the digit of a case asks its factor (0
// leaves it out); the next item renames; the last turns the page.
void EditCombination(int j) {
    int page = 0;
    for (;;) {
        // The combination is read again on each turn and edited as a copy; a change counts only
        // once SetCombination has stored it. The editor ends if j no longer names a combination.
        const model::Combination* at = model::CombinationAt(j);
        if (!at) return;
        model::Combination c = *at;
        // Rounded up: 7 cases give 13 / 7 = 1 page, 8 cases give 14 / 7 = 2.
        const int pages = (model::LoadCaseCount() + kCasesPerPage - 1) / kCasesPerPage;
        const int n = CasesOnPage(page);
        const int items = FillCombinationPage(j, c, page, pages > 1);
        char key = 0;
        menu::RunMenu(items, key);
        const int item = key - '0';
        if (item >= 1 && item <= n) {
            const int k = page * kCasesPerPage + item;
            float factor = static_cast<float>(model::CombinationFactor(c, k));
            // Only a typed number is stored. The factor offered has been narrowed to float, so
            // writing it back after an entry without a number could alter the stored one.
            if (console::NumberEntry(CaseLabel(k, 14) + Text(". Коэффициент ="), factor) !=
                console::Entry::Accepted)
                continue;
            model::SetCombinationFactor(c, k, model::FactorFromEntry(factor));
            model::SetCombination(j, c);
        } else if (item == n + 1) {
            if (EnterName(c.name, j)) model::SetCombination(j, c);
        } else if (item == n + 2 && pages > 1) {
            // After the last page comes the first again: with three pages 0, 1, 2, 0.
            page = (page + 1) % pages;
        } else {
            return;
        }
    }
}

void NewCombination() {
    if (model::CombinationCount() >= model::kMaxCombinations) {
        base::ReportError(Text(" Сочетаний не больше 99"));
        return;
    }
    model::Combination c;
    if (!EnterName(c.name, 0)) return;
    // The combination is stored as soon as it has a valid name, before its factors are asked;
    // leaving the editor at once still keeps it.
    int j = model::AddCombination(c);
    if (j > 0) EditCombination(j);
}

void CombinationsMenu() {
    for (;;) {
        SetMenuItem(0, Text("Сочетания: ") + FormatInt(model::CombinationCount(), 1));
        SetMenuItem(1, Text("Новое"));
        SetMenuItem(2, Text("Изменить"));
        SetMenuItem(3, Text("Удалить"));
        char key = 0;
        menu::RunMenu(3, key);
        int j = 1;
        if (key == '1') {
            NewCombination();
        } else if (key == '2' || key == '3') {
            // With no combinations the range would be 1..0 and no number could pass, so this is
            // said before one is asked.
            if (model::CombinationCount() == 0) {
                base::ReportError(Text(" Сочетаний нет"));
                continue;
            }
            // A number that passes lies within the list, which the use of CombinationAt(j) without
            // a null check below relies on.
            if (!EnterNumberOf(Text(" Номер сочетания"), model::CombinationCount(), j)) continue;
            if (key == '2')
                EditCombination(j);
            else if (console::AskYesNo(Text(" Удалить сочетание ") + model::CombinationAt(j)->name +
                                       Text("? (Y/N)")))
                model::DeleteCombination(j);
        } else {
            return;
        }
    }
}

void FillCasesMenu() {
    const int k = model::CurrentLoadCase();
    SetMenuItem(0, Text("Нагружений ") + FormatInt(model::LoadCaseCount(), 1) +
                       Text(". Текущее: ") + CaseLabel(k));
    SetMenuItem(1, Text("Выбрать"));
    SetMenuItem(2, Text("Новое"));
    SetMenuItem(3, Text("Заголовок"));
    SetMenuItem(4, Text("Копировать"));
    SetMenuItem(5, Text("Удалить"));
    SetMenuItem(6, Text("Сочетания"));
}

// ---- The results shown

void FillShowMenu() {
    // Without combinations items 5 and 6 are blanked, as the item texts are shared by the menus
    // and would otherwise remain from an earlier one.
    const bool combinations = model::CombinationCount() > 0;
    SetMenuItem(0, Text("Показать результаты.") + model::SelectionText(model::ShownResults()));
    SetMenuItem(1, Text("Нагружение"));
    SetMenuItem(2, Text("Сочетание"));
    SetMenuItem(3, Text("Огибающая max"));
    SetMenuItem(4, Text("Огибающая min"));
    SetMenuItem(5, combinations ? Text("Огибающая сочетаний max") : "");
    SetMenuItem(6, combinations ? Text("Огибающая сочетаний min") : "");
}

// The selection a key of the show menu asks for; false when none.
bool SelectionOfKey(char key, model::ResultSelection& selection) {
    using model::ShownKind;
    const model::ResultSelection& shown = model::ShownResults();
    switch (key) {
        case '1': {
            // The case on show is offered as the default; when something else is shown, the
            // current case of the loads is.
            int k = shown.kind == ShownKind::Case ? shown.number : model::CurrentLoadCase();
            if (!EnterNumberOf(Text(" Номер нагружения"), model::LoadCaseCount(), k)) return false;
            selection = {ShownKind::Case, k};
            return true;
        }
        case '2': {
            if (model::CombinationCount() == 0) {
                base::ReportError(Text(" Сочетаний нет"));
                return false;
            }
            int j = shown.kind == ShownKind::Combination ? shown.number : 1;
            if (!EnterNumberOf(Text(" Номер сочетания"), model::CombinationCount(), j))
                return false;
            selection = {ShownKind::Combination, j};
            return true;
        }
        case '3':
        case '4':
            // For an envelope the number tells what it spans: 0 the load cases, 1 the
            // combinations.
            selection = {key == '3' ? ShownKind::EnvelopeMax : ShownKind::EnvelopeMin, 0};
            return true;
        case '5':
        case '6':
            selection = {key == '5' ? ShownKind::EnvelopeMax : ShownKind::EnvelopeMin, 1};
            return true;
    }
    return false;
}

}  // namespace

std::string LoadsMenuTitle() {
    if (!model::UsesLoadCases()) return Text("Нагрузки");
    return Text("Нагрузки. ") + CaseLabel(model::CurrentLoadCase());
}

void LoadCasesMenu() {
    for (;;) {
        // The items are filled on each turn, because the combinations menu writes its own texts
        // into the same places and a command may change the count, the current case or its title.
        FillCasesMenu();
        char key = 0;
        menu::RunMenu(6, key);
        switch (key) {
            case '1':
                ChooseCase();
                break;
            case '2':
                AddCase();
                break;
            case '3':
                NameCase();
                break;
            case '4':
                CopyCase();
                break;
            case '5':
                DeleteCase();
                break;
            case '6':
                CombinationsMenu();
                break;
            default:
                return;
        }
    }
}

void ShowResultsMenu() {
    for (;;) {
        FillShowMenu();
        char key = 0;
        menu::RunMenu(model::CombinationCount() > 0 ? 6 : 4, key);
        model::ResultSelection selection;
        if (!SelectionOfKey(key, selection)) {
            // SelectionOfKey returns false both for a refused entry and for a key that is no item.
            // A digit 1..6 means the former and brings the menu back; any other key leaves.
            if (key >= '1' && key <= '6') continue;
            return;
        }
        // When the results cannot be shown the picture is left alone and the menu comes again.
        // After a success it also comes again, so several results can be viewed in turn.
        if (!model::ShowResults(selection)) {
            base::ReportError(Text(" Нет результатов нагружений: выполните расчет"));
            continue;
        }
        Redraw();
    }
}

}  // namespace editor
