// How the program is put together: every call a lower module makes up into a
// higher one goes through one of the tables installed here, and nowhere
// else. Each table is declared in the lower module's header with a default
// of its own; everything else is a plain call down. The device table is the
// platform's own: StartPlatform fills it.
//
// WireHooks runs first thing in the window and headless runs alike. Batch
// mode keeps the defaults (its errors and notices go to standard error).
#include "base/report.h"
#include "console/console.h"
#include "drawing/drawing.h"
#include "menu/menu.h"
#include "picture/output.h"
#include "platform/platform.h"
#include "shell/internal.h"
#include "shell/shell.h"
#include "view/cursor.h"
#include "view/view.h"

namespace shell {

namespace {

// The corner indicator shows the drawing's current object colour and level.
void DrawingColourAndLevel(int& colour, int& level) {
    colour = drawing::CurrentObjectColour();
    level = drawing::CurrentObjectLevel();
}

}  // namespace

void WireHooks() {
    // Errors the user must see: the message line and a key wait; notices on
    // the message line for as long as they ask.
    base::SetErrorHandler(console::ShowError);
    base::SetNoticeHandler(console::ShowNotice);

    // The window: a repaint, and the close button's question.
    platform::InstallHost({.paint = PaintWindow, .exitQuestion = ExitQuestionOnMessageLine});

    // The frame's corner indicator: the drawing's colour and level.
    console::InstallConsoleHost({DrawingColourAndLevel});

    // The keys a waiting menu hands to the views.
    menu::InstallMenuHost({view::ExtendedViewKey, view::ViewKey, view::GridStepCommand});

    // The picture redraw (WID_RIS): the drawing, then the scheme.
    picture::InstallPictureHost({RedrawAll});
}

}  // namespace shell
