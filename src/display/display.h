// Scheme rendering: nodes with their load arrows, rods coloured by stress
// with their deformed shape, plate panels, solid elements, supports with
// their reactions, axial-force diagrams and rods drawn as solid prisms.
// Each item is built as one figure of the picture buffer and emitted to the
// current output target, so the same drawing serves the screen, the extents
// and the exporters.
#pragma once

#include <string>

namespace display {

// Display switches of the results menu.
int DiagramMode();  // 0 rods by stress colour; above 0 own colours and diagrams
void SetDiagramMode(int mode);
int PlatesShown();  // above 0: plate panels and solid elements are drawn
void SetPlatesShown(int shown);
int HighlightedSectionType();  // -1 none; rods of this section type in colour 12
void SetHighlightedSectionType(int type);

// Whether the results in the records can be believed: not after an
// analysis that found the system singular (a mechanism, a rod between
// coincident nodes), until an analysis solves it. While they cannot, the
// picture and the results menu say " Результаты недостоверны" and a save
// asks first. Trusted at start.
bool ResultsTrusted();
void SetResultsTrusted(bool trusted);
// The end of an analysis in the window: a solved system trusts the results
// again; a singular one distrusts them and says so, waiting for a key.
// Other ends (a check error, a stop) leave the results and the trust as
// they were.
void AfterAnalysis(bool solved, bool singular);
// The words the picture and the results menu show for untrusted results.
std::string UntrustedResultsText();

// The force scale, the displacement scale and the support size, while
// they are those the display chose itself (or the start values: nobody set
// them, in the results menu or through a scheme file that stores them), are
// chosen from the scheme: the largest load arrow 0.15 of the scheme's
// largest extent (and the largest support force's 0.4 at most), a support
// symbol 0.03 of it, the largest displacement drawn 0.08 of it, each
// rounded down to 1, 2 or 5 times a power of ten. Every whole redraw does this first; true when a
// value changed. Also measures the largest moment reaction of a plane
// frame, which sets the moments' own scale.
bool RefreshDefaultScales();
// Whether the scales are the display's own choice.
bool DefaultScales();

// Gives the display values their start values (SetDisplayStartValues).
void InitDisplay();
// Start values: force scale 1, diagram scale 0.1, displacement scale 1,
// support size 5, stress display limit 300; diagram mode 1, plates shown,
// no highlighted section type.
void SetDisplayStartValues();

// A drawing colour: the console colour and the line-style value of the
// picture's graphics state (the colour's hue).
void SetDrawingColour(int colour);

// r = N / (F * limit), 0 when F * limit is 0.
float StressRatio(float N, float F, float limit);
// 12 below -1.5, 13 below -1, 8 below 1, 10 below 1.5, 11 from 1.5.
int StressColour(float r);

// Drawing operations: each builds one figure (the wrapper emits it).
void DrawNode(int node);
void DrawElement(int element);
void DrawSupport(int support);
void DrawForceDiagram(int element, int& colour);

// Section outline of a shape kind in the plane z = 0 (a figure's segments).
void DrawSectionOutline(int kind, const float d[4]);
// The prism of a rod from p1 to p2 with that outline (a new figure). The
// prism store reaches the picture buffer through model::PrismPicture,
// which the wiring fills.
void DrawSolidRod(const float p1[3], const float p2[3], int kind, const float d[4]);

// Wrappers: colour, draw, emit.
void ShowNode(int node);
void ShowElement(int element);
void ShowSupport(int support);

// The whole scheme; stops at once when a key waits (the key stays queued)
// or a store fails. The colour is 15 afterwards.
void RedrawScheme();

}  // namespace display
