// A creature on a monitor of whole-pixel factor N: its window is N times the
// design's size, its steps, probe points, window-ahead points and reach to
// the bread N times as long, and a new factor resizes it about its centre.
// The monitor's scale comes through the seam of platform/DisplayScale.h,
// since every monitor has the prefix's one scale here.
#include <atomic>
#include <string>

#include "SimWorld.h"
#include "platform/DisplayScale.h"
#include "platform/DesktopModel.h"

namespace {

std::atomic<UINT> fakeDpi{96};

UINT FakeDpi(HMONITOR) {
    return fakeDpi.load();
}

class Scaled : public SimWorld {
protected:
    void SetUp() override {
        SimWorld::SetUp();
        SetMonitorDpiSource(FakeDpi);
        SetDpi(96);
        app = std::make_unique<TestWindow>(TestWindow::Kind::App, 0, 0, 1, 1);
        app2 = std::make_unique<TestWindow>(TestWindow::Kind::App, 0, 0, 1, 1);
    }
    void TearDown() override {
        app2.reset();
        app.reset();
        SetMonitorDpiSource(nullptr);
        RemeasureDesktop();
        SimWorld::TearDown();
    }

    // Every monitor's scale from now on, read into the table of monitors at
    // once, as a display change would have it read.
    static void SetDpi(UINT dpi) {
        fakeDpi = dpi;
        RemeasureDesktop();
    }

    // Record 0 as Creature makes it, at `factor` on the monitor where it stands.
    Scurrik& At(int factor, int x, int y, bool grown, ScurrikState state, int heading) {
        Scurrik& c = Creature(0, x, y, grown, state, heading);
        const int side = (grown ? 25 : 16) * factor;
        c.size = side;
        c.scale = factor;
        creatures[0]->Place(x, y, side, side, HWND_BOTTOM);
        creatures[0]->ClearLog();
        return c;
    }

    static int Width(const RECT& r) { return r.right - r.left; }
    static int Height(const RECT& r) { return r.bottom - r.top; }

    std::unique_ptr<TestWindow> app, app2;
};

struct DpiCase {
    UINT dpi;
    int factor;
};
const DpiCase dpiCases[] = {{96, 1}, {120, 1}, {144, 2}, {192, 2}, {288, 3}};

TEST_F(Scaled, HatchesAtTheSizeOfTheEggsMonitor) {
    for (const DpiCase& d : dpiCases) {
        for (std::uint32_t adult : {0u, 1u}) {
            SCOPED_TRACE("dpi " + std::to_string(d.dpi) + (adult ? ", adult" : ", young"));
            SetDpi(d.dpi);
            settings.Adult = adult;
            Scurrik& c = ScurrikTable[0];
            ResetRecord(c);
            c.Hatch();
            const int side = (adult ? 25 : 16) * d.factor;
            EXPECT_EQ(d.factor, c.scale.Load());
            EXPECT_EQ(side, c.size.Load());
            const RECT r = creatures[0]->Rect();
            EXPECT_EQ(EggX, r.left) << "at the egg's corner";
            EXPECT_EQ(EggY, r.top);
            EXPECT_EQ(side, Width(r));
            EXPECT_EQ(side, Height(r));
        }
    }
}

TEST_F(Scaled, GrowsToTheAdultSizeOfItsFactor) {
    for (int factor : {2, 3}) {
        SCOPED_TRACE("factor " + std::to_string(factor));
        SetDpi(static_cast<UINT>(96 * factor));
        Scurrik& c = At(factor, 400, 300, false, ScurrikState::Walking, 0);
        c.birthTick = FakeNow() - 480001;
        c.lifetime = 20 * 60000;
        c.ticksPerMinute = 120;
        c.satiety = 1000;
        c.fullSatiety = 1000;
        c.pauseTicks = 5;
        c.Tick();
        EXPECT_EQ(1, c.adult.Load());
        EXPECT_EQ(25 * factor, c.size.Load());
        const RECT r = creatures[0]->Rect();
        EXPECT_EQ(25 * factor, Width(r));
        EXPECT_EQ(400, r.left) << "grown where it stands";
    }
}

TEST_F(Scaled, StepsAreTheDesignsStepsTimesTheFactor) {
    struct Case {
        const char* name;
        ScurrikState state;
        bool adult;
        int heading;
        POINT designStep;
    } const cases[] = {
        {"adult walking up-right", ScurrikState::Walking, true, 1, {5, -5}},
        {"adult flying up-right", ScurrikState::Flying, true, 1, {10, -10}},
        {"adult walking down", ScurrikState::Walking, true, 4, {0, 7}},
        {"young stricken left (the spray run)", ScurrikState::Stricken, false, 6, {-10, 0}},
        {"young walking down-left", ScurrikState::Walking, false, 5, {-4, 4}},
    };
    for (int factor : {1, 2, 3}) {
        SetDpi(static_cast<UINT>(96 * factor));
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.name) + ", factor " + std::to_string(factor));
            Scurrik& c = At(factor, 400, 300, k.adult, k.state, k.heading);
            c.Step();
            EXPECT_EQ(400 + k.designStep.x * factor, c.x.Load());
            EXPECT_EQ(300 + k.designStep.y * factor, c.y.Load());
        }
    }
}

// One-pixel windows on the scaled points cover the creature; one pixel off
// (the design's next pixel begins N pixels on), its own window shows.
TEST_F(Scaled, ProbesAtTheDesignsPointsTimesTheFactor) {
    for (int factor : {2, 3}) {
        SetDpi(static_cast<UINT>(96 * factor));
        SCOPED_TRACE("factor " + std::to_string(factor));

        settings.ActiveBehindWnd = 1;
        Scurrik& young = At(factor, 400, 300, false, ScurrikState::Walking, 0);
        app->Place(400 + 7 * factor, 300 + 7 * factor, 1, 1);
        EXPECT_EQ(ProbeResult::Covered, young.Probe()) << "the young centre";
        app->Place(400 + 7 * factor - 1, 300 + 7 * factor, 1, 1);
        EXPECT_EQ(ProbeResult::Open, young.Probe());

        settings.ActiveBehindWnd = 0;
        Scurrik& adult = At(factor, 400, 300, true, ScurrikState::Walking, 2);
        app->Place(400 + 18 * factor, 300 + 12 * factor, 1, 1);   // head
        app2->Place(400 + 7 * factor, 300 + 12 * factor, 1, 1);   // tail
        EXPECT_EQ(ProbeResult::Covered, adult.Probe()) << "the adult's head and tail, heading right";
        app2->Place(400 + 7 * factor + 1, 300 + 12 * factor, 1, 1);
        EXPECT_EQ(ProbeResult::Open, adult.Probe()) << "tail one pixel off";
        app->Hide();
        app2->Hide();
    }
}

// Over another creature, with the bread's centre at a distance from the
// creature's centre: within 11 design pixels it is at the bread.
TEST_F(Scaled, ReachesTheBreadAtTheDesignsReachTimesTheFactor) {
    settings.ActiveBehindWnd = 1;
    for (int factor : {1, 2, 3}) {
        SetDpi(static_cast<UINT>(96 * factor));
        const int side = 25 * factor;
        const int breadSide = 23 * factor;
        for (const int distance : {11 * factor - 1, 11 * factor}) {
            SCOPED_TRACE("factor " + std::to_string(factor) + ", distance " + std::to_string(distance));
            Scurrik& c = At(factor, 400, 300, true, ScurrikState::Walking, 2);
            const int cx = 400 + side / 2;
            const int cy = 300 + side / 2;
            bread->Place(cx + distance - breadSide / 2, cy - breadSide / 2, breadSide, breadSide, HWND_TOP);
            creatures[1]->Place(400, 300, side, side, HWND_TOP);
            EXPECT_EQ(distance, c.DistanceToBread());
            EXPECT_EQ(distance < 11 * factor ? ProbeResult::AtBread : ProbeResult::OverOther, c.Probe());
        }
    }
}

TEST_F(Scaled, TheWindowAheadIsJustOutsideTheScaledBox) {
    SetDpi(192);
    for (int grown = 0; grown <= 1; ++grown) {
        const int s = (grown ? 25 : 16) * 2;
        const int h = (grown ? 12 : 8) * 2;
        const POINT ahead[8] = {{h, 0}, {s, 0}, {s, h}, {s, s}, {h, s}, {0, s}, {0, h}, {0, 0}};
        for (int heading = 0; heading < 8; ++heading) {
            SCOPED_TRACE("size " + std::to_string(s) + ", heading " + std::to_string(heading));
            Scurrik& c = At(2, 500, 400, grown != 0, ScurrikState::Walking, heading);
            app->Place(500 + ahead[heading].x, 400 + ahead[heading].y, 1, 1);
            EXPECT_EQ(app->handle(), c.WindowAhead());
        }
    }
}

// The scale of the monitor under the creature changes (as when the user sets
// another scale): at its next move the creature takes the new size about its
// centre, in the one window call that moves it.
TEST_F(Scaled, ANewFactorResizesTheCreatureAboutItsCentreInItsMove) {
    settings.Draw = 0;
    Scurrik& c = At(1, 400, 300, true, ScurrikState::Walking, 2);
    SetDpi(192);
    c.PlaceWindow();
    EXPECT_EQ(2, c.scale.Load());
    EXPECT_EQ(50, c.size.Load());
    ASSERT_EQ(1u, creatures[0]->changes.size()) << "one window call, as every move";
    const RECT r = creatures[0]->Rect();
    EXPECT_EQ(50, Width(r));
    EXPECT_EQ(50, Height(r));
    EXPECT_EQ(412, r.left + 25) << "the centre stays";
    EXPECT_EQ(312, r.top + 25);
    c.Step();
    EXPECT_EQ(r.left + 14, c.x.Load()) << "the step of its new factor";

    SetDpi(96);
    c.x = r.left;
    c.PlaceWindow();
    EXPECT_EQ(1, c.scale.Load());
    const RECT back = creatures[0]->Rect();
    EXPECT_EQ(400, back.left) << "back where it was";
    EXPECT_EQ(300, back.top);
    EXPECT_EQ(25, Width(back));

    creatures[0]->ClearLog();
    c.PlaceWindow();
    ASSERT_EQ(1u, creatures[0]->changes.size());
    EXPECT_EQ(25, creatures[0]->changes[0].request.cx) << "with the factor unchanged, the move keeps the size";
    EXPECT_EQ(25, creatures[0]->changes[0].request.cy);
}

}  // namespace
