// A creature that walks from one monitor onto another of a different scale
// takes the size and the step of the new one about its centre, and back.
// Two real monitors (Xorg's dummy driver); their scales come through the
// seam of platform/DisplayScale.h, since Wine gives every monitor the one
// scale of the prefix: here the primary is at 100 % and the other at 200 %.
#include <string>
#include <vector>

#include "SimWorld.h"
#include "platform/DisplayScale.h"
#include "platform/DesktopModel.h"

namespace {

UINT PrimaryAt100OtherAt200(HMONITOR monitor) {
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoA(monitor, &info)) return 96;
    return (info.dwFlags & MONITORINFOF_PRIMARY) ? 96 : 192;
}

BOOL CALLBACK CollectMonitor(HMONITOR, HDC, LPRECT rect, LPARAM list) {
    reinterpret_cast<std::vector<RECT>*>(list)->push_back(*rect);
    return TRUE;
}

class Crossing : public SimWorld {
protected:
    void SetUp() override {
        SimWorld::SetUp();
        SetMonitorDpiSource(PrimaryAt100OtherAt200);
        RemeasureDesktop();
    }
    void TearDown() override {
        SetMonitorDpiSource(nullptr);
        RemeasureDesktop();
        SimWorld::TearDown();
    }
};

TEST_F(Crossing, ACreatureTakesTheSizeAndStepOfEachMonitorAboutItsCentre) {
    std::vector<RECT> monitors;
    EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&monitors));
    ASSERT_EQ(2u, monitors.size()) << "the session gives two monitors";
    const RECT other = monitors[0].left == 0 && monitors[0].top == 0 ? monitors[1] : monitors[0];
    const bool otherOnTheRight = other.left > 0;
    const int towards = otherOnTheRight ? 2 : 6;  // heading right or left
    const int away = otherOnTheRight ? 6 : 2;
    const int sign = otherOnTheRight ? 1 : -1;

    settings.Draw = 0;
    // An adult on the primary, 60 pixels from the edge the other lies beyond.
    const int startX = otherOnTheRight ? 640 - 60 - 25 : 60;
    Scurrik& c = Creature(0, startX, 200, true, ScurrikState::Walking, towards);
    c.PlaceWindow();
    ASSERT_EQ(1, c.scale.Load()) << "on the primary at 100 %";

    // Walks until it has crossed: its centre on the other monitor.
    int steps = 0;
    while (c.scale.Load() == 1 && steps < 40) {
        const std::int32_t before = c.x;
        c.Step();
        EXPECT_EQ(before + sign * 7, c.x.Load()) << "a step of 100 %";
        const POINT centre = {c.x + 12, c.y + 12};
        c.PlaceWindow();
        ++steps;
        if (c.scale.Load() == 2) {
            EXPECT_TRUE(PtInRect(&other, centre)) << "it changes where its centre crosses";
            const RECT r = creatures[0]->Rect();
            EXPECT_EQ(50, r.right - r.left);
            EXPECT_EQ(50, r.bottom - r.top);
            EXPECT_EQ(centre.x, r.left + 25) << "the centre stays";
            EXPECT_EQ(centre.y, r.top + 25);
        }
    }
    ASSERT_EQ(2, c.scale.Load()) << "crossed within " << steps << " steps";
    EXPECT_EQ(50, c.size.Load());
    const std::int32_t there = c.x;
    c.Step();
    EXPECT_EQ(there + sign * 14, c.x.Load()) << "a step of 200 %";
    c.PlaceWindow();

    // And back: the size and the step of 100 % again.
    c.direction = away;
    steps = 0;
    while (c.scale.Load() == 2 && steps < 40) {
        c.Step();
        const POINT centre = {c.x + 25, c.y + 25};
        c.PlaceWindow();
        ++steps;
        if (c.scale.Load() == 1) {
            EXPECT_FALSE(PtInRect(&other, centre));
            const RECT r = creatures[0]->Rect();
            EXPECT_EQ(25, r.right - r.left);
            EXPECT_EQ(centre.x, r.left + 12) << "the centre stays";
        }
    }
    ASSERT_EQ(1, c.scale.Load()) << "back within " << steps << " steps";
    EXPECT_EQ(25, c.size.Load());
    const std::int32_t back = c.x;
    c.Step();
    EXPECT_EQ(back - sign * 7, c.x.Load());
}

// A creature that hatches at an egg on the other monitor is born at its size.
TEST_F(Crossing, ACreatureHatchesAtTheSizeOfTheMonitorUnderTheEgg) {
    std::vector<RECT> monitors;
    EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&monitors));
    ASSERT_EQ(2u, monitors.size());
    const RECT other = monitors[0].left == 0 && monitors[0].top == 0 ? monitors[1] : monitors[0];
    for (const POINT at : {POINT{300, 200}, POINT{other.left + 300, 200}}) {
        SCOPED_TRACE("egg at " + std::to_string(at.x));
        const bool onOther = PtInRect(&other, at) != FALSE;
        EggPos.x = at.x;
        EggPos.y = at.y;
        Scurrik& c = ScurrikTable[0];
        ResetRecord(c);
        c.Hatch();
        EXPECT_EQ(onOther ? 2 : 1, c.scale.Load());
        EXPECT_EQ(onOther ? 32 : 16, c.size.Load());
        const RECT r = creatures[0]->Rect();
        EXPECT_EQ(onOther ? 32 : 16, r.right - r.left);
    }
}

}  // namespace
