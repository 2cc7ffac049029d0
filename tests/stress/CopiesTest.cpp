// Ten copies let go at the same moment, again and again: exactly one keeps
// running, and every other ends with code 0 well within the liveness bound;
// the slowest is printed.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "Driver.h"
#include "Fixture.h"
#include "Stress.h"

namespace {

using namespace e2e;
using namespace stress;

constexpr int Copies = 10;

class TenCopies : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        PutDword("NumberOfScurrik", 3);
    }
    void TearDown() override {
        for (Program& copy : copies) copy.Kill();
        ProgramTest::TearDown();
    }
    int Running() const {
        return static_cast<int>(std::count_if(std::begin(copies), std::end(copies),
                                              [](const Program& p) { return p.Running(); }));
    }
    Program copies[Copies];
};

TEST_F(TenCopies, AtOnceLeaveExactlyOneRunningAndTheOthersEndSoon) {
    const int rounds = ByForm(3, 25);
    long long slowest = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        // Created suspended and let go together: they race for the mutex.
        for (Program& copy : copies) ASSERT_TRUE(copy.Start(true));
        const FILETIME go = Now();
        for (Program& copy : copies) copy.Resume();

        ASSERT_TRUE(WaitFor([&] { return Running() <= 1; }, 60000)) << Running() << " still run";
        // None of the others can start again: the one left is the survivor.
        ASSERT_EQ(1, Running()) << "exactly one copy keeps running";
        Program* survivor = nullptr;
        for (Program& copy : copies) {
            if (copy.Running()) {
                survivor = &copy;
                continue;
            }
            EXPECT_EQ(0, copy.WaitExit(0));
            const long long ended = ExitDelay(copy.Process(), go);
            slowest = std::max(slowest, ended);
            EXPECT_LE(ended, HandOverBoundMs) << "a second copy ends";
        }
        ASSERT_NE(nullptr, survivor);
        ASSERT_TRUE(survivor->WaitReady());
        EXPECT_EQ(survivor->ProcessId(), [] {
            DWORD owner = 0;
            GetWindowThreadProcessId(MainWindow(), &owner);
            return owner;
        }()) << "the one main window is the survivor's";

        const Shutdown end =
            WatchShutdown(*survivor, [] { PostMessageA(MainWindow(), WM_COMMAND, SC_CLOSE, 0); });
        EXPECT_EQ(0, end.exitCode);
    }
    std::printf("Ten copies at once, %d rounds: the slowest second copy ended %lld ms after the "
                "start\n",
                rounds, slowest);
}

}  // namespace
