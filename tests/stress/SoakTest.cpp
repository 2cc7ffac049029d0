// Twenty creatures at the fastest interval for a minute (short form) or
// twenty minutes (long form): the program answers at every check, and its
// handles, threads, windows, GDI objects (and USER objects where the system
// counts them) and private bytes stop growing once it has warmed up.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Driver.h"
#include "Fixture.h"
#include "Stress.h"

namespace {

using namespace e2e;
using namespace stress;

using Soak = ProgramTest;

void Print(const char* what, const Sample& s) {
    std::printf("  %-6s at %5lus: %lu handles, %lu threads, %lu windows, %lu GDI objects, ", what,
                s.atMs / 1000, s.handles, s.threads, s.windows, s.gdiObjects);
    if (s.userObjects != 0) {
        std::printf("%lu USER objects, ", s.userObjects);
    } else {
        std::printf("USER objects not counted, ");
    }
    std::printf("%.2f MiB private\n", static_cast<double>(s.privateBytes) / (1024.0 * 1024.0));
}

TEST_F(Soak, IntervalOneWithTwentyCreaturesAnswersAndStopsGrowing) {
    const int seconds = SecondsOr(ByForm(60, 1200));
    PutDword("NumberOfScurrik", 20);
    PutDword("Interval", 1);
    ASSERT_NO_FATAL_FAILURE(StartReady());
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
        if (!Answers(main, AnswerBoundMs)) {
            // A program that no longer answers would make every check wait
            // out the bound: one is enough.
            unanswered.push_back(static_cast<DWORD>(check));
            break;
        }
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
    ASSERT_TRUE(unanswered.empty()) << "unanswered check at " << unanswered.front() << " s";
    // The warm-up: hatching, the first paints, caches; 20 s, or a tenth of a
    // long run.
    const size_t warmUp = std::min(samples.size(), std::max<size_t>(20, samples.size() / 10));
    Print("first", samples.front());
    Print("warm", samples[warmUp - 1]);
    Print("last", samples.back());
    EXPECT_GE(mostVisible, 15u) << "the creatures live";
    if (samples.front().userObjects == 0) {
        std::printf("  USER objects: not counted here (GetGuiResources answers 0); the windows "
                    "stand for them\n");
    }
    for (const Gauge& gauge : ResourceGauges(samples.front())) {
        std::string why;
        EXPECT_TRUE(StopsGrowing(samples, warmUp, gauge, why)) << why;
        std::printf("  %s\n", why.c_str());
    }

    const Shutdown end = WatchShutdown(program, [&] { PostMessageA(main, WM_COMMAND, SC_CLOSE, 0); });
    EXPECT_EQ(0, end.exitCode);
    EXPECT_GE(end.endedAfterMs, 0);
    EXPECT_LE(end.endedAfterMs, ShutdownBoundMs) << "the orderly shutdown ends";
    EXPECT_FALSE(end.creatureShownAfterMain);
    std::printf("  orderly shutdown ended after %lld ms with code %ld\n", end.endedAfterMs,
                end.exitCode);
}

}  // namespace
