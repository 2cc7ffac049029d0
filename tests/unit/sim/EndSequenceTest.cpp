// The ending sequences of the three fates, their pauses, a stop request in
// the middle of each, and one whole life on a real worker thread.
//
// Timing is checked from below only: a logged placement comes after the wait
// before it has run out (the worker's window call completes only when the
// test thread serves it), so the gap between two placements is at least the
// pause between them, however loaded the machine.
#include <atomic>
#include <cstdint>
#include <thread>

#include "SimWorld.h"

namespace {

// GetTickCount counts whole milliseconds: a gap may read one short.
constexpr DWORD Slack = 2;

constexpr int FastYoung[8][2] = {{0, -10}, {7, -7}, {10, 0}, {7, 7},
                                 {0, 10},  {-7, 7}, {-10, 0}, {-7, -7}};

class EndSequence : public SimWorld {};

TEST(SprayPauses, GrowByAFifthFromAQuarterOfTheInterval) {
    struct {
        std::uint32_t interval;
        std::uint32_t pauses[16];
    } const cases[] = {
        {400, {100, 120, 144, 172, 206, 247, 296, 355, 426, 511, 613, 735, 882, 1058, 1269, 1522}},
        {0xFFFFFFFFu, {100, 120, 144, 172, 206, 247, 296, 355, 426, 511, 613, 735, 882, 1058, 1269, 1522}},
        {80, {20, 24, 28, 33, 39, 46, 55, 66, 79, 94, 112, 134, 160, 192, 230, 276}},
        {20, {5, 6, 7, 8, 9, 10, 12, 14, 16, 19, 22, 26, 31, 37, 44, 52}},
        {19, {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4}},
        {4, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {3, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& sc : cases) {
        std::uint32_t pause = FirstSprayPause(sc.interval);
        for (int step = 0; step < 16; ++step) {
            EXPECT_EQ(sc.pauses[step], pause) << "Interval " << sc.interval << ", step " << step;
            pause = NextSprayPause(pause);
        }
    }
    EXPECT_EQ(0xFFFFFFFFu, NextSprayPause(0xF0000000u)) << "saturates";
}

TEST_F(EndSequence, SprayRunsOffSlowingDownThenDiesOnItsBack) {
    settings.Interval = 80;
    const std::uint32_t pauses[16] = {20, 24, 28, 33, 39, 46, 55, 66, 79, 94, 112, 134, 160, 192, 230, 276};
    Scurrik& c = Creature(0, 500, 400, false, ScurrikState::Stricken, 0);
    c.fate = Fate::Spray;
    c.tickCount = 10;
    c.Tick();

    const std::vector<PositionChange>& log = creatures[0]->changes;
    ASSERT_EQ(16u + 10u + 1u, log.size());
    int x = 500;
    int y = 400;
    for (std::size_t k = 0; k < 16; ++k) {
        SCOPED_TRACE("step " + std::to_string(k));
        EXPECT_EQ(ScurrikState::Stricken, log[k].state);
        const int heading = log[k].direction;
        x += FastYoung[heading][0];
        y += FastYoung[heading][1];
        EXPECT_EQ(x, log[k].request.x) << "a fast step";
        EXPECT_EQ(y, log[k].request.y);
        EXPECT_GE(log[k + 1].time - log[k].time + Slack, pauses[k]);
    }
    for (std::size_t j = 0; j < 10; ++j) {
        SCOPED_TRACE("frame " + std::to_string(j));
        const PositionChange& frame = log[16 + j];
        EXPECT_EQ(ScurrikState::Dying, frame.state);
        EXPECT_EQ(static_cast<std::int32_t>(j), frame.frame);
        EXPECT_EQ(x, frame.request.x) << "dies where the run ended";
        EXPECT_EQ(y, frame.request.y);
        EXPECT_GE(log[16 + j + 1].time - frame.time + Slack, 150u);
    }
    EXPECT_NE(0u, log[26].request.flags & SWP_HIDEWINDOW);
    EXPECT_EQ(26u, c.tickCount.Load());
    EXPECT_EQ(10, c.frame.Load());
    EXPECT_EQ(ScurrikState::Unborn, c.state.Load());
    EXPECT_FALSE(creatures[0]->Visible());
}

TEST_F(EndSequence, NaturalDeathIsTheDyingAnimationWhereItStands) {
    Scurrik& c = Creature(0, 500, 400, false, ScurrikState::Stricken, 3);
    c.fate = Fate::Natural;
    const std::uint32_t seed = RandomSeed();
    c.Tick();
    EXPECT_EQ(0, DrawsSince(seed));

    const std::vector<PositionChange>& log = creatures[0]->changes;
    ASSERT_EQ(11u, log.size());
    for (std::size_t j = 0; j < 10; ++j) {
        SCOPED_TRACE("frame " + std::to_string(j));
        EXPECT_EQ(ScurrikState::Dying, log[j].state);
        EXPECT_EQ(static_cast<std::int32_t>(j), log[j].frame);
        EXPECT_EQ(500, log[j].request.x);
        EXPECT_EQ(400, log[j].request.y);
        EXPECT_GE(log[j + 1].time - log[j].time + Slack, 150u);
    }
    EXPECT_NE(0u, log[10].request.flags & SWP_HIDEWINDOW);
    EXPECT_EQ(ScurrikState::Unborn, c.state.Load());
    EXPECT_FALSE(creatures[0]->Visible());
}

TEST_F(EndSequence, SwatSquashesTurnsAndVanishesAfterTwoSeconds) {
    struct {
        std::int32_t from;
        int draw;
        std::int32_t to;
    } const cases[] = {{7, 200, 0}, {0, 201, 7}};  // even: clockwise; odd: counter-clockwise
    for (const auto& sc : cases) {
        SCOPED_TRACE("from " + std::to_string(sc.from));
        Scurrik& c = Creature(0, 500, 400, false, ScurrikState::Stricken, sc.from);
        c.fate = Fate::Swat;
        const std::uint32_t seed = SeedGiving(sc.draw);
        SeedRandom(seed);
        const DWORD start = GetTickCount();
        c.Tick();
        EXPECT_EQ(1, DrawsSince(seed));

        // Two window calls: the squashed picture where it was struck (not
        // moved), and two seconds later the hiding.
        const std::vector<PositionChange>& log = creatures[0]->changes;
        ASSERT_EQ(2u, log.size());
        EXPECT_NE(0u, log[0].request.flags & SWP_NOMOVE) << "shown squashed where it was struck";
        EXPECT_EQ(ScurrikState::Squashed, log[0].state);
        EXPECT_EQ(sc.to, log[0].direction);
        EXPECT_NE(0u, log[1].request.flags & SWP_HIDEWINDOW);
        EXPECT_EQ(ScurrikState::Squashed, log[1].state);
        EXPECT_GE(log[1].time - start + Slack, 2000u);
        EXPECT_EQ(ScurrikState::Unborn, c.state.Load());
        EXPECT_FALSE(creatures[0]->Visible());
    }
}

struct StopCase {
    const char* name;
    Fate fate;
    bool (*reached)(const Scurrik& c, const TestWindow& w);  // when to ask for the stop
    ScurrikState leftIn;
};

const StopCase stopCases[] = {
    {"during the spray run", Fate::Spray,
     [](const Scurrik&, const TestWindow& w) { return w.changes.size() >= 3; }, ScurrikState::Stricken},
    {"during the dying animation", Fate::Natural,
     [](const Scurrik&, const TestWindow& w) { return w.changes.size() >= 3; }, ScurrikState::Dying},
    {"during the squashed pause", Fate::Swat,
     [](const Scurrik& c, const TestWindow&) { return c.state == ScurrikState::Squashed; },
     ScurrikState::Squashed},
};

TEST_F(EndSequence, AStopEndsEachSequenceAtItsCurrentWait) {
    settings.Interval = 100;
    for (const StopCase& sc : stopCases) {
        SCOPED_TRACE(sc.name);
        Scurrik& c = Creature(0, 500, 400, false, ScurrikState::Stricken, 0);
        c.fate = sc.fate;
        c.Start();
        const HANDLE worker = c.thread;
        ASSERT_TRUE(PumpUntil([&] { return sc.reached(c, *creatures[0]); }));

        SetEvent(c.stopEvent);
        ASSERT_TRUE(PumpUntilSignalled(worker));
        EXPECT_EQ(sc.leftIn, c.state.Load());
        EXPECT_TRUE(creatures[0]->Visible()) << "left shown where it was";
        EXPECT_LT(creatures[0]->changes.size(), 16u);
        EXPECT_LT(c.frame.Load(), 10);
        if (sc.fate == Fate::Swat) {
            ASSERT_FALSE(creatures[0]->changes.empty());
            EXPECT_EQ(ScurrikState::Squashed, creatures[0]->changes.back().state) << "shown squashed";
        }

        c.Stop();  // its worker has ended: the test thread may stop it
        EXPECT_EQ(nullptr, c.thread.Load());
        EXPECT_EQ(ScurrikState::Unborn, c.state.Load());
        EXPECT_FALSE(creatures[0]->Visible());
        CloseHandle(worker);
    }
}

// Hatches at the egg, walks, is struck, plays its ending, hatches again, and
// is stopped from a stopper thread while the test thread serves its window.
TEST_F(EndSequence, ALifeOnItsOwnWorker) {
    settings.Interval = 20;
    Scurrik& c = ScurrikTable[0];
    c.Start();
    const HANDLE worker = c.thread;

    ASSERT_TRUE(PumpUntil([&] { return c.state == ScurrikState::Walking; }));
    EXPECT_TRUE(PumpUntil([&] { return creatures[0]->changes.size() >= 4; })) << "it walks";
    EXPECT_TRUE(creatures[0]->Visible());

    // Struck, as a click does. Its ending hides the window before the state
    // turns Unborn, and the next hatching shows it again.
    const std::size_t struck = creatures[0]->changes.size();
    c.state.Exchange(ScurrikState::Stricken);
    const auto hiddenAfter = [&](std::size_t from) {
        for (std::size_t k = from; k < creatures[0]->changes.size(); ++k) {
            if (creatures[0]->changes[k].request.flags & SWP_HIDEWINDOW) return k;
        }
        return std::size_t{0};
    };
    ASSERT_TRUE(PumpUntil([&] { return hiddenAfter(struck) != 0; })) << "its ending played";
    const PositionChange vanish = creatures[0]->changes[hiddenAfter(struck)];
    EXPECT_TRUE(vanish.state == ScurrikState::Dying || vanish.state == ScurrikState::Squashed);
    EXPECT_TRUE(PumpUntil([&] { return c.state == ScurrikState::Walking && creatures[0]->Visible(); }))
        << "hatched again";

    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
        c.Stop();
        stopped = true;
    });
    EXPECT_TRUE(PumpUntil([&] { return stopped.load(); }));
    stopper.join();
    EXPECT_EQ(ScurrikState::Unborn, c.state.Load());
    EXPECT_FALSE(creatures[0]->Visible());
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(worker, 0));
    CloseHandle(worker);
}

}  // namespace
