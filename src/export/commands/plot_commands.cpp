// The file menu's plotter and coordinate outputs: the line thickness
// settings and the header line asked for, then the file written.
#include "export/commands/plot_commands.h"

#include <algorithm>

#include "base/text.h"
#include "console/prompts.h"
#include "export/plot.h"
#include "platform/colour.h"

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

// The header line offered for editing and the file written with it.
files::Written WriteWithHeader(const char* header, bool (*write)(std::FILE*, const std::string&),
                               std::FILE* file) {
    std::string line = header;
    if (!console::EditLine(base::cp866("Заголовок файла "), line))
        return files::Written::kCancelled;
    return write(file, line) ? files::Written::kWhole : files::Written::kFailed;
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
