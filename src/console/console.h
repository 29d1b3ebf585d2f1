// The text screen: layout metrics, console colours, stroke-font text,
// bilingual texts, the message line and the world-to-pixel mapping.
#pragma once

#include <string>

namespace console {

struct ScreenMetrics {
    int c = 7;                        // character height
    int h = 13;                       // row height; baseline of row 0
    int H = 56;                       // panel height
    int W = 194;                      // width of one menu column
    int cw = 7;                       // character width
    int Ws = 639, Hs = 479, G = 423;  // screen width, height, graphics-area height
};
extern ScreenMetrics Metrics;

struct GraphicsWindowRect {
    int x = 0, y = 0, width = 639, height = 423;
    int border = 1;  // WindowBorder
    int centreX = 318, centreY = 210;
};
extern GraphicsWindowRect GraphicsWindow;
extern double PixelAspect;

// World mapping of the graphics window.
struct WorldMapping {
    double cx = 0, cy = 0, kx = 1, ky = 1;
    double cz = 0, kz = 1, z0 = 0;
};
extern WorldMapping World;

extern int PanelBackColour;
extern int PanelTextColour;
extern int BevelLightColour;
extern int BevelDarkColour;
extern int FrameColour;
extern int ScreenScheme;
extern int CurrentHue;
extern int LanguageIndex;
extern int TextEscapeMode;

// Corner indicator values (owned by the drawing store once it exists).
extern int IndicatorObjectColour;
extern int IndicatorObjectLevel;

void InitScreen();
void ComputeMetrics();
void SetupGraphicsScreen();
// GraphicsWindow := the rectangle, with its pixel centre.
void SetGraphicsWindow(int x, int y, int width, int height);
// Rows y1..y2 from x1 to x2 in the current colour (both ends drawn).
void FillRows(int x1, int y1, int x2, int y2);
void SetWindowViewport();
void SetInnerViewport();
void ClearPanel();
void Bar(int x1, int y1, int x2, int y2);
void SetColour(int colour);
std::string SelectLanguage(const std::string& text);
void DrawText(const std::string& text, double x1, double y1, double x2, double y2, double x3,
              double y3, int slot);
void TextOut(const std::string& text, int x, int y, int height, int width);
void TextOutFit(const std::string& text, int x, int y, int height, int width, int maximum);
void MessageLine(int row, const std::string& text);
std::string ToCodePage866(const std::string& text);
void WorldToPixel(double wx, double wy, int& px, int& py);
void PixelToWorld(int px, int py, double& wx, double& wy);
void SetWorldWindow(double x1, double y1, double x2, double y2);
void DrawCornerIndicator();

// Yes/no pattern: question on row 0, one ReadKey; true only for Y or y.
bool AskYesNo(const std::string& question);
// "Нажмите любую клавишу" style wait: one ReadKey.
void WaitAnyKey();
// The error channel's handler in the window: the lines on rows 0 and 1 of
// the message line, then one key.
void ShowError(const std::string& line1, const std::string& line2);

// Batch mode: messages go to standard error as UTF-8 lines instead of the
// panel, and key waits return at once.
extern bool BatchMode;

}  // namespace console
