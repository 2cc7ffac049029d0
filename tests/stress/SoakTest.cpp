// Twenty creatures at the fastest interval for a minute (short form) or
// twenty minutes (long form): the program answers at every check, and its
// handles, threads, windows, USER and GDI objects and private bytes stop
// growing once it has warmed up.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Driver.h"
#include "Stress.h"

namespace {

using namespace e2e;
using namespace stress;

class Soak : public ::testing::Test {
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
    Program program;
};

void Print(const char* what, const Sample& s) {
    std::printf("  %-6s at %5lus: %lu handles, %lu threads, %lu windows, %lu USER, %lu GDI, "
                "%.2f MiB private\n",
                what, s.atMs / 1000, s.handles, s.threads, s.windows, s.userObjects, s.gdiObjects,
                static_cast<double>(s.privateBytes) / (1024.0 * 1024.0));
}

TEST_F(Soak, IntervalOneWithTwentyCreaturesAnswersAndStopsGrowing) {
    const int seconds = SecondsOr(ByForm(60, 1200));
    PutDword("NumberOfScurrik", 20);
    PutDword("Interval", 1);
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(program.WaitReady());
    const HWND main = MainWindow();

    std::vector<Sample> samples;
    std::vector<DWORD> unanswered;  // seconds at which a check went unanswered
    DWORD slowest = 0;
    size_t fewestVisible = 20;
    size_t mostVisible = 0;
    const DWORD start = GetTickCount();
    for (int check = 0; check < seconds; ++check) {
        // One check a second, counted from the start, however long a check took.
        while (GetTickCount() - start < static_cast<DWORD>(check) * 1000) Pause(20);
        ASSERT_TRUE(program.Running()) << "the program ended after " << check << " s";
        const DWORD asked = GetTickCount();
        if (!Answers(main, 1000)) unanswered.push_back(static_cast<DWORD>(check));
        slowest = std::max(slowest, GetTickCount() - asked);
        Sample sample = Measure(program.Process(), program.ProcessId());
        sample.atMs = GetTickCount() - start;
        samples.push_back(sample);
        if (check >= 10) {
            const size_t visible = VisibleCreatures().size();
            fewestVisible = std::min(fewestVisible, visible);
            mostVisible = std::max(mostVisible, visible);
        }
    }

    std::printf("Soak of %d s, Interval 1, 20 creatures: %zu checks, %zu unanswered, slowest "
                "answer %lu ms, %zu to %zu creatures visible after 10 s\n",
                seconds, samples.size(), unanswered.size(), slowest, fewestVisible, mostVisible);
    // The warm-up: hatching, the first paints, caches; 20 s, or a tenth of a
    // long run.
    const size_t warmUp = std::min(samples.size(), std::max<size_t>(20, samples.size() / 10));
    Print("first", samples.front());
    Print("warm", samples[warmUp - 1]);
    Print("last", samples.back());
    EXPECT_TRUE(unanswered.empty()) << "first unanswered check at " << unanswered.front() << " s";
    EXPECT_GE(mostVisible, 15u) << "the creatures live";
    for (const Gauge& gauge : ResourceGauges()) {
        std::string why;
        EXPECT_TRUE(StopsGrowing(samples, warmUp, gauge, why)) << why;
        std::printf("  %s\n", why.c_str());
    }

    const Shutdown end = WatchShutdown(program, [&] { PostMessageA(main, WM_COMMAND, SC_CLOSE, 0); });
    EXPECT_EQ(0, end.exitCode);
    EXPECT_GE(end.endedAfterMs, 0);
    EXPECT_LE(end.endedAfterMs, 1000) << "the orderly shutdown ends within a second";
    EXPECT_FALSE(end.creatureShownAfterMain);
    std::printf("  orderly shutdown ended after %lld ms with code %ld\n", end.endedAfterMs,
                end.exitCode);
}

}  // namespace
