/*
 * Checks the model's record store and the global Scheme table against the bytes on disk as well as
 * through the calls. Nodes, elements and supports count from 1; the first 505, 1000 and 10 stay in
 * memory, and later ones go to UZEL.TMP, ELEM.TMP and OPOR.TMP. The first record past a limit is
 * file record 1, so each file begins with the room of a record 0. Failures raise a flag that stays
 * up until it is cleared. Tests that open an overflow file themselves call FlushStores first,
 * because records may still sit in the cache.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/run_files.h"
#include "../support/temp_dir.h"
#include "base/text.h"
#include "model/scheme.h"
#include "model/store.h"

namespace {

// Overflow files go to the run directory, made in the working directory:
// every test runs in a fresh one.
class Model : public testing::Test {
protected:
    // Scheme is global and several tests change its counts, section table or DofPerNode, so each
    // test sets the start values anew instead of relying on the one before.
    void SetUp() override { model::InitScheme(); }
    // gtest calls this before it destroys the fixture, so the files are closed while dir_ still
    // exists.
    void TearDown() override {
        model::InitScheme();  // closes the overflow files of this directory
    }
    // A file that cannot be opened gives an empty vector, so callers check the size before they
    // index the bytes.
    static std::vector<unsigned char> FileBytes(const std::filesystem::path& name) {
        std::ifstream in(name, std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
    }
    testsupport::TempDirectory dir_{"pelora-model"};
};

// Each field gets a different value, so a swapped or shifted field shows up: x = 5 gives Y 10, Z
// 15, UX -5 and MM 5.5. Whole numbers of this size are exact in float and can be compared bit for
// bit.
model::NodeRecord NodeWith(float x) {
    model::NodeRecord n;
    n.X = x;
    n.Y = 2 * x;
    n.Z = 3 * x;
    n.UX = -x;
    n.MM = x + 0.5f;
    return n;
}

// Compares the whole record, including the fields NodeWith leaves alone, so a store that touched
// one of those would fail too.
bool SameNode(const model::NodeRecord& a, const model::NodeRecord& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

TEST_F(Model, StartValues) {
    const model::SchemeData& s = model::Scheme;
    EXPECT_EQ(s.FrameFlag, 0);
    EXPECT_EQ(s.DofPerNode, 3);
    EXPECT_EQ(s.NodeCount + s.ElementCount + s.SupportCount, 0);
    EXPECT_EQ(s.MaterialCount, 1);
    EXPECT_EQ(s.SectionTypeCount, 1);
    EXPECT_EQ(s.SectionTypes[1].name, base::cp866("Труба"));
    EXPECT_EQ(s.SectionTypes[1].shapeKind, 0);
    EXPECT_FLOAT_EQ(s.SectionTypes[1].d[0], 20);
    EXPECT_FLOAT_EQ(s.SectionTypes[1].d[1], 2);
    EXPECT_FLOAT_EQ(s.SectionTypes[1].F, 0);
    const float E[] = {200000, 72000, 110000, 10000, 20000};
    // Materials counts from 1 and E from 0. All five moduli are filled in although MaterialCount
    // starts at 1.
    for (int m = 1; m <= 5; ++m) EXPECT_FLOAT_EQ(s.Materials[m], E[m - 1]);
    EXPECT_FLOAT_EQ(s.EdgeRodFactor, 0.4f);
    EXPECT_FLOAT_EQ(s.DiagonalRodFactor, 0.6f);
    EXPECT_EQ(s.CurrentMaterial, 1);
}

TEST_F(Model, NodeBeyondLimitGoesToFileRecordOne) {
    // 505 is the last node kept in memory, so no file may appear yet.
    model::PutNode(505, NodeWith(5));
    EXPECT_FALSE(std::filesystem::exists(testsupport::RunFile("UZEL.TMP")));

    model::PutNode(506, NodeWith(6));
    ASSERT_TRUE(std::filesystem::exists(testsupport::RunFile("UZEL.TMP")));
    model::FlushStores();
    std::vector<unsigned char> bytes = FileBytes(testsupport::RunFile("UZEL.TMP"));
    ASSERT_EQ(bytes.size(), 160u);
    model::NodeRecord expected = NodeWith(6);
    // Node 506 is file record 1 and starts at byte 80; with the room of record 0 the file is 160
    // bytes long.
    EXPECT_EQ(std::memcmp(bytes.data() + 80, &expected, 80), 0);

    EXPECT_TRUE(SameNode(model::Node(505), NodeWith(5)));
    EXPECT_TRUE(SameNode(model::Node(506), NodeWith(6)));
    EXPECT_FALSE(model::StoreFailed());
}

// A UZEL.TMP in the working directory is someone else's (an earlier
// program's, the user's): the run's own file starts empty beside it, and it
// stays as it was.
TEST_F(Model, TheOverflowFileIsTheRunsOwn) {
    {
        // The inner block closes this stream, so all 8000 bytes are on disk before the store makes
        // its own file.
        std::ofstream old("UZEL.TMP", std::ios::binary);
        old << std::string(8000, 'x');
    }
    model::PutNode(506, NodeWith(1));
    model::FlushStores();
    EXPECT_EQ(std::filesystem::file_size(testsupport::RunFile("UZEL.TMP")), 160u);
    EXPECT_EQ(FileBytes("UZEL.TMP"), std::vector<unsigned char>(8000, 'x'));
    EXPECT_NE(std::filesystem::canonical(testsupport::RunFile("UZEL.TMP")),
              std::filesystem::canonical("UZEL.TMP"));
}

TEST_F(Model, SupportGapReadsZeros) {
    // The limit is 10, so supports 11 and 13 are file records 1 and 3 of 20 bytes each, and 12 is
    // never written. The equation is worked out from node and direction: 3 * (7 - 1) + 1 = 19.
    model::PutSupport(11, {0, 7, 1, 0.5f, 9.0f});
    model::PutSupport(13, {0, 8, 2, 0.25f, 3.0f});
    model::SupportRecord gap = model::Support(12);
    EXPECT_EQ(gap.node, 0);
    EXPECT_EQ(gap.equation, 0);
    EXPECT_EQ(gap.displacement, 0.0f);
    model::SupportRecord put = model::Support(11);
    EXPECT_EQ(put.node, 7);
    EXPECT_EQ(put.equation, 19);
    model::FlushStores();
    std::vector<unsigned char> bytes = FileBytes(testsupport::RunFile("OPOR.TMP"));
    ASSERT_EQ(bytes.size(), 80u);  // records 0..3, record 2 a gap of zeros
    for (int i = 40; i < 60; ++i) EXPECT_EQ(bytes[i], 0) << i;
    EXPECT_FALSE(model::StoreFailed());
}

// Many records beyond the limit in scattered order, so that cache pages are
// evicted and read back: every record must come back as it was put.
TEST_F(Model, OverflowRecordsSurviveCacheEviction) {
    const int count = 3000;
    for (int k = 0; k < count; ++k) {
        // 7919 and 3000 have no common factor, so k = 0..2999 meets each index from 1 to 3000
        // exactly once, in the order 1, 1920, 839 and so on.
        int i = 1 + (k * 7919) % count;
        model::PutNode(i, NodeWith(static_cast<float>(i)));
    }
    for (int i = count; i >= 1; --i) {
        ASSERT_TRUE(SameNode(model::Node(i), NodeWith(static_cast<float>(i)))) << i;
    }
    model::FlushStores();
    // Nodes 506 to 3000 are file records 1 to 2495; with record 0 that makes 2496 records, or
    // 199680 bytes.
    EXPECT_EQ(std::filesystem::file_size(testsupport::RunFile("UZEL.TMP")),
              80u * (count - 505 + 1));
    EXPECT_FALSE(model::StoreFailed());
}

TEST_F(Model, BadIndicesAndFilesAreReportedNotObeyed) {
    struct Case {
        const char* what;
        void (*act)();
        const char* message;
    } cases[] = {
        {"negative get", [] { model::Node(-1); }, "UZEL_GET-"},
        {"negative put", [] { model::PutElement(-5, {}); }, "ELEM_PUT-"},
        {"get before file", [] { model::Node(600); }, "UZEL_GET-"},
        {"get past end",
         [] {
             // Node 510 makes the file end after record 5, so node 520, record 15, lies past the
             // end of a file that is open.
             model::PutNode(510, {});
             model::Node(520);
         },
         "UZEL_GET-"},
    };
    for (const Case& c : cases) {
        model::InitScheme();
        // The store reports on stderr. gtest allows one capture at a time, so each one is ended
        // before the next begins.
        testing::internal::CaptureStderr();
        c.act();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(model::StoreFailed()) << c.what;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.what;
    }
    // A failed read says so and leaves the caller's record alone.
    model::InitScheme();
    model::NodeRecord node = NodeWith(42);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(model::ReadNode(-1, node));
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(SameNode(node, NodeWith(42)));
    model::ClearStoreError();
    EXPECT_FALSE(model::StoreFailed());
}

TEST_F(Model, OverflowFileThatCannotBeCreated) {
    // The block has to be in place before element 1001, the first one that needs the file.
    testsupport::BlockRunFile("ELEM.TMP");
    model::ElementRecord rod;
    rod.type = 2;
    rod.nodeCount = 2;
    testing::internal::CaptureStderr();
    model::PutElement(1001, rod);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(model::StoreFailed());
    EXPECT_NE(err.find("ELEM_PUT-Открытие файла"), std::string::npos);
    // Memory records still work.
    model::ClearStoreError();
    model::PutElement(1000, rod);
    EXPECT_EQ(model::Element(1000).type, 2);
    EXPECT_FALSE(model::StoreFailed());
}

TEST_F(Model, ElementFetchAndStoreRules) {
    model::SectionTypeEntry& s3 = model::Scheme.SectionTypes[3];
    s3.F = 12;
    s3.Jx = 30;
    s3.Jy = 40;
    s3.Jk = 50;
    s3.extra1 = 6;
    s3.extra2 = 7;
    s3.material = 2;
    s3.colour = 9;
    s3.d[0] = 100;
    s3.d[3] = 4;
    // Section 3 counts as valid only once the count reaches it.
    model::Scheme.SectionTypeCount = 3;

    model::ElementRecord rod;
    rod.type = 2;
    rod.nodeCount = 2;
    rod.nodes[0] = 1;
    rod.nodes[1] = 2;
    rod.nodes[2] = 77;  // stale slot
    rod.material = 1;
    rod.sectionType = 3;
    rod.F = 1;
    rod.Jx = 2;
    rod.extra3 = 8;
    rod.N = -3;
    // With a valid section, F, the inertias, extra1, material and colour come from the section on
    // reading, so F 1 reads as 12. extra3 and N stay the element's own, and the node slot past
    // nodeCount reads as 0.
    model::PutElement(1001, rod);  // file record 1
    float shape[4] = {0, 0, 0, 0};
    const model::ElementRecord e = model::Element(1001, shape);
    EXPECT_EQ(e.F, 12);
    EXPECT_EQ(e.Jx, 30);
    EXPECT_EQ(e.Jy, 40);
    EXPECT_EQ(e.Jk, 50);
    EXPECT_EQ(e.extra1, 6);
    EXPECT_EQ(e.extra3, 8);
    EXPECT_EQ(e.material, 2);
    EXPECT_EQ(e.colour, 9);
    EXPECT_EQ(e.N, -3);
    EXPECT_EQ(e.nodes[2], 0);
    EXPECT_EQ(shape[0], 100);
    EXPECT_EQ(shape[3], 4);

    // Storing it again writes the section's values as the element's own.
    model::PutElement(1001, e);
    model::FlushStores();
    std::ifstream in(testsupport::RunFile("ELEM.TMP"), std::ios::binary);
    // Element 1001 is file record 1, and an element record takes 108 bytes.
    in.seekg(108);
    model::ElementRecord raw;
    in.read(reinterpret_cast<char*>(&raw), sizeof raw);
    ASSERT_TRUE(in.good());
    EXPECT_EQ(raw.F, 12);
    EXPECT_EQ(raw.Jx, 30);
    EXPECT_EQ(raw.material, 2);
    EXPECT_EQ(raw.nodes[2], 0);

    // Own values: default shape dimension; a section number out of the table
    // is ignored in the same way.
    for (int section : {0, 4, -1}) {
        rod.sectionType = section;
        model::PutElement(5, rod);
        model::ElementRecord own = model::Element(5, shape);
        EXPECT_EQ(own.F, 1) << section;
        EXPECT_EQ(own.Jx, 2) << section;
        EXPECT_EQ(own.material, 1) << section;
        EXPECT_EQ(shape[0], 40) << section;
        EXPECT_EQ(shape[3], 0) << section;
    }

    // Plates never carry inertias; slots above the count read as 0.
    model::ElementRecord plate = rod;
    plate.type = 4;
    plate.nodeCount = 4;
    // The copied rod still carries section -1 from the loop above.
    plate.sectionType = 0;
    plate.nodes[2] = 3;
    plate.nodes[3] = 4;
    plate.Jx = plate.Jy = plate.Jk = plate.extra3 = 5;
    model::PutElement(6, plate);
    // The same plate with two nodes: slots 2 and 3 hold 3 and 9 when it is put and must both read
    // as 0.
    model::ElementRecord two = plate;
    two.nodeCount = 2;
    two.nodes[3] = 9;
    model::PutElement(7, two);
    model::ElementRecord stored = model::Element(6);
    EXPECT_EQ(stored.Jx + stored.Jy + stored.Jk + stored.extra3, 0);
    EXPECT_EQ(stored.nodes[3], 4);
    stored = model::Element(7);
    EXPECT_EQ(stored.nodes[2], 0);
    EXPECT_EQ(stored.nodes[3], 0);
}

TEST_F(Model, SupportEquationNumbers) {
    struct Case {
        int dof, node, direction, equation;
    } cases[] = {
        {3, 4, 2, 11}, {2, 4, 2, 8}, {3, 1, 1, 1}, {6, 2, 5, 11}, {2, 0, 1, -1},
    };
    // The equation is DofPerNode * (node - 1) + direction, as in 3 * 3 + 2 = 11. Node 0 is not
    // treated specially: 2 * -1 + 1 = -1.
    for (const Case& c : cases) {
        model::Scheme.DofPerNode = c.dof;
        model::SupportRecord support;
        support.node = c.node;
        support.direction = c.direction;
        model::PutSupport(3, support);
        EXPECT_EQ(model::Support(3).equation, c.equation) << c.dof << " " << c.node;
    }
}

TEST_F(Model, EquationValuesLiveInNodeDisplacements) {
    for (int i = 1; i <= 4; ++i) {
        model::PutNode(i, NodeWith(static_cast<float>(i)));
    }
    // With three equations per node, 7 is node 1 + 6 / 3 = 3 with remainder 0, its first
    // displacement. The loop below checks that nothing else in the four nodes moved.
    model::PutEquationValue(7, 2.5f);  // node 3, UX
    for (int i = 1; i <= 4; ++i) {
        model::NodeRecord expected = NodeWith(static_cast<float>(i));
        if (i == 3) expected.UX = 2.5f;
        EXPECT_TRUE(SameNode(model::Node(i), expected)) << i;
    }
    float v = 0;
    model::GetEquationValue(9, v);  // node 3, UZ
    EXPECT_EQ(v, 0.0f);
    model::GetEquationValue(7, v);
    EXPECT_EQ(v, 2.5f);

    // Degrees of freedom 4..6 of a space frame have no place in the record.
    model::Scheme.DofPerNode = 6;
    v = 11;
    // With six per node, equation 5 is the fifth of node 1. The read leaves v alone and, as the
    // last line checks, does not count as a failure.
    model::GetEquationValue(5, v);
    EXPECT_EQ(v, 11);
    // Equation 10 is the fourth of node 2, so the value is dropped and the node keeps its bytes.
    model::PutEquationValue(10, 3);
    EXPECT_TRUE(SameNode(model::Node(2), NodeWith(2)));
    model::GetEquationValue(7, v);  // node 2, UX
    EXPECT_EQ(v, -2);
    EXPECT_FALSE(model::StoreFailed());
}

TEST_F(Model, MaterialTableBounds) {
    EXPECT_EQ(model::MaterialModulus(1), 200000);
    EXPECT_EQ(model::MaterialModulus(2), 0);  // count is 1 at start
    model::Scheme.MaterialCount = 5;
    EXPECT_EQ(model::MaterialModulus(5), 20000);
    EXPECT_EQ(model::MaterialModulus(0), 0);
    // A count raised to 50 still gives no modulus for index 11.
    model::Scheme.MaterialCount = 50;
    EXPECT_EQ(model::MaterialModulus(11), 0);
    // 0 is in range because it stands for an element with its own values; 2 is refused while the
    // count is 1.
    EXPECT_TRUE(model::SectionTypeInRange(0));
    EXPECT_TRUE(model::SectionTypeInRange(1));
    EXPECT_FALSE(model::SectionTypeInRange(2));
    EXPECT_FALSE(model::SectionTypeInRange(-1));
}
