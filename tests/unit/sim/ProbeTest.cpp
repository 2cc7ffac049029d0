// What a creature senses: real windows put at its probe points, read back
// through the window manager, and its distance to the bread.
#include <cstdint>
#include <cstring>
#include <string>

#include "SimWorld.h"
#include "platform/NativeWindows.h"
#include "platform/PointWindow.h"

namespace {

// What lies at a probe point.
enum class At { Desktop, Own, Egg, Bread, App, App2, AppChild, Other, Other2 };

class Probing : public SimWorld {
protected:
    void SetUp() override {
        SimWorld::SetUp();
        app = std::make_unique<TestWindow>(TestWindow::Kind::App, 0, 0, 3, 3);
        app2 = std::make_unique<TestWindow>(TestWindow::Kind::App, 0, 0, 3, 3);
        parent = std::make_unique<TestWindow>(TestWindow::Kind::App, 0, 0, 3, 3);
        child = std::make_unique<TestWindow>(TestWindow::Kind::Child, 0, 0, 3, 3, parent->handle());
        child->Place(0, 0, 3, 3);
    }

    void TearDown() override {
        child.reset();
        parent.reset();
        app2.reset();
        app.reset();
        SimWorld::TearDown();
    }

    // Clears the screen around the creature: every marker hidden, the bread
    // and the egg back far away.
    void ClearMarkers() {
        for (TestWindow* w : {app.get(), app2.get(), parent.get(), creatures[1].get(), creatures[2].get()}) {
            w->Hide();
        }
        egg->Place(EggX, EggY, 16, 16, HWND_BOTTOM);
        bread->Place(BreadX, BreadY, 23, 23, HWND_BOTTOM);
    }

    // Puts the window of the kind on top at the point, 3 x 3 around it.
    void Mark(At kind, POINT p) {
        TestWindow* w = nullptr;
        switch (kind) {
        case At::Desktop:
        case At::Own:
            return;
        case At::Egg: w = egg.get(); break;
        case At::Bread: w = bread.get(); break;
        case At::App: w = app.get(); break;
        case At::App2: w = app2.get(); break;
        case At::AppChild: w = parent.get(); break;
        case At::Other: w = creatures[1].get(); break;
        case At::Other2: w = creatures[2].get(); break;
        }
        w->Place(p.x - 1, p.y - 1, 3, 3, HWND_TOP);
    }

    std::unique_ptr<TestWindow> app, app2, parent, child;
};

struct ProbeCase {
    const char* name;
    At head;  // in centre mode, the one point
    At tail;
    ProbeResult expected;
};

const ProbeCase headAndTailCases[] = {
    {"egg outranks bread", At::Egg, At::Bread, ProbeResult::AtEgg},
    {"egg at the tail outranks bread at the head", At::Bread, At::Egg, ProbeResult::AtEgg},
    {"egg at the head, own window at the tail", At::Egg, At::Own, ProbeResult::AtEgg},
    {"egg at the tail, desktop at the head", At::Desktop, At::Egg, ProbeResult::AtEgg},
    {"bread under cover", At::App, At::Bread, ProbeResult::AtBread},
    {"bread outranks uncovered", At::Bread, At::Own, ProbeResult::AtBread},
    {"bread at the tail outranks uncovered", At::Own, At::Bread, ProbeResult::AtBread},
    {"head covered, tail over its own window", At::App, At::Own, ProbeResult::Open},
    {"head over its own window, tail covered", At::Own, At::App, ProbeResult::Open},
    {"head on the desktop, tail covered", At::Desktop, At::App, ProbeResult::Open},
    {"head covered, tail on the desktop", At::App, At::Desktop, ProbeResult::Open},
    {"uncovered outranks another creature", At::Other, At::Desktop, ProbeResult::Open},
    {"over another creature, tail covered", At::Other, At::App, ProbeResult::OverOther},
    {"covered head, another creature at the tail", At::App, At::Other, ProbeResult::OverOther},
    {"two other creatures", At::Other, At::Other2, ProbeResult::OverOther},
    {"both covered", At::App, At::App2, ProbeResult::Covered},
    {"a child window covers too", At::AppChild, At::App2, ProbeResult::Covered},
    {"nothing on top", At::Own, At::Own, ProbeResult::Open},
};

const ProbeCase centreCases[] = {
    {"egg", At::Egg, At::Desktop, ProbeResult::AtEgg},
    {"bread", At::Bread, At::Desktop, ProbeResult::AtBread},
    {"own window", At::Own, At::Desktop, ProbeResult::Open},
    {"desktop", At::Desktop, At::Desktop, ProbeResult::Open},
    {"application window", At::App, At::Desktop, ProbeResult::Covered},
    {"child of an application window", At::AppChild, At::Desktop, ProbeResult::Covered},
    {"another creature, far from the bread", At::Other, At::Desktop, ProbeResult::OverOther},
};

// An adult at (400, 300) heading right: head (418, 312), tail (407, 312),
// centre (412, 312).
TEST_F(Probing, HeadAndTailPrecedence) {
    settings.ActiveBehindWnd = 0;
    for (const ProbeCase& pc : headAndTailCases) {
        SCOPED_TRACE(pc.name);
        ClearMarkers();
        const bool desktopShows = pc.head == At::Desktop || pc.tail == At::Desktop;
        Scurrik& c = Creature(0, 400, 300, true, ScurrikState::Walking, 2);
        if (desktopShows) creatures[0]->Place(700, 100, 25, 25, HWND_BOTTOM);  // out of the way
        Mark(pc.head, POINT{418, 312});
        Mark(pc.tail, POINT{407, 312});
        EXPECT_EQ(pc.expected, c.Probe());
    }
}

TEST_F(Probing, CentrePoint) {
    settings.ActiveBehindWnd = 1;
    for (const ProbeCase& pc : centreCases) {
        SCOPED_TRACE(pc.name);
        ClearMarkers();
        Scurrik& c = Creature(0, 400, 300, true, ScurrikState::Walking, 2);
        if (pc.head == At::Desktop) creatures[0]->Place(700, 100, 25, 25, HWND_BOTTOM);
        Mark(pc.head, POINT{412, 312});
        EXPECT_EQ(pc.expected, c.Probe());
    }
}

// Two one-pixel windows on the exact head and tail points cover the creature;
// one pixel off, its own window shows there and it is open.
TEST_F(Probing, HeadAndTailPointsByHeadingAndAge) {
    settings.ActiveBehindWnd = 0;
    const POINT adultHead[8] = {{12, 7}, {16, 8}, {18, 12}, {16, 16}, {12, 18}, {8, 16}, {7, 12}, {8, 8}};
    const POINT youngHead[8] = {{7, 4}, {11, 4}, {12, 7}, {11, 11}, {7, 12}, {4, 11}, {4, 7}, {4, 4}};
    for (int grown = 0; grown <= 1; ++grown) {
        const POINT* head = grown ? adultHead : youngHead;
        for (int heading = 0; heading < 8; ++heading) {
            SCOPED_TRACE(std::string(grown ? "adult" : "young") + ", heading " + std::to_string(heading));
            Scurrik& c = Creature(0, 400, 300, grown != 0, ScurrikState::Walking, heading);
            const POINT h = {400 + head[heading].x, 300 + head[heading].y};
            const POINT t = {400 + head[(heading + 4) % 8].x, 300 + head[(heading + 4) % 8].y};
            app->Place(h.x, h.y, 1, 1);
            app2->Place(t.x, t.y, 1, 1);
            EXPECT_EQ(ProbeResult::Covered, c.Probe());
            app2->Place(t.x + 1, t.y, 1, 1);
            EXPECT_EQ(ProbeResult::Open, c.Probe()) << "tail one pixel off";
            app2->Place(t.x, t.y, 1, 1);
            app->Place(h.x, h.y + 1, 1, 1);
            EXPECT_EQ(ProbeResult::Open, c.Probe()) << "head one pixel off";
        }
    }
}

TEST_F(Probing, CentrePointByAge) {
    settings.ActiveBehindWnd = 1;
    struct {
        bool grown;
        int offset;
    } const cases[] = {{false, 7}, {true, 12}};
    for (const auto& pc : cases) {
        SCOPED_TRACE(pc.grown ? "adult" : "young");
        Scurrik& c = Creature(0, 400, 300, pc.grown, ScurrikState::Walking, 0);
        app->Place(400 + pc.offset, 300 + pc.offset, 1, 1);
        EXPECT_EQ(ProbeResult::Covered, c.Probe());
        app->Place(401 + pc.offset, 301 + pc.offset, 1, 1);
        EXPECT_EQ(ProbeResult::Open, c.Probe());
    }
}

// Another creature on top, and the bread's centre at a given offset from the
// creature window's centre (412, 312).
TEST_F(Probing, OverAnotherCreatureNearTheBreadCountsAsAtTheBread) {
    struct {
        int dx;
        int dy;
        std::uint32_t activeBehindWnd;
        ProbeResult expected;
    } const cases[] = {
        {6, 8, 1, ProbeResult::AtBread},      // 10
        {-8, -6, 1, ProbeResult::AtBread},    // 10
        {9, 6, 1, ProbeResult::AtBread},      // 10.8, truncated
        {11, 0, 1, ProbeResult::OverOther},   // 11
        {0, -11, 1, ProbeResult::OverOther},  // 11
        {6, 8, 0, ProbeResult::AtBread},      // head and tail alike
        {11, 1, 0, ProbeResult::OverOther},
    };
    for (const auto& dc : cases) {
        SCOPED_TRACE("bread centre offset " + std::to_string(dc.dx) + ", " + std::to_string(dc.dy));
        settings.ActiveBehindWnd = dc.activeBehindWnd;
        ClearMarkers();
        Scurrik& c = Creature(0, 400, 300, true, ScurrikState::Walking, 2);
        bread->Place(412 + dc.dx - 11, 312 + dc.dy - 11, 23, 23, HWND_TOP);
        creatures[1]->Place(400, 300, 25, 25, HWND_TOP);  // over head, tail and centre
        EXPECT_EQ(dc.expected, c.Probe());
    }
}

// What the window manager reports at the probe points, for the seam: the
// head (or the centre) and the tail of the creature at (400, 300) heading
// right, and no window elsewhere.
HWND reportedAtHead = nullptr;
HWND reportedAtTail = nullptr;
HWND Reported(POINT p) {
    if (p.y != 312) return nullptr;
    if (p.x == 418 || p.x == 412) return reportedAtHead;
    if (p.x == 407) return reportedAtTail;
    return nullptr;
}

// With the shell running, a point on the bare desktop shows one of the
// shell's desktop windows (the icon view, its host, the shell's window, the
// wallpaper's "WorkerW"), never the desktop window, which only a desktop
// without a shell (Wine's) shows. Each is as uncovered as the desktop
// window, also before the icon view has been looked up (at log-on), and
// whichever shell window hosts the view. The windows reported at the points
// come through the seam; the windows themselves are real, of the test
// thread, with the shell's classes.
TEST_F(Probing, TheShellsDesktopWindowsAreUncovered) {
    StandInDesktop progman("Progman", 0, 0, 200, 100);
    StandInDesktop worker("WorkerW", 0, 100, 200, 100);
    StandInDesktop wallpaper("WorkerW", 0, 200, 200, 100);
    DestroyWindow(wallpaper.defView);  // a bare "WorkerW"
    SetPointWindowSource(Reported);
    struct Case {
        const char* name;
        HWND shown;
        bool uncovered;
    };
    const Case cases[] = {
        {"the desktop window", GetDesktopWindow(), true},
        {"the icon view", progman.iconView, true},
        {"the icon view's host (icons hidden)", progman.defView, true},
        {"the shell's \"Progman\" window", progman.host, true},
        {"the icon view in a \"WorkerW\"", worker.iconView, true},
        {"the wallpaper's bare \"WorkerW\"", wallpaper.host, true},
        {"an application window", app->handle(), false},
        {"a child of an application window", child->handle(), false},
    };
    for (HWND cached : {HWND{nullptr}, progman.iconView}) {
        SCOPED_TRACE(cached ? "icon view looked up" : "no icon view looked up yet");
        DesktopIconView = cached;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Scurrik& creature = Creature(0, 400, 300, true, ScurrikState::Walking, 2);
            const ProbeResult expected = c.uncovered ? ProbeResult::Open : ProbeResult::Covered;
            settings.ActiveBehindWnd = 0;
            reportedAtHead = c.shown;
            reportedAtTail = app2->handle();
            EXPECT_EQ(expected, creature.Probe()) << "at the head, the tail covered";
            reportedAtHead = app2->handle();
            reportedAtTail = c.shown;
            EXPECT_EQ(expected, creature.Probe()) << "at the tail, the head covered";
            settings.ActiveBehindWnd = 1;
            reportedAtHead = c.shown;
            EXPECT_EQ(expected, creature.Probe()) << "at the centre";
        }
    }
    SetPointWindowSource(nullptr);
}

TEST_F(Probing, DistanceToBreadIsBetweenWindowCentres) {
    struct {
        const char* name;
        RECT own;  // left, top, width, height
        RECT bread;
        std::int32_t expected;
    } const cases[] = {
        {"beside", {400, 300, 25, 25}, {431, 301, 23, 23}, 30},
        // -27 / 2 truncates to -13, not -14: 24 rather than 25.
        {"centres truncate toward zero", {-26, 0, 25, 25}, {0, 0, 23, 23}, 24},
        // The squares' sum, 8191488008, is beyond any 32-bit integer.
        {"across a desktop of 64000 pixels", {-32000, -32000, 25, 25}, {32000, 32000, 23, 23}, 90506},
    };
    for (const auto& dc : cases) {
        SCOPED_TRACE(dc.name);
        Scurrik& c = ScurrikTable[0];
        creatures[0]->Place(dc.own.left, dc.own.top, dc.own.right, dc.own.bottom, HWND_BOTTOM);
        bread->Place(dc.bread.left, dc.bread.top, dc.bread.right, dc.bread.bottom, HWND_BOTTOM);
        EXPECT_EQ(dc.expected, c.DistanceToBread());
    }
}

}  // namespace

namespace {

// A desktop that lost a monitor leaves creatures beyond its edge: the window
// manager shows nothing there (Wine reports no window), or a window that
// reaches off the screen. Neither is cover, in either probe; the same window
// on the screen still is.
TEST_F(Probing, NothingOffEveryMonitorIsCover) {
    RECT desktop = {};
    GetWindowRect(GetDesktopWindow(), &desktop);
    const int offX = desktop.right + 200;
    struct {
        const char* name;
        std::uint32_t activeBehindWnd;
        bool appThere;
    } const cases[] = {
        {"head and tail, nothing there", 0, false},
        {"head and tail, an application window reaching there", 0, true},
        {"centre, nothing there", 1, false},
        {"centre, an application window reaching there", 1, true},
    };
    for (const auto& pc : cases) {
        SCOPED_TRACE(pc.name);
        settings.ActiveBehindWnd = pc.activeBehindWnd;
        ClearMarkers();
        Scurrik& c = Creature(0, offX, 300, true, ScurrikState::Walking, 2);
        creatures[0]->Place(700, 100, 25, 25, HWND_BOTTOM);  // its own window is elsewhere
        if (pc.appThere) app->Place(offX - 10, 290, 60, 60, HWND_TOP);
        EXPECT_EQ(ProbeResult::Open, c.Probe());
        // The same window over the creature on the screen covers it.
        if (pc.appThere) {
            Scurrik& onScreen = Creature(0, 400, 300, true, ScurrikState::Walking, 2);
            creatures[0]->Place(700, 100, 25, 25, HWND_BOTTOM);
            app->Place(390, 290, 60, 60, HWND_TOP);
            EXPECT_EQ(ProbeResult::Covered, onScreen.Probe());
        }
    }
}

}  // namespace

namespace {

// A native window of the Linux desktop (as the companion reports it) covers
// a creature under the windows at the points it lies over, whatever Wine's
// windows show there, the egg and the bread included; a creature over the
// windows is not under it.
TEST_F(Probing, ANativeWindowCoversACreatureUnderTheWindows) {
    struct {
        const char* name;
        std::uint32_t activeBehindWnd;
        const char* native;  // the companion's line
        At head;             // what Wine shows there; in centre mode, the one point
        At tail;
        bool flyingOver;
        ProbeResult expected;
    } const cases[] = {
        {"over head and tail", 0, "1 405 310 20 5", At::Own, At::Own, false, ProbeResult::Covered},
        {"over head and tail, the egg below it", 0, "1 405 310 20 5", At::Egg, At::Own, false,
         ProbeResult::Covered},
        {"over the head, the desktop at the tail", 0, "1 415 310 6 5", At::Desktop, At::Desktop, false,
         ProbeResult::Open},
        {"over the head, a window at the tail", 0, "1 415 310 6 5", At::Own, At::App, false,
         ProbeResult::Covered},
        {"over the head, the egg at the tail", 0, "1 415 310 6 5", At::Own, At::Egg, false, ProbeResult::AtEgg},
        {"over the tail, another creature at the head", 0, "1 405 310 6 5", At::Other, At::Own, false,
         ProbeResult::OverOther},
        {"none", 0, "0", At::Own, At::Own, false, ProbeResult::Open},
        {"over a creature that flies over the windows", 0, "1 405 310 20 5", At::Own, At::Own, true,
         ProbeResult::Open},
        {"over the centre", 1, "1 410 310 5 5", At::Own, At::Own, false, ProbeResult::Covered},
        {"over the centre, the bread below it", 1, "1 410 310 5 5", At::Bread, At::Own, false,
         ProbeResult::Covered},
        {"beside the centre", 1, "1 413 310 5 5", At::Own, At::Own, false, ProbeResult::Open},
        {"over the centre of a creature that flies over", 1, "1 410 310 5 5", At::Own, At::Own, true,
         ProbeResult::Open},
    };
    for (const auto& pc : cases) {
        SCOPED_TRACE(pc.name);
        settings.ActiveBehindWnd = pc.activeBehindWnd;
        ClearMarkers();
        ASSERT_TRUE(TakeNativeWindowsLine(pc.native, static_cast<int>(std::strlen(pc.native))));
        Scurrik& c = Creature(0, 400, 300, true, ScurrikState::Walking, 2);
        if (pc.flyingOver) c.reference = AboveAllWindows();
        if (pc.head == At::Desktop) creatures[0]->Place(700, 100, 25, 25, HWND_BOTTOM);
        if (pc.activeBehindWnd) {
            Mark(pc.head, POINT{412, 312});
        } else {
            Mark(pc.head, POINT{418, 312});
            Mark(pc.tail, POINT{407, 312});
        }
        EXPECT_EQ(pc.expected, c.Probe());
        TakeNativeWindowsLine("0", 1);
    }
}

}  // namespace
