// Creatures of the real program, watched from outside: they hatch at the
// egg, walk in the steps of their tables, stay on the screen, are drawn,
// hide under an application window, and die and hatch again when clicked.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Driver.h"
#include "Fixture.h"

namespace {

using namespace e2e;

using Creatures = ProgramTest;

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

struct OverlapSearch {
    HWND self;
    RECT rect;
    bool overlapped;
};

BOOL CALLBACK FindOverlap(HWND window, LPARAM data) {
    auto& search = *reinterpret_cast<OverlapSearch*>(data);
    RECT r = WindowRect(window);
    RECT overlap = {};
    if (window != search.self && IsWindowVisible(window) && IntersectRect(&overlap, &r, &search.rect)) {
        search.overlapped = true;
        return FALSE;
    }
    return TRUE;
}

// No other visible window (creature, prop, tray) shares the rectangle.
bool AloneOnTheDesktop(HWND window, const RECT& rect) {
    OverlapSearch search = {window, rect, false};
    EnumWindows(FindOverlap, reinterpret_cast<LPARAM>(&search));
    return !search.overlapped;
}

TEST_F(Creatures, TheRequestedNumberHatchAtTheEggAndWalkInStepsOnTheScreen) {
    PutDword("NumberOfScurrik", 6);
    PutDword("Interval", 150);
    PutText("FeelHunger", "No");  // no steering to the bread: plain walking
    PutText("ActiveBehindWnd", "Yes");
    ASSERT_NO_FATAL_FAILURE(StartReady());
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
    ASSERT_NO_FATAL_FAILURE(StartReady());
    const HWND creature = CreatureWindow(0);
    ASSERT_TRUE(WaitFor([&] { return Visible(creature); }, 20000));
    // A click goes to the window on top at its point: the egg while the
    // creature still stands on it, the bread as it passes under it, and any
    // application window it hides under, where it stays for as long as it is
    // not hungry (the tray's own window on this desktop). So each click waits
    // for a moment when the creature itself is at the point, which comes
    // within a few steps of the hatching, long before it could reach cover.
    bool died = false;
    int clicks = 0;
    for (int attempt = 0; attempt < 15 && !died; ++attempt) {
        POINT centre = {};
        const bool shown = WaitFor(
            [&] {
                const RECT r = WindowRect(creature);
                centre = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
                return Visible(creature) && WindowFromPoint(centre) == creature;
            },
            8000);
        if (!shown) continue;
        Click(centre.x, centre.y);
        ++clicks;
        // The ending sequence runs some seconds and then hides the creature.
        died = WaitFor([&] { return !Visible(creature); }, 8000);
    }
    ASSERT_TRUE(died) << "a click on the creature ends its life (" << clicks
                      << " clicks where it was the window at the point)";
    EXPECT_TRUE(WaitFor([&] { return Visible(creature); }, 20000)) << "and it hatches again";
    EXPECT_TRUE(program.Running());
}

TEST_F(Creatures, AnApplicationWindowOverTheEggCoversTheCreatures) {
    PutDword("NumberOfScurrik", 5);
    PutDword("Interval", 100);
    PutText("FeelHunger", "No");
    ASSERT_NO_FATAL_FAILURE(StartReady());
    const RECT egg = WindowRect(EggWindow());
    const HWND cover = CreateCoverWindow(egg.left - 150, egg.top - 150, 316, 316);
    const RECT coverRect = WindowRect(cover);
    // They hatch at the egg, so under the window. Each look at a creature
    // under it checks that it lies below the window; the test goes on until
    // three creatures have been looked at there many times, and fails if
    // they never were: a check that saw nothing proves nothing.
    std::set<int> seenUnder;
    int looks = 0;
    int faults = 0;
    std::string firstFault;
    const bool observed = WaitFor(
        [&] {
            for (int i : VisibleCreatures()) {
                const HWND w = CreatureWindow(i);
                const RECT r = WindowRect(w);
                RECT overlap = {};
                if (!IntersectRect(&overlap, &r, &coverRect)) continue;
                const POINT centre = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
                const bool below = ZIndex(w) > ZIndex(cover) && !Topmost(w);
                const bool hidden = !PtInRect(&coverRect, centre) || WindowFromPoint(centre) != w;
                if (!below || !hidden) {
                    if (faults++ == 0) {
                        firstFault = "creature " + std::to_string(i) +
                                     (below ? " shows through the window" : " lies above the window");
                    }
                }
                seenUnder.insert(i);
                ++looks;
            }
            return seenUnder.size() >= 3 && looks >= 60;
        },
        30000);
    EXPECT_TRUE(observed) << "creatures seen under the window: " << seenUnder.size() << ", looks "
                          << looks;
    EXPECT_EQ(0, faults) << faults << " of " << looks << " looks; first: " << firstFault;
    DestroyWindow(cover);
}

// The herd as the screen shows it: a shown creature's rectangle holds
// pixels of its sprite, in colour, beside pixels of the desktop as it was
// before the program started, and never the key colour that makes the rest
// of the window see-through. Black does not count as drawn: it is what a
// window that paints nothing shows.
TEST_F(Creatures, AShownCreatureIsDrawnAndSeeThroughAroundItsSprite) {
    PutDword("NumberOfScurrik", 6);
    PutDword("Interval", 200);
    PutText("FeelHunger", "No");
    PutText("Adult", "Yes");
    // The desktop before the program draws anything on it.
    RECT screen = {};
    GetWindowRect(GetDesktopWindow(), &screen);
    const ScreenImage before = CaptureScreen(screen);
    ASSERT_FALSE(before.pixels.empty());
    ASSERT_NO_FATAL_FAILURE(StartReady());

    int keyShown = 0;
    int drawnPixels = 0;
    int backgroundPixels = 0;
    const bool drawn = WaitFor(
        [&] {
            for (int i : VisibleCreatures()) {
                const HWND w = CreatureWindow(i);
                const RECT r = WindowRect(w);
                // Only a creature alone on the desktop, standing still while
                // the screen is read.
                if (!AloneOnTheDesktop(w, r)) continue;
                const ScreenImage now = CaptureScreen(r);
                const RECT after = WindowRect(w);
                if (!EqualRect(&r, &after) || !Visible(w)) continue;
                int sprite = 0;
                int desktop = 0;
                for (int y = r.top; y < r.bottom; ++y) {
                    for (int x = r.left; x < r.right; ++x) {
                        const COLORREF c = now.At(x, y);
                        if (c == KeyColour) {
                            ++keyShown;
                        } else if (c == before.At(x, y)) {
                            ++desktop;
                        } else if (c != RGB(0, 0, 0) && c != RGB(255, 255, 255)) {
                            ++sprite;
                        }
                    }
                }
                // An adult sprite covers well over 40 of the 625 pixels, and
                // the desktop shows around it.
                if (sprite >= 40 && desktop >= 40) {
                    drawnPixels = sprite;
                    backgroundPixels = desktop;
                    return true;
                }
            }
            return false;
        },
        30000);
    EXPECT_TRUE(drawn) << "no shown creature showed its sprite with the desktop around it";
    EXPECT_EQ(0, keyShown) << "the key colour must never show";
    std::printf("  a creature showed %d sprite pixels and %d of the desktop\n", drawnPixels,
                backgroundPixels);
}

}  // namespace
