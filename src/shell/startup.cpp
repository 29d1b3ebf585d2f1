// Start-up in its fixed order, the main loop and the exit.
#include <unistd.h>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "analysis/analysis.h"
#include "base/numbers.h"
#include "base/report.h"
#include "base/text.h"
#include "console/banner.h"
#include "console/console.h"
#include "display/display.h"
#include "files/file_menu.h"
#include "files/scheme_file.h"
#include "menu/menu.h"
#include "model/scheme.h"
#include "picture/output.h"
#include "picture/picture.h"
#include "platform/device.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "view/cursor.h"
#include "view/view.h"

namespace shell {

int NodesInMemory = 0;
int ArgumentCount = 0;

// The banner's title and the first line of the start-up message.
static const char kProgramTitle[] = "Расчет пространственной фермы методом конечных элементов";

void ShowTitle() { console::ShowBanner(base::cp866(kProgramTitle), 2.2f, 2005); }

void SetSchemeStartValues() {
    model::InitScheme();
    model::Scheme.MaterialCount = 1;
    model::Scheme.SchemeTitle = base::cp866(" Ферма ");
    model::Scheme.DofPerNode = 3;
    display::InitDisplay();
}

void RedrawAll() {
    RedrawDrawingHook();
    RedrawSchemeHook();
}

void ReadStateFile() {
    std::FILE* f = std::fopen("TEK.DAT", "rb");
    if (!f) return;
    std::string lines[7];
    int line = 0;
    int ch;
    while (line < 7 && (ch = std::fgetc(f)) != EOF) {
        if (ch == '\n') {
            line++;
        } else if (ch != '\r') {
            lines[line] += static_cast<char>(ch);
        }
    }
    std::fclose(f);
    // Line 2 names the working directory (code page 866, DOS separators).
    std::string dir = lines[1];
    while (!dir.empty() && (dir.back() == ' ' || dir.back() == '\t')) dir.pop_back();
    if (!dir.empty() && dir.back() == '\\') dir.pop_back();
    if (dir.empty()) return;
    std::string path = base::Utf8FromCp866(dir);
    for (char& c : path)
        if (c == '\\') c = '/';
    if (chdir(path.c_str()) != 0) return;  // a stale state file is ignored, as a missing one
}

// Reads the scheme named on the command line into the empty scheme.
static bool LoadCommandLineScheme() {
    console::MessageLine(0, files::SchemeFileName);
    std::string name = files::SchemeFileName + files::DefaultExtension;
    std::FILE* f = files::OpenFile866(name, "rb");
    if (!f) {
        std::fprintf(stderr, "pelora: cannot open %s: %s\n", base::Utf8FromCp866(name).c_str(),
                     std::strerror(errno));
        return false;
    }
    files::ReadSchemeAsking(f, name, model::Scheme.SchemeTitle);
    std::fclose(f);
    return true;
}

// A replayed script moves the pointer itself; the real mouse is followed
// only when no script runs.
static bool PointerFollowsMouse() { return !platform::ScriptActive(); }

int RunInteractive(const CommandLine& line) {
    // 1. Platform, window and console metrics.
    std::string error;
    platform::EnableDepthBuffer(true);
    if (!platform::StartPlatform(line.platform, error)) {
        std::fprintf(stderr, "pelora: %s\n", error.c_str());
        return 2;
    }

    base::SetErrorHandler(console::ShowError);

    // 2. Start values of the scheme.
    SetSchemeStartValues();
    ArgumentCount = 0;

    // 3. The command line.
    ParseCommandLine(line.arguments, ArgumentCount, files::SchemeFileName, files::DefaultExtension);

    // 4. Views: the screen is set up and the view keys are routed to them.
    view::InitViews();
    view::PointerTrackingHook = PointerFollowsMouse;

    // 5. Title screen.
    platform::PaintHook = ShowTitle;
    ShowTitle();

    // 6, 7. Matrix blocks and the number of nodes whose matrix fits in memory.
    analysis::AllocateMatrixMemory();
    NodesInMemory = 0;
    long capacity = analysis::MatrixCapacity();
    if (capacity > 0)
        NodesInMemory = static_cast<int>(base::RoundHalfEven(
            std::sqrt(static_cast<double>(capacity)) / model::Scheme.DofPerNode));

    // 8. Start-up message; its key goes to the first main menu.
    console::MessageLine(0, base::cp866(kProgramTitle));
    console::MessageLine(1, base::cp866("В основной памяти число узлов до ") +
                                base::FormatInt(NodesInMemory, 3) +
                                base::cp866(", остальное - на диске"));
    char key = static_cast<char>(platform::Device.ReadKey());

    // 9. Help page of keys when started without a scheme.
    console::StartupHelp(ArgumentCount);

    // 10. View and grid start values (grid step 100).
    view::SetStartValues();

    // 11. Hooks.
    platform::PaintHook = RedrawAll;
    menu::WID_RIS = RedrawAll;
    menu::WID_GRAN = picture::PictureExtents;
    RedrawSchemeHook = display::RedrawScheme;
    FileMenuHook = files::FileMenu;
    WriteRmpHook = files::WriteRmpCommand;
    ReadRmpHook = files::ReadRmpCommand;
    ReadMkhHook = files::ReadMkhCommand;

    // 12. Initial world window.
    console::SetWorldWindow(0, -50, 1000, 1050);

    // 13, 14. The scheme of the command line, or the working directory of TEK.DAT.
    if (ArgumentCount > 0) {
        if (!files::SchemeFileName.empty()) {
            if (!LoadCommandLineScheme()) platform::ExitProgram(2);
            float x1 = 0, y1 = -50, x2 = 1000, y2 = 1050;
            menu::WID_GRAN(x1, y1, x2, y2);
            console::SetWorldWindow(x1, y1, x2, y2);
            view::RedrawWindow();
            view::RedrawWindow();
        }
    } else {
        ReadStateFile();
        view::RedrawWindow();
        view::RedrawWindow();
    }

    // 15. Main loop.
    MainMenu(key);
    while (key != '~') {
        key = ']';
        MainMenu(key);
    }

    // 16. Exit.
    picture::FreePictureBuffer();
    platform::Device.CloseDevice();
    platform::ExitProgram(0);
}

}  // namespace shell
