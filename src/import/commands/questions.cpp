// The window's answers to the DXF reader's questions, and the readers as
// the file menu's import menu calls them.
#include "base/text.h"
#include "console/console.h"
#include "console/prompts.h"
#include "import/commands/import_commands.h"
#include "import/import.h"
#include "platform/device.h"

namespace importer {

bool AskStopImport(const std::string& question866) {
    if (!platform::Device.KeyPressed()) return false;
    if (platform::Device.ReadKey() == 0) platform::Device.ReadKey();  // a two-part key whole
    bool stop = console::AskYesNo(question866);
    if (!stop) console::MessageLine(0, base::cp866(" Ввод из файла..."));
    return stop;
}

int AskCirclePoints(int offered) {
    int value = offered;
    return console::IntegerEntry(base::cp866("Число точек="), value) == console::Entry::Accepted
               ? value
               : offered;
}

void ImportDxf(std::FILE* file, const std::string& fileName866) {
    ReadDxfFile(file, fileName866, AskStopImport, AskCirclePoints);
}

void ImportUgf(std::FILE* file, const std::string& fileName866) { ReadUgfFile(file, fileName866); }

void ImportGeo(std::FILE* file, const std::string& fileName866) { ReadGeoFile(file, fileName866); }

void ImportSgb(std::FILE* file, const std::string& fileName866) { ReadSgbFile(file, fileName866); }

}  // namespace importer
