// The word store of the drawing objects and the text store of their texts,
// each in memory up to a limit and in its overflow file beyond it.
//
// Words live in blocks of 5400: word a is in block a / 5400 at a % 5400.
// Writing beyond the blocks adds blocks (up to the limit of 200); when no
// block can be added, MAS.TMP takes word a as its record a - capacity. Once
// the file is in use the capacity stays as it is, so that the file's
// records keep their addresses.
//
// Text lines are kept one after another as a length byte and the
// characters; positions 1..7999 are memory, position p >= 8000 is record
// p - 8000 of TXT.TMP. A table of line starts finds a line without walking
// the lines before it.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "base/numbers.h"
#include "base/record_file.h"
#include "base/report.h"
#include "base/store_status.h"
#include "base/text.h"
#include "drawing/internal.h"
#include "drawing/spline.h"

namespace drawing {

namespace {

constexpr int kPageRecords = 4096;
constexpr int kWordPageSlots = 8;
constexpr int kTextPageSlots = 4;

struct WordStore {
    std::vector<std::unique_ptr<float[]>> blocks;
    int capacity = -1;  // highest address in memory
    int blockLimit = kMaxBlocks;
    base::RecordFile file;  // MAS.TMP
};

struct TextStore {
    unsigned char memory[kTextMemory] = {};  // positions 1..kTextMemory - 1
    std::vector<int> lineStart{0};           // lineStart[n]: position of line n's length byte
    int freePosition = 1;
    base::RecordFile file;  // TXT.TMP
};

struct StoreState {
    WordStore words;
    TextStore texts;
    int lowestWrite = 1;  // since TakeLowestWrite last asked; a fresh store counts as written
};
StoreState state;

std::string Name(const char* op, const char* whatUtf8) {
    return std::string(op) + "-" + base::cp866(whatUtf8);
}

bool Checked(bool ok, const base::RecordFile& file, const char* op) {
    if (!ok) ReportStoreFailure(Name(op, file.failure));
    return ok;
}

bool AddBlock() {
    WordStore& s = state.words;
    if (static_cast<int>(s.blocks.size()) >= s.blockLimit) return false;
    std::unique_ptr<float[]> block(new (std::nothrow) float[kBlockWords]());
    if (!block) return false;
    s.blocks.push_back(std::move(block));
    s.capacity += kBlockWords;
    return true;
}

// The file is made on first need, after the notice the user has always seen.
bool OpenWordFile() {
    WordStore& s = state.words;
    if (base::RecordFileIsOpen(s.file)) return true;
    base::Notice(base::cp866("MAS_PUT-Открытие файла") + base::FormatInt(s.capacity, 8),
                 base::kStoreNoticeMs);
    return Checked(base::RecordFileCreate(s.file), s.file, "MAS_PUT");
}

bool AddressValid(int address, const char* op) {
    if (address >= 0 && address < kMaxStoreWords) return true;
    ReportStoreFailure(op + base::cp866("-Неверный адрес ") + base::FormatInt(address, 1));
    return false;
}

float& MemoryWord(int address) {
    return state.words.blocks[address / kBlockWords][address % kBlockWords];
}

// Text bytes: memory below kTextMemory, TXT.TMP from there on.
bool PutTextBytes(int position, const unsigned char* data, int count) {
    TextStore& s = state.texts;
    int inMemory = std::clamp(kTextMemory - position, 0, count);
    if (inMemory > 0) std::memcpy(s.memory + position, data, inMemory);
    if (inMemory == count) return true;
    if (!base::RecordFileIsOpen(s.file) &&
        !Checked(base::RecordFileCreate(s.file), s.file, "TXT_PUT"))
        return false;
    int first = position + inMemory;
    return Checked(
        base::RecordFileWrite(s.file, first - kTextMemory, count - inMemory, data + inMemory),
        s.file, "TXT_PUT");
}

bool GetTextBytes(int position, unsigned char* data, int count) {
    TextStore& s = state.texts;
    int inMemory = std::clamp(kTextMemory - position, 0, count);
    if (inMemory > 0) std::memcpy(data, s.memory + position, inMemory);
    if (inMemory == count) return true;
    return Checked(base::RecordFileRead(s.file, position + inMemory - kTextMemory, count - inMemory,
                                        data + inMemory),
                   s.file, "TXT_GET");
}

std::string Limited(const std::string& text) { return text.substr(0, kMaxTextLength); }

}  // namespace

void ReportStoreFailure(const std::string& text866) {
    base::ReportStoreFailure(base::StoreFamily::Drawing, text866);
}

bool StoreFailed() { return base::StoreFailed(base::StoreFamily::Drawing); }
void ClearStoreError() { base::ClearStoreFailure(base::StoreFamily::Drawing); }

// ---------------------------------------------------------------------------
// Words

void StorePut(int address, float value) {
    WordStore& s = state.words;
    if (!AddressValid(address, "MAS_PUT")) return;
    state.lowestWrite = std::min(state.lowestWrite, address);
    if (address > s.capacity && !base::RecordFileIsOpen(s.file))
        while (address > s.capacity && AddBlock()) {
        }
    if (address <= s.capacity) {
        MemoryWord(address) = value;
        return;
    }
    if (!OpenWordFile()) return;
    Checked(base::RecordFileWrite(s.file, address - s.capacity, 1, &value), s.file, "MAS_PUT");
}

float StoreGet(int address) {
    WordStore& s = state.words;
    if (!AddressValid(address, "MAS_GET")) return 0;
    if (address <= s.capacity) return MemoryWord(address);
    if (!base::RecordFileIsOpen(s.file)) {
        ReportStoreFailure(base::cp866("MAS_GET-Файл не открыт-IA,NMAS") +
                           base::FormatInt(address, 8) + base::FormatInt(s.capacity, 8));
        return 0;
    }
    int64_t record = address - s.capacity;
    if (record >= s.file.recordEnd) return 0;  // never written: reads as the file's zeros
    float value = 0;
    if (!Checked(base::RecordFileRead(s.file, record, 1, &value), s.file, "MAS_GET")) return 0;
    return value;
}

int StoreGetInt(int address) {
    double v = StoreGet(address);
    // Words that are no integers (a damaged object) must not overflow.
    if (!(std::fabs(v) < kMaxStoreWords * 64.0)) return 0;
    return static_cast<int>(std::lrint(v));
}

void StorePut3(int address, float x, float y, float z) {
    StorePut(address, x);
    StorePut(address + 1, y);
    StorePut(address + 2, z);
}

void StoreGet3(int address, float& x, float& y, float& z) {
    x = StoreGet(address);
    y = StoreGet(address + 1);
    z = StoreGet(address + 2);
}

void StackToStore(int address, int n) {
    for (int i = n - 1; i >= 0; i--) StorePut(address + i, StackPop());
}

// Word 0 is always in memory, except after FreeDrawing released the blocks.
int StoreEnd() { return state.words.blocks.empty() ? 1 : static_cast<int>(MemoryWord(0)); }
void SetStoreEnd(int end) {
    if (!state.words.blocks.empty()) MemoryWord(0) = static_cast<float>(end);
}
int StoreCapacity() { return state.words.capacity; }

int TakeLowestWrite() {
    int lowest = state.lowestWrite;
    state.lowestWrite = kMaxStoreWords;
    return lowest;
}
bool StoreFileOpen() { return base::RecordFileIsOpen(state.words.file); }

void SetMemoryBlockLimit(int blocks) { state.words.blockLimit = std::clamp(blocks, 1, kMaxBlocks); }

// ---------------------------------------------------------------------------
// Texts

int TextAppend(const std::string& text) {
    TextStore& s = state.texts;
    std::string line = Limited(text);
    std::vector<unsigned char> bytes(line.size() + 1);
    bytes[0] = static_cast<unsigned char>(line.size());
    std::memcpy(bytes.data() + 1, line.data(), line.size());
    if (!PutTextBytes(s.freePosition, bytes.data(), static_cast<int>(bytes.size()))) return 0;
    s.lineStart.push_back(s.freePosition);
    s.freePosition += static_cast<int>(bytes.size());
    return TextLineCount();
}

std::string TextGet(int number) {
    if (number < 1 || number > TextLineCount()) return "";
    int start = state.texts.lineStart[number];
    unsigned char length = 0;
    if (!GetTextBytes(start, &length, 1)) return "";
    std::string text(length, '\0');
    if (!GetTextBytes(start + 1, reinterpret_cast<unsigned char*>(text.data()), length)) return "";
    return text;
}

void TextReplace(int number, const std::string& text) {
    TextStore& s = state.texts;
    if (number < 1 || number > TextLineCount()) {
        ReportStoreFailure(base::cp866("TXT_PUT-Неверный номер строки ") +
                           base::FormatInt(number, 1));
        return;
    }
    int start = s.lineStart[number];
    unsigned char oldLength = 0;
    if (!GetTextBytes(start, &oldLength, 1)) return;
    int tailStart = start + 1 + oldLength;
    std::vector<unsigned char> bytes(s.freePosition - tailStart);
    if (!GetTextBytes(tailStart, bytes.data(), static_cast<int>(bytes.size()))) return;
    std::string line = Limited(text);
    bytes.insert(bytes.begin(), line.begin(), line.end());
    bytes.insert(bytes.begin(), static_cast<unsigned char>(line.size()));
    if (!PutTextBytes(start, bytes.data(), static_cast<int>(bytes.size()))) return;
    int shift = static_cast<int>(line.size()) - oldLength;
    for (int k = number + 1; k <= TextLineCount(); k++) s.lineStart[k] += shift;
    s.freePosition += shift;
}

int TextLineCount() { return static_cast<int>(state.texts.lineStart.size()) - 1; }
int TextFreePosition() { return state.texts.freePosition; }
bool TextFileOpen() { return base::RecordFileIsOpen(state.texts.file); }

void TruncateTextStore(int lines, int freePosition) {
    TextStore& s = state.texts;
    if (lines < TextLineCount()) s.lineStart.resize(lines + 1);
    s.freePosition = freePosition;
}

bool FlushDrawingFiles() {
    bool words = Checked(base::RecordFileFlush(state.words.file), state.words.file, "MAS_PUT");
    bool texts = Checked(base::RecordFileFlush(state.texts.file), state.texts.file, "TXT_PUT");
    return words && texts;
}

// ---------------------------------------------------------------------------
// Lifecycle of the stores (the rest of InitDrawing is in objects.cpp)

void InitStores() {
    base::RecordFileClose(state.words.file);
    base::RecordFileClose(state.texts.file);
    state = StoreState{};
    ClearStoreError();
    base::RecordFileInit(state.words.file, "MAS.TMP", 4, kPageRecords, kWordPageSlots);
    base::RecordFileInit(state.texts.file, "TXT.TMP", 1, kPageRecords, kTextPageSlots);
    AddBlock();
    SetStoreEnd(1);
}

void FreeStores() {
    base::RecordFileClose(state.words.file);
    base::RecordFileClose(state.texts.file);
    state.words.blocks.clear();
    state.words.capacity = -1;
    state.lowestWrite = 1;
}

}  // namespace drawing
