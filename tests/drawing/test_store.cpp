// The word store and the text store: blocks, MAS.TMP and TXT.TMP beyond
// memory, header packing, the registry, the chain, DeleteLast, compaction.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "base/record_file.h"
#include "drawing_test.h"
#include "support/notice_recorder.h"
#include "support/run_files.h"

namespace {

using drawing_test::DrawingTest;

using Store = DrawingTest;

// Reads the whole file as raw bytes; binary mode and a std::string keep zero bytes, which float
// records are full of. A file that can't be opened gives an empty string, so callers check the
// size before they index into it.
std::string FileBytes(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(Store, AFirstObjectOfThreeWords) {
    int p = drawing::NewObject(3, 0, 0);
    EXPECT_EQ(p, 1);
    // The first word of an object holds the distance to the next one, not its address: 9 header
    // words and 3 of geometry make 12, so the next object starts at 1 + 12 = 13. Word 0 holds that
    // same end address, and the word at the end reads 0.
    EXPECT_EQ(drawing::StoreGetInt(1), 12);  // next = 13
    EXPECT_EQ(drawing::StoreEnd(), 13);
    EXPECT_EQ(drawing::StoreGet(0), 13);
    EXPECT_EQ(drawing::StoreGet(13), 0);
    drawing::ObjectHeader h;
    drawing::ReadHeader(p, h);
    EXPECT_EQ(h.link, p);
    EXPECT_EQ(h.status, drawing::kStatusShown);
    EXPECT_EQ(h.colour, 15);
    EXPECT_EQ(h.level, 0);
    EXPECT_EQ(h.number, 1);
    EXPECT_EQ(h.geometry, 3);
    EXPECT_EQ(h.frame, 0);
}

// Several small fields share one float word, so each packed value must stay within the 24 bits in
// which a float holds integers exactly. The first case gives word 2 as ((1·64 + 3)·64 + 12)·256 +
// 7 = 1100807. The second fills the fields of words 2 and 7 to their limits: word 7 becomes
// 65535·256 + 255 = 16777215, the last value before whole numbers begin to be skipped.
TEST_F(Store, HeaderWordsPackTheirFields) {
    struct Case {
        drawing::ObjectHeader h;
        float word2, word5, word7;
    } cases[] = {
        {{.status = 1,
          .type = 3,
          .colour = 12,
          .level = 7,
          .high = 2,
          .command = 5,
          .texts = 1,
          .parameters = 4},
         ((1 * 64 + 3) * 64 + 12) * 256 + 7,
         2 * 256 + 5,
         1 * 256 + 4},
        {{.status = 3, .type = 63, .colour = 63, .level = 255, .texts = 65535, .parameters = 255},
         ((3 * 64 + 63) * 64 + 63) * 256 + 255,
         0,
         65535 * 256 + 255},
    };
    int p = drawing::NewObject(0, 0, 0);
    for (const Case& c : cases) {
        drawing::ObjectHeader h = c.h;
        // The cases leave next and link unset, so both are filled in here. An object without
        // geometry, texts or parameters is its nine header words alone, hence p + 9.
        h.next = p + 9;
        h.link = p;
        drawing::WriteHeader(p, h);
        EXPECT_EQ(drawing::StoreGet(p + 2), c.word2);
        EXPECT_EQ(drawing::StoreGet(p + 5), c.word5);
        EXPECT_EQ(drawing::StoreGet(p + 7), c.word7);
        drawing::ObjectHeader back;
        drawing::ReadHeader(p, back);
        EXPECT_EQ(back.status, h.status);
        EXPECT_EQ(back.type, h.type);
        EXPECT_EQ(back.colour, h.colour);
        EXPECT_EQ(back.level, h.level);
        EXPECT_EQ(back.high, h.high);
        EXPECT_EQ(back.command, h.command);
        EXPECT_EQ(back.texts, h.texts);
        EXPECT_EQ(back.parameters, h.parameters);
    }
    // Changing some fields keeps the others.
    drawing::SetObjectFields(p, drawing::kStatusHidden, 4, 9);
    // Status, type, colour and level share word 2, so changing the type has to rebuild the word
    // around the three values set just before.
    drawing::SetObjectType(p, drawing::kSplineType);
    int status, type, colour, level;
    drawing::GetObjectFields(p, status, type, colour, level);
    EXPECT_EQ(status, drawing::kStatusHidden);
    EXPECT_EQ(type, drawing::kSplineType);
    EXPECT_EQ(colour, 4);
    EXPECT_EQ(level, 9);
}

// Capacity is the highest address held in memory, not a number of words: one block of 5400 words
// covers 0..5399, two cover 0..10799. Address 5400 is therefore the first that needs the second
// block.
TEST_F(Store, AWordPastTheFirstBlockGetsASecondBlock) {
    EXPECT_EQ(drawing::StoreCapacity(), 5399);
    drawing::StorePut(5400, 7.5f);
    EXPECT_EQ(drawing::StoreCapacity(), 10799);
    EXPECT_FALSE(drawing::StoreFileOpen());
    EXPECT_EQ(drawing::StoreGet(5400), 7.5f);
    EXPECT_EQ(errors.count(), 0u);
}

TEST_F(Store, WordsBeyondTheBlocksGoToMasTmp) {
    testsupport::NoticeRecorder notices;
    drawing::SetMemoryBlockLimit(2);
    // With two blocks allowed memory ends at 10799, so this write first uses up the blocks and
    // then opens the file.
    drawing::StorePut(20000, 1.25f);
    drawing::StorePut(20001, -3);
    EXPECT_TRUE(drawing::StoreFileOpen());
    // The notice before the file is made, held for half a second.
    ASSERT_EQ(notices.count(), 1u);
    EXPECT_EQ(notices.notices()[0].text.rfind("MAS_PUT-Открытие файла", 0), 0u);
    EXPECT_EQ(notices.notices()[0].holdMs, 500);
    drawing::StorePut(30000, 2);
    // File records are numbered from the capacity, so a block added now would shift the record of
    // every word already written.
    EXPECT_EQ(drawing::StoreCapacity(), 10799);  // no block once the file is in use
    EXPECT_EQ(notices.count(), 1u);
    EXPECT_EQ(drawing::StoreGet(20000), 1.25f);
    EXPECT_EQ(drawing::StoreGet(20001), -3);
    EXPECT_EQ(drawing::StoreGet(25000), 0);  // never written

    // The test reads the file through a stream of its own, so what the store still buffers has to
    // be written out first.
    ASSERT_TRUE(drawing::FlushDrawingFiles());
    std::string bytes = FileBytes(testsupport::RunFile("MAS.TMP").c_str());
    float record;
    // Word 20000 is record 20000 - 10799 = 9201, at byte 36804, so the file needs at least 9202
    // records of 4 bytes. The first word past memory, 10800, is record 1.
    ASSERT_GE(bytes.size(), (20000u - 10799u + 1) * 4);
    std::memcpy(&record, bytes.data() + (20000 - 10799) * 4, 4);  // record a - capacity
    EXPECT_EQ(record, 1.25f);
    EXPECT_EQ(errors.count(), 0u);
}

TEST_F(Store, ReadingBeyondMemoryWithoutTheFileIsReported) {
    // A read, unlike a write, neither adds a block nor opens the file: it returns 0 and reports
    // the address with the current capacity.
    EXPECT_EQ(drawing::StoreGet(6000), 0);
    EXPECT_EQ(errors.last(), "MAS_GET-Файл не открыт-IA,NMAS    6000    5399");
    EXPECT_FALSE(drawing::StoreFileOpen());
}

TEST_F(Store, ImpossibleAddressesAreReportedNotObeyed) {
    drawing::StorePut(-1, 5);
    EXPECT_TRUE(errors.saw("MAS_PUT-Неверный адрес -1"));
    drawing::ClearStoreError();
    // The limit itself is already refused, so valid addresses lie below it. A refused write must
    // not add blocks either, which the unchanged capacity shows.
    drawing::StorePut(drawing::kMaxStoreWords, 5);
    EXPECT_EQ(errors.count(), 2u);
    EXPECT_EQ(drawing::StoreCapacity(), 5399);
}

TEST_F(Store, TextLinesBeyondMemoryGoToTxtTmpAndMoveOnReplace) {
    std::vector<std::string> lines;
    // The tails of 0 to 49 characters make the line lengths differ, so a wrong step from one line
    // to the next would show up in the text read back.
    for (int i = 0; i < 300; i++)
        lines.push_back("line " + std::to_string(i) + std::string(i % 50, 'x'));
    for (const std::string& line : lines) ASSERT_GT(drawing::TextAppend(line), 0);
    EXPECT_TRUE(drawing::TextFileOpen());
    EXPECT_EQ(drawing::TextLineCount(), 300);
    // Line numbers count from 1, so lines[i] is line i + 1.
    for (int i = 0; i < 300; i += 37) EXPECT_EQ(drawing::TextGet(i + 1), lines[i]) << i;

    // Longer and shorter replacements move every later line, across the
    // border of memory and file.
    drawing::TextReplace(1, std::string(200, 'L'));
    drawing::TextReplace(150, "short");
    EXPECT_EQ(drawing::TextGet(1), std::string(200, 'L'));
    EXPECT_EQ(drawing::TextGet(2), lines[1]);
    EXPECT_EQ(drawing::TextGet(150), "short");
    EXPECT_EQ(drawing::TextGet(300), lines[299]);
    // A line past the last reads as empty and is no error; the error count at the end is still 0.
    EXPECT_EQ(drawing::TextGet(301), "");

    // A length byte holds no more than 255.
    int n = drawing::TextAppend(std::string(400, 'y'));
    EXPECT_EQ(drawing::TextGet(n), std::string(255, 'y'));
    EXPECT_EQ(errors.count(), 0u);
}

TEST_F(Store, TheRegistryHoldsTheSevenTypes) {
    struct Case {
        int type;
        const char* shortName;
        const char* longName;
        bool cached;
    } cases[] = {
        {0, "NIL", "", false},          {1, "POINT", "Точка", false}, {2, "LINE", "Прямая", false},
        {3, "ARC", "Окружность", true}, {4, "MLIN", "Линия", false},  {5, "SPL", "Сплайн", true},
        {6, "PLS", "Плоскость", true},  {7, "TXT", "", false},        {11, "NIL", "", false},
        {40, "NIL", "", false},
    };
    for (const Case& c : cases) {
        // Numbers without a type of their own, such as 11 and 40, answer like the NIL entry of
        // type 0, so a lookup needs no range check by the caller.
        const drawing::ObjectType& t = drawing::ObjectTypeEntry(c.type);
        EXPECT_EQ(t.shortName, c.shortName) << c.type;
        // The registry keeps its names in code page 866 while the expected ones are UTF-8, hence
        // the conversion.
        EXPECT_EQ(base::Utf8FromCp866(t.longName), c.longName) << c.type;
        EXPECT_EQ(t.cached, c.cached) << c.type;
    }
    drawing_test::Line(0, 0, 1, 1);
    drawing_test::Line(0, 0, 2, 2);
    EXPECT_EQ(drawing::ObjectTypeEntry(drawing::kLineType).created, 2);
}

TEST_F(Store, TheChainWalksInCreationOrderAndStopsAtADamagedLink) {
    int a = drawing_test::Line(0, 0, 1, 1), b = drawing_test::Arc(0, 0, 5, 0, 1, 4),
        c = drawing_test::Line(1, 1, 2, 2);
    std::vector<int> walked;
    int p = 0;
    // FirstObject and NextObject move p themselves and return whether it now stands on an object,
    // so p may be used only while they return true.
    for (bool valid = drawing::FirstObject(p); valid; valid = drawing::NextObject(p))
        walked.push_back(p);
    EXPECT_EQ(walked, (std::vector<int>{a, b, c}));
    EXPECT_EQ(drawing::FindObjectNumber(2), b);
    // 0 can mean "not found" because word 0 holds the store's end and no object starts there.
    EXPECT_EQ(drawing::FindObjectNumber(9), 0);

    // A distance of 0 leads from b back to b, which would loop for ever; the walk still visits b
    // and then stops, so c is no longer reached.
    drawing::StorePut(b, 0);  // an offset that does not advance
    walked.clear();
    for (bool valid = drawing::FirstObject(p); valid; valid = drawing::NextObject(p))
        walked.push_back(p);
    EXPECT_EQ(walked, (std::vector<int>{a, b}));
}

TEST_F(Store, DeleteLastTwice) {
    drawing_test::Line(0, 0, 10, 0);
    int end = drawing::StoreEnd();
    int second = drawing_test::Line(0, 0, 0, 10);
    // Forgets the drawing of the two lines, so that only what DeleteLast draws is counted.
    device.rec.calls.clear();
    drawing::DeleteLast();
    // The object is erased in the background colour and its words reused.
    auto lines = device.Only('l');
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].colour, 0);
    EXPECT_EQ(drawing::StoreEnd(), end);
    EXPECT_EQ(drawing::ObjectCount(), 1);
    // Type 0 means there is no last object left to delete. It makes the second call below report
    // an error instead of removing the first line too.
    EXPECT_EQ(drawing::LastObjectType(), 0);
    EXPECT_EQ(errors.count(), 0u);

    drawing::DeleteLast();
    EXPECT_EQ(errors.last(), "Последний объект уже удален");
    EXPECT_EQ(drawing::StoreEnd(), end);
    EXPECT_EQ(drawing_test::Line(5, 5, 6, 6), second);
}

// The only object stays in the store with its words and its count, yet the last type is still
// cleared. The first call is thus silent, and the second reports that the object is already
// deleted.
TEST_F(Store, DeleteLastOfASingleObjectRemovesNothing) {
    drawing_test::Line(0, 0, 10, 0);
    int end = drawing::StoreEnd();
    drawing::DeleteLast();
    EXPECT_EQ(drawing::StoreEnd(), end);
    EXPECT_EQ(drawing::ObjectCount(), 1);
    EXPECT_EQ(drawing::LastObjectType(), 0);
    EXPECT_EQ(errors.count(), 0u);
    drawing::DeleteLast();
    EXPECT_EQ(errors.last(), "Последний объект уже удален");
}

TEST_F(Store, RegenerateAllDropsStaleCachesAndKeepsTheFigures) {
    int arc = drawing_test::Arc(0, 0, 10, 0, 1.5f, 6);
    drawing_test::Line(0, 0, 5, 5);
    auto figure = drawing_test::ObjectFigure(arc);
    // At this point the store holds one cache for the arc. RegenerateObject with 0 adds another
    // behind it each time, and RegenerateAll must bring the end back to exactly this address.
    int end = drawing::StoreEnd();
    drawing::RegenerateObject(arc, 0);  // a second cache; the first goes stale
    drawing::RegenerateObject(arc, 0);
    EXPECT_GT(drawing::StoreEnd(), end);
    drawing::RegenerateAll();
    EXPECT_EQ(drawing::StoreEnd(), end);
    EXPECT_EQ(drawing_test::ObjectFigure(arc)[0].points, figure[0].points);
    EXPECT_EQ(drawing::ObjectCount(), 2);

    // Overwriting puts the figure where the cache was.
    drawing::RegenerateObject(arc, 1);
    EXPECT_EQ(drawing::StoreEnd(), end);
    EXPECT_EQ(drawing_test::ObjectFigure(arc)[0].points, figure[0].points);
}

// After RegenerateAll the caches of all objects lie behind the last one;
// deleting it must not take the others' figures with it.
TEST_F(Store, DeleteLastAfterRegenerateAllKeepsTheEarlierFigures) {
    int first = drawing_test::Arc(0, 0, 10, 0, 1.5f, 6);
    auto figure = drawing_test::ObjectFigure(first);
    drawing_test::Arc(50, 0, 10, 0, 3, 8);
    drawing::RegenerateAll();
    drawing::DeleteLast();
    // The new polyline is written into the words that DeleteLast gave back. Had those included the
    // first arc's cache, its points would be overwritten here and the comparison below would fail.
    drawing_test::Polyline({{100, 100}, {200, 100}, {200, 200}, {100, 200}, {100, 100}});
    EXPECT_EQ(drawing_test::ObjectFigure(first)[0].points, figure[0].points);
}

// Every write of MAS.TMP that a large new object makes is failed in turn:
// each failure takes the object back whole, until the object goes in.
TEST_F(Store, AFailingMasTmpTakesTheNewObjectBack) {
    drawing::SetMemoryBlockLimit(1);
    drawing_test::Line(0, 0, 1, 1);
    drawing_test::Snapshot before = drawing_test::TakeSnapshot();
    // 1 + 3·1800 words: some 30 of them past the first block.
    const int n = 1800;
    std::vector<float> x(n), y(n, 1), z(n, 2);
    for (int i = 0; i < n; i++) x[i] = static_cast<float>(i);
    int failures = 0;
    bool made = false;
    // k is the number of the write that fails, one later in each round. Since a failure restores
    // the snapshot, every round starts from the same state; the bound of 200 only ends the loop if
    // the object never goes in, which the check of made then reports.
    for (long k = 1; k < 200 && !made; k++) {
        base::SetRecordFileFault(k);
        int p = drawing::NewPolylineObject(n, x.data(), y.data(), z.data());
        // NewPolylineObject returns an address even when a write failed underneath; only
        // FinishObject tells whether the object is whole, so p is not used before it succeeds.
        if (drawing::FinishObject(drawing::kPolylineType)) {
            made = true;
            EXPECT_EQ(drawing_test::ObjectFigure(p)[0].points.size(), size_t{n});
            break;
        }
        failures++;
        EXPECT_EQ(drawing_test::TakeSnapshot(), before) << "write " << k;
    }
    // The round that succeeds can leave its fault still armed, and it would then hit some later
    // write.
    base::SetRecordFileFault(0);
    EXPECT_TRUE(made);
    EXPECT_GE(failures, 1);  // the file's creation at least
    EXPECT_TRUE(errors.saw("MAS_PUT-"));
    // The first line and one polyline: no failed attempt left an object behind.
    EXPECT_EQ(drawing::ObjectCount(), 2);
}

TEST_F(Store, CurrentColourAndLevelGoIntoNewObjectsAndTheIndicator) {
    drawing::SetCurrentObjectColour(4);
    // Level is the low byte of a packed header word. Unclamped, 300 = 256 + 44 would carry into
    // the colour and read back as colour 5, level 44.
    drawing::SetCurrentObjectLevel(300);  // kept within 0..255
    EXPECT_EQ(drawing::CurrentObjectColour(), 4);
    EXPECT_EQ(drawing::CurrentObjectLevel(), 255);
    int p = drawing_test::Line(0, 0, 1, 1);
    int status, type, colour, level;
    drawing::GetObjectFields(p, status, type, colour, level);
    EXPECT_EQ(colour, 4);
    EXPECT_EQ(level, 255);
    EXPECT_EQ(type, drawing::kLineType);
}

}  // namespace
