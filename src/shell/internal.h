// Shared between the files of the shell; nothing outside src/shell/ (and
// its tests) includes this.
#pragma once

#include <cstdio>
#include <string>

namespace shell {

// startup.cpp: what a repaint of the window shows: nothing while the
// platform starts, the title screen until start-up is done, then the whole
// picture (RedrawAll).
void PaintWindow();
// The close button's question where no message box shows: on the message
// line, one key, yes only for Y.
bool ExitQuestionOnMessageLine();

}  // namespace shell
