// Shared between the files of the editor; nothing outside src/editor/ (and
// its tests) includes this.
#pragma once

#include <string>

#include "editor/editor.h"

namespace editor {

// Program text from a UTF-8 literal.
std::string Text(const char* utf8);

// The prompt on row 0 of the message line, then the point input.
void PromptedPoint(const std::string& prompt, SchemePoint& point);

// A pick that wants a node: above 0 the node, 0 a free point (at point),
// -1 cancelled. Picks of elements and supports are not what was asked
// for: the prompt comes again.
int PickNodeOrPoint(const std::string& prompt, SchemePoint& point);
// The same, where a free point on an existing node is that node (it
// flashes and the message line names it): within the pick aperture on the
// screen, or exactly on it for typed coordinates and displacements.
int PickNode(const std::string& prompt, SchemePoint& point);
// The node a point given with point.key falls on, as PickNode finds it
// (the nearest on the screen, then in space, then the lowest number); 0
// when none.
int NodeAtPoint(const SchemePoint& point);
// Says on the message line that node made lies on node existing.
void SayCoincidence(int made, int existing);
// A builder's pick: the node picked, or a new node at a free point; 0 when
// cancelled (or the new node could not be stored).
int PickOrAddNode(const std::string& prompt);
// The same for the second end of a rod: a rubber line runs from node from
// to the crosshair while it is picked.
int PickOrAddNodeFrom(const std::string& prompt, int from);
// A position: a free point or a picked node's coordinates; false when
// cancelled.
bool InputPosition(const std::string& prompt, float position[3]);

// Picks an element for a command: above 0 the element, 0 a free point,
// -1 cancelled (picks of nodes and supports ask again).
int PickElement(const std::string& prompt);

// Whether rods can take section type s (0, none, always): it must carry an
// area, a material of the table and, in a frame, an inertia, or the rods
// would analyse with nothing. When not, the message line says why.
bool SectionForRods(int section);

// After an edit that moves or removes what is on the screen: the whole
// window is drawn again, so that no rod stays where its node has left.
void RedrawAfterEdit();

// Number entry of a value; false when it was refused (Esc or "["). An
// empty entry keeps the value and counts as given.
bool EnterNumber(const std::string& prompt, float& value);

// load_cases_menu.cpp: the loads menu's title ("Нагрузки", and the current
// case of a scheme of several); the menu of the load cases (item 4 of the
// loads menu) with the combinations; the choice of the case, combination
// or envelope the results show (item 9 of the results menu).
std::string LoadsMenuTitle();
void LoadCasesMenu();
void ShowResultsMenu();

}  // namespace editor
