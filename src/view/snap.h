// Point input with snapping: the cursor runs, and the key that ended it says
// which point is meant: the cursor position, coordinates typed in, a
// displacement or an offset under an angle from the previous point, the
// nearest grid knot, the nearer end of the nearest drawing object (of one
// type, or of any), or the nearest knot of any object.
#pragma once

#include <string>

#include "view/cursor.h"

namespace view {

// Results of SnapPointInput; an object found gives its address (> 0).
constexpr int kSnapRefused = -2;  // Esc or "[", or a typed point whose entry was refused
constexpr int kSnapNothing = -1;  // Enter or "]", a key without meaning, no object found
constexpr int kSnapPoint = 0;     // the cursor position or a computed point

// The type letters P L A M S N T Q I W (either case) give the object types
// 1..10; Enter or "]" -1; Esc or "[" -2; any other key 0.
int KeyToObjectType(char key);

// The keys on the message line: filter 0 all of them on rows 1 to 3, a type
// 1..10 its own letter on row 1, -1 nothing, any other value "C - объект".
void ShowSnapHint(int filter);

// filter: 0 every object type, 1..10 that type only (every key but "U"
// then snaps to it), -1 as 0 without the hint. result: kSnapRefused,
// kSnapNothing, kSnapPoint or the address of the object found, the point
// lying on it. segment and pointIndex: the figure segment of the point and
// its index among the figure's points (0 and 0 when no object was found or
// the nearest edge was a text's: the point is then the cursor's). key: the
// key that ended the cursor, or one typed during a search.
void SnapPointInput(int filter, int& result, int& segment, int& pointIndex, float& x, float& y,
                    float& z, char& key);
// The prompt on row 0, then SnapPointInput.
void PromptedSnapInput(const std::string& prompt, int filter, int& result, float& x, float& y,
                       float& z, char& key);

// The last point this input gave with a result of 0 or more: the base of the
// displacements "D", "O" and "F".
const Point3& LastInputPoint();
void SetLastInputPoint(const float point[3]);

// What an object search found: the object's address (0: none), the figure
// segment (negative: the text -segment), the point index (edges: the first
// point of the nearest edge, or the side 1..4 of a text; knots: the knot's),
// the knot (model units) and the squared distance in view units.
struct SnapHit {
    int address = 0;
    int segment = 0;
    int index = 0;
    float point[3] = {0, 0, 0};
    float distance2 = 0;
};

// The shown drawing object of the type (0: any) whose header word 3 starts
// with 0 and whose figure comes nearest to the view point (vx, vy), by its
// edges or by its knots, within the squared distance limit2; at equal
// distances the later object of the chain wins. A key typed meanwhile is
// read into key; Esc ends the search with the best object found before it,
// and the result is then true. Objects whose figures lie farther than the
// best so far are passed over without building them; what is found is what
// a walk through every figure finds.
bool FindNearestObject(bool knots, int type, float vx, float vy, float limit2, SnapHit& hit,
                       char& key);

}  // namespace view
