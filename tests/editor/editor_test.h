// The editor's tests: the headless screen with key scripts for the menus
// and entries, and a scripted point input in place of the cursor, so that a
// builder's picks are written down as what they give.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "../console/harness.h"
#include "../support/error_recorder.h"
#include "../support/temp_dir.h"
#include "console/console.h"
#include "display/display.h"
#include "editor/editor.h"
#include "menu/menu.h"
#include "model/builder.h"
#include "model/scheme.h"
#include "picture/output.h"
#include "platform/platform.h"
#include "view/view.h"

namespace editor_test {

using editor::ItemKind;
using editor::SchemePoint;

// A free point as typed coordinates give it: it is an existing node only
// when it lies exactly on one.
inline SchemePoint Free(float x, float y, float z = 0) {
    SchemePoint p;
    p.index = 0;
    p.key = 'G';
    p.x = x;
    p.y = y;
    p.z = z;
    return p;
}

// A free point where the cursor stood (Space): an existing node within the
// pick aperture on the screen (10 pixels, a model unit each) is that node.
inline SchemePoint CursorAt(float x, float y) {
    SchemePoint p = Free(x, y);
    p.key = ' ';
    return p;
}

inline SchemePoint Picked(ItemKind kind, int index) {
    SchemePoint p;
    p.index = index;
    p.kind = kind;
    return p;
}
inline SchemePoint NodeAt(int node) { return Picked(ItemKind::Node, node); }
inline SchemePoint ElementAt(int element) { return Picked(ItemKind::Element, element); }
inline SchemePoint Cancel() { return SchemePoint{}; }

// What the point input gives next, in order; then nothing.
inline std::vector<SchemePoint>& Picks() {
    static std::vector<SchemePoint> picks;
    return picks;
}
inline size_t& NextPick() {
    static size_t next = 0;
    return next;
}

// A picked node comes with its coordinates, as the real input gives it.
inline void ScriptedPoint(SchemePoint& point) {
    if (NextPick() >= Picks().size()) {
        point.index = -1;
        point.kind = ItemKind::None;
        return;
    }
    point = Picks()[NextPick()++];
    if (point.kind == ItemKind::Node) {
        model::NodeRecord n = model::Node(point.index);
        point.x = n.X;
        point.y = n.Y;
        point.z = n.Z;
    }
}

inline void NoRedraw() {}

class Editor : public testing::Test {
protected:
    void SetUp() override {
        testing_console::StartHeadless();
        platform::ClearKeyQueue();
        savedHost_ = picture::InstalledPictureHost();
        picture::InstallPictureHost({NoRedraw});
        editor::ReplacePointInputForTests(ScriptedPoint);
        Picks().clear();
        NextPick() = 0;
        model::InitScheme();
        display::SetDisplayStartValues();
        view::InitViews();
        console::SetWorldView(1, 1, 500, 300);
        console::SetupGraphicsScreen();
        picture::SetSink(picture::kScreenSink);
    }
    void TearDown() override {
        EXPECT_EQ(NextPick(), Picks().size()) << "picks left over";
        editor::ReplacePointInputForTests(nullptr);
        picture::InstallPictureHost(savedHost_);
        model::InitScheme();
    }
    void Script(const std::string& keys, std::vector<SchemePoint> picks = {}) {
        testing_console::Keys(keys);
        Picks() = std::move(picks);
        NextPick() = 0;
    }

    testsupport::TempDirectory dir_{"pelora-editor"};
    testsupport::ErrorRecorder errors_;
    picture::PictureHost savedHost_;
};

}  // namespace editor_test
