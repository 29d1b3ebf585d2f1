// Start-up in its fixed order, the main loop and the exit.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "analysis/analysis.h"
#include "base/numbers.h"
#include "base/text.h"
#include "console/banner.h"
#include "console/console.h"
#include "display/display.h"
#include "drawing/drawing.h"
#include "files/commands/file_menu.h"
#include "files/scheme_file.h"
#include "files/scheme_name.h"
#include "menu/menu.h"
#include "model/scheme.h"
#include "picture/output.h"
#include "picture/picture.h"
#include "platform/device.h"
#include "platform/platform.h"
#include "shell/internal.h"
#include "shell/shell.h"
#include "view/view.h"

namespace shell {

namespace {

// The banner's title and the first line of the start-up message.
const char kProgramTitle[] = "Расчет пространственной фермы методом конечных элементов";

// What a repaint of the window shows as start-up goes on.
enum class Phase { Starting, Title, Running };

struct StartupState {
    Phase phase = Phase::Starting;
    int argumentCount = 0;          // plain command-line arguments
    int nodesInMemory = 0;          // nodes whose matrix fits in the memory blocks
    std::string schemePath;         // the scheme argument as given (code page 866)
    bool directoryMissing = false;  // its directory could not be entered
};

StartupState state;

}  // namespace

void ShowTitle() {
    view::SetupViewScreen();
    console::ShowBanner(base::cp866(kProgramTitle), 2.2f, 2005);
}

void SetSchemeStartValues() {
    model::InitScheme();
    model::Scheme.MaterialCount = 1;
    model::Scheme.SchemeTitle = base::cp866(" Ферма ");
    model::Scheme.DofPerNode = 3;
    display::InitDisplay();
}

void RedrawAll() {
    // Collecting the extents draws nothing; the screen stays as it is.
    if (!picture::CollectingExtents()) view::SetupViewScreen();
    drawing::DrawAllObjects();
    display::RedrawScheme();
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

void PaintWindow() {
    switch (state.phase) {
        case Phase::Starting:
            break;
        case Phase::Title:
            ShowTitle();
            break;
        case Phase::Running:
            // A resize: every window for the new size, and the menu or the
            // prompt that waits.
            view::RedrawLayout();
            if (menu::MenuWaiting())
                menu::DrawMenu();
            else
                console::RepaintPanel();
            break;
    }
}

bool ExitQuestionOnMessageLine() {
    return console::AskYesNo(base::cp866("Закончить работу? (Y/N)"));
}

namespace {

// 1. Platform, window and console metrics.
bool StartWindow(const CommandLine& line) {
    std::string error;
    platform::EnableDepthBuffer(true);
    if (!platform::StartPlatform(line.platform, error)) {
        std::fprintf(stderr, "pelora: %s\n", error.c_str());
        return false;
    }
    return true;
}

// 3. The command line: the scheme file's name and extension.
void TakeCommandLine(const CommandLine& line) {
    std::string name = files::SchemeFileName(), extension = files::DefaultExtension();
    ParseCommandLine(line.arguments, state.argumentCount, name, extension);
    files::SetSchemeFileName(name);
    files::SetDefaultExtension(extension);
    SetWindowSolver(line.solver);
    // The scheme's directory becomes the working directory, where the
    // program then reads and writes, as with the directory of TEK.DAT.
    std::string directory = CommandLineDirectory(line.arguments);
    if (!line.arguments.empty()) state.schemePath = base::Cp866FromUtf8(line.arguments[0]);
    if (!directory.empty() && chdir(directory.c_str()) != 0) state.directoryMissing = true;
}

// 5. The title screen, shown again by a repaint until start-up is done.
void ShowTitleScreen() {
    state.phase = Phase::Title;
    ShowTitle();
}

// 6, 7. Matrix blocks and the number of nodes whose matrix fits in memory.
void MeasureMatrixMemory() {
    analysis::AllocateMatrixMemory(console::MessageLine);
    state.nodesInMemory = 0;
    long capacity = analysis::MatrixCapacity();
    if (capacity > 0)
        state.nodesInMemory = static_cast<int>(base::RoundHalfEven(
            std::sqrt(static_cast<double>(capacity)) / model::Scheme.DofPerNode));
}

// 8. The start-up message; its key goes to the first main menu.
char ShowStartupMessage() {
    console::MessageLine(0, base::cp866(kProgramTitle));
    console::MessageLine(1, base::cp866("В основной памяти число узлов до ") +
                                base::FormatInt(state.nodesInMemory, 3) +
                                base::cp866(", остальное - на диске"));
    return static_cast<char>(platform::Device.ReadKey());
}

// The scheme file named on the command line, opened by its name on disk
// (whatever the case of its letters: "bridge.rmk"); nullptr with the reason
// when it does not open or is no file at all.
std::FILE* OpenCommandLineScheme(const std::string& name, const char*& reason) {
    if (state.directoryMissing) {
        reason = "no such directory";
        return nullptr;
    }
    std::string onDisk = platform::DiskName(name);
    std::FILE* f = std::fopen(onDisk.c_str(), "rb");
    if (!f) {
        reason = std::strerror(errno);
        return nullptr;
    }
    struct stat st;
    if (::fstat(::fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(f);
        reason = "it is a directory";
        return nullptr;
    }
    return f;
}

// Reads the scheme named on the command line into the empty scheme; false
// when it does not open. A file that opens but does not read leaves the
// empty scheme without a file name, so that a later save asks for one
// instead of writing the empty scheme over the user's file.
bool LoadCommandLineScheme() {
    console::MessageLine(0, files::SchemeFileName());
    std::string name = files::SchemeFileName() + files::DefaultExtension();
    const char* reason = "";
    std::FILE* f = OpenCommandLineScheme(name, reason);
    if (!f) {
        std::fprintf(stderr, "pelora: cannot open %s: %s\n",
                     base::Utf8FromCp866(state.schemePath).c_str(), reason);
        console::MessageLine(0, base::cp866(" Не удается открыть файл ") + state.schemePath);
        console::MessageLine(1, base::Cp866FromUtf8(reason));
        console::WaitAnyKey();
        return false;
    }
    bool read = files::ReadSchemeAsking(f, name, model::Scheme.SchemeTitle);
    std::fclose(f);
    if (!read) files::SetSchemeFileName("");
    return true;
}

// 12 to 14. The initial world window; then the scheme of the command line
// fitted into it, or the working directory of TEK.DAT.
void ShowFirstPicture() {
    console::SetWorldWindow(0, -50, 1000, 1050);
    if (state.argumentCount > 0) {
        if (files::SchemeFileName().empty()) return;
        if (!LoadCommandLineScheme()) platform::ExitProgram(2);
        float x1 = 0, y1 = -50, x2 = 1000, y2 = 1050;
        picture::PictureExtents(x1, y1, x2, y2);
        console::SetWorldWindow(x1, y1, x2, y2);
    } else {
        ReadStateFile();
    }
    view::RedrawWindow();
    view::RedrawWindow();
}

// 15. The main menu until the file menu's exit.
void RunMainLoop(char key) {
    MainMenu(key);
    while (key != '~') {
        key = ']';
        MainMenu(key);
    }
}

}  // namespace

int RunInteractive(const CommandLine& line) {
    WireHooks();
    if (!StartWindow(line)) return 2;
    SetSchemeStartValues();                     // 2
    drawing::InitDrawing();                     // 2: the empty drawing
    TakeCommandLine(line);                      // 3
    view::InitViews();                          // 4
    ShowTitleScreen();                          // 5
    MeasureMatrixMemory();                      // 6, 7
    char key = ShowStartupMessage();            // 8
    console::StartupHelp(state.argumentCount);  // 9: the help page without a scheme
    view::SetStartValues();                     // 10: grid step 100
    state.phase = Phase::Running;               // 11: a repaint draws the picture
    ShowFirstPicture();                         // 12 to 14
    RunMainLoop(key);                           // 15
    // 16. Exit.
    picture::FreePictureBuffer();
    drawing::FreeDrawing();
    platform::Device.CloseDevice();
    platform::ExitProgram(0);
}

}  // namespace shell
