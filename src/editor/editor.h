// The scheme editor: the point input that picks nodes, elements and
// supports or gives a free point; the append commands; the scheme
// definition menu with its builders and the loads menu; the edit menu with
// deletion and the geometric operations; the node, element and material
// inspectors and the section catalogue; and the results menu, which reads
// the analysis through the same picks and inspectors.
#pragma once

namespace editor {

// What a point input gave.
enum class ItemKind { None, Node, Element, Support };
struct SchemePoint {
    int index = -1;  // -1 nothing, 0 a free point, above 0 the number of the item picked
    ItemKind kind = ItemKind::None;  // for index above 0: what the number counts
    float x = 0, y = 0, z = 0;       // the point; a picked node's coordinates
    char key = 0;                    // the key that ended the cursor
};

// The point input of every command: the cursor with snapping to the
// drawing (Space, typed coordinates, displacements, grid knots, drawing
// objects give a free point); when that gives none, the key picks a scheme
// item (Q node, H element, J support). x, y, z stay as they were when
// nothing came.
void InputPoint(SchemePoint& point);
// Acts on the key that ended a cursor input left at (x, y, z): blank a
// free point there, G or K typed coordinates, Q, H, J the nearest node,
// element or support within the pick aperture (the item flashes; a node
// also takes the cursor to it). Any other key gives nothing.
void PickSchemeItem(SchemePoint& point);

// The point input the commands use is InputPoint; a test may put scripted
// picks in its place (nullptr puts InputPoint back).
using PointSource = void (*)(SchemePoint& point);
void ReplacePointInputForTests(PointSource source);

// Append one record and show it; each returns the new number, 0 when the
// store failed. Rods and plates take the current material.
int AddNode(float x, float y, float z);
int AddRod(int first, int second, float area);
int AddTrianglePanel(int a, int b, int c, float thickness);
int AddQuadPanel(int a, int b, int c, int d, float thickness);
// Picks nodes and gives them supports in X, Y or Z until a pick gives no node.
void CreateSupports();
// Picks nodes, elements and supports and deletes them; a node that
// carries elements or supports is refused with a message.
void DeleteItems();

// The menus. key: the key that ended them, handed back to the caller.
void DefineScheme(char& key);
void DefineLoads(char& key);
void EditScheme(char& key);
void ResultsMenu(char& key);

// Inspectors of one node or element: the values as menu items, some of
// them editable; they end on a key that is not an item and return it.
void NodeInspector(int node, char& key);
void ElementInspector(int element, char& key);
// Makes a material current (CurrentMaterial) and sets the moduli of the
// user's materials 6..10.
void ChooseMaterial();
// The section types in pages of five: a digit chooses (selected := the
// entry, key := the digit); any other key returns with selected unchanged.
void ChooseSectionType(int& selected, char& key);

}  // namespace editor
