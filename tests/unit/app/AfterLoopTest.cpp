// What follows the message loop when it ended other than by the orderly
// shutdown: the tray icon goes first, then every creature that still runs is
// stopped on this thread while it serves the creature windows, also where no
// thread could be made for the job.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "AppTestSupport.h"
#include "app/Shell.h"
#include "app/Shutdown.h"
#include "app/Tray.h"
#include "settings/Settings.h"
#include "sim/Scurrik.h"
#include "ui/ScurrikWindow.h"

namespace {

// Reserves the whole free address space while it lives, in pieces as large
// as the system still grants, so that no thread can be made: a new thread's
// stack finds no room. What is committed already (the heap) stays usable.
class AddressSpaceUsedUp {
public:
    AddressSpaceUsedUp() {
        for (SIZE_T size = SIZE_T{1} << 30; size >= 0x10000;) {
            if (void* block = VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS)) {
                blocks.push_back(block);
            } else {
                size /= 2;
            }
        }
    }
    ~AddressSpaceUsedUp() {
        for (void* block : blocks) VirtualFree(block, 0, MEM_RELEASE);
    }
    AddressSpaceUsedUp(const AddressSpaceUsedUp&) = delete;
    AddressSpaceUsedUp& operator=(const AddressSpaceUsedUp&) = delete;

private:
    std::vector<void*> blocks;
};

DWORD WINAPI DoNothing(void*) {
    return 0;
}

bool EveryCreatureStopped() {
    for (const Scurrik& record : ScurrikTable) {
        if (record.thread || record.state != ScurrikState::Unborn || IsWindowVisible(record.window)) {
            return false;
        }
    }
    return true;
}

int FirstOrder(Event::Kind kind) {
    for (const Event& e : events) {
        if (e.kind == kind) return e.order;
    }
    return -1;
}

TEST(AfterTheLoop, TheTrayIconGoesBeforeAnyCreatureIsStopped) {
    PrepareMainWindow();
    FakeTray shell(true);
    ShowTray();
    ASSERT_TRUE(shell.Holds());
    StartBusyCreatures(6);
    ASSERT_TRUE(PumpUntil(AnyCreatureShown));
    events.clear();
    FinishAfterLoop();
    EXPECT_TRUE(EveryCreatureStopped());
    EXPECT_FALSE(shell.Holds());
    const int deleted = FirstOrder(Event::Kind::TrayDelete);
    const int hidden = FirstOrder(Event::Kind::CreatureHidden);
    ASSERT_GT(deleted, 0);
    ASSERT_GT(hidden, 0);
    EXPECT_LT(deleted, hidden) << "the icon went first";
}

TEST(AfterTheLoop, EveryCreatureIsStoppedAlsoWhereNoThreadCanBeMade) {
    StartBusyCreatures(10);
    ASSERT_TRUE(PumpUntil(AnyCreatureShown));
    bool stopped = false;
    {
        AddressSpaceUsedUp full;
        const HANDLE probe = CreateThread(nullptr, 0, DoNothing, nullptr, 0, nullptr);
        if (probe) {
            WaitForSingleObject(probe, INFINITE);
            CloseHandle(probe);
        }
        ASSERT_EQ(nullptr, probe) << "the address space could not be used up";
        stopped = StopCreaturesAfterLoop();
    }
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(NoWorkerRuns()) << "no worker outlives the stop";
    EXPECT_TRUE(EveryCreatureStopped());
}

// A creature window goes only as the program ends. Its destruction tells its
// worker to stop and returns at once: the worker may be waiting inside a
// window call that only this thread can serve, so waiting for it here would
// never end (a regression hangs this test).
TEST(AfterTheLoop, ACreatureWindowDestroyedWhileItsWorkerRunsDoesNotWaitForIt) {
    PrepareCreatureWindows();
    ASSERT_TRUE(StopCreaturesAfterLoop());  // the program is closing
    WNDCLASSA creatureClass = {};
    creatureClass.lpfnWndProc = ScurrikWndProc;
    creatureClass.cbWndExtra = sizeof(LONG_PTR);
    creatureClass.hInstance = GetModuleHandleA(nullptr);
    creatureClass.lpszClassName = "AppTestBoundCreature";
    RegisterClassA(&creatureClass);
    // Bound, on its first message, to the next unbound record.
    const HWND window = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_LAYERED, "AppTestBoundCreature", "",
                                        WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, GetModuleHandleA(nullptr),
                                        nullptr);
    ASSERT_NE(nullptr, window);
    const int index = FindScurrikByWindow(window);
    ASSERT_GE(index, 0);
    Scurrik& record = ScurrikTable[index];
    settings.Interval = 5;
    // Each step restacks too: a call that only this thread serves (a step's
    // picture and place alone may not wait for it).
    settings.Draw = 1;
    record.Start();
    static HWND watched = nullptr;
    watched = window;
    ASSERT_TRUE(PumpUntil([] { return IsWindowVisible(watched) != FALSE; })) << "the creature is out";

    // The worker goes on ticking until it waits for this thread inside a
    // window call (a message sent to this thread waits to be served).
    const DWORD start = GetTickCount();
    while (!(HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE) && GetTickCount() - start < 10000) {
        Sleep(1);
    }
    ASSERT_TRUE(HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE) << "the worker waits for this thread";
    DestroyWindow(window);
    const HANDLE worker = record.thread;
    ASSERT_NE(nullptr, worker);
    static HANDLE ending = nullptr;
    ending = worker;
    EXPECT_TRUE(PumpUntil([] { return WaitForSingleObject(ending, 0) == WAIT_OBJECT_0; }))
        << "told to stop, the worker ends";
    record.Stop();
    CloseHandle(worker);
    settings.Draw = 0;
}

}  // namespace
