// Drawing objects: headers, the type registry, creation, the chain walk,
// figures built or loaded from their cache, regeneration, compaction, the
// redraw and the deletion of the last object.
//
// A cached figure sits in the store as: the segment count S, the start
// field of segment entry 0, three words (start, kind, colour) for each
// segment entry 1..S+1 (S+1 is the end marker), one unused word, then the
// points x y z. New caches go to the end of the store, and the last object's
// extent (its word 0) grows over them, so that the chain walk steps over
// them. A cache is checked against the store before it is loaded; one that
// does not fit is ignored and the figure built from the object's own words.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/report.h"
#include "base/text.h"
#include "drawing/internal.h"
#include "drawing/spline.h"
#include "picture/output.h"
#include "picture/picture.h"
#include "platform/colour.h"
#include "platform/device.h"

namespace drawing {

namespace {

constexpr float kStartAccuracy = 0.02f;
constexpr int kStartColour = platform::kWhite;
constexpr int kStartTextStyle = 15;
constexpr int kDashedLine = 1;  // line style of colours 0..7

// One instance holds the whole module's bookkeeping: counters, type registry, frames and the mark
// for taking back the object being made. The object words themselves live in the store, so
// MarkDrawing and RollBack must keep both in step.
struct ObjectState {
    int last = 1, previous = 1;  // addresses of the last object and the one before it
    int objectCount = 0;
    int lastNumber = 0;
    int lastType = 0;  // 0: nothing DeleteLast may take back
    int currentColour = kStartColour, currentLevel = 0;
    int textStyle = kStartTextStyle;
    // ReadHeader sets this as a side effect, and AppendObject copies it into the next new object.
    // An added ReadHeader call can therefore change what a new header gets in word 3.
    int lastPair = 0;  // word 3 of the header read last
    ObjectType types[kTypeEntries];
    float accuracy = kStartAccuracy;
    std::vector<Frame> frames;
    int currentFrame = 0;
    DrawingMark creation;  // the drawing before the object being made
};
ObjectState state;

// Four fields share one word; clamping keeps each from spilling into its neighbour. Status 1, type
// 2, colour 3, level 4 gives ((1*64+2)*64+3)*256+4 = 1082116. The word is stored as a float, which
// holds whole numbers exactly up to 16777216, so a status below 16 fits.
int Packed(int status, int type, int colour, int level) {
    status = std::clamp(status, 0, kMaxStatus);
    type = std::clamp(type, 0, kMaxType);
    colour = std::clamp(colour, 0, kMaxColour);
    level = std::clamp(level, 0, kMaxLevel);
    return ((status * 64 + type) * 64 + colour) * 256 + level;
}

void Unpacked(int word, int& status, int& type, int& colour, int& level) {
    // Undoes Packed from the low end up: 1082116 leaves level 4 and 4227, then colour 3 and 66,
    // then type 2 and status 1. A negative word counts as 0, since its remainders would be
    // negative.
    word = std::max(word, 0);
    level = word % 256;
    word /= 256;
    colour = word % 64;
    word /= 64;
    type = word % 64;
    status = word / 64;
}

// The words the object itself occupies (its cache, if behind it, not counted).
int OwnWords(const ObjectHeader& h, int address) {
    // The sum is capped by the extent in word 0, so a count too large for the object cannot reach
    // into the next one. CompactStore moves just these words and thereby drops any cache behind
    // them.
    int words = kHeaderWords + std::max(h.geometry, 0) + h.parameters + h.texts;
    return std::min(words, h.next - address);
}

// One cached segment entry.
struct CachedEntry {
    // The start is the number of the segment's first point, counted from 1. It may carry a minus
    // sign, so the code here compares and counts by its magnitude.
    int start, kind, colour;
};

// The cache at link read and checked: S + 1 entries whose starts climb from
// 1 to points + 1, all of it below the end of the store.
bool ReadCache(int link, std::vector<CachedEntry>& entries, int& points) {
    int end = StoreEnd();
    int segments = StoreGetInt(link);
    // The count is tested before any entry is read or the vector resized. With S = 1 and link 100
    // the entries fill 102..107, word 108 is unused and the points begin at 109, so the end must
    // be at least 109.
    if (segments < 0 || link + 2 + 3 * (segments + 1) + 1 > end) return false;
    // Entries are indexed from 1 as in the store, and element 0 stays unused. That is why callers
    // get S back as size minus 2.
    entries.resize(segments + 2);
    int previous = 1;
    for (int i = 1; i <= segments + 1; i++) {
        int at = link + 2 + 3 * (i - 1);
        CachedEntry& e = entries[i];
        e.start = StoreGetInt(at);
        e.kind = StoreGetInt(at + 1);
        e.colour = StoreGetInt(at + 2);
        // Equal starts pass, which means a segment without points; a start that falls back, or a
        // first one of 0, rejects the cache.
        if (std::abs(e.start) < previous) return false;
        previous = std::abs(e.start);
    }
    // The end marker's start is one past the last point, so a marker of 6 means 5 points.
    points = std::abs(entries[segments + 1].start) - 1;
    // The sum is done in 64 bits because a damaged point count times three could overflow an int
    // and pass the test.
    return link + 3 + 3 * (segments + 1) + 3 * static_cast<int64_t>(points) <= end;
}

// One segment with two points takes 3 + 6 + 6 = 15 words. This must agree with the layout in
// WriteCache and ReadCache, because CacheFigure reserves space and judges the fit by it.
int CacheWords(int segments, int points) { return 3 + 3 * (segments + 1) + 3 * points; }

bool LoadCachedFigure(int link) {
    static std::vector<CachedEntry> entries;
    int points = 0;
    // The check comes before the first call to the picture, so a rejected cache adds nothing to
    // the figure being built.
    if (!ReadCache(link, entries, points)) return false;
    int segments = static_cast<int>(entries.size()) - 2;
    int at = link + 3 + 3 * (segments + 1);
    for (int i = 1; i <= segments; i++) {
        picture::BeginSegment(entries[i].kind);
        // A segment runs up to the point before the next one's start: starts 1, 4, 6 give points
        // 1..3 and 4..5. The end marker serves as the next start for the last segment.
        int first = std::abs(entries[i].start), next = std::abs(entries[i + 1].start);
        for (int j = first; j < next; j++) {
            float x, y, z;
            StoreGet3(at + 3 * (j - 1), x, y, z);
            picture::AddPoint(x, y, z);
        }
    }
    return true;
}

// Writes the figure in the picture buffer as a cache from address at.
void WriteCache(int at) {
    int segments = picture::SegCount(), points = picture::BufCount();
    StorePut(at, static_cast<float>(segments));
    StorePut(at + 1, static_cast<float>(segments));
    // The loop goes one past the last segment to copy the end marker too, without which ReadCache
    // could not tell the number of points.
    for (int i = 1; i <= segments + 1; i++) {
        int start = 0, kind = 0, colour = 0;
        picture::BUF_GETNA(i, start, kind, colour);
        StorePut3(at + 2 + 3 * (i - 1), static_cast<float>(start), static_cast<float>(kind),
                  static_cast<float>(colour));
    }
    int pointsAt = at + 3 + 3 * (segments + 1);
    StorePut(pointsAt - 1, 0);
    for (int j = 1; j <= points; j++) {
        float x, y, z;
        picture::BUF_GET(j, x, y, z);
        StorePut3(pointsAt + 3 * (j - 1), x, y, z);
    }
}

// Objects whose cache lies at or beyond the end (dropped with the words
// behind the last object) get it built anew.
void RecacheBeyond(int end) {
    int p = 0;
    for (bool valid = FirstObject(p); valid && !StoreFailed(); valid = NextObject(p)) {
        // A link equal to the object's own address means that it has no cache; such objects are
        // passed over, as are those whose cache still lies below the end.
        int link = p + StoreGetInt(p + 1);
        if (link == p || link < end) continue;
        // The link is cleared first, so that if no new cache gets written the object is drawn from
        // its own words and not from words beyond the end.
        StorePut(p + 1, 0);
        int status, type, colour, level;
        GetObjectFields(p, status, type, colour, level);
        if (ObjectTypeEntry(type).cached) CacheFigure(p, false);
    }
}

// Appends an object without clearing the store error flag first (the
// drawing-file reader checks the flag over a whole take-over).
int AppendObject(int g, int q, int t) {
    if (g < 0 || q < 0 || t < 0 || q > kMaxParameters || t > kMaxTextLines) return 0;
    int p = StoreEnd();
    // Summed in 64 bits so that a huge g is refused rather than wrapped. The test below also
    // leaves room for the zero word written at the end.
    int64_t end = static_cast<int64_t>(p) + kHeaderWords + g + q + t;
    if (end + 1 >= kMaxStoreWords) {
        ReportStoreFailure(base::cp866("MAS_PUT-Неверный адрес ") + std::to_string(end));
        return 0;
    }
    // The mark must be taken before any counter changes, since a RollBack to it has to remove this
    // object completely, either here or later from FinishObject.
    state.creation = MarkDrawing();
    state.previous = state.last;
    state.last = p;
    state.objectCount++;
    state.lastNumber++;
    ObjectHeader h;
    h.next = static_cast<int>(end);
    // Linking the object to itself stores offset 0, the sign for no cache. The type is set later,
    // by MarkCreated.
    h.link = p;
    h.status = kStatusShown;
    h.colour = state.currentColour;
    h.level = state.currentLevel;
    h.pair = state.lastPair;
    h.number = state.lastNumber;
    h.geometry = g;
    h.texts = t;
    h.parameters = q;
    h.frame = state.currentFrame;
    WriteHeader(p, h);
    // Each text word receives the number of a fresh empty line; NewTextObject later reads that
    // number back to fill in the text. The text words follow geometry and parameters.
    for (int j = 0; j < t && !StoreFailed(); j++)
        StorePut(p + kHeaderWords + g + q + j, static_cast<float>(TextAppend("")));
    StorePut(static_cast<int>(end), 0);
    if (StoreFailed()) {
        RollBack(state.creation);
        return 0;
    }
    // The end moves only after all words went in, so until then the store still ends before the
    // new object.
    SetStoreEnd(static_cast<int>(end));
    return p;
}

}  // namespace

// ---------------------------------------------------------------------------
// Lifecycle

void InitDrawing() {
    InitStores();
    ClearValueStack();
    // The reset also empties the type registry, so the standard types have to be registered after
    // it, not before.
    state = ObjectState{};
    RegisterStandardTypes();
    const float origin[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1};
    // Puts the unit frame in as frame 1, while the current frame number stays 0 from the reset.
    AddFrame(0, 0, origin, x, y, z, 0, 1);
}

void FreeDrawing() { FreeStores(); }

DrawingMark MarkDrawing() {
    // Records ends and counters, not contents. RollBack can therefore undo what was appended after
    // the mark, but a word changed below the marked end stays changed.
    DrawingMark m;
    m.end = StoreEnd();
    m.last = state.last;
    m.previous = state.previous;
    m.objectCount = state.objectCount;
    m.lastNumber = state.lastNumber;
    m.lastType = state.lastType;
    for (int i = 0; i < kTypeEntries; i++) m.created[i] = state.types[i].created;
    m.textLines = TextLineCount();
    m.textFree = TextFreePosition();
    m.frames = FrameCount();
    m.currentFrame = state.currentFrame;
    return m;
}

void RollBack(const DrawingMark& m) {
    SetStoreEnd(m.end);
    // The zero offset at the end stops the chain walk there, whatever words of the dropped objects
    // still lie behind it.
    StorePut(m.end, 0);
    state.last = m.last;
    state.previous = m.previous;
    state.objectCount = m.objectCount;
    state.lastNumber = m.lastNumber;
    state.lastType = m.lastType;
    for (int i = 0; i < kTypeEntries; i++) state.types[i].created = m.created[i];
    TruncateTextStore(m.textLines, m.textFree);
    TruncateFrames(m.frames);
    state.currentFrame = m.currentFrame;
}

// ---------------------------------------------------------------------------
// Headers

void ReadHeader(int address, ObjectHeader& h) {
    // Words 0 and 1 are offsets from the object's own address, turned into absolute addresses here
    // and back again in WriteHeader. An object at 50 with 45 in word 0 has its successor at 95.
    h.next = address + StoreGetInt(address);
    h.link = address + StoreGetInt(address + 1);
    Unpacked(StoreGetInt(address + 2), h.status, h.type, h.colour, h.level);
    h.pair = StoreGetInt(address + 3);
    state.lastPair = h.pair;
    h.number = StoreGetInt(address + 4);
    // Two values share this word in steps of 256: 519 is high 2 and command 7. Negative words
    // count as 0 to keep both parts from going negative.
    int word = std::max(StoreGetInt(address + 5), 0);
    h.high = word / 256;
    h.command = word % 256;
    h.geometry = StoreGetInt(address + 6);
    word = std::max(StoreGetInt(address + 7), 0);
    h.texts = word / 256;
    h.parameters = word % 256;
    h.frame = StoreGetInt(address + 8);
}

void WriteHeader(int address, const ObjectHeader& h) {
    StorePut(address, static_cast<float>(h.next - address));
    StorePut(address + 1, static_cast<float>(h.link - address));
    StorePut(address + 2, static_cast<float>(Packed(h.status, h.type, h.colour, h.level)));
    StorePut(address + 3, static_cast<float>(h.pair));
    StorePut(address + 4, static_cast<float>(h.number));
    StorePut(address + 5, static_cast<float>(h.high * 256 + h.command));
    StorePut(address + 6, static_cast<float>(h.geometry));
    StorePut(address + 7, static_cast<float>(h.texts * 256 + h.parameters));
    StorePut(address + 8, static_cast<float>(h.frame));
}

void GetObjectFields(int address, int& status, int& type, int& colour, int& level) {
    // Reads just the packed word, so unlike ReadHeader it leaves lastPair alone.
    Unpacked(StoreGetInt(address + 2), status, type, colour, level);
}

void SetObjectFields(int address, int status, int colour, int level) {
    int oldStatus, type, oldColour, oldLevel;
    // The type is read back and packed in again, because all four fields share the word and a
    // caller changing status, colour or level does not supply it.
    GetObjectFields(address, oldStatus, type, oldColour, oldLevel);
    StorePut(address + 2, static_cast<float>(Packed(status, type, colour, level)));
}

void SetObjectType(int address, int type) {
    int status, oldType, colour, level;
    GetObjectFields(address, status, oldType, colour, level);
    StorePut(address + 2, static_cast<float>(Packed(status, type, colour, level)));
}

int GeometryWordCount(int address) {
    ObjectHeader h;
    ReadHeader(address, h);
    return std::clamp(h.geometry, 0, std::max(h.next - address - kHeaderWords, 0));
}

// ---------------------------------------------------------------------------
// Registry

void RegisterObjectType(int type, const char* shortName, const std::string& longName866,
                        bool cached, FigureBuilder build, FigureBuilder complete) {
    if (type < 0 || type >= kTypeEntries) return;
    ObjectType& t = state.types[type];
    // Names are cut to 8 and 16 bytes; in code page 866 a byte is one character.
    t.shortName = std::string(shortName).substr(0, 8);
    t.longName = longName866.substr(0, 16);
    t.cached = cached;
    t.build = build;
    t.complete = complete;
}

const ObjectType& ObjectTypeEntry(int type) {
    // A number outside the table yields entry 0, so callers always get a valid reference and need
    // no check of their own.
    return state.types[type >= 0 && type < kTypeEntries ? type : 0];
}

// ---------------------------------------------------------------------------
// Creation

int NewObject(int g, int q, int t) {
    ClearStoreError();
    return AppendObject(g, q, t);
}

// The object of n geometry words popped from the value stack.
static int NewStackedObject(int n) {
    int p = NewObject(n, 0, 0);
    if (p == 0) {
        // The values are taken off even though no object was made; otherwise they would be left as
        // input for the next stacked object.
        for (int i = 0; i < n; i++) StackPop();
        return 0;
    }
    StackToStore(p + kHeaderWords, n);
    return p;
}

int NewPointObject() { return NewStackedObject(3); }
int NewLineObject() { return NewStackedObject(6); }
int NewArcObject() { return NewStackedObject(13); }

int NewPolylineObject(int n, const float x[], const float y[], const float z[]) {
    // The sign of n is kept in the first geometry word but does not count towards the size: n = -3
    // stores -3 and nine coordinates, 10 words in all.
    int count = std::abs(n);
    int p = NewObject(3 * count + 1, 0, 0);
    if (p == 0) return 0;
    StorePut(p + kHeaderWords, static_cast<float>(n));
    for (int i = 0; i < count; i++) StorePut3(p + kHeaderWords + 1 + 3 * i, x[i], y[i], z[i]);
    return p;
}

int SplineWordCount(int n, int kind) {
    // Three leading words, then three or six per point, then one more for kinds 2, 3 and 4. Four
    // points of kind 3 need 6*4 + 4 = 28 words. NewSplineObject must write exactly this many.
    switch (kind) {
        case 0:
            return 6 * n + 3;
        case 1:
        case 5:
            return 3 * n + 3;
        case 2:
            return 3 * n + 4;
        case 3:
        case 4:
            return 6 * n + 4;
        default:
            return -1;
    }
}

int NewSplineObject(int n, int kind, float parameter, const float x[], const float y[],
                    const float z[], const float x2[], const float y2[], const float z2[],
                    float extra) {
    int words = SplineWordCount(n, kind);
    bool second = kind == 0 || kind == 3 || kind == 4;
    // An unknown kind arrives as -1 words and is refused. The second set of arrays may be null
    // where the kind does not use it or there are no points.
    if (n < 0 || words < 0 || (second && n > 0 && (!x2 || !y2 || !z2))) return 0;
    int p = NewObject(words, 0, 0);
    if (p == 0) return 0;
    int at = p + kHeaderWords;
    StorePut3(at, static_cast<float>(n), static_cast<float>(kind), parameter);
    at += 3;
    for (int i = 0; i < n; i++) {
        StorePut3(at, x[i], y[i], z[i]);
        at += 3;
        if (second) {
            StorePut3(at, x2[i], y2[i], z2[i]);
            at += 3;
        }
    }
    if (kind >= 2 && kind <= 4) StorePut(at, extra);
    return p;
}

int NewTextObject(const std::string& text866, const float p0[3], const float p1[3],
                  const float p2[3], int style) {
    constexpr int kTextWords = 10;
    int p = NewObject(kTextWords, 0, 1);
    if (p == 0) return 0;
    int at = p + kHeaderWords;
    // With no parameters the text word directly follows the ten geometry words, and AppendObject
    // has already put a line number there.
    TextReplace(StoreGetInt(at + kTextWords), text866);
    StorePut3(at, p0[0], p0[1], p0[2]);
    StorePut3(at + 3, p1[0], p1[1], p1[2]);
    StorePut3(at + 6, p2[0], p2[1], p2[2]);
    StorePut(at + 9, static_cast<float>(style));
    return p;
}

void MarkCreated(int type) {
    SetObjectType(state.last, type);
    // The count per type is part of the mark, so a rollback takes this increment back too.
    if (type >= 0 && type < kTypeEntries) state.types[type].created++;
    state.lastType = type;
}

bool FinishObject(int type) {
    // To be called right after the object was made and its words filled in: it acts on the last
    // object, and only one creation mark is kept. A write that failed while filling in the words
    // still shows in the flag here.
    if (!StoreFailed()) {
        MarkCreated(type);
        RegenerateObject(state.last, 0);
    }
    if (!StoreFailed()) return true;
    RollBack(state.creation);
    return false;
}

// ---------------------------------------------------------------------------
// Walking

bool FirstObject(int& address) {
    // Objects begin at address 1 because word 0 holds the store's end; an end of 1 therefore means
    // an empty drawing.
    address = 1;
    return StoreEnd() > 1;
}

bool NextObject(int& address) {
    int offset = StoreGetInt(address);
    if (offset <= 0) return false;  // a damaged chain ends here rather than loop
    address += offset;
    return address > 0 && address < StoreEnd();
}

int FindObjectNumber(int number) {
    int p = 0;
    for (bool valid = FirstObject(p); valid; valid = NextObject(p))
        if (StoreGetInt(p + 4) == number) return p;
    return 0;
}

// ---------------------------------------------------------------------------
// Figures

void BuildFigure(int address) {
    ObjectHeader h;
    ReadHeader(address, h);
    const ObjectType& type = ObjectTypeEntry(h.type);
    picture::ResetFigure();
    // A cache that passes its check replaces the builder call; otherwise the type's builder makes
    // the figure from the object's words.
    bool loaded = h.link != address && LoadCachedFigure(h.link);
    if (!loaded) {
        if (h.link != address) picture::ResetFigure();  // a cache that did not fit
        if (type.build) type.build(address);
    }
    picture::EndFigure();
    // Runs for loaded and built figures alike, after the figure is closed. CacheFigure does not
    // call it, so what it adds is not in the cache.
    if (type.complete) type.complete(address);
}

void DrawObject(int address, int visible) {
    int status, type, colour, level;
    GetObjectFields(address, status, type, colour, level);
    // The style follows the object's own colour even when it is drawn in colour 0, so removing a
    // dashed object traces the same dashes.
    if (colour < 8) platform::Device.SetLineStyle(kDashedLine, 0, 1);
    picture::SetDrawingColour(visible ? colour : 0);
    BuildFigure(address);
    picture::OutputFigure();
    picture::SetDrawingColour(kStartColour);
    platform::Device.SetLineStyle(0, 0, 1);
}

bool CacheFigure(int address, bool overwrite) {
    ObjectHeader h;
    ReadHeader(address, h);
    const ObjectType& type = ObjectTypeEntry(h.type);
    if (!type.cached) return true;
    picture::ResetFigure();
    // Always built anew here, never loaded from the old cache, since the object's words may have
    // changed since that was written.
    if (type.build) type.build(address);
    picture::EndFigure();
    // A figure cut short by a failing picture file is not kept: the object
    // goes on being drawn from its own words.
    if (picture::PictureFailed()) return true;
    int words = CacheWords(picture::SegCount(), picture::BufCount());

    static std::vector<CachedEntry> entries;
    int oldPoints = 0;
    // The old cache must still pass its check, because its size is worked out from its own counts.
    // A new figure of 15 words fits over an old one of 18; one of 21 goes to the end, and the old
    // words lie idle until compaction.
    bool inPlace = overwrite && h.link != address && ReadCache(h.link, entries, oldPoints) &&
                   CacheWords(static_cast<int>(entries.size()) - 2, oldPoints) >= words;
    int at = inPlace ? h.link : StoreEnd();
    if (!inPlace && static_cast<int64_t>(at) + words + 1 >= kMaxStoreWords) {
        ReportStoreFailure(base::cp866("MAS_PUT-Неверный адрес ") + std::to_string(at + words));
        return false;
    }
    WriteCache(at);
    if (!inPlace) StorePut(at + words, 0);
    if (StoreFailed()) return false;
    // The link is changed only after the figure is written without failure, so a failed append
    // leaves the object with its former link and the store with its former end.
    StorePut(address + 1, static_cast<float>(at - address));
    if (!inPlace) {
        SetStoreEnd(at + words);
        // It is the last object that is stretched, whichever object the cache belongs to. With the
        // last object at 50 and 15 words appended at 80, the end becomes 95 and its word 0 becomes
        // 45.
        StorePut(state.last, static_cast<float>(at + words - state.last));
    }
    return !StoreFailed();
}

void RegenerateObject(int address, int overwrite) {
    int status, type, colour, level;
    GetObjectFields(address, status, type, colour, level);
    // When the cache cannot be stored the object is not drawn either; FinishObject then sees the
    // flag and takes the object back.
    if (ObjectTypeEntry(type).cached && !CacheFigure(address, overwrite != 0)) return;
    if (status == kStatusShown) DrawObject(address, 1);
}

void CompactStore() {
    int end = StoreEnd();
    int to = 1, from = 1, moved = 0;
    int last = 0, previous = 0, lastMoved = 0, beforeLastMoved = 0;
    while (from > 0 && from < end && !StoreFailed()) {
        ObjectHeader h;
        // The whole header is read before anything moves, because the writes below replace word 0,
        // which leads to the next object.
        ReadHeader(from, h);
        if (h.next - from < kHeaderWords) break;  // a damaged chain ends here
        int words = OwnWords(h, from);
        // Copying upwards is right because an object only ever moves to a lower address: an object
        // of 20 own words and 40 of cache at 1 brings its successor from 61 down to 21.
        for (int i = 0; i < words && to != from; i++) StorePut(to + i, StoreGet(from + i));
        StorePut(to, static_cast<float>(words));
        StorePut(to + 1, 0);
        if (StoreFailed()) break;
        // The last and previous objects are recognised by their old addresses and followed to the
        // new ones; creation and deletion depend on both.
        if (from == state.last) last = to;
        if (from == state.previous) previous = to;
        beforeLastMoved = lastMoved;
        lastMoved = to;
        moved++;
        to += words;
        from = h.next;
    }
    if (last == 0) {  // the chain was cut short: it ends with the last object moved
        last = lastMoved > 0 ? lastMoved : 1;
        previous = beforeLastMoved > 0 ? beforeLastMoved : last;
        // With the tail of the chain gone, the remembered type no longer belongs to the last
        // object, so DeleteLast must refuse.
        state.lastType = 0;
    }
    state.last = last;
    state.previous = previous > 0 ? previous : last;
    state.objectCount = moved;
    SetStoreEnd(to);
    StorePut(to, 0);
}

void RegenerateAll() {
    ClearStoreError();
    CompactStore();
    // Taken after compaction and kept fixed: the new caches are appended beyond it, and the last
    // object's extent grows over them, so the loop ends once that object is done.
    int end = StoreEnd();
    for (int p = 1; p > 0 && p < end && !StoreFailed();) {
        RegenerateObject(p, 0);
        int offset = StoreGetInt(p);
        if (offset <= 0) break;
        p += offset;
    }
}

void DrawAllObjects() {
    int part = picture::PicturePart();
    picture::SetPicturePart(picture::kPartDrawing);
    int p = 0;
    for (bool valid = FirstObject(p); valid; valid = NextObject(p)) {
        // An interruption leaves only the loop, so the colour and picture part are still restored
        // below.
        if (picture::DrawingInterrupted()) break;
        int status, type, colour, level;
        GetObjectFields(p, status, type, colour, level);
        if (status == kStatusShown) DrawObject(p, 1);
    }
    picture::SetDrawingColour(kStartColour);
    picture::SetPicturePart(part);
}

void DeleteLast() {
    // Only one deletion is possible after each creation, because the deletion itself sets the type
    // to 0.
    if (state.lastType == 0) {
        base::ReportError(base::cp866("Последний объект уже удален"));
        return;
    }
    ClearStoreError();
    int end = StoreEnd();
    int from = state.previous + StoreGetInt(state.previous);
    int removed = 0;
    for (int p = from; p > 0 && p < end;) {
        // Drawn over in colour 0 while its words and cache are still within the store; after the
        // end is lowered its cache would fail the check.
        DrawObject(p, 0);
        int status, type, colour, level;
        GetObjectFields(p, status, type, colour, level);
        SetObjectFields(p, kStatusDeleted, colour, level);
        removed++;
        int offset = StoreGetInt(p);
        if (offset <= 0) break;
        p += offset;
    }
    int newEnd = from > 0 && from < end ? from : end;
    // This has to precede RecacheBeyond, since CacheFigure stretches the extent of state.last over
    // each cache it appends.
    state.last = state.previous;
    state.lastType = 0;
    // The last number is not lowered, so the next object does not reuse the number of the deleted
    // one.
    state.objectCount = std::max(state.objectCount - removed, 0);
    SetStoreEnd(newEnd);
    StorePut(newEnd, 0);
    // A surviving object may have its cache behind the deleted one, for instance when it was
    // regenerated later and the figure went to the end. That cache has just been cut off.
    RecacheBeyond(newEnd);
}

int ObjectCount() { return state.objectCount; }
int LastObjectNumber() { return state.lastNumber; }
int LastObjectAddress() { return state.last; }
int PreviousObjectAddress() { return state.previous; }
int LastObjectType() { return state.lastType; }

void SetLastObjectNumber(int number) { state.lastNumber = number; }
void ForgetLastType() { state.lastType = 0; }

// ---------------------------------------------------------------------------
// Current colour and level, tolerances

void SetCurrentObjectColour(int colour) { state.currentColour = std::clamp(colour, 0, kMaxColour); }

void SetCurrentObjectLevel(int level) { state.currentLevel = std::clamp(level, 0, kMaxLevel); }

int CurrentObjectColour() { return state.currentColour; }
int CurrentObjectLevel() { return state.currentLevel; }

int CurrentTextStyle() { return state.textStyle; }

float DrawingAccuracy() { return state.accuracy; }

// ---------------------------------------------------------------------------
// Frames

void AddFrame(int i1, int i2, const float a[3], const float b[3], const float c[3],
              const float d[3], float r1, float r2) {
    Frame f;
    f.i1 = i1;
    f.i2 = i2;
    std::copy(a, a + 3, f.origin);
    std::copy(b, b + 3, f.b);
    std::copy(c, c + 3, f.c);
    std::copy(d, d + 3, f.d);
    f.r1 = r1;
    f.r2 = r2;
    state.frames.push_back(f);
}

int FrameCount() { return static_cast<int>(state.frames.size()); }

bool GetFrame(int number, Frame& frame) {
    // Frames are numbered from 1, so 0 is no frame; on false the caller's frame is left untouched.
    if (number < 1 || number > FrameCount()) return false;
    frame = state.frames[number - 1];
    return true;
}

int CurrentFrame() { return state.currentFrame; }
void SetCurrentFrame(int number) { state.currentFrame = number; }

void TruncateFrames(int count) {
    // Only ever shortens the list; a count at or above the present one changes nothing.
    if (count >= 0 && count < FrameCount()) state.frames.resize(count);
}

int AppendObjectUnchecked(int g, int q, int t) { return AppendObject(g, q, t); }

}  // namespace drawing
