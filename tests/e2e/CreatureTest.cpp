// Creatures of the real program, watched from outside: they hatch at the
// egg, walk in the steps of their tables, stay on the screen, hide under an
// application window, and die and hatch again when clicked.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <vector>

#include "Driver.h"

namespace {

using namespace e2e;

class Creatures : public ::testing::Test {
protected:
    void SetUp() override {
        KillAllCopies();
        ClearSettings();
    }
    void TearDown() override {
        program.Kill();
        KillAllCopies();
        ClearSettings();
    }
    void StartReady() {
        ASSERT_TRUE(program.Start());
        ASSERT_TRUE(program.WaitReady());
    }
    Program program;
};

// One step of any heading, walking or fast, young or adult.
bool IsStep(int dx, int dy) {
    static const int steps[][2] = {
        {0, -7}, {5, -5}, {7, 0}, {5, 5}, {0, 7}, {-5, 5}, {-7, 0}, {-5, -5},
        {0, -14}, {10, -10}, {14, 0}, {10, 10}, {0, 14}, {-10, 10}, {-14, 0}, {-10, -10},
        {0, -5}, {4, -4}, {5, 0}, {4, 4}, {0, 5}, {-4, 4}, {-5, 0}, {-4, -4},
        {0, -10}, {7, -7}, {10, 0}, {7, 7}, {0, 10}, {-7, 7}, {-10, 0}, {-7, -7},
    };
    for (const auto& s : steps) {
        if (s[0] == dx && s[1] == dy) return true;
    }
    return false;
}

TEST_F(Creatures, TheRequestedNumberHatchAtTheEggAndWalkInStepsOnTheScreen) {
    PutDword("NumberOfScurrik", 6);
    PutDword("Interval", 150);
    PutText("FeelHunger", "No");  // no steering to the bread: plain walking
    PutText("ActiveBehindWnd", "Yes");
    StartReady();
    const RECT egg = WindowRect(EggWindow());
    RECT screen = {};
    GetWindowRect(GetDesktopWindow(), &screen);

    std::map<int, RECT> last;
    std::map<int, bool> hatchedAtEgg;
    int moves = 0;
    int stepMoves = 0;
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 20000 && (hatchedAtEgg.size() < 6 || moves < 200)) {
        for (int i = 0; i < 20; ++i) {
            const HWND w = CreatureWindow(i);
            if (!Visible(w)) continue;
            const RECT r = WindowRect(w);
            ASSERT_LT(i, 6) << "only the first NumberOfScurrik creatures run";
            EXPECT_GE(r.left, screen.left);
            EXPECT_GE(r.top, screen.top);
            EXPECT_LE(r.right, screen.right);
            EXPECT_LE(r.bottom, screen.bottom);
            auto seen = last.find(i);
            if (seen == last.end()) {
                // First sight: at the egg, or a step or two away from it.
                hatchedAtEgg[i] = std::abs(r.left - egg.left) <= 28 && std::abs(r.top - egg.top) <= 28;
            } else if (r.left != seen->second.left || r.top != seen->second.top) {
                ++moves;
                if (IsStep(r.left - seen->second.left, r.top - seen->second.top)) ++stepMoves;
            }
            last[i] = r;
        }
        Pause(10);
    }
    EXPECT_EQ(6u, hatchedAtEgg.size()) << "every requested creature hatched";
    for (const auto& h : hatchedAtEgg) EXPECT_TRUE(h.second) << "creature " << h.first;
    EXPECT_GT(moves, 50);
    // Nearly every observed move is one step of the tables; a move at a
    // screen edge is clamped, and a slow poll may see two steps at once.
    EXPECT_GE(stepMoves * 10, moves * 8) << stepMoves << " of " << moves;
}

TEST_F(Creatures, AClickEndsALifeAndTheCreatureHatchesAgain) {
    PutDword("NumberOfScurrik", 1);
    PutDword("Interval", 120);
    PutText("Adult", "Yes");  // a bigger target
    PutText("FeelHunger", "No");
    StartReady();
    const HWND creature = CreatureWindow(0);
    ASSERT_TRUE(WaitFor([&] { return Visible(creature); }, 20000));
    bool died = false;
    for (int attempt = 0; attempt < 15 && !died; ++attempt) {
        const RECT r = WindowRect(creature);
        Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        // The ending sequence runs some seconds and then hides the creature.
        died = WaitFor([&] { return !Visible(creature); }, 8000);
    }
    ASSERT_TRUE(died) << "a click on the creature ends its life";
    EXPECT_TRUE(WaitFor([&] { return Visible(creature); }, 20000)) << "and it hatches again";
    EXPECT_TRUE(program.Running());
}

TEST_F(Creatures, AnApplicationWindowOverTheEggCoversTheCreatures) {
    PutDword("NumberOfScurrik", 5);
    PutDword("Interval", 100);
    PutText("FeelHunger", "No");
    StartReady();
    const RECT egg = WindowRect(EggWindow());
    const HWND cover = CreateCoverWindow(egg.left - 150, egg.top - 150, 316, 316);
    ASSERT_TRUE(WaitFor([] { return VisibleCreatures().size() >= 3; }, 30000));
    Pause(1500);
    for (int i : VisibleCreatures()) {
        const HWND w = CreatureWindow(i);
        const RECT r = WindowRect(w);
        RECT overlap = {};
        const RECT coverRect = WindowRect(cover);
        if (!IntersectRect(&overlap, &r, &coverRect)) continue;
        EXPECT_GT(ZIndex(w), ZIndex(cover)) << "creature " << i << " lies under the window";
        EXPECT_FALSE(Topmost(w));
        const POINT centre = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        if (PtInRect(&coverRect, centre)) {
            EXPECT_NE(w, WindowFromPoint(centre)) << "the creature is not seen through the window";
        }
    }
    DestroyWindow(cover);
}

}  // namespace
