// The picture-output submenu of the file menu in the real program: the DXF,
// plotter and coordinate files with their name entries and overwrite
// questions, and the printer without a printer, where the sheets go to PDF
// files. Screenshots of the printer dialog and the thickness table are
// compared with goldens (PELORA_UPDATE_GOLDEN=1 writes them anew; look at
// each before committing it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "run_program.h"

namespace {

namespace fs = std::filesystem;

// No printing system answers: the scheduler's socket does not exist, and
// no user or environment setting names a printer.
std::string NoPrinter(const fs::path& dir) {
    return "env -u PRINTER -u LPDEST CUPS_SERVER=" + e2e::Quote((dir / "none.sock").string()) +
           " HOME=" + e2e::Quote(dir.string()) + " ";
}

// The bridge opened from the command line; keys from the main menu on, "~"
// ends the program.
e2e::Run RunBridge(const e2e::TempDir& dir, const std::string& keys) {
    return e2e::RunPelora(
        dir.path, "--headless --keys-text " + e2e::Quote("{Space}" + keys + "~") + " BRIDGE",
        NoPrinter(dir.path));
}

std::string LastLine(const std::string& text) {
    size_t end = text.size() >= 2 ? text.size() - 2 : 0;
    size_t start = text.rfind("\r\n", end - 1);
    return text.substr(start == std::string::npos ? 0 : start + 2, end - start - 2);
}

// "Графопостроитель" is item 5 of the file menu (4); Enter keeps the
// offered name BRIDGE, Space passes "Вывод завершен", Esc leaves each menu.
TEST(PictureOutput, DxfThroughTheMenu) {
    e2e::TempDir dir;
    e2e::CopyExample(dir.path, "BRIDGE.RMK");
    auto r = RunBridge(dir, "454{Enter}{Space}{Esc}{Esc}");
    ASSERT_EQ(r.status, 0) << r.err;
    std::string dxf = e2e::ReadFile(dir.path / "BRIDGE.DXF");
    EXPECT_EQ(dxf.rfind("999\r\nDXF created from CAD/CAM Pelora\r\n", 0), 0u);
    // Light green, the colour of tension, is colour index 3.
    EXPECT_NE(dxf.find(" 0\r\nLINE\r\n62\r\n3\r\n"), std::string::npos);
    EXPECT_EQ(dxf.substr(dxf.size() - 21), " 0\r\nENDSEC\r\n 0\r\nEOF\r\n");
    EXPECT_FALSE(fs::exists(dir.path / "BRIDGE.DXF.tmp"));
}

TEST(PictureOutput, EachFileAsksBeforeOverwriting) {
    struct Case {
        const char* item;
        const char* extension;
        const char* keysAfterName;  // the writer's own entries, then "Вывод завершен"
    } cases[] = {
        {"4", ".DXF", "{Space}"},
        {"2", ".UGF", "{Enter}{Enter}{Enter}{Space}"},
        {"3", ".GEO", "{Enter}{Space}"},
    };
    for (const Case& c : cases) {
        for (bool yes : {false, true}) {
            e2e::TempDir dir;
            e2e::CopyExample(dir.path, "BRIDGE.RMK");
            fs::path file = dir.path / (std::string("OUT") + c.extension);
            e2e::WriteFile(file, "OLD");
            std::string keys =
                std::string("45") + c.item + "{Bksp}{Bksp}{Bksp}{Bksp}{Bksp}{Bksp}OUT{Enter}" +
                (yes ? std::string("Y") + c.keysAfterName : std::string("N")) + "{Esc}{Esc}";
            auto r = RunBridge(dir, keys);
            ASSERT_EQ(r.status, 0) << c.extension << ": " << r.err;
            std::string text = e2e::ReadFile(file);
            EXPECT_EQ(text == "OLD", !yes) << c.extension;
            if (yes) {
                EXPECT_GT(text.size(), 100u) << c.extension;
            }
        }
    }
}

// Esc at the header line of the plotter and coordinate files cancels the
// output: the file there before stays, no temporary file is left.
TEST(PictureOutput, EscAtTheHeaderKeepsTheFile) {
    struct Case {
        const char* item;
        const char* extension;
        const char* keysBeforeHeader;
    } cases[] = {{"2", ".UGF", "{Enter}{Enter}"}, {"3", ".GEO", ""}};
    for (const Case& c : cases) {
        e2e::TempDir dir;
        e2e::CopyExample(dir.path, "BRIDGE.RMK");
        const fs::path file = dir.path / (std::string("BRIDGE") + c.extension);
        e2e::WriteFile(file, "OLD");
        auto r = RunBridge(
            dir, std::string("45") + c.item + "{Enter}Y" + c.keysBeforeHeader + "{Esc}{Esc}{Esc}");
        ASSERT_EQ(r.status, 0) << c.extension << ": " << r.err;
        EXPECT_EQ(e2e::ReadFile(file), "OLD") << c.extension;
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator{}), 2)
            << c.extension;
    }
}

TEST(PictureOutput, PlotterFileWithThickLinesAndItsTable) {
    e2e::TempDir dir;
    e2e::CopyExample(dir.path, "BRIDGE.RMK");
    // After the analysis, in the thickness table: to colour 10 (five steps
    // left of 15), one pass up; then Enter; the offset 2; the offered header.
    auto r = RunBridge(dir,
                       "2452{Enter}{Left}{Left}{Left}{Left}{Left}{Up}{Shot thickness.png}{Enter}"
                       "2{Enter}{Enter}{Space}{Esc}{Esc}");
    ASSERT_EQ(r.status, 0) << r.err;
    e2e::ExpectGolden(dir.path / "thickness.png", "export_thickness_table.png");
    std::string ugf = e2e::ReadFile(dir.path / "BRIDGE.UGF");
    EXPECT_EQ(ugf.rfind("     X     Y  PenNo\r\n", 0), 0u);
    EXPECT_EQ(LastLine(ugf), " 0.00  0.00 -1");
    // The force band of the first bottom chord (tension: colour 10) and its
    // two passes, 2 units to each side.
    EXPECT_NE(ugf.find("\r\n 0.00  0.00 10\r\n"), std::string::npos);
    EXPECT_NE(ugf.find("\r\n 2.00  0.00 10\r\n"), std::string::npos);
    EXPECT_NE(ugf.find("\r\n-2.00  0.00 10\r\n"), std::string::npos);
}

TEST(PictureOutput, CoordinateFile) {
    e2e::TempDir dir;
    e2e::CopyExample(dir.path, "BRIDGE.RMK");
    auto r = RunBridge(dir, "453{Enter}{Enter}{Space}{Esc}{Esc}");
    ASSERT_EQ(r.status, 0) << r.err;
    std::string geo = e2e::ReadFile(dir.path / "BRIDGE.GEO");
    EXPECT_EQ(geo.rfind("     X     Y    Z  PenNo\r\n", 0), 0u);
    EXPECT_EQ(LastLine(geo), " 0 0 0 -1");
    EXPECT_NE(geo.find("\r\n12000.000 0.000 0.000 "), std::string::npos);
}

// Without a printer the dialog still works on the default page; printing
// offers PDF files, one per sheet, named after the scheme. At scale 0.03
// the bridge (12450 wide) needs two sheets along X.
TEST(PictureOutput, PrinterDialogWithoutAPrinterWritesPdfSheets) {
    e2e::TempDir dir;
    e2e::CopyExample(dir.path, "BRIDGE.RMK");
    auto r = RunBridge(dir,
                       "4513.03{Enter}{Shot dialog.png}9{Shot question.png}y"
                       "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Space}{Esc}{Esc}");
    ASSERT_EQ(r.status, 0) << r.err;
    e2e::ExpectGolden(dir.path / "dialog.png", "export_printer_dialog.png");
    for (const char* sheet : {"BRIDGE-1.PDF", "BRIDGE-2.PDF"})
        EXPECT_EQ(e2e::ReadFile(dir.path / sheet).rfind("%PDF-", 0), 0u) << sheet;
    EXPECT_FALSE(fs::exists(dir.path / "BRIDGE-3.PDF"));

    // Answered no: nothing is written, and the dialog is left.
    e2e::TempDir dir2;
    e2e::CopyExample(dir2.path, "BRIDGE.RMK");
    r = RunBridge(dir2, "4513.03{Enter}9n{Esc}{Esc}");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(fs::exists(dir2.path / "BRIDGE-1.PDF"));
}

// Pixels that differ between two screenshots of the same size.
// The pixels of a that b has not at the same place; with slack 1, nor at
// a place next to it (a line drawn one pixel aside).
int DifferentPixels(const fs::path& a, const fs::path& b, int slack = 0) {
    int w = 0, h = 0, bw = 0, bh = 0;
    std::vector<unsigned char> pa, pb;
    if (!e2e::LoadPng(a, w, h, pa) || !e2e::LoadPng(b, bw, bh, pb) || w != bw || h != bh) return -1;
    auto same = [&](int x, int y, int bx, int by) {
        if (bx < 0 || by < 0 || bx >= w || by >= h) return false;
        size_t i = (static_cast<size_t>(y) * w + x) * 4, j = (static_cast<size_t>(by) * w + bx) * 4;
        return pa[i] == pb[j] && pa[i + 1] == pb[j + 1] && pa[i + 2] == pb[j + 2];
    };
    int differ = 0;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            bool found = same(x, y, x, y);
            for (int dy = -slack; dy <= slack && !found; dy++)
                for (int dx = -slack; dx <= slack && !found; dx++)
                    found = same(x, y, x + dx, y + dy);
            differ += !found;
        }
    return differ;
}

// What the program writes, it reads back as a drawing that redraws to the
// same picture: the bridge's DXF, plotter and coordinate files, each
// imported into an empty program and fitted like the scheme was. The
// plotter draws a node as a diamond of its own marker size (one plotter
// unit), too small to see at this zoom, so there only the node markers of
// the screen (7x7 pixels at 8 nodes) may be missing; and its diamonds make
// the drawing a unit taller than the scheme, which may put a line of its
// fitted picture one pixel aside. "B" fits a scheme without its load
// arrows, a drawing with every line: the force scale is made 0.03 first,
// so that the arrows end where the support symbols do and both fits take
// the same box.
TEST(PictureOutput, OwnFilesReadBackRedrawTheSamePicture) {
    e2e::TempDir dir;
    e2e::CopyExample(dir.path, "BRIDGE.RMK");
    auto r = RunBridge(dir,
                       "350.03{Enter}{Enter}{Esc}"
                       "B{Shot scheme.png}"
                       "454{Enter}{Space}{Esc}{Esc}"
                       "452{Enter}{Enter}{Enter}{Enter}{Space}{Esc}{Esc}"
                       "453{Enter}{Enter}{Space}{Esc}{Esc}");
    ASSERT_EQ(r.status, 0) << r.err;
    struct Case {
        const char* file;
        const char* importKeys;  // from the main menu: "Файл/Выход", "Импорт", the item
        int differentPixels;     // at most
        int slack;               // pixels a line may lie aside
    } cases[] = {
        {"BRIDGE.DXF", "4710", 0, 0},
        {"BRIDGE.GEO", "473", 0, 0},
        {"BRIDGE.UGF", "472", 8 * 16, 1},
    };
    for (const Case& c : cases) {
        e2e::TempDir empty;
        fs::copy_file(dir.path / c.file, empty.path / c.file);
        // Past the start-up message and the help page; the browser's one file.
        auto back = e2e::RunScript(
            empty.path,
            std::string("{Space}{Space}") + c.importKeys + "{Enter}{Esc}{Esc}B{Shot back.png}~",
            "");
        ASSERT_EQ(back.status, 0) << c.file << ": " << back.err;
        int differ = DifferentPixels(dir.path / "scheme.png", empty.path / "back.png", c.slack);
        EXPECT_GE(differ, 0) << c.file;
        EXPECT_LE(differ, c.differentPixels) << c.file;
    }
}

}  // namespace
