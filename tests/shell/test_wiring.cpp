// The wiring leaves no replaceable slot empty: every hook is cleared, the
// wiring runs, and each must hold a body again.
#include <gtest/gtest.h>

#include "analysis/analysis.h"
#include "base/report.h"
#include "console/banner.h"
#include "console/console.h"
#include "drawing/drawing_file.h"
#include "editor/editor.h"
#include "files/file_menu.h"
#include "menu/menu.h"
#include "model/prism_store.h"
#include "picture/output.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "view/cursor.h"
#include "view/snap.h"
#include "view/view.h"

namespace {

// A macro rather than a helper function, because #hook turns the argument's source text into the
// failure message, so a null slot is reported by its full name, such as files::ImportDxfSlot.
// EXPECT, unlike ASSERT, lets the test go on, so one run lists all the slots left empty.
#define EXPECT_WIRED(hook) EXPECT_TRUE((hook) != nullptr) << #hook

// The hooks are globals that outlive a single test, so a body installed earlier in the same
// process would hide an assignment missing from WireHooks. That is why they are set to null first.
// A new hook needs a line in both halves: without the clearing an old body could satisfy the
// check, and without the check its absence goes unnoticed. The hooks stay as WireHooks set them
// when the test ends; only the error handler is put back.
TEST(Wiring, InstallsEveryHook) {
    platform::PaintHook = nullptr;
    platform::ExitQuestionHook = nullptr;
    console::ScreenSetupHook = nullptr;
    menu::WID_RIS = nullptr;
    menu::WID_GRAN = nullptr;
    menu::WID_DELLAST = nullptr;
    menu::ViewExtendedKeyHook = nullptr;
    menu::ViewKeyHook = nullptr;
    menu::GridStepHook = nullptr;
    view::CursorShapeHook = nullptr;
    view::PointerTrackingHook = nullptr;
    view::RefreshDrawingHook = nullptr;
    view::SnapPointInputHook = nullptr;
    view::ShowSnapHintHook = nullptr;
    view::KeyToObjectTypeHook = nullptr;
    editor::PointInputHook = nullptr;
    picture::MoveTo3D = nullptr;
    picture::LineTo3D = nullptr;
    picture::PlotFigureHook = nullptr;
    picture::CoordinateFigureHook = nullptr;
    picture::DxfFigureHook = nullptr;
    // This group of hooks is one struct, so assigning a fresh value resets its members together.
    // The checks below still go member by member, and a member added to the struct needs its own
    // check there.
    model::PrismPicture = model::PrismPictureHooks{};
    files::WriteSchemeSlot = nullptr;
    files::ReadSchemeSlot = nullptr;
    files::ClearSchemeSlot = nullptr;
    files::ReadOldFormatSlot = nullptr;
    files::ImportSgaSlot = nullptr;
    files::ImportSgbSlot = nullptr;
    files::ImportDxfSlot = nullptr;
    files::ImportUgfSlot = nullptr;
    files::ImportGeoSlot = nullptr;
    files::WriteUgfSlot = nullptr;
    files::WriteGeoSlot = nullptr;
    files::WriteDxfSlot = nullptr;
    files::PrintPictureSlot = nullptr;
    shell::DefineSchemeHook = nullptr;
    shell::ResultsMenuHook = nullptr;
    shell::FileMenuHook = nullptr;
    shell::RedrawSchemeHook = nullptr;
    shell::RedrawDrawingHook = nullptr;
    shell::WriteRmpHook = nullptr;
    shell::ReadRmpHook = nullptr;
    shell::ReadMkhHook = nullptr;
    // SetErrorHandler returns the handler it replaces. This call clears the handler and keeps the
    // former one; the same exchange after the wiring reads what was installed and restores the
    // former one in one step.
    base::ErrorHandler before = base::SetErrorHandler(nullptr);

    // Must stay after the last reset and before the first check, since the checks look at what
    // this call alone has stored.
    shell::WireHooks();
    // The window's handler shows errors on the message line.
    EXPECT_EQ(base::SetErrorHandler(before), console::ShowError);

    // These checks ask only that a slot is not null, whichever function it holds; the error
    // handler above is compared with one particular function.
    EXPECT_WIRED(platform::PaintHook);
    EXPECT_WIRED(platform::ExitQuestionHook);
    EXPECT_WIRED(console::ScreenSetupHook);
    EXPECT_WIRED(menu::WID_RIS);
    EXPECT_WIRED(menu::WID_GRAN);
    EXPECT_WIRED(menu::WID_DELLAST);
    EXPECT_WIRED(menu::ViewExtendedKeyHook);
    EXPECT_WIRED(menu::ViewKeyHook);
    EXPECT_WIRED(menu::GridStepHook);
    EXPECT_WIRED(view::CursorShapeHook);
    EXPECT_WIRED(view::PointerTrackingHook);
    EXPECT_WIRED(view::RefreshDrawingHook);
    EXPECT_WIRED(view::SnapPointInputHook);
    EXPECT_WIRED(view::ShowSnapHintHook);
    EXPECT_WIRED(view::KeyToObjectTypeHook);
    EXPECT_WIRED(editor::PointInputHook);
    EXPECT_WIRED(picture::MoveTo3D);
    EXPECT_WIRED(picture::LineTo3D);
    EXPECT_WIRED(picture::PlotFigureHook);
    EXPECT_WIRED(picture::CoordinateFigureHook);
    EXPECT_WIRED(picture::DxfFigureHook);
    EXPECT_WIRED(model::PrismPicture.ResetFigure);
    EXPECT_WIRED(model::PrismPicture.BeginSegment);
    EXPECT_WIRED(model::PrismPicture.AddPoint);
    EXPECT_WIRED(model::PrismPicture.EndFigure);
    EXPECT_WIRED(model::PrismPicture.SegmentCount);
    EXPECT_WIRED(model::PrismPicture.SegmentStart);
    EXPECT_WIRED(model::PrismPicture.GetPoint);
    EXPECT_WIRED(files::WriteSchemeSlot);
    EXPECT_WIRED(files::ReadSchemeSlot);
    EXPECT_WIRED(files::ClearSchemeSlot);
    EXPECT_WIRED(files::ReadOldFormatSlot);
    EXPECT_WIRED(files::ImportSgaSlot);
    EXPECT_WIRED(files::ImportSgbSlot);
    EXPECT_WIRED(files::ImportDxfSlot);
    EXPECT_WIRED(files::ImportUgfSlot);
    EXPECT_WIRED(files::ImportGeoSlot);
    EXPECT_WIRED(files::WriteUgfSlot);
    EXPECT_WIRED(files::WriteGeoSlot);
    EXPECT_WIRED(files::WriteDxfSlot);
    EXPECT_WIRED(files::PrintPictureSlot);
    // The shell's own hooks are filled by the same WireHooks call as those of the other modules.
    EXPECT_WIRED(shell::DefineSchemeHook);
    EXPECT_WIRED(shell::ResultsMenuHook);
    EXPECT_WIRED(shell::FileMenuHook);
    EXPECT_WIRED(shell::RedrawSchemeHook);
    EXPECT_WIRED(shell::RedrawDrawingHook);
    EXPECT_WIRED(shell::WriteRmpHook);
    EXPECT_WIRED(shell::ReadRmpHook);
    EXPECT_WIRED(shell::ReadMkhHook);
}

}  // namespace
