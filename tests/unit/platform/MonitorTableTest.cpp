// The table of the monitors' factors: it answers from what it read at its
// last refresh, for points on a monitor and, through the system, off all of
// them; and readers on other threads while it is rewritten get one factor
// or the other, never a torn one.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/DisplayScale.h"
#include "platform/MonitorTable.h"

namespace {

std::atomic<UINT> tableDpi{96};

UINT TableDpi(HMONITOR) {
    return tableDpi.load();
}

class MonitorTable : public ::testing::Test {
protected:
    void SetUp() override { SetMonitorDpiSource(TableDpi); }
    void TearDown() override {
        SetMonitorDpiSource(nullptr);
        RefreshMonitorTable();
    }
};

TEST_F(MonitorTable, AnswersTheFactorReadAtItsLastRefresh) {
    for (const UINT dpi : {192u, 96u, 288u}) {
        tableDpi = dpi;
        RefreshMonitorTable();
        EXPECT_EQ(PixelFactorForDpi(dpi), TablePixelFactorAt(POINT{10, 10})) << dpi;
        EXPECT_EQ(PixelFactorForDpi(dpi), TablePixelFactorAt(POINT{-100000, 100000}))
            << "off every monitor: the nearest one's, from the system";
    }
}

TEST_F(MonitorTable, ReadersWhileItIsRewrittenGetOneFactorOrTheOther) {
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::atomic<int> reads{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                const int f = TablePixelFactorAt(POINT{10, 10});
                if (f != 1 && f != 2) wrong.fetch_add(1);
                reads.fetch_add(1);
            }
        });
    }
    for (int i = 0; i < 200; ++i) {
        tableDpi = i % 2 ? 192u : 96u;
        RefreshMonitorTable();
    }
    for (int waited = 0; reads.load() < 1000 && waited < 20000; ++waited) Sleep(1);
    stop = true;
    for (std::thread& t : readers) t.join();
    EXPECT_EQ(0, wrong.load());
}

}  // namespace
