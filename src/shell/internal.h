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
// A replayed script moves the pointer itself; the real mouse is followed
// only when no script runs.
bool PointerFollowsMouse();
// The close button's question where no message box shows: on the message
// line, one key, yes only for Y.
bool ExitQuestionOnMessageLine();

// main_menu.cpp: bodies of the shell's command hooks that the wiring keeps
// until a module provides its own. The stubs name the missing command;
// without a drawing database the drawing's part of a redraw only sets the
// windows up anew.
void DefineSchemeStub(char& key);
void ResultsMenuStub(char& key);
void RedrawNoDrawing();

// main_menu.cpp: the ".SGA" reader of the file menu: the drawing file into
// the drawing (its title is shown on the message line and kept nowhere).
void ImportDrawingFile(std::FILE* file, const std::string& fileName);

}  // namespace shell
