// The drawing database: the drawing shown under the scheme (points, lines,
// arcs, polylines, splines, hatched planes and texts), its word store and
// text store, the registry of object types with their figure builders, the
// redraw and the deletion of the last object.
//
// Every object is a record of 32-bit float words in the ObjectStore (an
// integer is held as a float and read back rounded). Word 0 of the store is
// the end of the used part; objects start at address 1 and are chained in
// creation order. The first 9 words of an object are its header:
//   0 next - p          1 link - p (0: drawn from its own words, else the
//   2 ((status·64 + type)·64 + colour)·256 + level       cached figure)
//   3 a·10 + b          4 object number       5 high·256 + command code
//   6 g geometry words  7 t·256 + q           8 frame number
// followed by g geometry words, q parameter words (numbers of other
// objects) and t words holding line numbers of the TextStore.
//
// The word store keeps up to 200 blocks of 5400 words in memory and goes on
// in MAS.TMP; the text store keeps its first 7999 bytes in memory and goes
// on in TXT.TMP. A failing overflow file is reported once through the error
// channel and sets the store error flag; the operation under way then stops
// and leaves the drawing as it was before it.
#pragma once

#include <string>

namespace drawing {

// ---------------------------------------------------------------------------
// Lifecycle

// Module start (and a fresh drawing in tests): empty stores with block 0,
// end 1, the type registry, current colour 15 and level 0, the tolerances,
// the world frame as frame 1. Closes overflow files left from before.
void InitDrawing();
// End of the run: releases the memory blocks and closes the overflow files
// (they stay on disk).
void FreeDrawing();

// ---------------------------------------------------------------------------
// ObjectStore

constexpr int kBlockWords = 5400;
constexpr int kMaxBlocks = 200;
// Addresses stay below 2^24, the integers a float word holds exactly.
constexpr int kMaxStoreWords = 1 << 24;

void StorePut(int address, float value);
float StoreGet(int address);
int StoreGetInt(int address);  // StoreGet rounded to the nearest integer
void StorePut3(int address, float x, float y, float z);
void StoreGet3(int address, float& x, float& y, float& z);
// Pushes the n words from address in address order onto the value stack.
// Pops n values into address + n - 1 down to address.
void StackToStore(int address, int n);

int StoreEnd();       // the first free address (word 0)
int StoreCapacity();  // the highest address held in memory
// The lowest address written since the previous call (word 0, the end,
// aside), kMaxStoreWords when none; a fresh or released store counts as
// written from 1. What keeps something derived from the objects (the snap
// index of the views) renews only what lies behind it.
int TakeLowestWrite();
bool StoreFileOpen();  // MAS.TMP in use

// Tests: at most this many memory blocks (1..200) before MAS.TMP is used.
void SetMemoryBlockLimit(int blocks);

// ---------------------------------------------------------------------------
// TextStore: numbered text lines (code page 866) of at most 255 characters
// each; a longer text is cut to 255.

constexpr int kTextMemory = 8000;  // positions 1..7999 in memory
constexpr int kMaxTextLength = 255;

// Appends a line; returns its number (the new line count), 0 on failure.
int TextAppend(const std::string& text);
// The line of that number; "" for a number that does not exist.
std::string TextGet(int number);
// Replaces a line, moving the later lines by the difference in length.
void TextReplace(int number, const std::string& text);
int TextLineCount();
int TextFreePosition();  // first free position, 1 when empty
bool TextFileOpen();     // TXT.TMP in use

// The drawing stores' part of the store status (base/store_status.h): set
// by a failing overflow file (reported once).
bool StoreFailed();
void ClearStoreError();
// Writes the cached pages of MAS.TMP and TXT.TMP; false (reported) on failure.
bool FlushDrawingFiles();

// ---------------------------------------------------------------------------
// Object types and headers

constexpr int kHeaderWords = 9;
constexpr int kTypeEntries = 12;  // registry entries 0..11

constexpr int kPointType = 1;
constexpr int kLineType = 2;
constexpr int kArcType = 3;
constexpr int kPolylineType = 4;
constexpr int kSplineType = 5;
constexpr int kPlaneType = 6;
constexpr int kTextType = 7;

constexpr int kStatusShown = 1;
constexpr int kStatusHidden = 2;
constexpr int kStatusDeleted = 3;

constexpr int kMaxType = 63;
constexpr int kMaxStatus = 3;
constexpr int kMaxColour = 63;
constexpr int kMaxLevel = 255;
constexpr int kMaxParameters = 255;   // q shares word 7 with t·256
constexpr int kMaxTextLines = 65535;  // t·256 + q stays an exact float

struct ObjectHeader {
    int next = 0;  // address of the next object
    int link = 0;  // address of the figure source (the object itself: none cached)
    int status = kStatusShown, type = 0, colour = 15, level = 0;
    int pair = 0;  // word 3: a·10 + b, kept as it is
    int number = 0;
    int high = 0, command = 0;
    int geometry = 0;    // g
    int texts = 0;       // t
    int parameters = 0;  // q
    int frame = 0;
};

// ReadHeader also remembers word 3, which a new object takes over.
void ReadHeader(int address, ObjectHeader& header);
void WriteHeader(int address, const ObjectHeader& header);
void GetObjectFields(int address, int& status, int& type, int& colour, int& level);
void SetObjectFields(int address, int status, int colour, int level);
void SetObjectType(int address, int type);

// Adds the object's figure to the picture buffer from its own words.
using FigureBuilder = void (*)(int address);

struct ObjectType {
    std::string shortName = "NIL";     // at most 8 characters
    std::string longName;              // at most 16 characters, code page 866
    bool cached = false;               // the figure is kept in the store
    int created = 0;                   // objects of the type created in this run
    FigureBuilder build = nullptr;     // nullptr: adds nothing
    FigureBuilder complete = nullptr;  // after building or loading; nullptr: nothing
};

// Registry entries 1..7 are filled by InitDrawing; the importers may fill
// others. Types outside 0..11 read as entry 0 and cannot be registered.
void RegisterObjectType(int type, const char* shortName, const std::string& longName866,
                        bool cached, FigureBuilder build, FigureBuilder complete);
const ObjectType& ObjectTypeEntry(int type);

// ---------------------------------------------------------------------------
// Creation. A creator makes the object, writes its words and ends with
// FinishObject; when a store write failed on the way, FinishObject takes
// the object back and returns false.

// Appends an empty object of g geometry, q parameter and t text words (the
// t text lines are appended empty); returns its address, 0 on failure.
int NewObject(int g, int q, int t);
// NewObject(3 / 6 / 13) and the geometry words popped from the value stack,
// where the creator pushed them in order (point; two points; centre, axis
// U, axis V, radius, start and end angle, point count). The values are
// popped even when the object cannot be made.
int NewPointObject();
int NewLineObject();
int NewArcObject();
// n > 0: a polyline through the |n| points; n <= 0: line pairs. Arrays from 0.
int NewPolylineObject(int n, const float x[], const float y[], const float z[]);
// A spline of curve kind 0..5 through n points (arrays from 0); x2, y2, z2
// hold the second triples of kinds 0, 3 and 4 (the tangents, or the
// discriminant and split ratio of each piece) and may be null for the other
// kinds; extra is the discriminant of kind 2 or the offset of kinds 3 and 4.
int NewSplineObject(int n, int kind, float parameter, const float x[], const float y[],
                    const float z[], const float x2[], const float y2[], const float z2[],
                    float extra);
// Geometry words a spline of n points and that kind occupies; -1 for an unknown kind.
int SplineWordCount(int n, int kind);
int NewTextObject(const std::string& text866, const float p0[3], const float p1[3],
                  const float p2[3], int style);
// Sets the last object's type, counts it and remembers it for DeleteLast.
void MarkCreated(int type);
// MarkCreated, then RegenerateObject(last, 0).
bool FinishObject(int type);

// Everything a failed operation puts back: the ends of both stores, the
// chain's ends, the counts and the frames. An importer marks the drawing
// before it makes the objects of a file and rolls back to the mark when a
// store fails on the way.
struct DrawingMark {
    int end = 1;
    int last = 1, previous = 1;
    int objectCount = 0, lastNumber = 0, lastType = 0;
    int created[kTypeEntries] = {};
    int textLines = 0, textFree = 1;
    int frames = 0, currentFrame = 0;
};
DrawingMark MarkDrawing();
void RollBack(const DrawingMark& mark);

// ---------------------------------------------------------------------------
// Walking, figures, redraw

// The chain in creation order: false when there is no (further) object.
bool FirstObject(int& address);
bool NextObject(int& address);
// The address of the first object with that number, 0 when there is none.
int FindObjectNumber(int number);

// Resets the picture buffer and builds the object's figure in it (from its
// own words or from its cached figure), completion included, closed.
void BuildFigure(int address);
// Draws the object in its colour (visible 1) or in the background colour
// (visible 0) through the figure output; colours below 8 are dashed.
void DrawObject(int address, int visible);
// Caches the figure of a cached type (overwrite 1: in the place of the
// cache it has when the new one fits there), then draws a shown object.
void RegenerateObject(int address, int overwrite);
// Moves the objects together, dropping every cached figure.
void CompactStore();
// CompactStore, then RegenerateObject of every object (Ctrl+N, Ctrl+Q).
void RegenerateAll();
// Draws every shown object, stopping on a waiting key
// (picture::DrawingInterrupted). The redraw of the window sets the graphics
// area up anew, runs it, then draws the scheme.
void DrawAllObjects();
// Erases and deletes the objects made since the one before the last (the
// WID_DELLAST command, Ctrl+D); a second call reports that the last object
// has already been deleted.
void DeleteLast();

int ObjectCount();
int LastObjectNumber();
int LastObjectAddress();
int PreviousObjectAddress();
int LastObjectType();  // 0: none to delete

// The colour (0..63) and level (0..255) new objects take; 15 and 0 at
// start. Setting them also updates the corner indicator's values.
void SetCurrentObjectColour(int colour);
void SetCurrentObjectLevel(int level);
int CurrentObjectColour();
int CurrentObjectLevel();

// The text style that texts of SGB files get (15 at start).
int CurrentTextStyle();

// The chord tolerance of arcs, model units (0.02).
float DrawingAccuracy();

// ---------------------------------------------------------------------------
// Placement frames. Frame 1 is the world frame; nothing in the program
// interprets the frames beyond keeping them.

struct Frame {
    int i1 = 0, i2 = 0;
    float origin[3] = {0, 0, 0};
    float b[3] = {1, 0, 0}, c[3] = {0, 1, 0}, d[3] = {0, 0, 1};
    float r1 = 0, r2 = 1;
};

void AddFrame(int i1, int i2, const float a[3], const float b[3], const float c[3],
              const float d[3], float r1, float r2);
int FrameCount();
// false for a number outside 1..FrameCount().
bool GetFrame(int number, Frame& frame);
// The frame number a new object gets in word 8.
int CurrentFrame();
void SetCurrentFrame(int number);

}  // namespace drawing
