// The plotter file (".UGF"), the coordinate file (".GEO") and the line
// thickness settings.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "base/numbers.h"
#include "base/text.h"
#include "console/console.h"
#include "console/prompts.h"
#include "export/fixed_point.h"
#include "export/plot.h"
#include "menu/menu.h"
#include "picture/output.h"
#include "picture/picture.h"
#include "platform/device.h"

namespace exporter {

const char* const kUgfHeader = "     X     Y  PenNo";
const char* const kGeoHeader = "     X     Y    Z  PenNo";

namespace {

// More passes than this would only blacken the paper and stall the plot.
constexpr int kMaxPasses = 100;

struct PlotFileState {
    std::FILE* ugf = nullptr;
    std::FILE* geo = nullptr;
};

PlotFileState state;

// DOS text files end their lines with CR LF; readers accept both.
void PutLine(std::FILE* file, const std::string& text) {
    if (!file) return;
    std::fputs(text.c_str(), file);
    std::fputs("\r\n", file);
}

void WriteGeoPoint(const float p[3], int pen) {
    PutLine(state.geo, FixedPoint(p[0], 5, 3) + " " + FixedPoint(p[1], 5, 3) + " " +
                           FixedPoint(p[2], 5, 3) + " " + std::to_string(pen));
}

void GetPoint(int index, float p[3]) { picture::BUF_GET(index, p[0], p[1], p[2]); }

// The redraw with the given target; false when the picture could not be
// regenerated whole.
bool Regenerate(int target) {
    picture::ClearPictureError();
    picture::SetOutputTarget(target);
    menu::WID_RIS();
    picture::SetOutputTarget(picture::kTargetScreen);
    return !picture::PictureFailed();
}

}  // namespace

void SetUgfFile(std::FILE* file) { state.ugf = file; }
void SetGeoFile(std::FILE* file) { state.geo = file; }

void WriteUgfPoint(float x, float y, int pen) {
    PutLine(state.ugf, FixedPoint(x, 5, 2) + " " + FixedPoint(y, 5, 2) + " " + std::to_string(pen));
}

void PlotToUgf(float x, float y, int pen) {
    WriteUgfPoint(x, y, pen);
    if (pen < 0) return;
    int px = 0, py = 0;
    console::WorldToPixel(x, y, px, py);
    if (pen > 0)
        platform::Device.MoveToPoint(px, py);
    else
        platform::Device.LineToPoint(px, py);
}

bool WriteUgfFile(std::FILE* file, const std::string& header) {
    state.ugf = file;
    PutLine(file, header);
    bool whole = Regenerate(picture::kTargetPlotter);
    WriteUgfPoint(0, 0, -1);
    state.ugf = nullptr;
    return whole && std::ferror(file) == 0;
}

void WriteGeoFigure(int colour) {
    console::SetColour(colour);
    for (int i = 1; i <= picture::SegCount(); i++) {
        int start = 0, last = -1, kind = 0, segmentColour = 0;
        picture::GetSegment(i, start, last, kind, segmentColour);
        int first = std::abs(start);
        float p[3];
        bool pairs = start < 0 || kind == picture::kLinePairs;
        for (int j = first; j <= last; j++) {
            bool begins = pairs ? (j - first) % 2 == 0 : j == first;
            if (pairs && begins && j == last) break;  // an incomplete pair
            GetPoint(j, p);
            WriteGeoPoint(p, begins ? colour : 0);
            if (begins)
                picture::MoveTo3D(p[0], p[1], p[2]);
            else
                picture::LineTo3D(p[0], p[1], p[2]);
        }
    }
    console::SetColour(15);
}

bool WriteGeoFile(std::FILE* file, const std::string& header) {
    state.geo = file;
    PutLine(file, header);
    bool whole = Regenerate(picture::kTargetCoordinates);
    console::SetColour(15);
    SetCurrentPen(15);
    PutLine(file, " 0 0 0 -1");
    state.geo = nullptr;
    return whole && std::ferror(file) == 0;
}

void ThicknessSettings() {
    int values[kPenColours];
    for (int i = 0; i < kPenColours; i++) values[i] = Passes(i);
    int colour = 15;
    console::ChooseColour(base::cp866("Толщина"), 1, colour, values);
    for (int i = 0; i < kPenColours; i++) SetPasses(i, std::clamp(values[i], 0, kMaxPasses));
    float offset = PassOffset();
    int status = 0;
    console::NumberEntry(base::cp866("Смещение на один проход для толстых линий"), offset, status);
    if (status == 1) SetPassOffset(offset);
    SetMarkerSize(1.0f);
    SetCurrentPen(15);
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
