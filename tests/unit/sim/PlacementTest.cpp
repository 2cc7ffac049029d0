// Where PlaceWindow puts a creature window: the stacking and size of the real
// window after each update, with a window of the test's own standing in for
// the desktop's icon view.
#include <atomic>
#include <thread>

#include "SimWorld.h"
#include "sim/RaisedDesktop.h"

namespace {

bool IsBelow(HWND lower, HWND upper) {
    for (HWND next = GetWindow(upper, GW_HWNDNEXT); next; next = GetWindow(next, GW_HWNDNEXT)) {
        if (next == lower) return true;
    }
    return false;
}

// An application window over x 300..599, y 200..499 with a child window over
// x 400..499, y 300..399; the icon view stands in over x 700 and beyond.
class Placement : public SimWorld {
protected:
    void SetUp() override {
        SimWorld::SetUp();
        iconView = std::make_unique<TestWindow>(TestWindow::Kind::App, 700, 0, 324, 768);
        iconView->Place(700, 0, 324, 768, HWND_BOTTOM);
        DesktopIconView = iconView->handle();
        app = MakeApp(300, 200, 300, 300);
        child = std::make_unique<TestWindow>(TestWindow::Kind::Child, 100, 100, 100, 100, app->handle());
        child->Place(100, 100, 100, 100);
    }

    void TearDown() override {
        child.reset();
        app.reset();
        SimWorld::TearDown();
        iconView.reset();
    }

    // Moves the record and updates its window.
    void PlaceAt(Scurrik& c, int x, int y, int heading) {
        c.x = x;
        c.y = y;
        c.direction = heading;
        c.PlaceWindow();
    }

    HWND Own() const { return creatures[0]->handle(); }

    std::unique_ptr<TestWindow> iconView, app, child;
};

TEST_F(Placement, ACreatureThatNeverFlewStaysAtTheBottomInFlightToo) {
    for (bool nullIconView : {false, true}) {
        SCOPED_TRACE(nullIconView ? "no icon view, as under Wine" : "icon view");
        DesktopIconView = nullIconView ? nullptr : iconView->handle();
        Scurrik& c = Creature(0, 350, 250, true, ScurrikState::Flying, 2);
        creatures[0]->Place(350, 250, 25, 25, HWND_TOPMOST);  // a leftover of another life
        for (int x : {350, 364, 378}) {
            PlaceAt(c, x, 250, 2);
            EXPECT_FALSE(creatures[0]->Topmost());
            EXPECT_TRUE(IsBelow(Own(), app->handle()));
            EXPECT_EQ(app->handle(), WindowFromPoint(POINT{x + 12, 262}));
            EXPECT_EQ(DesktopIconView, c.reference.Load());
        }
    }
}

TEST_F(Placement, AFlierOverTheWindowsStaysAboveThemUntilTheIconViewIsAhead) {
    settings.FlyOverWindow = 1;
    Scurrik& c = Creature(0, 350, 250, true, ScurrikState::Flying, 2);

    PlaceAt(c, 350, 250, 2);
    EXPECT_EQ(AboveAllWindows(), c.reference.Load());
    EXPECT_TRUE(creatures[0]->Topmost());
    EXPECT_EQ(Own(), WindowFromPoint(POINT{362, 262})) << "above the application window";

    c.state.Exchange(ScurrikState::Walking);  // landed
    PlaceAt(c, 350, 250, 2);                  // the application window just ahead
    EXPECT_EQ(app->handle(), c.reference.Load());
    EXPECT_TRUE(creatures[0]->Topmost());
    EXPECT_EQ(Own(), WindowFromPoint(POINT{362, 262}));

    PlaceAt(c, 380, 320, 2);  // its child window ahead
    EXPECT_EQ(child->handle(), c.reference.Load());
    EXPECT_TRUE(creatures[0]->Topmost());

    PlaceAt(c, 1000, 250, 2);  // nothing ahead, off the screen: the next visible window below
    EXPECT_EQ(app->handle(), c.reference.Load());
    EXPECT_TRUE(creatures[0]->Topmost());

    PlaceAt(c, 720, 250, 2);  // the icon view ahead: down under the windows
    EXPECT_EQ(DesktopIconView, c.reference.Load());
    EXPECT_FALSE(creatures[0]->Topmost());
    EXPECT_TRUE(IsBelow(Own(), app->handle()));

    PlaceAt(c, 350, 250, 2);  // and it no longer looks ahead
    EXPECT_EQ(DesktopIconView, c.reference.Load());
    EXPECT_FALSE(creatures[0]->Topmost());
    EXPECT_EQ(app->handle(), WindowFromPoint(POINT{362, 262}));

    c.state.Exchange(ScurrikState::Flying);  // until the next flight
    PlaceAt(c, 350, 250, 2);
    EXPECT_EQ(AboveAllWindows(), c.reference.Load());
    EXPECT_TRUE(creatures[0]->Topmost());
}

// After a flight, the creature comes down wherever the point ahead shows the
// desktop: the icon view, the bare desktop window (all there is under Wine,
// or before the shell has started), or the shell's own window around an icon
// view that is hidden (desktop icons turned off).
TEST_F(Placement, ALandedCreatureComesDownWhereverTheDesktopIsAhead) {
    TestWindow shell(TestWindow::Kind::App, 0, 600, 400, 168);
    shell.Place(0, 600, 400, 168, HWND_BOTTOM);
    TestWindow shellView(TestWindow::Kind::Child, 0, 0, 400, 168, shell.handle());
    shellView.Place(0, 0, 400, 168);
    TestWindow hiddenIcons(TestWindow::Kind::Child, 0, 0, 400, 168, shellView.handle());
    SetWindowPos(hiddenIcons.handle(), HWND_TOP, 0, 0, 400, 168, SWP_NOACTIVATE);
    ASSERT_FALSE(hiddenIcons.Visible());

    struct Case {
        const char* name;
        HWND iconView;
        int x, y;  // the creature heads right; the point ahead is (x + 25, y + 12)
        HWND ahead;
    };
    const Case cases[] = {
        {"the icon view ahead", iconView->handle(), 680, 250, iconView->handle()},
        {"the bare desktop ahead, an icon view elsewhere", iconView->handle(), 620, 250,
         GetDesktopWindow()},
        {"the bare desktop ahead, no icon view at all", nullptr, 620, 250, GetDesktopWindow()},
        {"the shell's window ahead, its icon view hidden", hiddenIcons.handle(), 150, 650,
         shellView.handle()},
    };
    settings.FlyOverWindow = 1;
    for (const Case& dc : cases) {
        SCOPED_TRACE(dc.name);
        DesktopIconView = dc.iconView;
        Scurrik& c = Creature(0, 350, 250, true, ScurrikState::Walking, 2);
        c.reference = AboveAllWindows();  // just landed
        creatures[0]->Place(350, 250, 25, 25, HWND_TOPMOST);
        PlaceAt(c, 350, 250, 2);
        ASSERT_EQ(app->handle(), c.reference.Load());
        ASSERT_TRUE(creatures[0]->Topmost());

        ASSERT_EQ(dc.ahead, WindowFromPoint(POINT{dc.x + 25, dc.y + 12}));
        PlaceAt(c, dc.x, dc.y, 2);
        EXPECT_EQ(dc.iconView, c.reference.Load());
        EXPECT_FALSE(creatures[0]->Topmost());
        PlaceAt(c, 350, 250, 2);  // and under the windows it stays
        EXPECT_FALSE(creatures[0]->Topmost());
        EXPECT_TRUE(IsBelow(Own(), app->handle()));
    }
}

// The shell that restarts has a new icon view. A creature resting under
// cover keeps the old one as its reference all the while; it must not take
// itself for one above the windows when it moves on.
TEST_F(Placement, AfterTheShellRestartsACreatureUnderTheOldIconViewStaysUnder) {
    const HWND oldView = iconView->handle();
    Scurrik& c = Creature(0, 350, 250, true, ScurrikState::Walking, 2);
    ASSERT_EQ(oldView, c.reference.Load());

    // The new shell: a "WorkerW" top-level window holding the view in its
    // "SHELLDLL_DefView" child, as the lookup expects to find it.
    WNDCLASSA workerClass = {};
    workerClass.lpfnWndProc = DefWindowProcA;
    workerClass.hInstance = GetModuleHandleA(nullptr);
    workerClass.lpszClassName = "WorkerW";
    RegisterClassA(&workerClass);
    WNDCLASSA viewClass = workerClass;
    viewClass.lpszClassName = "SHELLDLL_DefView";
    RegisterClassA(&viewClass);
    const HWND worker = CreateWindowExA(0, "WorkerW", "", WS_POPUP, 700, 0, 324, 768, nullptr,
                                        nullptr, GetModuleHandleA(nullptr), nullptr);
    const HWND defView = CreateWindowExA(0, "SHELLDLL_DefView", "", WS_CHILD | WS_VISIBLE, 0, 0, 324,
                                         768, worker, nullptr, GetModuleHandleA(nullptr), nullptr);
    const HWND newView = CreateWindowExA(0, "WorkerW", "", WS_CHILD | WS_VISIBLE, 0, 0, 324, 768,
                                         defView, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_EQ(newView, FindDesktopIconView());
    RefreshDesktopIconView();
    EXPECT_EQ(newView, DesktopIconView.load());
    EXPECT_TRUE(IsBelowWindows(oldView)) << "the old view still means under the windows";

    PlaceAt(c, 364, 250, 2);  // moves on under the application window
    EXPECT_FALSE(creatures[0]->Topmost());
    EXPECT_TRUE(IsBelow(Own(), app->handle()));
    EXPECT_EQ(newView, c.reference.Load());
    DestroyWindow(worker);
}

// At log-on the program may start, and the shell broadcast TaskbarCreated,
// before the shell has made its desktop: the icon view looked up then is
// none. A creature that flew over the windows still comes down on the
// desktop that appears afterwards, its windows known by their classes.
TEST_F(Placement, ACreatureLandsOnAShellDesktopThatAppearedAfterTheLookup) {
    DesktopIconView = nullptr;
    RefreshDesktopIconView();  // TaskbarCreated, the shell's desktop not made yet
    ASSERT_EQ(nullptr, DesktopIconView.load());
    settings.FlyOverWindow = 1;
    for (const char* hostClass : {"Progman", "WorkerW"}) {
        SCOPED_TRACE(hostClass);
        Scurrik& c = Creature(0, 350, 250, true, ScurrikState::Walking, 2);
        c.reference = AboveAllWindows();  // just landed
        creatures[0]->Place(350, 250, 25, 25, HWND_TOPMOST);
        PlaceAt(c, 350, 250, 2);
        ASSERT_EQ(app->handle(), c.reference.Load());
        ASSERT_TRUE(creatures[0]->Topmost());

        StandInDesktop shell(hostClass, 100, 520, 150, 100);
        ASSERT_EQ(shell.iconView, WindowFromPoint(POINT{105, 552}));
        PlaceAt(c, 80, 540, 2);  // the point ahead, (105, 552), on the new desktop
        EXPECT_TRUE(IsBelowWindows(c.reference.Load()));
        EXPECT_FALSE(creatures[0]->Topmost()) << "it stays above every window";
        PlaceAt(c, 350, 250, 2);
        EXPECT_TRUE(IsBelow(Own(), app->handle()));
    }
}

TEST_F(Placement, OnceAboveItReturnsByTheWindowAheadWhenNotFlyingOver) {
    struct {
        const char* name;
        ScurrikState state;
        std::uint32_t flyOverWindow;
    } const cases[] = {
        {"struck while flying over the windows", ScurrikState::Stricken, 1},
        {"dying after such a strike", ScurrikState::Dying, 1},
        {"FlyOverWindow turned off in flight", ScurrikState::Flying, 0},
    };
    for (const auto& rc : cases) {
        SCOPED_TRACE(rc.name);
        settings.FlyOverWindow = rc.flyOverWindow;
        Scurrik& c = Creature(0, 350, 250, true, rc.state, 2);
        c.reference = AboveAllWindows();
        creatures[0]->Place(350, 250, 25, 25, HWND_TOPMOST);
        PlaceAt(c, 350, 250, 2);
        EXPECT_EQ(app->handle(), c.reference.Load());
        EXPECT_TRUE(creatures[0]->Topmost());
        PlaceAt(c, 720, 250, 2);
        EXPECT_EQ(DesktopIconView, c.reference.Load());
        EXPECT_FALSE(creatures[0]->Topmost());
    }
}

// While a full-screen program or a presentation is in front, no creature is
// above the windows: a flier over them and one returning from a flight are
// placed under them at their next move, until it has gone.
TEST_F(Placement, WhileAFullScreenProgramIsInFrontNoCreatureIsAboveTheWindows) {
    settings.FlyOverWindow = 1;
    FullScreenInFront = 1;
    Scurrik& flier = Creature(0, 350, 250, true, ScurrikState::Flying, 2);
    PlaceAt(flier, 350, 250, 2);
    EXPECT_FALSE(creatures[0]->Topmost());
    EXPECT_TRUE(IsBelow(Own(), app->handle()));
    EXPECT_EQ(DesktopIconView.load(), flier.reference.Load());

    Scurrik& returning = Creature(0, 350, 250, true, ScurrikState::Walking, 2);
    returning.reference = app->handle();
    creatures[0]->Place(350, 250, 25, 25, HWND_TOPMOST);
    PlaceAt(returning, 364, 250, 2);
    EXPECT_FALSE(creatures[0]->Topmost()) << "a creature above the windows drops under them";
    EXPECT_EQ(DesktopIconView.load(), returning.reference.Load());

    FullScreenInFront = 0;  // it has gone
    Scurrik& again = Creature(0, 350, 250, true, ScurrikState::Flying, 2);
    PlaceAt(again, 350, 250, 2);
    EXPECT_TRUE(creatures[0]->Topmost());
}

// The look at what is in front is taken only by a creature that would be
// above the windows, and at most once in a period however many ask.
TEST_F(Placement, TheLookAtWhatIsInFrontIsTakenOnlyWhenItIsStale) {
    settings.FlyOverWindow = 1;
    Scurrik& below = Creature(0, 350, 250, true, ScurrikState::Walking, 2);
    FullScreenLookedAt = FakeNow() - FullScreenLookPeriod;
    PlaceAt(below, 364, 250, 2);
    EXPECT_EQ(FakeNow() - FullScreenLookPeriod, FullScreenLookedAt.Load())
        << "a creature under the windows does not look";

    FullScreenInFront = 1;  // an answer of a moment ago
    FullScreenLookedAt = FakeNow() - FullScreenLookPeriod + 1;
    Scurrik& flier = Creature(0, 350, 250, true, ScurrikState::Flying, 2);
    PlaceAt(flier, 350, 250, 2);
    EXPECT_FALSE(creatures[0]->Topmost()) << "the answer of a moment ago stands";

    SetFakeNow(FakeNow() + 1);  // now it is a period old: looked at afresh
    PlaceAt(flier, 364, 250, 2);
    EXPECT_EQ(FakeNow(), FullScreenLookedAt.Load());
    EXPECT_EQ(0u, FullScreenInFront.Load()) << "nothing full-screen in front of this test";
    EXPECT_TRUE(creatures[0]->Topmost());
}

// A walking step is one call: the picture and the new place at once, with
// the creature's size. With Draw on the place in the z-order is taken at
// every step too, as a restacking call before the picture moves.
TEST_F(Placement, AStepIsOneCallAndDrawAddsARestackingCall) {
    for (std::uint32_t draw : {1u, 0u}) {
        SCOPED_TRACE(draw ? "Draw on" : "Draw off");
        settings.Draw = draw;
        Scurrik& c = Creature(0, 350, 250, true, ScurrikState::Walking, 2);
        PlaceAt(c, 355, 250, 2);  // the first step after being put there
        creatures[0]->ClearLog();
        const std::uint32_t restacked = RestackCalls;
        PlaceAt(c, 360, 255, 2);

        const std::vector<PositionChange>& log = creatures[0]->changes;
        ASSERT_EQ(draw ? 2u : 1u, log.size());
        EXPECT_EQ(draw ? 1u : 0u, RestackCalls - restacked);
        if (draw) {
            EXPECT_NE(0u, log[0].request.flags & SWP_NOMOVE) << "the restacking moves nothing";
            EXPECT_EQ(0u, log[0].request.flags & SWP_NOZORDER);
        }
        const PositionChange& step = log.back();
        EXPECT_NE(0u, step.request.flags & SWP_NOZORDER) << "the step leaves the z-order alone";
        EXPECT_EQ(360, step.request.x);
        EXPECT_EQ(255, step.request.y);
        EXPECT_EQ(25, step.request.cx);
        EXPECT_EQ(25, step.request.cy);
        const RECT r = creatures[0]->Rect();
        EXPECT_EQ(360, r.left);
        EXPECT_EQ(255, r.top);
        EXPECT_EQ(25, r.right - r.left);
        EXPECT_EQ(25, r.bottom - r.top);
        EXPECT_TRUE(IsBelow(Own(), app->handle()));
        EXPECT_FALSE(creatures[0]->Topmost());
        EXPECT_FALSE(creatures[0]->Invalidated()) << "nothing for the main thread to paint";
    }
}

TEST_F(Placement, DrawOnKeepsATopmostFlierTopmost) {
    settings.Draw = 1;
    settings.FlyOverWindow = 1;
    Scurrik& c = Creature(0, 350, 250, true, ScurrikState::Flying, 2);
    PlaceAt(c, 360, 255, 2);
    EXPECT_EQ(2u, creatures[0]->changes.size());
    EXPECT_TRUE(creatures[0]->Topmost());
    EXPECT_EQ(Own(), WindowFromPoint(POINT{372, 267}));
}

// The z-order is changed only when it must: one restacking call at the
// take-off, none for the steps of the flight or of the walk, one at the
// landing (which also ends the topmost style), and one after something else
// moved the window (the herd back from a rest, say).
TEST_F(Placement, OneRestackingCallPerTakeOffAndLandingAndNoneForAStep) {
    settings.FlyOverWindow = 1;
    Scurrik& c = Creature(0, 350, 250, true, ScurrikState::Walking, 2);
    const std::uint32_t before = RestackCalls;
    for (int x : {360, 370, 380}) PlaceAt(c, x, 250, 2);
    EXPECT_EQ(before, RestackCalls.Load()) << "walking steps restack nothing";

    c.state.Exchange(ScurrikState::Flying);
    PlaceAt(c, 390, 250, 2);
    EXPECT_EQ(before + 1, RestackCalls.Load()) << "one at the take-off";
    EXPECT_TRUE(creatures[0]->Topmost());
    for (int x : {404, 418, 432}) PlaceAt(c, x, 250, 2);
    EXPECT_EQ(before + 1, RestackCalls.Load()) << "none in flight";

    // Down again over the application window; it lands once the desktop's
    // icon view lies just ahead.
    c.state.Exchange(ScurrikState::Walking);
    PlaceAt(c, 450, 250, 2);
    EXPECT_TRUE(creatures[0]->Topmost()) << "over the window it stays above it";
    EXPECT_EQ(before + 1, RestackCalls.Load());
    PlaceAt(c, 690, 250, 2);
    EXPECT_EQ(before + 2, RestackCalls.Load()) << "one at the landing";
    EXPECT_FALSE(creatures[0]->Topmost()) << "topmost no more";
    EXPECT_TRUE(IsBelow(Own(), app->handle()));
    for (int x : {720, 740}) PlaceAt(c, x, 250, 2);
    EXPECT_EQ(before + 2, RestackCalls.Load());

    RestackAtNextPlacement(0);
    PlaceAt(c, 760, 250, 2);
    EXPECT_EQ(before + 3, RestackCalls.Load()) << "taken afresh when asked";
    PlaceAt(c, 780, 250, 2);
    EXPECT_EQ(before + 3, RestackCalls.Load());
}

// A window that comes over a creature that belongs above every window (the
// creature's look finds it covered) makes it take its place again.
TEST_F(Placement, AWindowThatComesOverAFlierIsFlownOverAgain) {
    settings.FlyOverWindow = 1;
    Scurrik& c = Creature(0, 350, 250, true, ScurrikState::Flying, 2);
    PlaceAt(c, 360, 250, 2);
    ASSERT_TRUE(creatures[0]->Topmost());
    TestWindow over(TestWindow::Kind::App, 340, 230, 80, 80);
    over.Place(340, 230, 80, 80, HWND_TOPMOST);
    ASSERT_EQ(over.handle(), WindowFromPoint(POINT{372, 262}));
    c.lastProbe = c.Probe();
    ASSERT_EQ(ProbeResult::Covered, c.lastProbe.Load());
    const std::uint32_t before = RestackCalls;
    PlaceAt(c, 374, 250, 2);
    EXPECT_EQ(before + 1, RestackCalls.Load());
    EXPECT_EQ(Own(), WindowFromPoint(POINT{386, 262})) << "above the window again";
}

// A flier that lands while the shell has raised its desktop goes just above
// it, at the top of the windows that are not topmost, and is topmost no
// more: a place at the top alone would leave its topmost style set.
TEST_F(Placement, ACreatureThatLandsOnTheRaisedDesktopIsTopmostNoMore) {
    settings.FlyOverWindow = 1;
    StandInDesktop shell("WorkerW", 0, 0, 1024, 768);
    DesktopIconView = shell.iconView;
    Scurrik& c = Creature(0, 800, 100, true, ScurrikState::Flying, 2);
    PlaceAt(c, 810, 100, 2);
    ASSERT_TRUE(creatures[0]->Topmost());
    SetWindowPos(shell.host, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    LookAtRaisedDesktop();
    ASSERT_EQ(shell.host, RaisedDesktop.load());

    c.state.Exchange(ScurrikState::Walking);
    PlaceAt(c, 820, 100, 2);
    EXPECT_TRUE(IsBelowWindows(c.reference.Load())) << "it has landed";
    EXPECT_FALSE(creatures[0]->Topmost());
    EXPECT_TRUE(IsBelow(shell.host, Own())) << "just above the raised desktop";
    EXPECT_EQ(Own(), WindowFromPoint(POINT{832, 112}));

    SetWindowPos(shell.host, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    LookAtRaisedDesktop();
    DesktopIconView = iconView->handle();
}

TEST_F(Placement, NextVisibleBelowSkipsHiddenWindowsAndStartsFromTheTopLevel) {
    TestWindow below(TestWindow::Kind::App, 50, 50, 10, 10);
    TestWindow hidden(TestWindow::Kind::App, 50, 50, 10, 10);
    TestWindow top(TestWindow::Kind::App, 50, 50, 10, 10);
    below.Place(50, 50, 10, 10, HWND_TOP);
    SetWindowPos(hidden.handle(), HWND_TOP, 50, 50, 10, 10, SWP_NOACTIVATE);
    top.Place(50, 50, 10, 10, HWND_TOP);
    TestWindow inner(TestWindow::Kind::Child, 0, 0, 5, 5, top.handle());
    inner.Place(0, 0, 5, 5);
    ASSERT_FALSE(hidden.Visible());
    ASSERT_EQ(hidden.handle(), GetWindow(top.handle(), GW_HWNDNEXT));

    EXPECT_EQ(below.handle(), NextVisibleBelow(top.handle()));
    EXPECT_EQ(below.handle(), NextVisibleBelow(inner.handle()));

    TestWindow bottom(TestWindow::Kind::App, 50, 50, 10, 10);
    bottom.Place(50, 50, 10, 10, HWND_BOTTOM);
    EXPECT_EQ(iconView->handle(), NextVisibleBelow(bottom.handle()));
    DesktopIconView = nullptr;
    EXPECT_EQ(nullptr, NextVisibleBelow(bottom.handle()));
}

// The window procedure runs on the test thread while a worker is inside its
// window call, so it can see whether the worker holds WindowLock then.
TEST_F(Placement, AWorkerHoldsWindowLockAcrossItsUpdateOnly) {
    settings.Draw = 1;  // a restacking call and the picture
    Scurrik& c = Creature(0, 350, 250, true, ScurrikState::Walking, 2);
    c.x = 360;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        c.PlaceWindow();
        done = true;
    });
    EXPECT_TRUE(PumpUntil([&] { return done.load(); }));
    worker.join();
    ASSERT_EQ(2u, creatures[0]->changes.size());
    EXPECT_TRUE(creatures[0]->changes[0].lockTaken);
    EXPECT_TRUE(creatures[0]->changes[1].lockTaken);

    // Showing the window at hatching is no update: it goes without the lock.
    Scurrik& unborn = Creature(0, 0, 0, false, ScurrikState::Unborn, 0);
    creatures[0]->Hide();
    creatures[0]->ClearLog();
    SeedRandom(SeedWhere(1, [](const std::vector<int>& d) { return d[0] % 16 == 0; }));
    done = false;
    std::thread hatching([&] {
        unborn.Tick();
        done = true;
    });
    EXPECT_TRUE(PumpUntil([&] { return done.load(); }));
    hatching.join();
    ASSERT_EQ(ScurrikState::Walking, unborn.state.Load());
    ASSERT_EQ(3u, creatures[0]->changes.size()) << "the picture at the egg, the show, the place";
    for (const PositionChange& change : creatures[0]->changes) EXPECT_FALSE(change.lockTaken);
    EXPECT_NE(0u, creatures[0]->changes[1].request.flags & SWP_SHOWWINDOW);
    EXPECT_EQ(HWND_BOTTOM, creatures[0]->changes[2].request.hwndInsertAfter);
}

// Show desktop (Win+D) raises the shell's window that holds the icon view
// above the windows at the bottom of the z-order: the props and a resting
// creature, hidden under it, are brought just above it at the slow look,
// and a resting creature's moves keep it there, in either drawing mode; the
// application window it covers stays where the shell put it. Once the
// shell's window is back at the bottom, the bottom is the place again.
TEST_F(Placement, WhileTheShellRaisesItsDesktopThePropsAndRestingCreaturesStandAboveIt) {
    for (const std::uint32_t draw : {0u, 1u}) {
        SCOPED_TRACE(draw ? "drawn" : "not drawn");
        settings.Draw = draw;
        StandInDesktop shell("WorkerW", 0, 0, 1024, 768);
        DesktopIconView = shell.iconView;
        Scurrik& c = Creature(0, 800, 100, true, ScurrikState::Walking, 2);
        ASSERT_TRUE(IsBelowWindows(c.reference.Load()));

        SetWindowPos(shell.host, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        const POINT eggPoint = {EggX + 5, EggY + 5};
        const POINT creaturePoint = {805, 105};
        ASSERT_EQ(shell.iconView, WindowFromPoint(eggPoint)) << "the raised desktop covers the egg";
        ASSERT_EQ(shell.iconView, WindowFromPoint(creaturePoint));

        LookAtRaisedDesktop();
        EXPECT_EQ(shell.host, RaisedDesktop.load());
        for (const HWND ours : {egg->handle(), bread->handle(), Own()}) EXPECT_TRUE(IsBelow(shell.host, ours));
        EXPECT_EQ(egg->handle(), WindowFromPoint(eggPoint));
        EXPECT_EQ(Own(), WindowFromPoint(creaturePoint));
        EXPECT_TRUE(IsBelow(app->handle(), shell.host)) << "the covered application window is left alone";

        for (int step = 0; step < 3; ++step) {
            PlaceAt(c, 800 + 10 * step, 100, 2);
            EXPECT_TRUE(IsBelow(shell.host, Own())) << "step " << step;
            EXPECT_FALSE(creatures[0]->Topmost());
        }

        SetWindowPos(shell.host, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        LookAtRaisedDesktop();
        EXPECT_EQ(nullptr, RaisedDesktop.load());
        PlaceAt(c, 840, 100, 2);
        EXPECT_TRUE(IsBelow(Own(), app->handle()));
        DesktopIconView = iconView->handle();
    }
}

// The shell restarts while its desktop is raised: its window goes, and
// until the next look the props and a resting creature are placed at the
// bottom, not above every window; the look then finds the new shell's icon
// view, and the new raised desktop is the one they stand above.
TEST_F(Placement, AfterTheShellRestartsThePropsAndRestingCreaturesFollowTheNewDesktop) {
    settings.Draw = 1;
    const auto raise = [](HWND host) {
        SetWindowPos(host, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    };
    Scurrik* c = nullptr;
    {
        StandInDesktop old("WorkerW", 0, 0, 1024, 768);
        DesktopIconView = old.iconView;
        c = &Creature(0, 800, 100, true, ScurrikState::Walking, 2);
        raise(old.host);
        LookAtRaisedDesktop();
        ASSERT_EQ(old.host, RaisedDesktop.load());
    }
    for (const HWND prop : {egg->handle(), bread->handle()}) EXPECT_EQ(HWND_BOTTOM, DesktopLevel(prop));
    ASSERT_TRUE(IsBelowWindows(c->reference.Load()));
    PlaceAt(*c, 810, 100, 2);
    EXPECT_TRUE(IsBelow(Own(), app->handle())) << "a resting creature stays under the windows";
    EXPECT_FALSE(creatures[0]->Topmost());

    StandInDesktop fresh("WorkerW", 0, 0, 1024, 768);
    raise(fresh.host);
    LookAtRaisedDesktop();
    EXPECT_EQ(fresh.iconView, DesktopIconView.load());
    EXPECT_EQ(fresh.host, RaisedDesktop.load());
    for (const HWND ours : {egg->handle(), bread->handle(), Own()}) EXPECT_TRUE(IsBelow(fresh.host, ours));

    SetWindowPos(fresh.host, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    LookAtRaisedDesktop();
    DesktopIconView = iconView->handle();
}

}  // namespace
