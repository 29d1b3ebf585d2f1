// The file menu's plotter and coordinate outputs: the line thickness
// settings and the header line asked for, then the file written.
#include "export/commands/plot_commands.h"

#include <algorithm>

#include "base/numbers.h"
#include "base/report.h"
#include "base/text.h"
#include "console/console.h"
#include "console/prompts.h"
#include "export/plot.h"
#include "platform/colour.h"
#include "platform/device.h"
#include "platform/keys.h"

namespace exporter {

namespace {

// More passes than this would only blacken the paper and stall the plot.
constexpr int kMaxPasses = 100;

}  // namespace

void ThicknessSettings() {
    int values[kPenColours];
    for (int i = 0; i < kPenColours; i++) values[i] = Passes(i);
    int colour = platform::kWhite;
    console::ChooseColour(base::cp866("Толщина"), 1, colour, values);
    for (int i = 0; i < kPenColours; i++) SetPasses(i, std::clamp(values[i], 0, kMaxPasses));
    float offset = PassOffset();
    if (console::NumberEntry(base::cp866("Смещение на один проход для толстых линий"), offset) ==
        console::Entry::Accepted)
        SetPassOffset(offset);
    SetMarkerSize(1.0f);
    SetCurrentPen(platform::kWhite);
}

namespace {

using FileWriter = bool (*)(std::FILE*, const std::string&, OutputWatch);

// The size so far on the message line; Esc stops the output.
bool ShowOutputProgress(int64_t bytes) {
    console::MessageLine(0, base::cp866(" Вывод в файл: ") + base::FormatInt(bytes >> 10, 1) +
                                base::cp866(" КБ (Esc - прервать)"));
    while (platform::Device.KeyPressed())
        if (platform::Device.ReadKey() == platform::kKeyEscape) return false;
    return true;
}

// The header line offered for editing and the file written with it. A
// stopped output leaves the old file: the user's Esc says nothing more, a
// file past its size limit says why.
files::Written WriteWithHeader(const char* header, FileWriter write, std::FILE* file) {
    std::string line = header;
    if (!console::EditLine(base::cp866("Заголовок файла "), line))
        return files::Written::kCancelled;
    if (write(file, line, ShowOutputProgress)) return files::Written::kWhole;
    if (LastOutputStop() == OutputStop::kCancelled) return files::Written::kCancelled;
    if (LastOutputStop() == OutputStop::kSizeLimit) {
        base::ReportError(base::cp866(" Файл больше ") +
                              base::FormatInt(kMostOutputBytes >> 20, 1) +
                              base::cp866(" МБ - вывод прерван"),
                          base::cp866(" Старый файл не изменен"));
        return files::Written::kCancelled;
    }
    return files::Written::kFailed;
}

}  // namespace

files::Written WriteUgfCommand(std::FILE* file, const std::string&) {
    ThicknessSettings();
    return WriteWithHeader(kUgfHeader, WriteUgfFile, file);
}

files::Written WriteGeoCommand(std::FILE* file, const std::string&) {
    return WriteWithHeader(kGeoHeader, WriteGeoFile, file);
}

}  // namespace exporter
