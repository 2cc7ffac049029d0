// Steps, turns, steering to the bread, the pause of Move and keeping to
// cover, on the test thread with a seeded generator.
#include <cstdint>

#include "SimWorld.h"

namespace {

struct Offset {
    int dx;
    int dy;
};

constexpr Offset WalkAdult[8] = {{0, -7}, {5, -5}, {7, 0}, {5, 5}, {0, 7}, {-5, 5}, {-7, 0}, {-5, -5}};
constexpr Offset FastAdult[8] = {{0, -14}, {10, -10}, {14, 0}, {10, 10},
                                 {0, 14},  {-10, 10}, {-14, 0}, {-10, -10}};
constexpr Offset WalkYoung[8] = {{0, -5}, {4, -4}, {5, 0}, {4, 4}, {0, 5}, {-4, 4}, {-5, 0}, {-4, -4}};
constexpr Offset FastYoung[8] = {{0, -10}, {7, -7}, {10, 0}, {7, 7}, {0, 10}, {-7, 7}, {-10, 0}, {-7, -7}};

class Movement : public SimWorld {};

struct StepColumn {
    const char* name;
    ScurrikState state;
    std::int32_t adult;
    std::int32_t size;
    const Offset* steps;
};

const StepColumn stepColumns[] = {
    {"adult walking", ScurrikState::Walking, 1, 25, WalkAdult},
    {"adult flying", ScurrikState::Flying, 1, 25, FastAdult},
    {"adult stricken, in its spray run", ScurrikState::Stricken, 1, 25, FastAdult},
    {"young walking", ScurrikState::Walking, 0, 16, WalkYoung},
    {"young flying", ScurrikState::Flying, 0, 16, FastYoung},
    {"young stricken, in its spray run", ScurrikState::Stricken, 0, 16, FastYoung},
    {"the adult flag decides, not the size", ScurrikState::Walking, 1, 16, WalkAdult},
    {"a young flag at size 25 steps young", ScurrikState::Flying, 0, 25, FastYoung},
};

TEST_F(Movement, StepsByStateAndAge) {
    for (const StepColumn& column : stepColumns) {
        for (int heading = 0; heading < 8; ++heading) {
            SCOPED_TRACE(std::string(column.name) + ", heading " + std::to_string(heading));
            Scurrik& c = ScurrikTable[0];
            c.x = 500;
            c.y = 400;
            c.state.Exchange(column.state);
            c.adult = column.adult;
            c.size = column.size;
            c.direction = heading;
            c.Step();
            EXPECT_EQ(500 + column.steps[heading].dx, c.x.Load());
            EXPECT_EQ(400 + column.steps[heading].dy, c.y.Load());
            EXPECT_EQ(heading, c.direction.Load());
        }
    }
    EXPECT_TRUE(creatures[0]->changes.empty()) << "a step alone does not move the window";
}

TEST_F(Movement, StepsAreKeptOnTheScreen) {
    Scurrik& c = Creature(0, 2, 744, true, ScurrikState::Walking, 5);
    c.Step();  // (-5, +5) from (2, 744): off the left and the bottom edge
    EXPECT_EQ(0, c.x.Load());
    EXPECT_EQ(768 - 25 - 1, c.y.Load());
}

TEST_F(Movement, TurnsWrapAroundAndStep) {
    struct {
        std::int32_t from;
        int draw;  // its lowest two bits decide
        std::int32_t to;
    } const cases[] = {
        {7, 100, 0},  // 0: clockwise, 7 wraps to 0
        {0, 103, 7},  // 3: counter-clockwise, 0 wraps to 7
        {3, 100, 4}, {3, 103, 2}, {3, 101, 3}, {3, 102, 3},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE("from " + std::to_string(tc.from) + ", draw " + std::to_string(tc.draw));
        Scurrik& c = Creature(0, 500, 400, false, ScurrikState::Walking, tc.from);
        const std::uint32_t seed = SeedGiving(tc.draw);
        SeedRandom(seed);
        c.Turn();
        EXPECT_EQ(1, DrawsSince(seed));
        EXPECT_EQ(tc.to, c.direction.Load());
        EXPECT_EQ(500 + WalkYoung[tc.to].dx, c.x.Load());
        EXPECT_EQ(400 + WalkYoung[tc.to].dy, c.y.Load());
    }
}

struct SteerCase {
    const char* name;
    int dx;  // bread corner minus creature corner
    int dy;
    std::uint32_t smellRadiusSq;
    int draw;  // the next number drawn, or -1 when none may be
    std::int32_t heading;
};

const SteerCase steerCases[] = {
    {"corners coincide: up, with no draw", 0, 0, 262144, -1, 0},
    {"straight down", 0, 5, 262144, 0, 4},
    {"straight up, with a draw", 0, -9, 262144, 0, 0},
    {"straight left", -5, 0, 262144, 0, 6},
    {"straight right", 9, 0, 262144, 0, 2},
    {"exactly at the smell radius: wanders", 3, 4, 25, 101, 0},
    {"one inside the smell radius: steers", 3, 4, 26, 101, 3},
    {"steep: the last diagonal draw", 3, 4, 26, 24574, 3},
    {"steep: the first straight draw", 3, 4, 26, 24575, 4},
    {"flat: the last diagonal draw", -6, -3, 262144, 16382, 7},
    {"flat: the first straight draw", -6, -3, 262144, 16383, 6},
    {"flat, down-left", -6, 3, 262144, 0, 5},
    {"flat, down-right", 6, 3, 262144, 0, 3},
    {"flat, up-right", 6, -3, 262144, 0, 1},
    {"steep, down-left", -3, 6, 262144, 0, 5},
    {"steep, up-left", -3, -6, 262144, 0, 7},
    {"steep, up-right", 3, -6, 262144, 0, 1},
    {"even: diagonal below the top draw", 5, -5, 262144, 32766, 1},
    {"even: straight at the top draw", 5, -5, 262144, 32767, 0},
    // 2 * 46341^2 wraps to 9266 in 32 bits; far away is far away.
    {"far across a huge desktop: no wrap into range", 46341, 46341, 262144, 101, 0},
    // The radius square is unsigned: above 2^31 it still holds a distance.
    {"a smell radius beyond 46340 pixels", 46341, 0, 0xFFFFFFFFu, 0, 2},
};

TEST_F(Movement, SteersToTheBreadCorner) {
    for (const SteerCase& sc : steerCases) {
        SCOPED_TRACE(sc.name);
        Scurrik& c = Creature(0, 500, 400, false, ScurrikState::Walking, 0);
        BreadPos.x = 500 + sc.dx;
        BreadPos.y = 400 + sc.dy;
        SmellRadiusSq = sc.smellRadiusSq;
        const std::uint32_t seed = SeedGiving(sc.draw < 0 ? 101 : sc.draw);
        SeedRandom(seed);
        c.SteerToBread();
        EXPECT_EQ(sc.draw < 0 ? 0 : 1, DrawsSince(seed));
        EXPECT_EQ(sc.heading, c.direction.Load());
        EXPECT_EQ(500 + WalkYoung[sc.heading].dx, c.x.Load());
        EXPECT_EQ(400 + WalkYoung[sc.heading].dy, c.y.Load());
    }
}

// A draw with r AND 0xF0 = 0 and r mod 4 = 2 sets a pause of 6.
TEST_F(Movement, APauseOfSixHoldsForSixMovesAndStepsOnTheSeventh) {
    const std::uint32_t seed = SeedWhere(1, [](const std::vector<int>& d) {
        return (d[0] & 0xF0) == 0 && d[0] % 4 == 2;
    });
    Scurrik& c = Creature(0, 500, 400, false, ScurrikState::Walking, 2);
    SeedRandom(seed);
    for (int call = 1; call <= 6; ++call) {
        SCOPED_TRACE("call " + std::to_string(call));
        const std::uint32_t before = RandomSeed();
        c.Move();
        EXPECT_EQ(call == 1 ? 1 : 0, DrawsSince(before));
        EXPECT_EQ(7 - call, c.pauseTicks.Load());
        EXPECT_EQ(500, c.x.Load());
        EXPECT_EQ(400, c.y.Load());
        EXPECT_EQ(static_cast<std::size_t>(call), creatures[0]->changes.size())
            << "the window is placed on every call";
    }
    const std::uint32_t before = RandomSeed();
    c.Move();
    EXPECT_EQ(1, DrawsSince(before)) << "the turn";
    EXPECT_EQ(0, c.pauseTicks.Load());
    EXPECT_TRUE(c.x != 500 || c.y != 400);
    const RECT r = creatures[0]->Rect();
    EXPECT_EQ(c.x.Load(), r.left);
    EXPECT_EQ(c.y.Load(), r.top);
}

TEST_F(Movement, APauseHoldsAFlierAndSurvivesHunger) {
    Scurrik& flier = Creature(0, 500, 400, false, ScurrikState::Flying, 2);
    flier.pauseTicks = 3;
    std::uint32_t seed = RandomSeed();
    flier.Move();
    EXPECT_EQ(0, DrawsSince(seed));
    EXPECT_EQ(3, flier.pauseTicks.Load()) << "no countdown in flight";
    EXPECT_EQ(500, flier.x.Load());
    EXPECT_EQ(1u, creatures[0]->changes.size());

    Scurrik& hungry = Creature(0, 500, 400, false, ScurrikState::Walking, 2);
    hungry.pauseTicks = 3;
    hungry.hungry = 1;
    BreadPos.x = 600;
    BreadPos.y = 400;
    SmellRadiusSq = 262144;
    seed = RandomSeed();
    hungry.Move();
    EXPECT_EQ(1, DrawsSince(seed));
    EXPECT_EQ(3, hungry.pauseTicks.Load());
    EXPECT_EQ(505, hungry.x.Load()) << "steered right to the bread";
}

bool NoPauseNoTurn(const std::vector<int>& d) {
    return (d[0] & 0xF0) != 0 && ((d[1] & 3) == 1 || (d[1] & 3) == 2);
}
bool NoPauseClockwise(const std::vector<int>& d) {
    return (d[0] & 0xF0) != 0 && (d[1] & 3) == 0;
}
bool FlierNoTurn(const std::vector<int>& d) {
    return (d[0] & 3) == 1 || (d[0] & 3) == 2;
}

struct CoverCase {
    const char* name;
    std::uint32_t activeBehindWnd;
    ScurrikState state;
    std::int32_t hungry;
    ProbeResult lastProbe;
    std::int32_t x;
    std::int32_t heading;
    bool (*draws)(const std::vector<int>&);
    std::int32_t expectedX;
    std::int32_t expectedHeading;
    bool breadBeside = false;  // the bread lies just right of the cover
};

// The application window covers x 300 to 599; the young creature's centre
// point is x + 7, its head and tail heading right x + 12 and x + 4.
const CoverCase coverCases[] = {
    {"a step out of cover is taken back", 1, ScurrikState::Walking, 0, ProbeResult::Covered, 588, 2,
     NoPauseNoTurn, 588, 2},
    {"a step that stays covered stands", 1, ScurrikState::Walking, 0, ProbeResult::Covered, 588, 6,
     NoPauseNoTurn, 583, 6},
    {"taken back, the turn is kept", 1, ScurrikState::Walking, 0, ProbeResult::Covered, 588, 1,
     NoPauseClockwise, 588, 2},
    {"a flier keeps to cover too", 1, ScurrikState::Flying, 0, ProbeResult::Covered, 588, 2, FlierNoTurn,
     588, 2},
    {"head and tail: one point out is out", 0, ScurrikState::Walking, 0, ProbeResult::Covered, 584, 2,
     NoPauseNoTurn, 584, 2},
    {"hungry: leaves cover", 1, ScurrikState::Walking, 1, ProbeResult::Covered, 588, 2, FlierNoTurn, 593,
     2},
    {"not under cover at the last probe: no check", 1, ScurrikState::Walking, 0, ProbeResult::Open, 588,
     2, NoPauseNoTurn, 593, 2},
    {"a step out onto the bread is taken back too", 1, ScurrikState::Walking, 0, ProbeResult::Covered, 588,
     2, NoPauseNoTurn, 588, 2, true},
};

TEST_F(Movement, KeepsToCoverUnlessHungry) {
    auto app = MakeApp(300, 200, 300, 300);
    BreadPos.x = 700;  // straight right, within smell
    BreadPos.y = 300;
    SmellRadiusSq = 262144;
    for (const CoverCase& cc : coverCases) {
        SCOPED_TRACE(cc.name);
        settings.ActiveBehindWnd = cc.activeBehindWnd;
        Scurrik& c = Creature(0, cc.x, 300, false, cc.state, cc.heading);
        if (cc.breadBeside) {
            bread->Place(600, 290, 23, 23, HWND_TOP);
        } else {
            bread->Place(BreadX, BreadY, 23, 23, HWND_BOTTOM);
        }
        c.hungry = cc.hungry;
        c.lastProbe = cc.lastProbe;
        SeedRandom(SeedWhere(2, cc.draws));
        c.Move();
        EXPECT_EQ(cc.expectedX, c.x.Load());
        EXPECT_EQ(cc.expectedHeading, c.direction.Load());
        EXPECT_EQ(cc.lastProbe, c.lastProbe.Load()) << "the second probe is not kept";
        EXPECT_EQ(cc.expectedX, creatures[0]->Rect().left);
    }
}

TEST_F(Movement, WanderNeitherPausesNorKeepsToCover) {
    auto app = MakeApp(300, 200, 300, 300);
    Scurrik& c = Creature(0, 588, 300, false, ScurrikState::Stricken, 2);
    c.pauseTicks = 5;
    c.lastProbe = ProbeResult::Covered;
    const std::uint32_t seed = SeedWhere(1, FlierNoTurn);
    SeedRandom(seed);
    c.Wander();
    EXPECT_EQ(1, DrawsSince(seed));
    EXPECT_EQ(598, c.x.Load()) << "a fast step out from under the window";
    EXPECT_EQ(5, c.pauseTicks.Load());
    EXPECT_EQ(598, creatures[0]->Rect().left);
}

TEST_F(Movement, WindowAheadIsJustOutsideTheBoxOnTheRightAndBottom) {
    TestWindow marker(TestWindow::Kind::App, 0, 0, 1, 1);
    for (int grown = 0; grown <= 1; ++grown) {
        const int s = grown ? 25 : 16;
        const int h = s / 2;
        const POINT ahead[8] = {{h, 0}, {s, 0}, {s, h}, {s, s}, {h, s}, {0, s}, {0, h}, {0, 0}};
        for (int heading = 0; heading < 8; ++heading) {
            SCOPED_TRACE("size " + std::to_string(s) + ", heading " + std::to_string(heading));
            Scurrik& c = Creature(0, 500, 400, grown != 0, ScurrikState::Walking, heading);
            marker.Place(500 + ahead[heading].x, 400 + ahead[heading].y, 1, 1);
            EXPECT_EQ(marker.handle(), c.WindowAhead());
        }
    }
}

}  // namespace
