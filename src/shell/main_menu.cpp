// The main menu: the root of every command.
#include "analysis/analysis.h"
#include "base/numbers.h"
#include "base/text.h"
#include "console/console.h"
#include "display/display.h"
#include "editor/editor.h"
#include "files/commands/file_menu.h"
#include "menu/menu.h"
#include "model/scheme.h"
#include "platform/device.h"
#include "platform/keys.h"
#include "shell/internal.h"
#include "shell/shell.h"
#include "view/view.h"

namespace shell {

// Values other than 1 and 2 share the default text. PlateModeExplanation divides the modes the
// same way, and the two must stay in step.
static const char* PlateModeItem(int mode) {
    switch (mode) {
        case 1:
            return "Пластины из стержней";
        case 2:
            return "Пластины с норм.напр.";
        default:
            return "Пластины без норм.напр.";
    }
}

static const char* PlateModeExplanation(int mode) {
    switch (mode) {
        case 1:
            return "Пластины моделируются наборами стержней";
        case 2:
            return "Пластины моделируются треугольными элементами";
        default:
            return "Пластины воспринимают только касательные напряжения";
    }
}

static void FillMainMenu() {
    using base::cp866;
    // Slot 0 is the heading; slots 1 to 9 must match the cases '1' to '9' in MainMenu.
    menu::SetMenuItem(0, cp866("П Е Л О Р А  Прочностной расчет"));
    menu::SetMenuItem(1, cp866("Схема"));
    menu::SetMenuItem(2, cp866("Расчет"));
    menu::SetMenuItem(3, cp866("Результаты"));
    menu::SetMenuItem(4, cp866("Файл/Выход"));
    // This text depends on the scheme's current mode, which is why the menu is filled again before
    // each showing and not once.
    menu::SetMenuItem(5, cp866(PlateModeItem(model::Scheme.PlateMode)));
    menu::SetMenuItem(6, cp866("Перерисовать  (R)"));
    menu::SetMenuItem(7, cp866("Вывод RMP"));
    menu::SetMenuItem(8, cp866("Ввод RMP"));
    menu::SetMenuItem(9, cp866("Ввод MKH"));
}

// key carries a command both ways: a Ctrl-Z in it on entry goes straight to the file menu without
// showing this one, and on return the caller finds in it the key that ended the loop.
void MainMenu(char& key) {
    const char kCtrlZ = platform::kKeyCtrlZ;
    for (;;) {
        if (key != kCtrlZ) {
            FillMainMenu();
            menu::RunMenu(9, key);
        }
        switch (key) {
            case kCtrlZ:
            case '4':
                files::FileMenu(key);
                // '~' is left in key for the caller. After anything else key becomes ']', which is
                // no case here, so the next pass shows the menu again.
                if (key == '~') return;
                key = ']';
                break;
            case '1':
                editor::DefineScheme(key);
                key = ']';
                break;
            case '2': {
                analysis::AnalysisOutcome outcome = AnalysisCommand();
                // An outcome that is neither Solved nor Singular passes false twice.
                display::AfterAnalysis(outcome == analysis::AnalysisOutcome::Solved,
                                       outcome == analysis::AnalysisOutcome::Singular);
                view::RedrawWindow();
                key = ']';
                break;
            }
            case '3':
                editor::ResultsMenu(key);
                key = ']';
                break;
            case '5': {
                int& mode = model::Scheme.PlateMode;
                // Steps 0, 1, 2 and back to 0 in the scheme itself, as mode is a reference; a
                // value above 2 also returns to 0.
                mode = mode >= 2 ? 0 : mode + 1;
                console::MessageLine(0, base::cp866(PlateModeExplanation(mode)));
                key = static_cast<char>(platform::Device.ReadKey());
                // Ctrl-Z is kept, so the next pass skips the menu and opens the file menu.
                if (key != kCtrlZ) key = ']';  // only an acknowledgement
                break;
            }
            case '6':
                display::RedrawScheme();
                key = ']';
                break;
            case '7':
                files::WriteRmpCommand(key);
                key = ']';  // the answer to its overwrite question is no command ("~")
                return;
            case '8':
                files::ReadRmpCommand();
                view::RedrawWindow();  // with the axes, the plane marker and the grid
                return;
            case '9':
                files::ReadMkhCommand();
                view::RedrawWindow();
                key = ']';
                break;
            default:
                // A key without a command here ends the menu and is passed on unchanged.
                return;
        }
    }
}

}  // namespace shell
