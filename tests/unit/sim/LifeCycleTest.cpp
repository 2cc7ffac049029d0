// One tick at a time on the test thread: hatching, growth, hunger and
// eating, rest under cover, flights and the end of a life, driven by the fake
// clock and a seeded generator against real windows.
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "SimWorld.h"
#include "platform/NativeWindows.h"
#include "sim/CoverClip.h"
#include "ui/CreaturePicture.h"

namespace {

constexpr std::uint32_t Minute = 60000;

class LifeCycle : public SimWorld {
protected:
    // A live young creature at (x, y) with plenty of life and food left.
    Scurrik& Alive(int x, int y, ScurrikState state = ScurrikState::Walking) {
        Scurrik& c = Creature(0, x, y, false, state, 0);
        c.birthTick = FakeNow();
        c.lifetime = 20 * Minute;
        c.ticksPerMinute = 120;
        c.satiety = 600;
        c.fullSatiety = 600;
        c.fate = Fate::Spray;
        return c;
    }

    // No placement, no repaint, no cursor change: the tick left the window alone.
    void ExpectUntouched(const char* what) {
        EXPECT_TRUE(creatures[0]->changes.empty()) << what;
        EXPECT_FALSE(creatures[0]->Invalidated()) << what;
    }

    // Stores Stricken, as a click would, at the next placement of the window.
    void StrikeAtNextPlacement(Scurrik& c) {
        creatures[0]->onChanging = [this, &c] {
            c.state.Exchange(ScurrikState::Stricken);
            creatures[0]->onChanging = nullptr;
        };
    }
};

struct HatchCase {
    const char* name;
    std::uint32_t interval;
    bool (*chooseDraws)(const std::vector<int>& draws);  // draw 0 is the hatching chance
    std::uint64_t tickInterval;                           // 0: from the period draw
    int hatchDraws;
    std::int32_t ticksPerMinute;
};

bool AnyDraws(const std::vector<int>& d) { return d[0] % 16 == 0; }
bool ShortestPeriod(const std::vector<int>& d) { return d[0] % 16 == 0 && d[2] % 250 == 0; }
bool LongestPeriod(const std::vector<int>& d) { return d[0] % 16 == 0 && d[2] % 250 == 249; }

const HatchCase hatchCases[] = {
    {"Interval 1: no spread, no period draw", 1, AnyDraws, 1, 4, 60000},
    {"Interval 2: h is 1, the spread is empty", 2, AnyDraws, 2, 5, 30000},
    {"Interval 3: h is 1, the spread is empty", 3, AnyDraws, 3, 5, 20000},
    {"Interval 500, lowest period", 500, ShortestPeriod, 375, 5, 120},
    {"Interval 500, highest period", 500, LongestPeriod, 624, 5, 120},
    {"Interval 60001: no ticks per minute", 60001, AnyDraws, 0, 5, 0},
    {"Interval 0xFFFFFFFF", 0xFFFFFFFFu, AnyDraws, 0, 5, 0},
};

TEST_F(LifeCycle, HatchesAtTheEggWithItsDrawsInOrder) {
    for (const HatchCase& hc : hatchCases) {
        SCOPED_TRACE(hc.name);
        settings.Interval = hc.interval;
        Scurrik& c = ScurrikTable[0];
        ResetRecord(c);
        // Leftovers of a previous life that a hatching must clear.
        c.reference = AboveAllWindows();
        c.flightCounter = 77;
        c.hungry = 1;
        c.adult = 1;
        c.tickCount = 99;
        c.pauseTicks = 3;
        creatures[0]->Hide();
        creatures[0]->ClearLog();

        const std::uint32_t seed = SeedWhere(6, hc.chooseDraws);
        const std::vector<int> d = DrawsAfter(seed, 6);
        SeedRandom(seed);
        c.Tick();

        EXPECT_EQ(1 + hc.hatchDraws, DrawsSince(seed));
        EXPECT_EQ(ScurrikState::Walking, c.state.Load());
        EXPECT_EQ(d[1] % 8, c.direction.Load());
        const std::size_t k = hc.hatchDraws == 5 ? 1 : 0;  // 1 when a period was drawn
        const std::uint64_t interval = hc.interval;
        const std::uint64_t period =
            hc.tickInterval ? hc.tickInterval
                            : interval - interval / 4 + static_cast<std::uint64_t>(d[2]) % (interval / 2);
        EXPECT_EQ(period, c.tickInterval.Load());
        EXPECT_EQ(static_cast<std::uint32_t>(20 + d[2 + k] % 16) * Minute, c.lifetime.Load());
        const std::int32_t food =
            static_cast<std::int32_t>(static_cast<std::uint64_t>(300 + d[3 + k] % 60) * 1000 / interval);
        EXPECT_EQ(food, c.fullSatiety.Load());
        EXPECT_EQ(food, c.satiety.Load());
        EXPECT_EQ(hc.ticksPerMinute, c.ticksPerMinute.Load());
        const bool swat = d[4 + k] % 4 == 0;
        EXPECT_EQ(swat ? Fate::Swat : Fate::Spray, c.fate.Load());
        EXPECT_EQ(swat ? SlipperCursor : SprayCursor, creatures[0]->ClassCursor());

        EXPECT_EQ(EggX, c.x.Load());
        EXPECT_EQ(EggY, c.y.Load());
        EXPECT_EQ(0, c.adult.Load());
        EXPECT_EQ(16, c.size.Load());
        EXPECT_EQ(DesktopIconView, c.reference.Load());
        EXPECT_EQ(ProbeResult::AtEgg, c.lastProbe.Load());
        EXPECT_EQ(0, c.flightCounter.Load());
        EXPECT_EQ(0, c.hungry.Load());
        EXPECT_EQ(0u, c.tickCount.Load());
        EXPECT_EQ(0u, c.age.Load());
        EXPECT_EQ(FakeNow(), c.birthTick.Load());
        EXPECT_EQ(3, c.pauseTicks.Load());
        EXPECT_EQ(512u * 512u, SmellRadiusSq.Load());  // SenseOfSmell 5, 1024 wide

        const RECT r = creatures[0]->Rect();
        EXPECT_TRUE(creatures[0]->Visible());
        EXPECT_EQ(EggX, r.left);
        EXPECT_EQ(EggY, r.top);
        EXPECT_EQ(16, r.right - r.left);
        EXPECT_EQ(16, r.bottom - r.top);
        // Shown at the bottom of the z-order, under the egg it hatched from.
        EXPECT_EQ(egg->handle(), WindowFromPoint(POINT{EggX + 8, EggY + 8}));
    }
}

// The cut in force when the first picture is handed to the system, seen
// before the call goes on to the one that was in place: how many pixels of
// a whole (opaque) picture of that size it leaves. (The test program has no
// artwork, so the picture itself would be empty.)
LayeredUpdate passedOn = nullptr;
int shownPixels = -1;

BOOL WINAPI CountShownPixels(HWND window, HDC screen, POINT* at, SIZE* size, HDC source, POINT* origin,
                             COLORREF key, BLENDFUNCTION* blend, DWORD flags) {
    if (shownPixels < 0 && size && size->cx > 0 && size->cy > 0) {
        std::vector<std::uint32_t> picture(static_cast<std::size_t>(size->cx) * static_cast<std::size_t>(size->cy),
                                           0xFF000000u);
        CutCovered(0, picture.data(), size->cx, size->cx, size->cy);
        shownPixels = 0;
        for (const std::uint32_t pixel : picture) shownPixels += (pixel >> 24) != 0 ? 1 : 0;
    }
    return passedOn(window, screen, at, size, source, origin, key, blend, flags);
}

// Where the display draws windows out of the z-order (here, under Wine),
// a newborn's first picture is already cut to a window that lies over the
// egg (a native one of the Linux desktop, as the companion reports it):
// shown before its cut, it would lie whole over that window until its next
// step. With nothing over the egg it shows.
TEST_F(LifeCycle, ANewbornsFirstPictureIsCutToTheWindowOverTheEgg) {
    struct {
        const char* name;
        const char* native;  // the companion's line
        bool shows;
    } const cases[] = {
        {"a native window over the egg", "1 90 590 40 40", false},
        {"nothing over the egg", "0", true},
    };
    passedOn = CurrentLayeredUpdate();
    SetLayeredUpdate(CountShownPixels);
    for (const auto& hc : cases) {
        SCOPED_TRACE(hc.name);
        ASSERT_TRUE(TakeNativeWindowsLine(hc.native, static_cast<int>(std::strlen(hc.native))));
        Scurrik& c = ScurrikTable[0];
        ResetRecord(c);
        creatures[0]->Hide();
        shownPixels = -1;
        SeedRandom(SeedWhere(6, AnyDraws));
        c.Tick();
        ASSERT_EQ(ScurrikState::Walking, c.state.Load());
        ASSERT_LE(0, shownPixels) << "no picture was handed over";
        if (hc.shows) {
            EXPECT_LT(0, shownPixels);
        } else {
            EXPECT_EQ(0, shownPixels);
        }
    }
    SetLayeredUpdate(passedOn);
    TakeNativeWindowsLine("0", 1);
}

TEST_F(LifeCycle, UnbornHatchesOnOneTickInSixteen) {
    Scurrik& c = ScurrikTable[0];
    const std::uint32_t miss = SeedWhere(1, [](const std::vector<int>& d) { return d[0] % 16 == 1; });
    SeedRandom(miss);
    c.Tick();
    EXPECT_EQ(1, DrawsSince(miss));
    EXPECT_EQ(ScurrikState::Unborn, c.state.Load());
    EXPECT_FALSE(creatures[0]->Visible());
    EXPECT_TRUE(creatures[0]->changes.empty());

    SeedRandom(SeedWhere(1, AnyDraws));
    c.Tick();
    EXPECT_EQ(ScurrikState::Walking, c.state.Load());
    EXPECT_TRUE(creatures[0]->Visible());
}

TEST_F(LifeCycle, AdultSettingHatchesGrownCreaturesThatNeverGrowAgain) {
    settings.Adult = 1;
    Scurrik& c = ScurrikTable[0];
    SeedRandom(SeedWhere(1, AnyDraws));
    c.Tick();
    EXPECT_EQ(1, c.adult.Load());
    EXPECT_EQ(25, c.size.Load());
    EXPECT_EQ(25, creatures[0]->Rect().right - creatures[0]->Rect().left);

    creatures[0]->ClearLog();
    SetFakeNow(c.birthTick + 480001);
    c.pauseTicks = 5;
    c.Tick();
    ASSERT_EQ(1u, creatures[0]->changes.size());  // the move only, no growth
    EXPECT_EQ(25, c.size.Load());
}

TEST_F(LifeCycle, GrowsOnTheFirstTickAfterEightMinutesWhereItStands) {
    Scurrik& c = Alive(400, 300);
    c.pauseTicks = 5;  // keeps it still through these ticks

    SetFakeNow(c.birthTick + 480000);
    c.Tick();
    EXPECT_EQ(480000u, c.age.Load());
    EXPECT_EQ(0, c.adult.Load());
    EXPECT_EQ(16, c.size.Load());
    EXPECT_EQ(16, creatures[0]->Rect().right - creatures[0]->Rect().left);

    SetFakeNow(c.birthTick + 480001);
    c.Tick();
    EXPECT_EQ(1, c.adult.Load());
    EXPECT_EQ(25, c.size.Load());
    const RECT r = creatures[0]->Rect();
    EXPECT_EQ(400, r.left);
    EXPECT_EQ(300, r.top);
    EXPECT_EQ(25, r.right - r.left);
    EXPECT_EQ(25, r.bottom - r.top);
    EXPECT_EQ(2u, c.tickCount.Load());
}

TEST_F(LifeCycle, AgeIsAnUnsignedDifferenceAcrossTheClockWrap) {
    Scurrik& c = Alive(400, 300);
    c.birthTick = 0xFFFFFF00u;
    SetFakeNow(0x100);
    c.pauseTicks = 5;
    c.Tick();
    EXPECT_EQ(0x200u, c.age.Load());
    EXPECT_EQ(ScurrikState::Walking, c.state.Load());
    EXPECT_EQ(0, c.adult.Load());
}

struct HungerCase {
    const char* name;
    std::uint32_t feelHunger;
    std::int32_t ticksPerMinute;
    std::int32_t satietyBefore;
    std::int32_t satietyAfter;
    std::int32_t hungryBefore;
    std::int32_t hungry;
    bool starved;
};

const HungerCase hungerCases[] = {
    {"one tick of food above the last minute", 1, 120, 121, 120, 0, 0, false},
    {"the last minute begins", 1, 120, 120, 119, 0, 1, false},
    {"starving, at the limit", 1, 120, -119, -120, 0, 1, false},
    {"starved", 1, 120, -120, -121, 0, 1, true},
    {"no ticks per minute: food left", 1, 0, 1, 0, 0, 0, false},
    {"no ticks per minute: hungry and starved at once", 1, 0, 0, -1, 0, 1, true},
    {"FeelHunger off: food never drops", 0, 120, 100, 100, 0, 0, false},
    // The bread is hidden then: nobody may keep steering to where it was.
    {"FeelHunger off: a hungry creature is hungry no more, its food kept", 0, 120, 50, 50, 1, 0,
     false},
    {"FeelHunger on again: the food kept counts down", 1, 120, 50, 49, 0, 1, false},
};

TEST_F(LifeCycle, HungerAndStarvationThresholds) {
    for (const HungerCase& hc : hungerCases) {
        SCOPED_TRACE(hc.name);
        settings.FeelHunger = hc.feelHunger;
        Scurrik& c = Alive(400, 300);
        c.hungry = hc.hungryBefore;
        c.ticksPerMinute = hc.ticksPerMinute;
        c.satiety = hc.satietyBefore;
        c.Tick();
        EXPECT_EQ(hc.satietyAfter, c.satiety.Load());
        EXPECT_EQ(hc.hungry, c.hungry.Load());
        if (hc.starved) {
            EXPECT_EQ(ScurrikState::Stricken, c.state.Load());
            EXPECT_EQ(Fate::Natural, c.fate.Load());
            ExpectUntouched("the ending plays at the next tick");
        } else {
            EXPECT_EQ(ScurrikState::Walking, c.state.Load());
            EXPECT_EQ(Fate::Spray, c.fate.Load());
        }
    }
}

TEST_F(LifeCycle, AboveSixtyThousandItTurnsHungryAndStarvesInOneTick) {
    settings.Interval = 60001;
    Scurrik& c = ScurrikTable[0];
    SeedRandom(SeedWhere(1, AnyDraws));
    c.Tick();
    ASSERT_EQ(ScurrikState::Walking, c.state.Load());
    const std::int32_t food = c.satiety;
    EXPECT_TRUE(food == 4 || food == 5) << food;

    int ticks = 0;
    while (c.state == ScurrikState::Walking && ticks < 100) {
        EXPECT_EQ(0, c.hungry.Load()) << "fed until the tick it dies";
        c.Tick();
        ++ticks;
    }
    EXPECT_EQ(food + 1, ticks);
    EXPECT_EQ(1, c.hungry.Load());
    EXPECT_EQ(ScurrikState::Stricken, c.state.Load());
    EXPECT_EQ(Fate::Natural, c.fate.Load());
}

TEST_F(LifeCycle, AboveThirtyThousandACreatureAtTheBreadStaysUntilItStarves) {
    settings.Interval = 30001;
    settings.FeelHunger = 1;
    Scurrik& c = Alive(BreadX + 2, BreadY + 2);  // under the bread
    c.ticksPerMinute = 1;
    c.fullSatiety = 9;
    c.satiety = 3;
    const std::int32_t expected[] = {2, 1, 0, -1, -2};
    for (std::int32_t satiety : expected) {
        c.Tick();
        EXPECT_EQ(satiety, c.satiety.Load());
        EXPECT_EQ(ProbeResult::AtBread, c.lastProbe.Load());
        ExpectUntouched("eating");
    }
    EXPECT_EQ(ScurrikState::Stricken, c.state.Load());
    EXPECT_EQ(Fate::Natural, c.fate.Load());
}

struct EatingCase {
    const char* name;
    std::uint32_t interval;
    std::uint32_t feelHunger;
    std::int32_t satietyBefore;  // relative to fullSatiety 600, except the last
    std::int32_t satietyAfter;
    bool walksOn;
};

const EatingCase eatingCases[] = {
    {"still room for more", 500, 1, 600 - 61, 600 - 2, false},
    {"exactly full stays", 500, 1, 600 - 59, 600, false},
    {"full: walks on", 500, 1, 600 - 58, 600 + 1, true},
    {"FeelHunger off: gains and walks on at once", 500, 0, 600, 660, true},
    {"Interval 1: food saturates instead of overflowing", 1, 0,
     std::numeric_limits<std::int32_t>::max() - 5, std::numeric_limits<std::int32_t>::max(), true},
};

TEST_F(LifeCycle, EatsAtTheBreadUntilFull) {
    for (const EatingCase& ec : eatingCases) {
        SCOPED_TRACE(ec.name);
        settings.Interval = ec.interval;
        settings.FeelHunger = ec.feelHunger;
        Scurrik& c = Alive(BreadX + 2, BreadY + 2);
        c.hungry = 1;
        c.satiety = ec.satietyBefore;
        c.Tick();
        EXPECT_EQ(ProbeResult::AtBread, c.lastProbe.Load());
        EXPECT_EQ(ec.satietyAfter, c.satiety.Load());
        if (ec.walksOn) {
            EXPECT_EQ(0, c.hungry.Load());
            EXPECT_EQ(1u, creatures[0]->changes.size());
        } else {
            EXPECT_EQ(1, c.hungry.Load());
            ExpectUntouched("eating");
        }
    }
}

struct RestCase {
    const char* name;
    std::uint32_t activeBehindWnd;
    std::int32_t hungry;
    std::uint32_t tickCountBefore;
    ScurrikState state;
    bool rests;
};

const RestCase restCases[] = {
    {"ActiveBehindWnd off: rests on an odd tick", 0, 0, 0, ScurrikState::Walking, true},
    {"ActiveBehindWnd off: rests on an even tick", 0, 0, 1, ScurrikState::Walking, true},
    {"ActiveBehindWnd on: rests on an odd tick", 1, 0, 0, ScurrikState::Walking, true},
    {"ActiveBehindWnd on: moves on an even tick", 1, 0, 1, ScurrikState::Walking, false},
    {"hungry, ActiveBehindWnd off: never rests", 0, 1, 0, ScurrikState::Walking, false},
    {"hungry, ActiveBehindWnd on: never rests", 1, 1, 0, ScurrikState::Walking, false},
    {"a flier rests too, and its flight grows longer", 0, 0, 0, ScurrikState::Flying, true},
};

TEST_F(LifeCycle, RestsUnderCoverWithoutTouchingItsWindow) {
    auto app = MakeApp(300, 200, 300, 300);
    for (const RestCase& rc : restCases) {
        SCOPED_TRACE(rc.name);
        settings.ActiveBehindWnd = rc.activeBehindWnd;
        Scurrik& c = Alive(400, 300, rc.state);
        c.hungry = rc.hungry;
        c.tickCount = rc.tickCountBefore;
        c.flightCounter = 20;
        const HCURSOR cursor = creatures[0]->ClassCursor();
        c.Tick();
        EXPECT_EQ(ProbeResult::Covered, c.lastProbe.Load());
        EXPECT_EQ(rc.tickCountBefore + 1, c.tickCount.Load());
        if (rc.rests) {
            EXPECT_EQ(21, c.flightCounter.Load());
            ExpectUntouched("resting");
            EXPECT_EQ(cursor, creatures[0]->ClassCursor());
        } else {
            EXPECT_EQ(rc.state == ScurrikState::Flying ? 19 : 20, c.flightCounter.Load());
            EXPECT_EQ(1u, creatures[0]->changes.size());
        }
    }
}

TEST_F(LifeCycle, DiesOfOldAgeEvenWhileResting) {
    settings.ActiveBehindWnd = 0;
    auto app = MakeApp(300, 200, 300, 300);
    Scurrik& c = Alive(400, 300);
    c.flightCounter = 0;
    c.lifetime = 5 * Minute;  // dies young, so that no growth comes first

    SetFakeNow(c.birthTick + c.lifetime);
    c.Tick();
    EXPECT_EQ(ScurrikState::Walking, c.state.Load());
    EXPECT_EQ(1, c.flightCounter.Load());

    SetFakeNow(c.birthTick + c.lifetime + 1);
    c.Tick();
    EXPECT_EQ(ScurrikState::Stricken, c.state.Load());
    EXPECT_EQ(Fate::Natural, c.fate.Load());
    EXPECT_EQ(1, c.flightCounter.Load()) << "no probe, no rest";
    ExpectUntouched("dying of old age");
}

TEST_F(LifeCycle, TakesOffAfterMoreThanFiftyRestsOnOpenGround) {
    const std::uint32_t takeOff = SeedWhere(2, [](const std::vector<int>& d) { return (d[0] & 7) == 0; });
    const std::vector<int> d = DrawsAfter(takeOff, 2);

    Scurrik& c = Alive(400, 300);
    c.flightCounter = 51;
    SeedRandom(takeOff);
    c.Tick();
    EXPECT_EQ(ProbeResult::Open, c.lastProbe.Load());
    EXPECT_EQ(ScurrikState::Flying, c.state.Load());
    EXPECT_EQ(40 + d[1] % 30, c.flightCounter.Load());

    // Fifty rests are not enough: the take-off draw is not even made.
    Scurrik& rested = Alive(400, 300);
    rested.flightCounter = 50;
    SeedRandom(takeOff);
    rested.Tick();
    EXPECT_EQ(ScurrikState::Walking, rested.state.Load());
    EXPECT_EQ(50, rested.flightCounter.Load());

    // At the egg the ground is not open.
    Scurrik& atEgg = Alive(EggX, EggY);
    atEgg.flightCounter = 51;
    SeedRandom(takeOff);
    atEgg.Tick();
    EXPECT_EQ(ProbeResult::AtEgg, atEgg.lastProbe.Load());
    EXPECT_EQ(ScurrikState::Walking, atEgg.state.Load());

    const std::uint32_t stay = SeedWhere(1, [](const std::vector<int>& v) { return (v[0] & 7) == 1; });
    Scurrik& unlucky = Alive(400, 300);
    unlucky.flightCounter = 51;
    SeedRandom(stay);
    unlucky.Tick();
    EXPECT_EQ(ScurrikState::Walking, unlucky.state.Load());
    EXPECT_EQ(51, unlucky.flightCounter.Load());
}

TEST_F(LifeCycle, LandsWhenTheFlightIsOverAndWalksThatSameTick) {
    // The draws of the move: no pause, no turn.
    const std::uint32_t straight = SeedWhere(2, [](const std::vector<int>& d) {
        return (d[0] & 0xF0) != 0 && ((d[1] & 3) == 1 || (d[1] & 3) == 2);
    });
    Scurrik& c = Alive(400, 300, ScurrikState::Flying);
    c.flightCounter = 1;
    SeedRandom(straight);
    c.Tick();
    EXPECT_EQ(ScurrikState::Walking, c.state.Load());
    EXPECT_EQ(0, c.flightCounter.Load());
    EXPECT_EQ(400, c.x.Load());
    EXPECT_EQ(295, c.y.Load()) << "a young walker's step up";

    const std::uint32_t noTurn = SeedWhere(1, [](const std::vector<int>& d) {
        return (d[0] & 3) == 1 || (d[0] & 3) == 2;
    });
    Scurrik& flier = Alive(400, 300, ScurrikState::Flying);
    flier.flightCounter = 5;
    SeedRandom(noTurn);
    flier.Tick();
    EXPECT_EQ(ScurrikState::Flying, flier.state.Load());
    EXPECT_EQ(4, flier.flightCounter.Load());
    EXPECT_EQ(290, flier.y.Load()) << "a young flier's step up";
}

struct StrikeCase {
    const char* name;
    ScurrikState found;
    std::int32_t flightCounter;
    std::uint32_t lifetime;
    bool takeOffDraw;
};

const StrikeCase strikeCases[] = {
    {"end of life", ScurrikState::Walking, 0, 100, false},
    {"landing", ScurrikState::Flying, 1, 20 * Minute, false},
    {"take-off", ScurrikState::Walking, 51, 20 * Minute, true},
};

// The growth's resize is the tick's first window call; a click served there
// lands in the middle of the tick, before its own change of state.
TEST_F(LifeCycle, AStrikeDuringTheTickSurvivesIt) {
    for (const StrikeCase& sc : strikeCases) {
        SCOPED_TRACE(sc.name);
        Scurrik& c = Alive(400, 300, sc.found);
        c.fate = Fate::Swat;
        c.flightCounter = sc.flightCounter;
        c.lifetime = sc.lifetime;
        SetFakeNow(c.birthTick + 480001);
        SeedRandom(sc.takeOffDraw ? SeedWhere(1, [](const std::vector<int>& d) { return (d[0] & 7) == 0; })
                                  : 1);
        StrikeAtNextPlacement(c);
        c.Tick();
        EXPECT_EQ(1, c.adult.Load());
        EXPECT_EQ(ScurrikState::Stricken, c.state.Load());
        EXPECT_EQ(Fate::Swat, c.fate.Load());
    }
}

TEST_F(LifeCycle, DyingAndSquashedTicksDoNothing) {
    for (ScurrikState state : {ScurrikState::Dying, ScurrikState::Squashed}) {
        Scurrik& c = Alive(400, 300, state);
        const std::uint32_t seed = RandomSeed();
        c.Tick();
        EXPECT_EQ(state, c.state.Load());
        EXPECT_EQ(0, DrawsSince(seed));
        EXPECT_EQ(0u, c.tickCount.Load());
        ExpectUntouched("not alive");
    }
}

TEST(SmellRadius, IsTheSquaredShareOfTheScreenWidthAndSaturates) {
    struct {
        std::uint32_t senseOfSmell;
        std::uint32_t expected;
    } const cases[] = {
        {0, 0},
        {5, 512u * 512u},
        {10, 1024u * 1024u},
        {639, 65433u * 65433u},     // the largest square below 2^32
        {640, 0xFFFFFFFFu},         // a radius of 65536 would wrap to 0
        {4194304, 0xFFFFFFFFu},     // SenseOfSmell * width would wrap
        {0xFFFFFFFFu, 0xFFFFFFFFu},
    };
    RECT desktop = {};
    GetWindowRect(GetDesktopWindow(), &desktop);
    ASSERT_EQ(1024, desktop.right);
    const std::uint32_t saved = settings.SenseOfSmell;
    for (const auto& sc : cases) {
        settings.SenseOfSmell = sc.senseOfSmell;
        EXPECT_EQ(sc.expected, ComputeSmellRadiusSq()) << "SenseOfSmell " << sc.senseOfSmell;
    }
    settings.SenseOfSmell = saved;
}

}  // namespace
