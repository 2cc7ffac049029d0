// Whoever asks the program to close politely gets the one orderly shutdown:
// taskkill without /F (a close request to every top-level window of the
// process, as the system's own tools and many process managers send it), a
// close request to any single window of the program, the system command
// Close on a creature (Alt+F4 after a click), and the end of the session.
// Each ends the program with code 0, every creature hidden before the main
// window goes, at the fastest interval and the default, with creatures in
// every state.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Driver.h"
#include "Fixture.h"
#include "Stress.h"

namespace {

using namespace e2e;
using namespace stress;

// A generous bound for a shutdown that the benchmarks measure in tens of
// milliseconds: only a hang fails it.
constexpr long long ShutdownBound = 10000;

// ENDSESSION_LOGOFF, the flag's bit pattern as the message carries it.
const LPARAM LogOff = static_cast<LPARAM>(static_cast<LONG>(ENDSESSION_LOGOFF));

class CloseRequest : public ProgramTest {
protected:
    // Twenty adults at `interval`, at least `out` of them out.
    void StartWith(std::uint32_t interval, size_t out) {
        ClearSettings();
        PutDword("NumberOfScurrik", 20);
        PutDword("Interval", interval);
        PutText("Adult", "Yes");
        PutText("FeelHunger", "No");
        ASSERT_NO_FATAL_FAILURE(StartReady());
        ASSERT_TRUE(WaitFor([&] { return VisibleCreatures().size() >= out; }, 60000));
    }

    void ExpectOrderlyEnd(const std::function<void()>& request) {
        const Shutdown end = WatchShutdown(program, request);
        EXPECT_EQ(0, end.exitCode);
        EXPECT_GE(end.endedAfterMs, 0);
        EXPECT_LE(end.endedAfterMs, ShutdownBound);
        EXPECT_FALSE(end.creatureShownAfterMain) << "every creature is hidden before the main window goes";
        std::printf("  %2d creatures out, ended after %lld ms\n", end.mostVisibleAtRequest, end.endedAfterMs);
    }

};

// Runs the system's taskkill without /F for the process and waits for it.
void PoliteKill(DWORD processId) {
    std::string command = "taskkill.exe /PID " + std::to_string(processId);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    ASSERT_TRUE(CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                               nullptr, &startup, &info));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(info.hProcess, 10000));
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
}

// Clicks some of the creatures that are out, so that the close meets
// creatures walking, struck, running off, dying and squashed.
void StrikeSome(size_t most) {
    size_t struck = 0;
    for (int index : VisibleCreatures()) {
        if (struck++ >= most) break;
        const RECT r = WindowRect(CreatureWindow(index));
        Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
}

TEST_F(CloseRequest, APoliteKillAtTheFastestAndTheDefaultInterval) {
    const int rounds = ByForm(3, 10);
    for (std::uint32_t interval : {1u, 500u}) {
        for (int round = 0; round < rounds; ++round) {
            SCOPED_TRACE(testing::Message() << "Interval " << interval << ", round " << round);
            std::printf("taskkill without /F, Interval %u, round %d\n", interval, round);
            StartWith(interval, interval == 1 ? 15 : 8);
            StrikeSome(static_cast<size_t>(round % 3) * 3);
            Pause(static_cast<DWORD>(round % 2) * 300);
            const DWORD id = program.ProcessId();
            ExpectOrderlyEnd([id] { PoliteKill(id); });
            program.Kill();
        }
    }
}

TEST_F(CloseRequest, ACloseRequestToAnySingleWindowOfTheProgram) {
    struct Request {
        const char* name;
        std::function<void()> send;
    };
    const Request requests[] = {
        {"WM_CLOSE to a creature",
         [] { PostMessageA(CreatureWindow(VisibleCreatures().front()), WM_CLOSE, 0, 0); }},
        {"Alt+F4 on a creature: the system command Close",
         [] { PostMessageA(CreatureWindow(VisibleCreatures().front()), WM_SYSCOMMAND, SC_CLOSE, 0); }},
        {"WM_CLOSE to a hidden creature", [] { PostMessageA(CreatureWindow(19), WM_CLOSE, 0, 0); }},
        {"WM_CLOSE to the egg", [] { PostMessageA(EggWindow(), WM_CLOSE, 0, 0); }},
        {"WM_CLOSE to the bread", [] { PostMessageA(BreadWindow(), WM_CLOSE, 0, 0); }},
        {"WM_CLOSE to the main window", [] { PostMessageA(MainWindow(), WM_CLOSE, 0, 0); }},
        {"the system command Close to the main window",
         [] { PostMessageA(MainWindow(), WM_SYSCOMMAND, SC_CLOSE, 0); }},
    };
    for (const Request& request : requests) {
        SCOPED_TRACE(request.name);
        std::printf("%s, Interval 1\n", request.name);
        StartWith(1, 15);
        ExpectOrderlyEnd(request.send);
        program.Kill();
    }
}

// A quit message that another program posts ends the message loop without
// the orderly shutdown: the creatures still running are stopped after the
// loop, and the program ends with code 0 whatever code the message carried.
TEST_F(CloseRequest, AQuitMessageFromElsewhereEndsItWithCodeZero) {
    StartWith(1, 15);
    const Shutdown end = WatchShutdown(program, [] { PostMessageA(MainWindow(), WM_QUIT, 5, 0); });
    EXPECT_EQ(0, end.exitCode);
    EXPECT_GE(end.endedAfterMs, 0);
    EXPECT_LE(end.endedAfterMs, ShutdownBound);
}

// Each top-level window of the program answers whether the session may end
// at once, and yes; a session end that is called off changes nothing; the
// end itself returns at once and the program closes in order.
TEST_F(CloseRequest, TheEndOfTheSessionNeitherBlocksNorLosesAnything) {
    StartWith(1, 15);
    ASSERT_TRUE(ChangeCount(program.ProcessId(), 17));  // saved by the dialog's OK
    std::vector<HWND> windows = {MainWindow(), EggWindow(), BreadWindow()};
    for (int i = 0; i < 20; ++i) windows.push_back(CreatureWindow(i));
    for (HWND window : windows) {
        DWORD_PTR answer = 0;
        EXPECT_NE(0, SendMessageTimeoutA(window, WM_QUERYENDSESSION, 0, LogOff,
                                         SMTO_ABORTIFHUNG, 5000, &answer))
            << "answered";
        EXPECT_EQ(TRUE, static_cast<BOOL>(answer)) << "the session may end";
    }
    DWORD_PTR answer = 0;
    ASSERT_NE(0, SendMessageTimeoutA(MainWindow(), WM_ENDSESSION, FALSE, LogOff,
                                     SMTO_ABORTIFHUNG, 5000, &answer));
    EXPECT_TRUE(Answers(MainWindow(), 5000)) << "called off: the program goes on";
    EXPECT_TRUE(program.Running());
    EXPECT_FALSE(VisibleCreatures().empty());

    ExpectOrderlyEnd([] {
        DWORD_PTR ended = 0;
        EXPECT_NE(0, SendMessageTimeoutA(MainWindow(), WM_ENDSESSION, TRUE, LogOff,
                                         SMTO_ABORTIFHUNG, 5000, &ended))
            << "the end of the session is answered at once";
    });
    std::uint32_t count = 0;
    EXPECT_TRUE(GetDword("NumberOfScurrik", count));
    EXPECT_EQ(17u, count) << "what was confirmed stays saved";
}

}  // namespace
