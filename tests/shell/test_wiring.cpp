// The wiring leaves no table with an empty member: every table and handler
// is cleared, the wiring runs, and each must be filled again. Then what the
// tables carry up: the corner indicator's colour and level, and the redraw.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "base/report.h"
#include "console/console.h"
#include "drawing/drawing.h"
#include "menu/menu.h"
#include "picture/output.h"
#include "platform/platform.h"
#include "shell/shell.h"

namespace {

// A table of function pointers is filled when none of them is null.
template <class Table>
bool EveryMemberSet(const Table& table) {
    using Procedure = void (*)();
    static_assert(sizeof(Table) % sizeof(Procedure) == 0);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&table);
    for (size_t at = 0; at < sizeof(Table); at += sizeof(Procedure)) {
        Procedure p;
        std::memcpy(&p, bytes + at, sizeof p);
        if (p == nullptr) return false;
    }
    return true;
}

struct Installed {
    const char* name;
    std::function<void()> clear;
    std::function<bool()> filled;
};

template <class Table>
Installed HostTable(const char* name, void (*install)(const Table&), const Table& (*installed)()) {
    return {name,
            [install] {
                Table empty;
                std::memset(static_cast<void*>(&empty), 0, sizeof empty);
                install(empty);
            },
            [installed] { return EveryMemberSet(installed()); }};
}

TEST(Wiring, FillsEveryTable) {
    base::ErrorHandler errorsBefore = base::SetErrorHandler(nullptr);
    base::NoticeHandler noticesBefore = base::SetNoticeHandler(nullptr);
    const Installed tables[] = {
        {"error handler", [] { base::SetErrorHandler(nullptr); },
         [] {
             base::ErrorHandler h = base::SetErrorHandler(nullptr);
             base::SetErrorHandler(h);
             return h == console::ShowError;  // the message line and a key
         }},
        {"notice handler", [] { base::SetNoticeHandler(nullptr); },
         [] {
             base::NoticeHandler h = base::SetNoticeHandler(nullptr);
             base::SetNoticeHandler(h);
             return h == console::ShowNotice;
         }},
        HostTable("platform host", platform::InstallHost, platform::InstalledHost),
        HostTable("console host", console::InstallConsoleHost, console::InstalledConsoleHost),
        HostTable("menu host", menu::InstallMenuHost, menu::InstalledMenuHost),
        HostTable("picture host", picture::InstallPictureHost, picture::InstalledPictureHost),
    };
    for (const Installed& t : tables) t.clear();
    for (const Installed& t : tables) EXPECT_FALSE(t.filled()) << t.name;
    shell::WireHooks();
    for (const Installed& t : tables) EXPECT_TRUE(t.filled()) << t.name;
    base::SetErrorHandler(errorsBefore);
    base::SetNoticeHandler(noticesBefore);
}

TEST(Wiring, TheCornerIndicatorShowsTheDrawingsColourAndLevel) {
    shell::WireHooks();
    drawing::InitDrawing();
    drawing::SetCurrentObjectColour(4);
    drawing::SetCurrentObjectLevel(300);  // kept within 0..255
    int colour = 0, level = 0;
    console::InstalledConsoleHost().objectColourAndLevel(colour, level);
    EXPECT_EQ(colour, 4);
    EXPECT_EQ(level, 255);
    drawing::FreeDrawing();
}

}  // namespace
