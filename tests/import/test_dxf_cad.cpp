// DXF files of the kinds CAD programs write, made by ezdxf (make_dxf.py):
// each is read by the program's reader and compared point by point with
// ezdxf's own decomposition of the same file (dxf_decompose.py), within a
// thousandth of the drawing's size: every curve ezdxf draws lies on what
// the reader drew and the other way round, the points are the same, and
// each text stands where ezdxf places it and runs its way. Then what the
// comparison cannot see: colours, hidden layers, attributes left out and
// the texts of code pages.
#include <gtest/gtest.h>

#include <string>

#include "dxf_compare.h"
#include "import_test.h"

namespace {

using dxf_compare::Drawn;

struct Case {
    const char* file;
    const char* what;
    bool texts = true;  // ezdxf gives the texts as the program shows them
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.file; }

const Case kCases[] = {
    {"MIRRORED", "arcs, polylines, texts, solids and insertions mirrored or in tilted planes"},
    {"MIRRORED12", "mirrored entities of release 12"},
    {"PAPER", "paper space left out"},
    {"PAPER12", "paper space of release 12 left out"},
    {"MINSERT", "a grid of insertions with attributes"},
    {"MTEXT", "paragraph texts"},
    {"DIMENSION", "dimensions"},
    {"HATCH", "hatch boundaries of every kind of edge"},
    {"FACES", "solids, traces and 3D faces"},
    {"MESHES", "polygon and polyface meshes, polylines closed by flags 9 and 129"},
    {"SPLINES", "B-splines and splines through fit points"},
    {"FILLETS", "fillets and holes of an inch drawing"},
    {"COLOURS", "lines of every colour source"},
    {"JUSTIFIED", "justified, backward and upside-down texts"},
    {"CP1252", "code page 1252", false},
    {"CP1251", "code page 1251", false},
    {"BINARY", "a binary file"},
    {"BINARY12", "a binary file of release 12"},
};

// The files are written once, into a directory of their own.
class CadDrawings : public drawing_test::DrawingTest, public ::testing::WithParamInterface<Case> {
protected:
    static void SetUpTestSuite() {
        python_ = dxf_compare::PythonWithEzdxf();
        if (python_.empty()) return;
        files_ = new testsupport::TempDirectory("pelora-cad");
        std::string script = PELORA_SOURCE_DIR "/tests/import/make_dxf.py";
        std::string command = "cd '" + files_->path().string() + "' && " + python_ + " " + script +
                              " . > make_dxf.log 2>&1";
        written_ = std::system(command.c_str()) == 0;
    }
    static void TearDownTestSuite() {
        delete files_;
        files_ = nullptr;
    }
    // The case's file read into the drawing: false when it could not be.
    static std::string Path(const std::string& name) {
        return (files_->path() / ("CASE_" + name + ".DXF")).string();
    }
    void Read(const std::string& name) {
        ASSERT_TRUE(files_) << "ezdxf is not installed";
        ASSERT_TRUE(written_) << "make_dxf.py failed";
        ASSERT_TRUE(import_test::ReadFile(import_test::ReadDxfQuietly, Path(name)))
            << errors.last();
        EXPECT_EQ(errors.count(), 0u) << errors.last();
    }
    static inline std::string python_;
    static inline testsupport::TempDirectory* files_ = nullptr;
    static inline bool written_ = false;
};

TEST_P(CadDrawings, AsEzdxfDrawsThem) {
    if (python_.empty())
        GTEST_SKIP() << "ezdxf is not installed (scripts/install-deps installs it)";
    const Case& c = GetParam();
    Read(c.file);
    std::string report = dxf_compare::Decompose(python_, Path(c.file));
    ASSERT_FALSE(report.empty()) << "dxf_decompose.py failed on " << c.file;
    Drawn theirs = dxf_compare::Theirs(report), ours = dxf_compare::Ours();
    ASSERT_GT(theirs.size, 0) << c.file;
    if (!c.texts) ours.texts.clear(), theirs.texts.clear();
    dxf_compare::ExpectSameDrawing(ours, theirs, std::string(c.file) + ", " + c.what);
}

INSTANTIATE_TEST_SUITE_P(Import, CadDrawings, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.file);
                         });

class CadDetails : public CadDrawings {};

std::vector<import_test::Object> ObjectsOfType(int type) {
    std::vector<import_test::Object> out;
    for (const import_test::Object& o : import_test::DrawingObjects())
        if (o.type == type) out.push_back(o);
    return out;
}

// BYLAYER takes the layer's colour, BYBLOCK and layer 0 in a block the
// insertion's; a true colour its nearest; layers switched off or frozen,
// and an insertion on a frozen layer, come in hidden.
TEST_F(CadDetails, ColoursAndHiddenLayers) {
    if (python_.empty()) GTEST_SKIP() << "ezdxf is not installed";
    Read("COLOURS");
    struct Expected {
        int colour;
        bool hidden;
        const char* what;
    } expected[] = {
        {9, false, "BYLAYER on a blue layer"},
        {12, false, "red on that layer"},
        {14, true, "on a layer switched off"},
        {10, true, "on a frozen layer"},
        {10, false, "true colour (0, 250, 5)"},
        {14, false, "BYBLOCK in a yellow insertion"},
        {9, false, "layer 0 of an insertion on the blue layer"},
        {13, false, "magenta on the blue layer within the block"},
        {10, true, "BYBLOCK in a green insertion on a frozen layer"},
        {10, true, "layer 0 of an insertion on a frozen layer"},
        {13, true, "magenta within that insertion"},
    };
    std::vector<import_test::Object> lines = ObjectsOfType(drawing::kLineType);
    ASSERT_EQ(lines.size(), std::size(expected));
    for (size_t i = 0; i < lines.size(); i++) {
        EXPECT_EQ(lines[i].colour, expected[i].colour) << expected[i].what;
        EXPECT_EQ(lines[i].status,
                  expected[i].hidden ? drawing::kStatusHidden : drawing::kStatusShown)
            << expected[i].what;
    }
}

// Code pages 1252 and 1251 by the header, and the special codes; what code
// page 866 lacks keeps a likeness.
TEST_F(CadDetails, TextsOfCodePages) {
    if (python_.empty()) GTEST_SKIP() << "ezdxf is not installed";
    struct Expected {
        const char* file;
        const char* first;
    } cases[] = {{"CP1252", "O20 +-0,1 A°"}, {"CP1251", "План этажа"}};
    for (const Expected& c : cases) {
        drawing::InitDrawing();
        Read(c.file);
        std::vector<import_test::Object> texts = ObjectsOfType(drawing::kTextType);
        ASSERT_EQ(texts.size(), 2u) << c.file;
        EXPECT_EQ(texts[0].text, c.first);
        EXPECT_EQ(texts[1].text, "O20 +-0.5 45° 100%");
    }
}

// A 5 by 5 grid: 25 outlines, each with its attribute; the plain insertion's
// visible attribute only.
TEST_F(CadDetails, GridOfInsertionsWithAttributes) {
    if (python_.empty()) GTEST_SKIP() << "ezdxf is not installed";
    Read("MINSERT");
    std::vector<import_test::Object> texts = ObjectsOfType(drawing::kTextType);
    EXPECT_EQ(ObjectsOfType(drawing::kPolylineType).size(), 26u);
    ASSERT_EQ(texts.size(), 26u);
    int k1 = 0;
    for (const import_test::Object& t : texts) k1 += t.text == "K1";
    EXPECT_EQ(k1, 25);
}

}  // namespace
