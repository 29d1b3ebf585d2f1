// The file browser in the panel and the prompts of the output commands.
#include "menu/files.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

#include "base/numbers.h"
#include "base/text.h"
#include "console/console.h"
#include "platform/device.h"
#include "platform/keys.h"

namespace menu {

using platform::Device;
using namespace platform::keys;

namespace {

// One listed entry: the name shown (upper-cased, cut), the name handed back
// (as on disk, without its extension) and the full name found.
struct ListedFile {
    std::string name, diskName, foundName;
};

// What the last ListFileNames found, kept after SelectFile returns so that the accessors below can
// still answer for it. Before the first listing the vector is empty and count is 0.
struct FileListState {
    std::vector<ListedFile> files;  // 1..count; files[0] stays empty
    std::string selectedFoundName;
    // ListFileNames leaves this at files.size() - 1, and index checks rely on it.
    int count = 0;
    int browseMode = 0;
    std::string listExtension;
};

FileListState state;

// An index outside 1..count gives a shared empty entry instead of reading past the vector. A valid
// index gives a reference into the vector, which the next ListFileNames invalidates, so copy a
// name that has to outlive the listing.
const ListedFile& Entry(int index) {
    static const ListedFile kNone;
    return index >= 1 && index <= state.count ? state.files[index] : kNone;
}
// Only the shown name is cut. As the sort compares shown names, two names alike in their first 32
// characters count as equal and stay in the order found.
constexpr size_t kNameLimit = 32;
constexpr size_t kDescriptionLimit = 34;

// The current directory in code page 866 for the header.
std::string CurrentDirectory() {
    // The error_code form does not throw; when the directory cannot be read, the header simply
    // starts without it.
    std::error_code error;
    std::filesystem::path path = std::filesystem::current_path(error);
    if (error) return std::string();
    return base::Cp866FromUtf8(path.string());
}

// The first line of a listed file, at most 34 characters; empty when it does not open.
std::string DescriptionLine(const std::string& foundName) {
    // Listed names are held in code page 866 while the file system is addressed in UTF-8, so they
    // are converted back before use.
    std::FILE* file = std::fopen(base::Utf8FromCp866(foundName).c_str(), "rb");
    if (file == nullptr) return std::string();
    std::string line;
    int ch;
    // The length is tested first, so no character is read beyond the limit. The int keeps EOF
    // apart from a byte of value 255.
    while (line.size() < kDescriptionLimit && (ch = std::fgetc(file)) != EOF && ch != '\n' &&
           ch != '\r')
        line += static_cast<char>(ch);
    std::fclose(file);
    return line;
}

}  // namespace

const std::string& FileNames(int index) { return Entry(index).name; }
const std::string& FileDiskNames(int index) { return Entry(index).diskName; }
int FileNameCount() { return state.count; }
const std::string& SelectedFoundName() { return state.selectedFoundName; }
int BrowseMode() { return state.browseMode; }
// Does not list anew: the listing on show keeps its entries until the next ListFileNames.
// SelectFile sets the mode back to 0 when it starts.
void SetBrowseMode(int mode) { state.browseMode = mode; }
const std::string& ListExtension() { return state.listExtension; }

void ListFileNames(const std::string& mask) {
    platform::FoundFile found;
    Device.FindFirstFile(state.browseMode, mask, found);
    // Taken from the first entry found, before the loop filters and the sort reorders, so it need
    // not belong to entry 1.
    state.listExtension = found.extension.substr(0, 4);
    // The empty entry at 0 makes the list count from 1, as the cell arithmetic expects.
    state.files.assign(1, ListedFile{});
    while (found.attributes != -1) {
        // In directory mode an entry stays only when its attributes equal 16 exactly.
        bool skip = found.name.empty() || (state.browseMode == 1 && found.attributes != 16);
        if (!skip) {
            // The parent directory ".." has the base name "."; other names that
            // begin with a dot keep their own name, so that each shown name
            // leads where it says.
            bool parent = found.fullName == ".." || found.name == ".";
            ListedFile file;
            file.diskName = parent ? std::string("..") : found.name;
            file.foundName = parent ? std::string("..") : found.fullName;
            file.name = base::UpperAscii(file.diskName).substr(0, kNameLimit);
            state.files.push_back(std::move(file));
        }
        // Runs for skipped entries too; leaving the loop body early on a skip would test the same
        // entry forever.
        Device.FindNextFile(found);
    }
    std::stable_sort(state.files.begin() + 1, state.files.end(),
                     [](const ListedFile& a, const ListedFile& b) { return a.name < b.name; });
    state.count = static_cast<int>(state.files.size()) - 1;
}

// Shows up to three rows of two entries, starting at row top (counted from 1), and hands back the
// row count of the whole listing for the caller's scrolling.
void DrawFileList(int top, int& rows) {
    using namespace console;
    const ScreenMetrics& m = Metrics();
    // Holds for all the text drawn here and is set back to 0 at the end, so an early return in
    // between would leave it on.
    SetTextEscapeMode(2);
    std::string header =
        CurrentDirectory() + base::cp866(state.browseMode == 0 ? "   Файлов " : "  Каталогов ") +
        base::FormatInt(state.count, 3) + base::cp866(" Стрелки,Enter-Выбор, TAB-") +
        base::cp866(state.browseMode == 0 ? "каталоги" : "файлы");
    // Two entries share a row, rounded up: 5 files take 3 rows. With none, rows is 0 and the loop
    // below draws nothing.
    rows = (state.count + 1) / 2;
    ClearPanel();
    int last = top + 2 < rows ? top + 2 : rows;
    TextOutFit(header, 90, m.rowHeight, m.charHeight, m.charWidth,
               m.screenWidth - 90 - m.charWidth);
    // Each text stays in its place: a name between the marks, a description
    // in the rest of its half of the panel; a longer one is squeezed in.
    const int half = m.screenWidth / 2;
    // SelectFile puts its marks at 0 and 10 character widths. With a width of 8 a name runs from
    // 10 to 78, just short of the "]" at 80, and the description starts at 88.
    const int nameRoom = 10 * m.charWidth - 12, descriptionRoom = half - 12 * m.charWidth;
    for (int r = top; r <= last; ++r) {
        for (int k = 1; k <= 2; ++k) {
            // Entries run across, then down: row 2 holds entries 3 and 4.
            int i = (r - 1) * 2 + k;
            if (i > state.count) continue;
            int y = (r - top) * (m.rowHeight + 1) + 2 * m.rowHeight - 1;
            int x0 = (k - 1) * half;
            // The platform lists names in code page 866 already.
            TextOutFit(state.files[i].name, x0 + 10, y, m.charHeight, m.charWidth, nameRoom);
            // Each redraw opens the files on show again, six at most; directories get no
            // description.
            if (state.browseMode == 0)
                TextOutFit(DescriptionLine(state.files[i].foundName), x0 + 11 * m.charWidth, y,
                           m.charHeight, m.charWidth, descriptionRoom);
        }
    }
    SetTextEscapeMode(0);
}

// Runs the browser until Enter in file mode or Esc. The row counts within the whole listing, not
// the screen, so row - top is the line on show.
std::string SelectFile(const std::string& mask) {
    using namespace console;
    const ScreenMetrics& m = Metrics();
    state.browseMode = 0;
    state.selectedFoundName.clear();
    std::string result;
    int top = 1, rows = 0, column = 1, row = 1;
    // Lists before drawing, since DrawFileList works from the new count and sets rows; the marks
    // then go back to the first cell.
    auto setUp = [&]() {
        ListFileNames(mask);
        top = 1;
        DrawFileList(top, rows);
        column = 1;
        row = 1;
    };
    // Drawing the marks again in the background colour wipes them. Their place comes from column,
    // row and top, so they must be wiped before any of these change.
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
        // The wipe left the background colour set, and DrawFileList picks no colour of its own.
        SetColour(PanelTextColour());
        if (key == kKeyExtended) {
            // An extended key takes two reads. The second is made even for a code not handled
            // here, or it would pass for the next key.
            unsigned char code = Device.ReadKey();
            if (code == kExtLeft && column > 1) --column;
            if (code == kExtRight && column < 2) ++column;
            if (code == kExtUp) {
                if (row > top) {
                    --row;
                } else if (top > 1) {
                    --top;
                    DrawFileList(top, rows);
                    row = top;
                }
            }
            if (code == kExtDown) {
                // The mark may go down to a line without entries; Enter there finds an index
                // beyond the count and counts as no choice.
                if (row < top + 2) {
                    ++row;
                } else if (row < rows) {
                    // The window moves by one row and the mark stays on its bottom line: of 5
                    // rows, top 1 and row 3 become 2 and 4.
                    ++top;
                    DrawFileList(top, rows);
                    row = top + 2;
                }
            }
            if (code == kExtPageDown || code == kExtPageUp) {
                // A page is the three rows shown; the mark keeps its place on it.
                int to = code == kExtPageDown ? std::min(top + 3, std::max(rows - 2, 1))
                                              : std::max(top - 3, 1);
                // Near the ends the step is shortened. With 7 rows and top 4, Page Down goes to 5
                // rather than 7, and row 5 becomes 6.
                if (to != top) {
                    row += to - top;
                    top = to;
                    DrawFileList(top, rows);
                }
            }
            continue;
        }
        if (key == kKeyEscape) {
            result.clear();
            break;
        }
        if (key == kKeyTab) {
            result.clear();
            state.browseMode = 1 - state.browseMode;
            setUp();
            continue;
        }
        if (key == kKeyEnter) {
            int i = (row - 1) * 2 + column;
            bool listed = i >= 1 && i <= state.count;
            result = listed ? state.files[i].diskName : std::string();
            // Enter ends the browser in file mode only; in directory mode it enters the directory
            // and lists again, until Tab switches back.
            if (state.browseMode == 0) {
                if (listed) state.selectedFoundName = state.files[i].foundName;
                break;
            }
            // This moves the whole process, and Esc does not move it back.
            if (listed && chdir(base::Utf8FromCp866(state.files[i].foundName).c_str()) != 0) {
                MessageLine(0, base::cp866("Нельзя перейти в каталог ") + state.files[i].name);
                WaitAnyKey();
            }
            result.clear();
            setUp();
        }
    }
    SetInnerViewport();
    return result;
}

// Returns the key as typed, neither folded to upper case nor checked, so the caller decides what
// counts as consent.
char FileExistsQuestion(const std::string& name) {
    console::MessageLine(0, base::cp866("Файл ") + name + base::cp866(" уже есть."));
    console::MessageLine(1, base::cp866("Выводить в старый файл? (Y/N)"));
    // Must stay ahead of ReadKey, so that a batch run does not wait for an answer.
    if (console::BatchMode()) return 'N';
    return static_cast<char>(Device.ReadKey());
}

void OutputFinished() {
    console::MessageLine(0, base::cp866("Вывод завершен"));
    console::WaitAnyKey();
}

}  // namespace menu
