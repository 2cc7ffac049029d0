// The desktop model over layouts that no test display has: which monitor a
// point is on and its factor, the creatures' clamp and where a prop or a
// dialog goes back, all answered from the one published layout; the factor
// as measured through the scale seam; and readers on other threads while it
// is published again get one whole layout or the other, never a mix, also
// when a publication lands in the middle of a reader's copy.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "unit/DesktopLayouts.h"
#include "platform/DesktopModel.h"
#include "platform/DisplayScale.h"
#include "sim/ScreenBounds.h"
#include "ui/MonitorFit.h"

namespace {

using layouts::Layout;

struct Case {
    const char* label;
    DesktopLayout layout;
    POINT point;          // asked for its monitor and factor
    int monitor;          // the index that holds it or is nearest
    int factor;
    POINT step;           // a creature's corner after a step (size 25)...
    POINT from;           // ...from here
    POINT clamped;        // where the clamp puts it
    RECT window;          // a prop or dialog the change left here...
    POINT back;           // ...goes back to this corner
};

const RECT Primary = {0, 0, 1024, 768};

std::vector<Case> Cases() {
    return {
        {"one monitor", Layout({{Primary}}), {2000, 100}, 0, 1,
         {1010, 300}, {1000, 300}, {998, 300},
         {1000, 700, 1046, 746}, {978, 700}},
        {"two side by side", Layout({{Primary}, {{1024, 0, 2048, 768}, 1}}), {1500, 10}, 1, 1,
         {1010, 300}, {1003, 300}, {1010, 300},  // across the seam it stands
         {2030, 100, 2076, 146}, {2002, 100}},
        {"left of the primary", Layout({{Primary}, {{-1280, -200, 0, 824}}}), {-5, 900}, 1, 1,
         {-1287, 300}, {-1278, 300}, {-1280, 300},  // its own left edge, not 0
         {-1300, 810, -1277, 833}, {-1280, 801}},
        {"primary swapped: the second monitor is the primary",
         Layout({{Primary}, {{1024, 0, 2048, 768}, 1, 0, true}}), {1024, 800}, 1, 1,
         {1500, 760}, {1500, 740}, {1500, 742},
         {1010, 900, 1056, 946}, {1024, 722}},  // equally near both: the primary
        {"stacked", Layout({{Primary}, {{0, 768, 1024, 1536}}}), {500, 1600}, 1, 1,
         {500, 760}, {500, 750}, {500, 760},  // across the seam below it stands
         {500, 1520, 546, 1566}, {500, 1490}},
        {"mixed factors, a taskbar on the 200 % monitor",
         Layout({{Primary, 1}, {{1024, 0, 3072, 1536}, 2, 80}}), {3000, 1500}, 1, 2,
         {3060, 1520}, {3040, 1500}, {3046, 1510},  // the whole monitor, taskbar included
         {3050, 1500, 3096, 1546}, {3026, 1410}},  // into the work area
    };
}

class DesktopModel : public ::testing::Test {
protected:
    void TearDown() override { layouts::PublishTheRealDesktop(); }
};

TEST_F(DesktopModel, PointsClampsAndGoingBackByLayout) {
    ScreenBounds bounds;
    ASSERT_EQ(1, bounds.useMonitors);
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.label);
        PublishDesktop(c.layout);
        DesktopLayout read = {};
        ReadDesktop(read);
        ASSERT_TRUE(SameDesktop(c.layout, read));
        EXPECT_EQ(c.monitor, MonitorNearest(read, c.point));
        EXPECT_EQ(c.factor, DesktopFactorAt(c.point));
        std::int32_t x = c.step.x;
        std::int32_t y = c.step.y;
        bounds.Clamp(x, y, c.from.x, c.from.y, 25);
        EXPECT_EQ(c.clamped.x, x);
        EXPECT_EQ(c.clamped.y, y);
        const POINT back = WhereItGoesBack(c.window, CurrentMonitors());
        EXPECT_EQ(c.back.x, back.x);
        EXPECT_EQ(c.back.y, back.y);
    }
}

TEST_F(DesktopModel, APointOnAMonitorIsOnNoneOtherAndOffAllIsOnNone) {
    PublishDesktop(Layout({{Primary}, {{1024, 0, 2048, 600}}}));
    DesktopLayout read = {};
    ReadDesktop(read);
    EXPECT_EQ(0, MonitorHolding(read, POINT{1023, 767}));
    EXPECT_EQ(1, MonitorHolding(read, POINT{1024, 0}));
    EXPECT_EQ(-1, MonitorHolding(read, POINT{1500, 600})) << "in the gap below the smaller one";
    EXPECT_EQ(1, MonitorNamed(read, "\\\\.\\DISPLAY2"));
    EXPECT_EQ(-1, MonitorNamed(read, "\\\\.\\DISPLAY3"));
    EXPECT_EQ(2048, read.virtualScreen.right);
}

std::atomic<UINT> seamDpi{96};

UINT SeamDpi(HMONITOR) {
    return seamDpi.load();
}

// The measured factor is the one the scale seam gave at the last
// measurement, also for a point off every monitor (the nearest one's).
TEST_F(DesktopModel, AnswersTheFactorMeasuredLast) {
    SetMonitorDpiSource(SeamDpi);
    for (const UINT dpi : {192u, 96u, 288u}) {
        seamDpi = dpi;
        EXPECT_TRUE(RemeasureDesktop()) << "a new scale is a new desktop";
        EXPECT_FALSE(RemeasureDesktop()) << "and the same one again is not";
        EXPECT_EQ(PixelFactorForDpi(dpi), DesktopFactorAt(POINT{10, 10})) << dpi;
        EXPECT_EQ(PixelFactorForDpi(dpi), DesktopFactorAt(POINT{-100000, 100000})) << dpi;
    }
    SetMonitorDpiSource(nullptr);
}

// Two layouts that differ in every word of their monitors, published in
// turn while four threads read: each copy is one of the two, whole.
TEST_F(DesktopModel, ReadersWhileItIsPublishedGetOneLayoutOrTheOther) {
    const DesktopLayout a = Layout({{Primary, 1}, {{1024, 0, 2048, 768}, 2}});
    const DesktopLayout b = Layout({{{-640, -480, 0, 0}, 3, 40}, {{0, 0, 640, 480}, 1, 20}});
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::atomic<int> reads{0};
    std::vector<std::thread> readers;
    PublishDesktop(a);
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&] {
            DesktopLayout copy = {};
            while (!stop.load()) {
                ReadDesktop(copy);
                if (!SameDesktop(copy, a) && !SameDesktop(copy, b)) wrong.fetch_add(1);
                reads.fetch_add(1);
            }
        });
    }
    for (int i = 0; i < 20000 || reads.load() < 20000; ++i) PublishDesktop(i % 2 ? a : b);
    stop = true;
    for (std::thread& t : readers) t.join();
    EXPECT_EQ(0, wrong.load());
}

// The layout that the hook publishes, over every slot of the ring, in the
// middle of the first copy after it is armed. Set by the test thread, which
// is also the reader.
const DesktopLayout* landing = nullptr;
int landings = 0;

void PublishInTheMiddleOfTheCopy(DesktopReadMoment moment) {
    if (!landing || moment != DesktopReadMoment::HeadCopied) return;
    const DesktopLayout& layout = *landing;
    landing = nullptr;
    ++landings;
    for (int i = 0; i < 2 * 16; ++i) PublishDesktop(layout);
}

// A reader whose slot is written again while it copies it (its head read
// from one publication, its monitors from another) copies again and answers
// the newer layout whole.
TEST_F(DesktopModel, AReaderWhoseSlotIsRewrittenWhileItCopiesAnswersTheNewLayoutWhole) {
    const DesktopLayout a = Layout({{Primary, 1}, {{1024, 0, 2048, 768}, 2}});
    const DesktopLayout b = Layout({{{-640, -480, 0, 0}, 3, 40}, {{0, 0, 640, 480}, 1, 20}});
    PublishDesktop(a);
    landing = &b;
    landings = 0;
    SetDesktopCopyHook(PublishInTheMiddleOfTheCopy);
    DesktopLayout copy = {};
    ReadDesktop(copy);
    SetDesktopCopyHook(nullptr);
    ASSERT_EQ(1, landings) << "the publication landed inside the copy";
    EXPECT_TRUE(SameDesktop(copy, b)) << "the copy is the layout published during it, whole";
    EXPECT_EQ(-640, copy.virtualScreen.left);
    EXPECT_EQ(3, copy.monitors[0].factor);
}

// A reader that comes to its slot while the writer is filling it again
// (the writer has published Slots - 1 layouts since the reader chose it, and
// is halfway through the next: the head new, the monitors still old) does
// not take the half-written slot, though its count does not change while it
// copies: it reads again, from the slot of the latest whole layout. The
// writer is another thread, held in the middle of its fill until the reader
// is done.
struct HalfWritten {
    const DesktopLayout* layout = nullptr;
    HANDLE midWrite = nullptr;    // set by the writer, halfway through its fill
    HANDLE readerDone = nullptr;  // set by the test once the reader has answered
    std::atomic<bool> armed{false};
    std::thread writer;
} halfWritten;

void HoldTheWriterHalfway() {
    SetEvent(halfWritten.midWrite);
    WaitForSingleObject(halfWritten.readerDone, 10000);
}

void StartAWriteOverTheChosenSlot(DesktopReadMoment moment) {
    if (moment != DesktopReadMoment::SlotChosen || !halfWritten.armed.exchange(false)) return;
    halfWritten.writer = std::thread([] {
        for (int i = 0; i < 3; ++i) PublishDesktop(*halfWritten.layout);
        SetDesktopWriteHook(HoldTheWriterHalfway);
        PublishDesktop(*halfWritten.layout);
    });
    WaitForSingleObject(halfWritten.midWrite, 10000);
}

TEST_F(DesktopModel, AReaderThatFindsItsSlotHalfWrittenReadsTheLatestWholeLayout) {
    const DesktopLayout a = Layout({{Primary, 1}, {{1024, 0, 2048, 768}, 2}});
    const DesktopLayout b = Layout({{{-640, -480, 0, 0}, 3, 40}, {{0, 0, 640, 480}, 1, 20}});
    PublishDesktop(a);
    halfWritten.layout = &b;
    halfWritten.midWrite = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    halfWritten.readerDone = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    halfWritten.armed = true;
    SetDesktopCopyHook(StartAWriteOverTheChosenSlot);
    DesktopLayout copy = {};
    ReadDesktop(copy);
    SetDesktopCopyHook(nullptr);
    SetEvent(halfWritten.readerDone);
    ASSERT_TRUE(halfWritten.writer.joinable()) << "no write started over the reader's slot";
    halfWritten.writer.join();
    SetDesktopWriteHook(nullptr);
    CloseHandle(halfWritten.midWrite);
    CloseHandle(halfWritten.readerDone);
    EXPECT_TRUE(SameDesktop(copy, b)) << "the copy is the latest whole layout, not the half-written one";
    EXPECT_EQ(-640, copy.virtualScreen.left);
    EXPECT_EQ(3, copy.monitors[0].factor);
}

}  // namespace
