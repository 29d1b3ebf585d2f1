// The drawing file reader.
//
// The file is read in two steps. First the whole text is parsed into plain
// records (objects, frames, view records), every number through the one
// number parser and every value checked against the field it goes into; the
// first fault ends the parse with its line. Only a file that parsed whole is
// then taken over: its objects are appended behind the drawing's own, their
// figures cached, the overflow files flushed; should a store fail on the
// way, the drawing is rolled back to the mark taken before. The drawing
// already held is never moved or rewritten by a read.
//
// Numbers are read token by token across line ends, Pascal fashion; a line
// of counts or header values has the rest of it skipped; titles and text
// lines are taken whole.
#include "drawing/drawing_file.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "base/text_reader.h"
#include "drawing/internal.h"
#include "picture/picture.h"

namespace drawing {

namespace {

using base::TextReader;

constexpr int kExactInteger = 1 << 24;  // integers a float word holds exactly
constexpr int kVersionNumbers = 1;      // from this version on objects carry their numbers
constexpr int kVersionFrames = 2;       // ... and frame numbers, and the file its frames

struct FileObject {
    int type = 0, status = kStatusShown, colour = 15, level = 0;
    int number = 0, frame = 0, command = 0;
    std::vector<int> parameters;
    std::vector<float> geometry;
    std::vector<std::string> texts;
};

struct FileDrawing {
    std::string title;
    int version = 0;
    std::vector<FileObject> objects;
    std::vector<Frame> frames;
    std::vector<ViewRecord> views;
};

// ---------------------------------------------------------------------------
// Records

bool ReadView(TextReader& r, FileDrawing& f) {
    ViewRecord v;
    if (!ReadInt(r, v.kind) || !ReadInt(r, v.b) || !ReadInt(r, v.c)) return false;
    if (v.kind == 1) f.version = v.b;
    if (v.kind == 2 && !ReadDoubles(r, &v.gridStep, 1)) return false;
    if (v.kind == 2 && !ReadDoubles(r, &v.cursorStep, 1)) return false;
    if (v.kind == 0) {
        int head = r.tokenLine;
        if (!InRange(r, v.b, 0, kMaxColour, "неверный цвет") ||
            !InRange(r, v.c, 0, kMaxLevel, "неверный слой") || !ReadDoubles(r, &v.rows[0][0], 9) ||
            !ReadDoubles(r, &v.scaleX, 1) || !ReadDoubles(r, &v.scaleY, 1) ||
            !ReadDoubles(r, &v.aspect, 1) || !ReadDoubles(r, &v.panX, 1) ||
            !ReadDoubles(r, &v.panY, 1))
            return false;
        // A scale of zero would make every projection of the view divide by zero.
        if (!(v.scaleX > 0) || !(v.scaleY > 0)) return Fail(r, head, "неверный масштаб вида");
    }
    f.views.push_back(v);
    return SkipLine(r);
}

// A count line and that many integers, one per line.
bool ReadCount(TextReader& r, int& count, int high, const char* whatUtf8) {
    return ReadIntLine(r, count) && InRange(r, count, 0, high, whatUtf8);
}

bool ReadObjectHead(TextReader& r, const FileDrawing& f, int base, int frameBase, FileObject& o) {
    if (!ReadInt(r, o.status) || !InRange(r, o.status, 0, kMaxStatus, "неверное состояние") ||
        !ReadInt(r, o.colour) || !InRange(r, o.colour, 0, kMaxColour, "неверный цвет") ||
        !ReadInt(r, o.level) || !InRange(r, o.level, 0, kMaxLevel, "неверный слой"))
        return false;
    // Without numbers in the file an object is numbered by its place in it,
    // so that references between its objects stay right in a drawing that
    // already has objects.
    o.number = static_cast<int>(f.objects.size()) + 1;
    if (f.version >= kVersionNumbers && !ReadInt(r, o.number)) return false;
    if (f.version >= kVersionFrames &&
        (!ReadInt(r, o.frame) || !InRange(r, o.frame, -kExactInteger - frameBase,
                                          kExactInteger - frameBase, "неверный номер рамки")))
        return false;
    if (!InRange(r, o.number, -kExactInteger - base, kExactInteger - base,
                 "неверный номер объекта"))
        return false;
    if (!SkipLine(r)) return false;
    // The command code and a text nobody uses.
    return ReadInt(r, o.command) &&
           InRange(r, o.command, 0, kExactInteger - 1, "неверный код команды") && SkipLine(r);
}

bool ReadObject(TextReader& r, const FileDrawing& f, int base, int frameBase, int type,
                FileObject& o) {
    o.type = type;
    if (!ReadObjectHead(r, f, base, frameBase, o)) return false;
    int count = 0;
    if (!ReadCount(r, count, kMaxParameters, "неверное число ссылок")) return false;
    for (int i = 0; i < count; i++) {
        int reference = 0;
        if (!ReadIntLine(r, reference) ||
            !InRange(r, reference, -kExactInteger - base, kExactInteger - base, "неверная ссылка"))
            return false;
        o.parameters.push_back(reference);
    }
    if (!ReadCount(r, count, kExactInteger, "неверное число слов")) return false;
    for (int i = 0; i < count; i++) {
        float word = 0;
        if (!ReadFloat(r, word) || !SkipLine(r)) return false;
        o.geometry.push_back(word);
    }
    if (!ReadCount(r, count, kMaxTextLines, "неверное число строк текста")) return false;
    for (int i = 0; i < count; i++) {
        std::string line;
        if (!ReadLine(r, &line)) return false;
        o.texts.push_back(std::move(line));
    }
    return true;
}

bool ReadFrames(TextReader& r, FileDrawing& f) {
    int count = 0;
    if (!ReadIntLine(r, count)) return false;
    int64_t frames = std::llabs(static_cast<int64_t>(count));
    for (int64_t i = 0; i < frames; i++) {
        Frame frame;
        float r12[2];
        if (!ReadFloats(r, frame.origin, 3) || !ReadFloats(r, frame.b, 3) ||
            !ReadFloats(r, frame.c, 3) || !ReadFloats(r, frame.d, 3) || !ReadFloats(r, r12, 2) ||
            !ReadInt(r, frame.i1) || !ReadInt(r, frame.i2) || !SkipLine(r))
            return false;
        frame.r1 = r12[0];
        frame.r2 = r12[1];
        f.frames.push_back(frame);
    }
    return true;
}

// The whole file: title, an optional view record, objects until a type of
// 0 or less, the frames of version 2, view records until a negative mark.
bool ParseFile(TextReader& r, int base, int frameBase, FileDrawing& f) {
    if (!ReadLine(r, &f.title)) return false;
    int k = 0;
    if (!ReadIntLine(r, k)) return false;
    if (k == 0 && (!ReadView(r, f) || !ReadIntLine(r, k))) return false;
    while (k > 0) {
        if (!InRange(r, k, 1, kMaxType, "неверный тип объекта")) return false;
        FileObject o;
        if (!ReadObject(r, f, base, frameBase, k, o)) return false;
        f.objects.push_back(std::move(o));
        if (!ReadIntLine(r, k)) return false;
    }
    if (f.version >= kVersionFrames && !ReadFrames(r, f)) return false;
    while (k >= 0) {
        if (k == 0 && !ReadView(r, f)) return false;
        if (!ReadIntLine(r, k)) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Taking a parsed file over

// Appends one object; false when the store failed.
bool AppendFileObject(const FileObject& o, int base, int frameBase) {
    SetCurrentFrame(o.frame + frameBase);
    int p = AppendObjectUnchecked(0, 0, 0);
    if (p == 0) return false;
    int at = p + kHeaderWords;
    for (float word : o.geometry) StorePut(at++, word);
    for (int reference : o.parameters) StorePut(at++, static_cast<float>(reference + base));
    for (const std::string& line : o.texts) StorePut(at++, static_cast<float>(TextAppend(line)));
    ObjectHeader h;
    ReadHeader(p, h);
    h.next = at;
    h.link = p;
    h.status = o.status;
    h.type = o.type;
    h.colour = o.colour;
    h.level = o.level;
    h.number = o.number + base;
    h.high = o.command / 256;
    h.command = o.command % 256;
    h.geometry = static_cast<int>(o.geometry.size());
    h.parameters = static_cast<int>(o.parameters.size());
    h.texts = static_cast<int>(o.texts.size());
    WriteHeader(p, h);
    StorePut(at, 0);
    SetStoreEnd(at);
    if (h.number > LastObjectNumber()) SetLastObjectNumber(h.number);
    MarkCreated(o.type);
    return !StoreFailed();
}

bool TakeOver(const FileDrawing& f, int base, int frameBase) {
    ClearStoreError();
    // Pages written before stay safe on disk whatever fails below.
    if (!FlushDrawingFiles()) return false;
    DrawingMark mark = MarkDrawing();
    std::vector<int> added;
    for (const FileObject& o : f.objects) {
        if (!AppendFileObject(o, base, frameBase)) break;
        added.push_back(LastObjectAddress());
    }
    // Figures after all objects are in: a plane may name objects behind it.
    for (size_t i = 0; i < added.size() && !StoreFailed(); i++) CacheFigure(added[i], false);
    for (const Frame& frame : f.frames)
        AddFrame(frame.i1, frame.i2, frame.origin, frame.b, frame.c, frame.d, frame.r1, frame.r2);
    if (!StoreFailed()) {
        StorePut(StoreEnd(), 0);
        StorePut(StoreEnd() + 1, 0);
    }
    if (StoreFailed() || !FlushDrawingFiles()) {
        RollBack(mark);
        return false;
    }
    ForgetLastType();
    return true;
}

// The view records for the caller; the object colour and level of a view
// are the drawing's own.
std::vector<ViewRecord> TakeViewRecords(const std::vector<ViewRecord>& records) {
    std::vector<ViewRecord> views;
    for (const ViewRecord& v : records) {
        if (v.kind == 1) continue;  // the version served the reading
        if (v.kind == 0) {
            SetCurrentObjectColour(v.b);
            SetCurrentObjectLevel(v.c);
        }
        views.push_back(v);
    }
    return views;
}

}  // namespace

bool ReadDrawingFile(std::FILE* file, const std::string& fileName866, std::string& title,
                     std::vector<ViewRecord>& views) {
    if (!file) {
        base::ReportReadError(fileName866, 0, "файл не открыт");
        return false;
    }
    TextReader r;
    if (!base::ReadWholeFile(file, r.text)) {
        base::ReportReadError(fileName866, 0, base::ReadFailure(file));
        return false;
    }
    int numberBase = LastObjectNumber(), frameBase = FrameCount();
    FileDrawing f;
    if (!ParseFile(r, numberBase, frameBase, f)) {
        base::ReportReadError(fileName866, r.errorLine, r.what);
        return false;
    }
    picture::ClearPictureError();
    if (!TakeOver(f, numberBase, frameBase)) return false;  // the store has said what failed
    title = f.title;
    views = TakeViewRecords(f.views);
    return true;
}

}  // namespace drawing
