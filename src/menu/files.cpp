// The file browser in the panel and the prompts of the output commands.
#include "menu/files.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "base/numbers.h"
#include "base/text.h"
#include "console/console.h"
#include "platform/device.h"

namespace menu {

using platform::Device;

std::string FileNames[101];
std::string FileDiskNames[101];
std::string FileFoundNames[101];
std::string SelectedFoundName;
int FileNameCount = 0;
int BrowseMode = 0;
std::string ListExtension;

namespace {

constexpr int kMaxFiles = 100;
constexpr size_t kNameLimit = 32;
constexpr size_t kDescriptionLimit = 34;

// The current directory in code page 866 for the header.
std::string CurrentDirectory() {
    std::error_code error;
    std::filesystem::path path = std::filesystem::current_path(error);
    if (error) return std::string();
    return base::Cp866FromUtf8(path.string());
}

// The first line of a listed file, at most 34 characters; empty when it does not open.
std::string DescriptionLine(const std::string& foundName) {
    std::FILE* file = std::fopen(base::Utf8FromCp866(foundName).c_str(), "rb");
    if (file == nullptr) return std::string();
    std::string line;
    int ch;
    while (line.size() < kDescriptionLimit && (ch = std::fgetc(file)) != EOF && ch != '\n' &&
           ch != '\r')
        line += static_cast<char>(ch);
    std::fclose(file);
    return line;
}

}  // namespace

void ListFileNames(const std::string& mask) {
    platform::FoundFile found;
    Device.FindFirstFile(BrowseMode, mask, found);
    ListExtension = found.extension.substr(0, 4);
    FileNameCount = 0;
    while (found.attributes != -1 && FileNameCount < kMaxFiles) {
        bool skip = found.name.empty() || (BrowseMode == 1 && found.attributes != 16);
        if (!skip) {
            // The parent directory ".." has the base name "."; other names that
            // begin with a dot keep their own name, so that each shown name
            // leads where it says.
            bool parent = found.fullName == ".." || found.name == ".";
            int last = ++FileNameCount;
            FileDiskNames[last] = parent ? std::string("..") : found.name;
            FileFoundNames[last] = parent ? std::string("..") : found.fullName;
            FileNames[last] = base::UpperAscii(FileDiskNames[last]).substr(0, kNameLimit);
            for (int j = 1; j < last; ++j) {
                if (FileNames[last] < FileNames[j]) {
                    std::swap(FileNames[last], FileNames[j]);
                    std::swap(FileDiskNames[last], FileDiskNames[j]);
                    std::swap(FileFoundNames[last], FileFoundNames[j]);
                }
            }
        }
        Device.FindNextFile(found);
    }
    for (int i = FileNameCount + 1; i <= kMaxFiles; ++i) {
        FileNames[i].clear();
        FileDiskNames[i].clear();
        FileFoundNames[i].clear();
    }
}

void DrawFileList(int top, int& rows) {
    using namespace console;
    const ScreenMetrics& m = Metrics();
    SetTextEscapeMode(2);
    std::string header =
        CurrentDirectory() + base::cp866(BrowseMode == 0 ? "   Файлов " : "  Каталогов ") +
        base::FormatInt(FileNameCount, 3) + base::cp866(" Стрелки,Enter-Выбор, TAB-") +
        base::cp866(BrowseMode == 0 ? "каталоги" : "файлы");
    rows = (FileNameCount + 1) / 2;
    ClearPanel();
    int last = top + 2 < rows ? top + 2 : rows;
    TextOut(header, 90, m.rowHeight, m.charHeight, m.charWidth);
    for (int r = top; r <= last; ++r) {
        for (int k = 1; k <= 2; ++k) {
            int i = (r - 1) * 2 + k;
            if (i > FileNameCount) continue;
            int y = (r - top) * (m.rowHeight + 1) + 2 * m.rowHeight - 1;
            int x0 = (k - 1) * (m.screenWidth / 2);
            // The platform lists names in code page 866 already.
            TextOut(FileNames[i], x0 + 10, y, m.charHeight, m.charWidth);
            if (BrowseMode == 0)
                TextOut(DescriptionLine(FileFoundNames[i]), x0 + 11 * m.charWidth, y, m.charHeight,
                        m.charWidth);
        }
    }
    SetTextEscapeMode(0);
}

std::string SelectFile(const std::string& mask) {
    using namespace console;
    const ScreenMetrics& m = Metrics();
    BrowseMode = 0;
    SelectedFoundName.clear();
    std::string result;
    int top = 1, rows = 0, column = 1, row = 1;
    auto setUp = [&]() {
        ListFileNames(mask);
        top = 1;
        DrawFileList(top, rows);
        column = 1;
        row = 1;
    };
    auto drawMarks = [&](int colour) {
        SetColour(colour);
        int x = (column - 1) * (m.screenWidth / 2),
            y = (row - top) * (m.rowHeight + 1) + 2 * m.rowHeight;
        TextOut("[", x, y, m.charHeight, m.charWidth);
        TextOut("]", x + 10 * m.charWidth, y, m.charHeight, m.charWidth);
    };
    setUp();
    for (;;) {
        drawMarks(PanelTextColour());
        unsigned char key = Device.ReadKey();
        drawMarks(PanelBackColour());
        SetColour(PanelTextColour());
        if (key == 0) {
            unsigned char code = Device.ReadKey();
            if (code == 75 && column > 1) --column;
            if (code == 77 && column < 2) ++column;
            if (code == 72) {
                if (row > top) {
                    --row;
                } else if (top > 1) {
                    --top;
                    DrawFileList(top, rows);
                    row = top;
                }
            }
            if (code == 80) {
                if (row < top + 2) {
                    ++row;
                } else if (row < rows) {
                    ++top;
                    DrawFileList(top, rows);
                    row = top + 2;
                }
            }
            continue;
        }
        if (key == 27) {
            result.clear();
            break;
        }
        if (key == 9) {
            result.clear();
            BrowseMode = 1 - BrowseMode;
            setUp();
            continue;
        }
        if (key == 13) {
            int i = (row - 1) * 2 + column;
            bool listed = i >= 1 && i <= FileNameCount;
            result = listed ? FileDiskNames[i] : std::string();
            if (BrowseMode == 0) {
                if (listed) SelectedFoundName = FileFoundNames[i];
                break;
            }
            if (listed && chdir(base::Utf8FromCp866(FileFoundNames[i]).c_str()) != 0) {
                MessageLine(0, base::cp866("Нельзя перейти в каталог ") + FileNames[i]);
                WaitAnyKey();
            }
            result.clear();
            setUp();
        }
    }
    SetInnerViewport();
    return result;
}

char FileExistsQuestion(const std::string& name) {
    console::MessageLine(0, base::cp866("Файл ") + name + base::cp866(" уже есть."));
    console::MessageLine(1, base::cp866("Выводить в старый файл? (Y/N)"));
    if (console::BatchMode()) return 'N';
    return static_cast<char>(Device.ReadKey());
}

void OutputFinished() {
    console::MessageLine(0, base::cp866("Вывод завершен"));
    console::WaitAnyKey();
}

}  // namespace menu
