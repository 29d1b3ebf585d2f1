// The text screen: metrics, console colours, stroke-font text, language
// selection, the message line and the world mapping of the graphics window.
#include "console/console.h"

#include <algorithm>

#include <climits>
#include <cstdio>

#include "base/numbers.h"
#include "base/text.h"
#include "console/prompts.h"
#include "platform/device.h"
#include "platform/keys.h"
#include "platform/platform.h"

namespace console {

using platform::Device;
using platform::keys::kKeyEscape;
using platform::keys::kKeySpace;

namespace {

// Stands in as the host's callback until InstallConsoleHost replaces it, so DrawCornerIndicator
// has something to call from the first frame on. A host installed later must supply a callable
// pointer as well.
void StartColourAndLevel(int& colour, int& level) {
    colour = 15;
    level = 0;
}

// The one state behind the getters and setters of this namespace. The defaults of the metrics and
// of the window describe a 640 by 480 screen, so the getters give usable numbers even before
// InitScreen has run.
struct ConsoleState {
    ScreenMetrics metrics;
    GraphicsWindowRect graphicsWindow;
    double pixelAspect = 1;  // square pixels
    WorldMapping world;
    int screenScheme = 0;
    PanelColours colours;
    int languageIndex = 0;
    int keyboardLayout = 0;
    ConsoleHost host = {StartColourAndLevel};
    bool batchMode = false;
    // Empty while no prompt waits; RepaintPanel tests it to choose between painting and clearing.
    PanelPainter panelPainter;
};

ConsoleState state;

}  // namespace

// The reference is to the live state, not a snapshot: a prompt that holds it across a resize reads
// the new sizes after the next ComputeMetrics.
const ScreenMetrics& Metrics() { return state.metrics; }
const GraphicsWindowRect& GraphicsWindow() { return state.graphicsWindow; }
double PixelAspect() { return state.pixelAspect; }
void SetPixelAspect(double aspect) { state.pixelAspect = aspect; }
const WorldMapping& World() { return state.world; }
int ScreenScheme() { return state.screenScheme; }
int PanelTextColour() { return state.colours.text; }
int PanelBackColour() { return state.colours.back; }
int FrameColour() { return state.colours.frame; }
int BevelLightColour() { return state.colours.bevelLight; }
int BevelDarkColour() { return state.colours.bevelDark; }
int LanguageIndex() { return state.languageIndex; }
void SetLanguageIndex(int index) { state.languageIndex = index; }
int KeyboardLayout() { return state.keyboardLayout; }
void SetKeyboardLayout(int layout) { state.keyboardLayout = layout; }
bool BatchMode() { return state.batchMode; }
void SetBatchMode(bool on) { state.batchMode = on; }

// Stores the values and draws nothing. The scheme reaches the device at the next
// ClearAndFrameWindow, and the panel colours show from the next drawing on.
void SetColourScheme(int scheme, const PanelColours& colours) {
    state.screenScheme = scheme;
    state.colours = colours;
}

// The device remaps colour 0 to the background of the light schemes.
int XorColour(int colour) { return ScreenScheme() >= 2 && ScreenScheme() <= 4 ? 0 : colour; }

// On schemes 2 to 4 the argument is ignored: exclusive-or of a background pixel with its own
// colour gives 0, as with 8 xor 8 on scheme 3. The three values must therefore stay in step with
// the backgrounds the device uses for these schemes.
int XorPixelColour(int colour) {
    switch (ScreenScheme()) {
        case 2:
            return 7;
        case 3:
            return 8;
        case 4:
            return 15;
        default:
            return colour;
    }
}

void InstallConsoleHost(const ConsoleHost& host) { state.host = host; }
const ConsoleHost& InstalledConsoleHost() { return state.host; }

// Derives the layout from the device's largest coordinates. With 639 by 479 the character height
// is 479 / 50 - 2 = 7, the row 13, the panel 56, a column (639 - 56) / 3 = 194 and the graphics
// area 423. With 1919 by 1079 they become 19, 37, 152, 589 and 927, and the character width is 16.
void ComputeMetrics() {
    int maxX = Device.GetMaxX();
    int maxY = Device.GetMaxY();
    ScreenMetrics& m = state.metrics;
    m.charHeight = maxY / 50 - 2;
    // The floor keeps small windows legible: a height of 200 would give 200 / 50 - 2 = 2, and
    // lower ones zero or less.
    if (m.charHeight < 7) m.charHeight = 7;
    // Rows are stepped by rowHeight + 1, which is 2 * charHeight, so four rows fill the 8 *
    // charHeight of the panel exactly.
    m.rowHeight = 2 * m.charHeight - 1;
    m.panelHeight = 8 * m.charHeight;
    m.columnWidth = (maxX - m.panelHeight) / 3;
    m.charWidth = 7;
    // The tests run from narrow to wide and the last one that holds wins, so their order matters.
    // The bounds are exclusive: 1500 still gets 14, 1501 gets 16.
    if (maxX > 800) m.charWidth = 10;
    if (maxX > 1000) m.charWidth = 12;
    if (maxX > 1200) m.charWidth = 14;
    if (maxX > 1500) m.charWidth = 16;
    m.screenWidth = maxX;
    m.screenHeight = maxY;
    m.graphicsHeight = maxY - m.panelHeight;
}

// Only records the rectangle; a viewport has to be set separately. The border is taken off the
// centre because drawing coordinates count from the inner viewport's corner: 639 by 423 with
// border 1 gives 639 / 2 - 1 = 318 and 423 / 2 - 1 = 210.
void SetGraphicsWindow(int x, int y, int width, int height) {
    GraphicsWindowRect& g = state.graphicsWindow;
    g.x = x;
    g.y = y;
    g.width = width;
    g.height = height;
    g.centreX = width / 2 - g.border;
    g.centreY = height / 2 - g.border;
}

static void LayOutSingleWindow() {
    // Reads the panel height, so ComputeMetrics has to have run for the current client size.
    SetGraphicsWindow(0, 0, Device.GetMaxX(), Device.GetMaxY() - Metrics().panelHeight);
}

// The order matters: the device must be up before its size can be read, and the metrics must be
// known before the window is laid out above the panel.
void InitScreen() {
    Device.InitDevice();
    ComputeMetrics();
    // Today's screens have square pixels whatever the window's shape: one
    // model unit is as long across as it is up on every screen and window.
    state.pixelAspect = 1;
    SetupGraphicsScreen();
    // Back to one world unit per pixel around the origin; a view set earlier does not survive a
    // new InitScreen.
    state.world = WorldMapping{};
    SetKeyboardLayout(0);
}

void SetupGraphicsScreen() {
    LayOutSingleWindow();
    ClearAndFrameWindow();
}

// The frame runs along columns 0 and width - 2 and rows 0 and height - 3 of
// the window.
void ClearAndFrameWindow() {
    // Clearing runs under the full window's viewport, because the inner one leaves out the frame
    // and an old frame would stay. The background is set before the clear that uses it.
    SetWindowViewport();
    Device.SetBackground(ScreenScheme());
    Device.ClearViewport();
    Device.ClearDepthBuffer();
    SetColour(FrameColour());
    Device.SetLineStyle(0, 0, 1);
    int w = GraphicsWindow().width, h = GraphicsWindow().height;
    Device.MoveToPoint(0, 0);
    Device.LineToPoint(w - 2, 0);
    Device.LineToPoint(w - 2, h - 3);
    Device.LineToPoint(0, h - 3);
    Device.LineToPoint(0, 0);
    SetInnerViewport();
    // Comes after SetInnerViewport because its coordinates count from the inner corner, and after
    // the clear, which would wipe it.
    DrawCornerIndicator();
}

void SetWindowViewport() {
    const GraphicsWindowRect& g = GraphicsWindow();
    Device.SetViewport(g.x, g.y, g.x + g.width, g.y + g.height - 1);
}

void SetInnerViewport() {
    const GraphicsWindowRect& g = GraphicsWindow();
    int b = g.border;
    // The viewport leaves out its right column and bottom row: these are
    // the frame's (columns 0 and width - 2, rows 0 and height - 3).
    Device.SetViewport(g.x + b, g.y + b, g.x + g.width - 2, g.y + g.height - 3);
}

// The swap leaves the previous painter in the parameter, which is then returned. Painters of the
// prompts hold references to the prompt's local variables, so the previous one must be put back
// before the prompt returns.
PanelPainter SetPanelPainter(PanelPainter painter) {
    std::swap(painter, state.panelPainter);
    return painter;
}

void RepaintPanel() {
    // The two ways out leave different viewports: the painter's own for a waiting prompt, or the
    // inner one below, so that graphics drawing can go on.
    if (state.panelPainter) {
        state.panelPainter();
        return;
    }
    ClearPanel();
    SetInnerViewport();
}

// Leaves the panel's viewport set, with (0, 0) at the panel's upper left corner. A caller that is
// done with the panel goes back with SetInnerViewport.
void ClearPanel() {
    const ScreenMetrics& m = Metrics();
    Device.SetViewport(0, m.graphicsHeight, m.screenWidth, m.screenHeight);
    Device.ClearViewport();
    Bar(0, 0, m.screenWidth, m.screenHeight - m.graphicsHeight);
}

// Fills in the panel's background colour and ends with the text colour set, so text can follow
// directly; the colour the caller had before is not kept. The outline is passed closed, with its
// first corner repeated at the end.
void Bar(int x1, int y1, int x2, int y2) {
    SetColour(PanelBackColour());
    int points[10] = {x1, y1, x2, y1, x2, y2, x1, y2, x1, y1};
    Device.FillPolygon(-4, points);
    SetColour(PanelTextColour());
}

// Picks one part of a text split at semicolons. "A;B" gives "B" for index 1; for index 2 the loop
// stops after "B", part 2 stays empty and the answer falls back to "A". A text without a semicolon
// comes back whole, while a part is cut to 120 bytes.
std::string SelectLanguage(const std::string& text) {
    if (text.find(';') == std::string::npos) return text;
    // An index outside 0 to 3 counts as 0, which also keeps the accesses to parts within the
    // array.
    int wanted = LanguageIndex() < 0 || LanguageIndex() > 3 ? 0 : LanguageIndex();
    std::string parts[4];
    size_t start = 0;
    for (int i = 0; i <= wanted; ++i) {
        size_t end = text.find(';', start);
        std::string part =
            text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        parts[i] = part.substr(0, 120);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return parts[wanted].empty() ? parts[0] : parts[wanted];
}

// One point of a glyph or mark, placed on the text's baseline frame.
struct TextFrame {
    // (x1, y1) is the start of the baseline, (bx, by) the pixels for one font unit along it and
    // (ux, uy) the pixels for one unit upwards. Slanted or turned text needs nothing more than
    // other vectors here.
    double x1, y1, bx, by, ux, uy;
};

static void PlotFontPoint(const TextFrame& f, double along, double up, bool move) {
    int px = static_cast<int>(base::RoundHalfEven(f.x1 + along * f.bx + up * f.ux));
    int py = static_cast<int>(base::RoundHalfEven(f.y1 + along * f.by + up * f.uy));
    if (move)
        Device.MoveToPoint(px, py);
    else
        Device.LineToPoint(px, py);
}

// The diacritical mark drawn under or over the character after a "~".
static void DrawMark(const TextFrame& f, double a, double o, double s, int next) {
    // These defaults serve a character without a case below, and also a "~" at the end of the
    // text, where next is -1: one slanting stroke from (0, 0) to (50, 70).
    int x1 = 0, y1 = 0, x2 = 50, y2 = 70, x3 = 0, y3 = 0;
    bool hook = false;
    switch (next) {
        case 'A':
        case 'E':
        case 'a':
        case 'e':
            x1 = 20;
            y1 = 0;
            x2 = 20;
            y2 = -20;
            x3 = 30;
            y3 = -20;
            hook = true;
            break;
        case 'c':
        case 'n':
        case 'o':
        case 's':
            x1 = 20;
            y1 = 55;
            x2 = 30;
            y2 = 70;
            break;
        case 'C':
        case 'N':
        case 'O':
        case 'S':
            x1 = 20;
            y1 = 75;
            x2 = 30;
            y2 = 90;
            break;
        case 'L':
        case 'l':
            x1 = 20;
            y1 = 20;
            x2 = 40;
            y2 = 40;
            break;
        case 'z':
            x1 = 20;
            y1 = 70;
            x2 = 20;
            y2 = 71;
            break;
        case 'Z':
            x1 = 30;
            y1 = 75;
            x2 = 30;
            y2 = 76;
            break;
        default:
            break;
    }
    // Marks shrink together with raised or lowered text: s is 70 at full size, giving a factor of
    // 1, and 100 in small text, giving 0.7.
    double k = 70.0 / s;
    PlotFontPoint(f, a + k * x1, o + k * y1, true);
    PlotFontPoint(f, a + k * x2, o + k * y2, false);
    if (hook) PlotFontPoint(f, a + k * x3, o + k * y3, false);
}

void DrawText(const std::string& text, double x1, double y1, double x2, double y2, double x3,
              double y3, int slot) {
    const base::StrokeFontTable& font = base::StrokeFont();
    int n = static_cast<int>(text.size());
    // An empty text takes the length of one character, so the divisions below have no zero
    // divisor.
    double length = n > 0 ? 70.0 * n : 70.0;
    TextFrame f{x1, y1, (x2 - x1) / length, (y2 - y1) / length, (x3 - x1) / 70.0, (y3 - y1) / 70.0};
    // The font table holds two sets of 256 codes; slot 1 takes the second, any other slot the
    // first.
    int base = slot == 1 ? 256 : 0;
    double a = 0, o = 0, s = 70;
    for (int i = 0; i < n; ++i) {
        unsigned char ch = static_cast<unsigned char>(text[i]);
        // A backslash starts small text below the baseline and a bar starts it above; whichever of
        // the two comes next ends it. In escape mode 2 both are drawn as ordinary glyphs.
        if ((ch == '\\' || ch == '|') && TextEscapeMode() != 2) {
            // The exact comparison is sound because s is only ever given the values 70 and 100.
            if (s == 70) {
                s = 100;
                o = ch == '\\' ? -17.5 : 52.5;
            } else {
                s = 70;
                o = 0;
            }
            continue;
        }
        // The mark does not move the pen position, so the next character is drawn at the same
        // place in the following pass.
        if (ch == '~') {
            int next = i + 1 < n ? static_cast<unsigned char>(text[i + 1]) : -1;
            DrawMark(f, a, o, s, next);
            continue;
        }
        int code = base + ch;
        int first = font.first[code];
        for (int p = first; p < first + font.count[code]; ++p)
            PlotFontPoint(f, a + 70.0 * font.x[p] / s, o + 70.0 * font.y[p] / s, font.pen[p] == 1);
        a += font.advance[code] * 70.0 / s;
    }
}

void TextOut(const std::string& text, int x, int y, int height, int width) {
    TextOutFit(text, x, y, height, width, INT_MAX);
}

// A text that is too wide is squeezed by shortening its baseline; the height stays. Twenty
// characters at 16 pixels need 320; with a maximum of 160 they get 8 pixels apiece.
void TextOutFit(const std::string& text, int x, int y, int height, int width, int maximum) {
    if (text.empty()) return;
    int length = static_cast<int>(text.size()) * width;
    if (length > maximum) length = maximum;
    DrawText(text, x, y, x + length, y, x, y - height, 0);
}

void MessageLine(int row, const std::string& text) { MessageLineFit(row, text, 1 << 30); }

// The baseline of row r is (rowHeight + 1) * r + rowHeight, so with a row height of 13 row 1
// stands at 27. In batch mode a text that is empty or only blanks prints nothing.
void MessageLineFit(int row, const std::string& text, int maximum) {
    std::string shown = SelectLanguage(text);
    if (BatchMode()) {
        if (shown.find_first_not_of(' ') != std::string::npos)
            std::fprintf(stderr, "%s\n", base::Utf8FromCp866(shown).c_str());
        return;
    }
    const ScreenMetrics& m = Metrics();
    // Row 0 wipes the whole panel, so the rows of one message must be written with row 0 first.
    if (row == 0) ClearPanel();
    Device.SetViewport(0, m.graphicsHeight, m.screenWidth, m.screenHeight);
    SetColour(PanelTextColour());
    TextOutFit(shown, 1, (m.rowHeight + 1) * row + m.rowHeight, m.charHeight, m.charWidth, maximum);
    SetInnerViewport();
}

namespace {

// The answer of a question shown on row 0 under a click at client x: the
// letter Y or N of its "(Y/N)", or the digit of the "d - ..." part the
// click is on (a part runs to the next comma).
int AnswerAt(const std::string& shown, int x) {
    const ScreenMetrics& m = Metrics();
    if (m.charWidth <= 0) return -1;
    // The text starts at pixel 1, hence the subtraction; with a width of 7, x = 50 falls in column
    // 7.
    long column = (x - 1) / m.charWidth;
    if (x < 1 || column >= static_cast<long>(shown.size())) return -1;
    size_t c = static_cast<size_t>(column);
    if (shown[c] == ',') return -1;  // between two answers
    size_t yn = shown.find("Y/N");
    if (yn != std::string::npos && c + 1 >= yn && c <= yn + 3) return c <= yn ? 'Y' : 'N';
    // The part of the digit: back to the comma before it, on to the one after.
    size_t start = shown.rfind(',', c);
    start = start == std::string::npos ? 0 : start + 1;
    size_t end = shown.find(',', c);
    std::string part =
        shown.substr(start, end == std::string::npos ? std::string::npos : end - start);
    size_t digit = part.find_first_not_of(' ');
    if (digit == std::string::npos || part[digit] < '0' || part[digit] > '9') return -1;
    // The digit must be followed directly by " - ", so a part starting with "12 - " is not taken
    // for choice 1.
    if (part.compare(digit + 1, 3, " - ") != 0) return -1;
    return part[digit];
}

}  // namespace

uint8_t ReadAnswer(const std::string& question, const std::string& second) {
    MessageLine(0, question);
    if (!second.empty()) MessageLine(1, second);
    // Comes after the message lines, so the question still reaches standard error.
    if (BatchMode()) return kKeyEscape;
    uint8_t key = Device.ReadKey();
    int x = 0, y = 0;
    if (key != kKeySpace || !platform::LastKeyWasClick(x, y)) return key;
    // Rows are rowHeight + 1 pixels apart from the top of the panel.
    const ScreenMetrics& m = Metrics();
    int row = (y - m.graphicsHeight) / (m.rowHeight + 1);
    // The test on y is needed besides the row: integer division rounds towards zero, so a click 3
    // pixels above the panel would otherwise count as row 0.
    if (y < m.graphicsHeight || row > 1) return key;
    // The same language selection as in MessageLine, so the columns match what is on the screen.
    // Without a second line the text is empty and the click stays a Space.
    int answer = AnswerAt(SelectLanguage(row == 0 ? question : second), x);
    return answer > 0 ? static_cast<uint8_t>(answer) : key;
}

// A pixel offset from the centre, pinned far off the window so that a huge
// coordinate (or no number at all) cannot overflow the conversion, and the
// clipping still sees it on the right side.
static int PixelOffset(double v) {
    if (!(v == v)) return 0;
    return static_cast<int>(base::RoundHalfEven(std::clamp(v, -1.0e8, 1.0e8)));
}

// World y grows upwards and pixel rows downwards, so the vertical offset is subtracted: with
// centreY 210, cy 0 and ky 2, wy 20 lands on row 200. Results count from the inner viewport's
// corner.
void WorldToPixel(double wx, double wy, int& px, int& py) {
    px = PixelOffset((wx - World().cx) / World().kx) + GraphicsWindow().centreX;
    py = GraphicsWindow().centreY - PixelOffset((wy - World().cy) / World().ky);
}

// The inverse of WorldToPixel up to the rounding to whole pixels; the two must change together.
void PixelToWorld(int px, int py, double& wx, double& wy) {
    wx = (px - GraphicsWindow().centreX) * World().kx + World().cx;
    wy = World().cy - (py - GraphicsWindow().centreY) * World().ky;
}

void SetWorldWindow(double x1, double y1, double x2, double y2) {
    // A window narrower than the margin would divide by zero or less.
    int w = GraphicsWindow().width - 7, h = GraphicsWindow().height - 7;
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    double kx = (x2 - x1) / w;
    double ky = (y2 - y1) / h;
    // The coarser scale wins, so the box fits both ways. In a 639 by 423 window, 100 by 100 units
    // give 100 / 632 = 0.158 and 100 / 416 = 0.240, and 0.240 is used for both; 1000 by 100 units
    // give 1.582 across, which then replaces the 0.240.
    if (PixelAspect() * ky < kx) ky = kx / PixelAspect();
    // A box that is a single point leaves both scales zero, and WorldToPixel divides by them.
    if (ky == 0) ky = 1;
    WorldMapping& world = state.world;
    world.kx = ky * PixelAspect();
    world.ky = ky;
    world.cx = (x1 + x2) / 2;
    world.cy = (y1 + y2) / 2;
    world.kz = world.kx;
}

// Takes both scales as they are, without fitting them to the window or applying PixelAspect.
void SetWorldView(double kx, double ky, double cx, double cy) {
    WorldMapping& world = state.world;
    world.kx = kx;
    world.ky = ky;
    world.kz = kx;
    world.cx = cx;
    world.cy = cy;
}

void PanWorld(double dx, double dy) {
    state.world.cx += dx;
    state.world.cy += dy;
}

// The scales are world units per pixel, so a factor above 1 enlarges the picture. The centre is
// untouched, which keeps the middle of the window in place. The factor must not be zero.
void ZoomWorldIn(double factor) {
    WorldMapping& world = state.world;
    world.kx /= factor;
    world.ky /= factor;
    world.kz /= factor;
}

void ZoomWorldOut(double factor) {
    WorldMapping& world = state.world;
    world.kx *= factor;
    world.ky *= factor;
    world.kz *= factor;
}

// Fills rows y1..y2 from x1 to x2 inclusive (a move plots its own point).
void FillRows(int x1, int y1, int x2, int y2) {
    for (int y = y1; y <= y2; ++y) {
        Device.MoveToPoint(x1, y);
        Device.LineToPoint(x2, y);
    }
}

void DrawCornerIndicator() {
    int b = GraphicsWindow().border;
    // These values stay if the host's callback leaves its arguments alone.
    int colour = 15, level = 0;
    state.host.objectColourAndLevel(colour, level);
    SetColour(platform::kBlack);
    // The black field wipes an earlier level number before the colour block and the new number are
    // drawn over it.
    FillRows(b + 1, b + 1, b + 24, b + 9);
    SetColour(colour);
    FillRows(b + 1, b + 1, b + 7, b + 8);
    SetColour(platform::kWhite);
    int c = Metrics().charHeight;
    TextOut(std::to_string(level), b + c + 1, b + c + 1, c, c);
}

// Any other key counts as no, and so does the Esc that ReadAnswer returns in batch mode.
bool AskYesNo(const std::string& question) {
    uint8_t key = ReadAnswer(question);
    return key == 'Y' || key == 'y';
}

void WaitAnyKey() {
    if (BatchMode()) return;
    Device.ReadKey();
}

void ShowError(const std::string& line1, const std::string& line2) {
    MessageLine(0, line1);
    if (!line2.empty()) MessageLine(1, line2);
    WaitAnyKey();
}

// The hold applies in batch mode too. With holdMs of zero or less the call returns at once and the
// notice stays on the panel.
void ShowNotice(const std::string& text, int holdMs) {
    MessageLine(0, text);
    if (holdMs > 0) Device.Delay(holdMs);
}

}  // namespace console
