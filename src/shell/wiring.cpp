// How the program is put together: every replaceable procedure slot of every
// module, installed here and nowhere else. A lower module reaches a higher
// one only through these slots; each slot has a default body of its own
// module, which the wiring names where no module provides the real one. The
// device table is the platform's own: StartPlatform fills it.
//
// WireHooks runs first thing in the window and headless runs alike. Batch
// mode keeps the defaults (its errors go to standard error).
#include "analysis/analysis.h"
#include "base/report.h"
#include "console/banner.h"
#include "console/console.h"
#include "display/display.h"
#include "drawing/drawing.h"
#include "drawing/drawing_file.h"
#include "editor/editor.h"
#include "export/dxf.h"
#include "export/plot.h"
#include "export/printer.h"
#include "files/file_menu.h"
#include "files/scheme_file.h"
#include "import/import.h"
#include "menu/menu.h"
#include "model/prism_store.h"
#include "model/scheme.h"
#include "picture/output.h"
#include "picture/picture.h"
#include "platform/platform.h"
#include "shell/internal.h"
#include "shell/shell.h"
#include "view/cursor.h"
#include "view/snap.h"
#include "view/view.h"

namespace shell {

void WireHooks() {
    // Errors the user must see: the message line and a key wait.
    base::SetErrorHandler(console::ShowError);

    // The window: a repaint, and the screen set-up before a banner or redraw.
    platform::PaintHook = PaintWindow;
    platform::ExitQuestionHook = ExitQuestionOnMessageLine;
    console::ScreenSetupHook = view::SetupViewScreen;

    // The menu's commands and the keys it routes to the views.
    menu::WID_RIS = RedrawAll;
    menu::WID_GRAN = picture::PictureExtents;
    menu::WID_DELLAST = drawing::DeleteLast;
    menu::ViewExtendedKeyHook = view::ExtendedViewKey;
    menu::ViewKeyHook = view::ViewKey;
    menu::GridStepHook = view::GridStepCommand;

    // The cursor: its shape, whether it follows the mouse, the drawing refresh
    // (Ctrl+N, Ctrl+Q); the point input with snapping and its parts.
    view::CursorShapeHook = view::DrawCrosshair;
    view::PointerTrackingHook = PointerFollowsMouse;
    view::RefreshDrawingHook = drawing::RegenerateAll;
    view::SnapPointInputHook = view::SnapPointInput;
    view::ShowSnapHintHook = view::ShowSnapHint;
    view::KeyToObjectTypeHook = view::KeyToObjectType;
    // The scheme editor's point input: the snapping input, then the picks
    // of nodes, elements and supports.
    editor::PointInputHook = editor::InputPoint;

    // The view records of a drawing file that was read go to the views.
    drawing::ApplyViewRecordHook = view::ApplyViewRecord;

    // The picture output: the pen in model coordinates, and the writers of
    // the plotter, coordinate and DXF targets; the plotter's pen writes the
    // plotter file (the printer puts its own in while it prints).
    picture::MoveTo3D = picture::ScreenMoveTo3D;
    picture::LineTo3D = picture::ScreenLineTo3D;
    picture::PlotFigureHook = exporter::PlotFigure;
    picture::CoordinateFigureHook = exporter::WriteGeoFigure;
    picture::DxfFigureHook = exporter::WriteDxfEntities;
    exporter::SetPlotPen(exporter::PlotToUgf);

    // The prism store draws rods as solids into the picture buffer.
    model::PrismPicture.ResetFigure = picture::ResetFigure;
    model::PrismPicture.BeginSegment = picture::BeginSegment;
    model::PrismPicture.AddPoint = picture::AddPoint;
    model::PrismPicture.EndFigure = picture::EndFigure;
    model::PrismPicture.SegmentCount = picture::SegCount;
    model::PrismPicture.SegmentStart = picture::SegmentEntryStart;
    model::PrismPicture.GetPoint = picture::BUF_GET;

    // The file menu's readers, writers and printer.
    files::WriteSchemeSlot = files::WriteSchemeFile;
    files::ReadSchemeSlot = files::ReadSchemeAsking;
    files::ClearSchemeSlot = files::ClearScheme;
    files::ReadOldFormatSlot = files::NotProvidedSchemeReader;  // ReadSchemeFile reads them
    files::ImportSgaSlot = ImportDrawingFile;
    files::ImportSgbSlot = importer::ImportSgb;
    files::ImportDxfSlot = importer::ImportDxf;
    files::ImportUgfSlot = importer::ImportUgf;
    files::ImportGeoSlot = importer::ImportGeo;
    files::WriteUgfSlot = exporter::WriteUgfCommand;
    files::WriteGeoSlot = exporter::WriteGeoCommand;
    files::WriteDxfSlot = exporter::WriteDxfCommand;
    files::PrintPictureSlot = exporter::PrintPicture;

    // The main menu's commands and the two halves of a redraw.
    DefineSchemeHook = editor::DefineScheme;
    ResultsMenuHook = editor::ResultsMenu;
    FileMenuHook = files::FileMenu;
    WriteRmpHook = files::WriteRmpCommand;
    ReadRmpHook = files::ReadRmpCommand;
    ReadMkhHook = files::ReadMkhCommand;
    RedrawDrawingHook = drawing::RedrawDrawing;
    RedrawSchemeHook = display::RedrawScheme;
}

}  // namespace shell
