// The text screen: layout metrics, console colours, stroke-font text,
// bilingual texts, the message line and the world-to-pixel mapping.
#pragma once

#include <functional>
#include <string>

#include "base/stroke_font.h"
#include "base/text.h"
#include "platform/colour.h"

namespace console {

// The drawing colour and the texts' escapes live below the console, with
// the device and the font; the console's callers name them here as well.
using base::SetTextEscapeMode;
using base::TextEscapeMode;
using base::ToCodePage866;
using platform::CurrentHue;
using platform::SetColour;

// Screen layout, recomputed by ComputeMetrics from the device's client size.
struct ScreenMetrics {
    int charHeight = 7;        // c
    int rowHeight = 13;        // h: row height; baseline of row 0
    int panelHeight = 56;      // H: four rows of 2 c
    int columnWidth = 194;     // W: one of the three menu columns
    int charWidth = 7;         // cw
    int screenWidth = 639;     // Ws
    int screenHeight = 479;    // Hs
    int graphicsHeight = 423;  // G: the panel runs from here to the bottom
};
const ScreenMetrics& Metrics();

struct GraphicsWindowRect {
    int x = 0, y = 0, width = 639, height = 423;
    int border = 1;  // WindowBorder
    int centreX = 318, centreY = 210;
};
const GraphicsWindowRect& GraphicsWindow();
// GraphicsWindow := the rectangle, with its pixel centre.
void SetGraphicsWindow(int x, int y, int width, int height);

// The width of a pixel relative to its height; InitScreen measures it, a
// test screen may set its own.
double PixelAspect();
void SetPixelAspect(double aspect);

// World mapping of the graphics window: centre (cx, cy), world units per
// pixel (kx, ky), and the depth scale of 3-D drawing (world units per depth
// step; the depth itself is measured from the picture's centre).
struct WorldMapping {
    double cx = 0, cy = 0, kx = 1, ky = 1;
    double kz = 1;
};
const WorldMapping& World();
// Fits the box into the graphics window (the aspect kept).
void SetWorldWindow(double x1, double y1, double x2, double y2);
// Scales and centre as a stored view holds them; the depth scale follows kx.
void SetWorldView(double kx, double ky, double cx, double cy);
void PanWorld(double dx, double dy);
// Every scale divided (in) or multiplied (out) by factor.
void ZoomWorldIn(double factor);
void ZoomWorldOut(double factor);
void WorldToPixel(double wx, double wy, int& px, int& py);
void PixelToWorld(int px, int py, double& wx, double& wy);

// Console colours of the colour scheme (ScreenScheme 0..4).
struct PanelColours {
    int text = 15, back = 0, frame = 9, bevelLight = 9, bevelDark = 9;
};
void SetColourScheme(int scheme, const PanelColours& colours);
int ScreenScheme();
int PanelTextColour();
int PanelBackColour();
int FrameColour();
int BevelLightColour();
int BevelDarkColour();

// Colours for exclusive-or drawing (crosshair, zoom rectangle, plane
// marker, grid): on the light schemes (2..4) the background's own colour,
// so that what is drawn comes out black instead of vanishing; on the dark
// ones the colour itself. XorColour is for SetColour, XorPixelColour the
// device colour for PutPixel.
int XorColour(int colour);
int XorPixelColour(int colour);

// Which part of a "Russian;English;..." text is shown (0..3).
int LanguageIndex();
void SetLanguageIndex(int index);

// The corner indicator of the window shows the drawing's current object
// colour and level; the console asks its host for them whenever it draws the
// frame. Installed once at start-up; until then colour 15 and level 0.
struct ConsoleHost {
    void (*objectColourAndLevel)(int& colour, int& level);
};
void InstallConsoleHost(const ConsoleHost& host);
const ConsoleHost& InstalledConsoleHost();

void InitScreen();
void ComputeMetrics();
// The single window laid out over the graphics area, cleared and framed.
void SetupGraphicsScreen();
// The current graphics window cleared (background, depth buffer) and
// framed; the inner viewport, inside the frame, is set afterwards.
void ClearAndFrameWindow();
// Rows y1..y2 from x1 to x2 in the current colour (both ends drawn).
void FillRows(int x1, int y1, int x2, int y2);
void SetWindowViewport();
// The drawing area: inside the window's frame, which nothing drawn crosses.
void SetInnerViewport();
void ClearPanel();
// What the panel shows while a prompt waits for keys: the prompt installs
// its painter for as long as it waits (SetPanelPainter gives back the one
// before, to be put back), and a repaint of the screen after a resize draws
// the panel again with it and leaves the panel's viewport set for the
// prompt. Without a painter the panel is cleared.
using PanelPainter = std::function<void()>;
PanelPainter SetPanelPainter(PanelPainter painter);
void RepaintPanel();
void Bar(int x1, int y1, int x2, int y2);
std::string SelectLanguage(const std::string& text);
void DrawText(const std::string& text, double x1, double y1, double x2, double y2, double x3,
              double y3, int slot);
void TextOut(const std::string& text, int x, int y, int height, int width);
void TextOutFit(const std::string& text, int x, int y, int height, int width, int maximum);
void MessageLine(int row, const std::string& text);
// The same, squeezed into maximum pixels when it is wider.
void MessageLineFit(int row, const std::string& text, int maximum);
void DrawCornerIndicator();

// A question on row 0 (and its second line, when given, on row 1) and one
// ReadKey. A click on the question answers it: on the Y or the N of its
// "(Y/N)" with that letter, on a "1 - ..." part of a choice ("1 - Плоская
// ферма, 2 - Пространственная ферма") with its digit; a click elsewhere is
// the Space it came as. Esc in batch mode.
uint8_t ReadAnswer(const std::string& question, const std::string& second = "");
// Yes/no pattern: ReadAnswer; true only for Y or y.
bool AskYesNo(const std::string& question);
// "Нажмите любую клавишу" style wait: one ReadKey.
void WaitAnyKey();
// The error channel's handler in the window: the lines on rows 0 and 1 of
// the message line, then one key.
void ShowError(const std::string& line1, const std::string& line2);
// The window's notice: on the message line, held for holdMs.
void ShowNotice(const std::string& text, int holdMs);

// Batch mode: messages go to standard error as UTF-8 lines instead of the
// panel, and key waits return at once.
bool BatchMode();
void SetBatchMode(bool on);

}  // namespace console
