// The drag of a prop with the real button: the drag timer's decision as a
// table, and drags whose release goes to another program's window, which
// only the timer sees end. The button and the pointer as the system hides
// them (beside an elevated window, on another desktop) come from stand-ins.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/Clock.h"
#include "sim/World.h"
#include "ui/DragStep.h"
#include "ui/PropWindows.h"

namespace {

TEST(DragStep, FromTheCaptureTheButtonAndThePointer) {
    struct Case {
        bool captureHeld;
        ButtonState button;
        bool cursorRead;
        DragStep step;
    };
    const Case cases[] = {
        // While the capture holds, the messages end the drag: the button is
        // not consulted, whatever it would say.
        {true, ButtonState::Down, true, DragStep::Follow},
        {true, ButtonState::Up, true, DragStep::Follow},
        {true, ButtonState::Unreadable, true, DragStep::Follow},
        {true, ButtonState::Down, false, DragStep::Wait},
        {true, ButtonState::Up, false, DragStep::Wait},
        {true, ButtonState::Unreadable, false, DragStep::Wait},
        // Once it is lost, a button up is the release wherever it happened;
        // one that cannot be read may be held, and the drag goes on.
        {false, ButtonState::Down, true, DragStep::Follow},
        {false, ButtonState::Up, true, DragStep::DropAtPointer},
        {false, ButtonState::Unreadable, true, DragStep::Follow},
        {false, ButtonState::Down, false, DragStep::Wait},
        {false, ButtonState::Up, false, DragStep::DropInPlace},
        {false, ButtonState::Unreadable, false, DragStep::Wait},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "capture " << (c.captureHeld ? "held" : "lost") << ", button "
                                          << static_cast<int>(c.button) << ", cursor "
                                          << (c.cursorRead ? "read" : "unreadable"));
        EXPECT_EQ(c.step, DecideDragStep(c.captureHeld, c.button, c.cursorRead));
    }
}

// A button that has read as unreadable for the give-up time, with no capture
// to bring the release, ends the drag in place; the capture, or a button
// that reads as held, keeps it going however long that lasted.
TEST(DragStep, AButtonUnreadableForTheGiveUpTimeEndsTheDragInPlace) {
    struct Case {
        bool captureHeld;
        ButtonState button;
        bool cursorRead;
        std::uint32_t unreadableMs;
        DragStep step;
    };
    const Case cases[] = {
        {false, ButtonState::Unreadable, true, DragGiveUpMs - 1, DragStep::Follow},
        {false, ButtonState::Unreadable, true, DragGiveUpMs, DragStep::DropInPlace},
        {false, ButtonState::Unreadable, false, DragGiveUpMs, DragStep::DropInPlace},
        {false, ButtonState::Unreadable, true, 0xFFFFFFFFu, DragStep::DropInPlace},
        {false, ButtonState::Down, true, 10 * DragGiveUpMs, DragStep::Follow},
        {false, ButtonState::Up, true, 10 * DragGiveUpMs, DragStep::DropAtPointer},
        {true, ButtonState::Unreadable, true, 10 * DragGiveUpMs, DragStep::Follow},
        {true, ButtonState::Unreadable, false, 10 * DragGiveUpMs, DragStep::Wait},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "capture " << (c.captureHeld ? "held" : "lost") << ", button "
                                          << static_cast<int>(c.button) << ", " << c.unreadableMs << " ms");
        EXPECT_EQ(c.step, DecideDragStep(c.captureHeld, c.button, c.cursorRead, c.unreadableMs));
    }
}

// Runs this thread's messages (the prop's timer among them) until the
// condition holds; false when the liveness bound passed first.
bool PumpUntil(const std::function<bool()>& condition, DWORD boundMs = 10000) {
    const DWORD start = GetTickCount();
    for (;;) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        if (condition()) return true;
        if (GetTickCount() - start >= boundMs) return false;
        Sleep(1);
    }
}

void SendButton(DWORD flags) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof input);
}

void MovePointer(int x, int y) {
    SetCursorPos(x, y);
    SendButton(MOUSEEVENTF_MOVE);
}

// Another program's window over the right part of the screen, the
// foreground window and topmost, as a task manager may be: a thread of its
// own, so that the prop's capture is not the foreground thread's and is
// honoured only over the prop, which the window covers where they meet.
class ForeignWindow {
public:
    ForeignWindow() {
        ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        thread = CreateThread(nullptr, 0, Run, this, 0, nullptr);
        WaitForSingleObject(ready, 10000);
    }
    ~ForeignWindow() {
        if (window) PostMessageA(window, WM_CLOSE, 0, 0);
        WaitForSingleObject(thread, 10000);
        CloseHandle(thread);
        CloseHandle(ready);
    }
    ForeignWindow(const ForeignWindow&) = delete;
    ForeignWindow& operator=(const ForeignWindow&) = delete;

    HWND window = nullptr;
    static LONG releases;  // left button releases that reached it

private:
    static LRESULT CALLBACK Procedure(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_LBUTTONUP) InterlockedIncrement(&releases);
        if (message == WM_DESTROY) PostQuitMessage(0);
        return DefWindowProcA(w, message, wParam, lParam);
    }
    static DWORD WINAPI Run(void* parameter) {
        ForeignWindow& self = *static_cast<ForeignWindow*>(parameter);
        WNDCLASSA c = {};
        c.lpfnWndProc = Procedure;
        c.hInstance = GetModuleHandleA(nullptr);
        c.lpszClassName = "TestForeignWindow";
        c.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        RegisterClassA(&c);
        self.window = CreateWindowExA(WS_EX_TOPMOST, c.lpszClassName, "other", WS_POPUP | WS_VISIBLE, 400, 0,
                                      600, 700, nullptr, nullptr, c.hInstance, nullptr);
        SetForegroundWindow(self.window);
        SetEvent(self.ready);
        MSG message;
        while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
        return 0;
    }
    HANDLE ready = nullptr;
    HANDLE thread = nullptr;
};
LONG ForeignWindow::releases = 0;

// What the stand-ins answer, and how often the drag asked them.
struct StandIns {
    ButtonState button = ButtonState::Down;
    bool cursorFails = false;
    int buttonReads = 0;
};
StandIns standIns;

ButtonState StandInButton() {
    ++standIns.buttonReads;
    return standIns.button;
}

// The drag's clock, which stands still unless a test moves it.
std::uint32_t standInNow = 0;
std::uint32_t StandInNow() {
    return standInNow;
}

BOOL WINAPI StandInCursor(LPPOINT point) {
    return standIns.cursorFails ? FALSE : GetCursorPos(point);
}

constexpr UINT_PTR DragTimerId = 2;
WNDPROC propProcedure = nullptr;
int dragLooks = 0;  // the prop's drag timer messages

LRESULT CALLBACK CountingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && wParam == DragTimerId) ++dragLooks;
    return CallWindowProcA(propProcedure, window, message, wParam, lParam);
}

class PropDrag : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSA c = {};
        c.lpfnWndProc = EggWndProc;
        c.hInstance = GetModuleHandleA(nullptr);
        c.lpszClassName = "TestDraggedEgg";
        RegisterClassA(&c);
        prop = CreateWindowExA(WS_EX_TOOLWINDOW, c.lpszClassName, "egg", WS_POPUP, 0, 0, EggSize, EggSize,
                               nullptr, nullptr, c.hInstance, nullptr);
        propProcedure = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(prop, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountingProcedure)));
        SetWindowPos(prop, HWND_TOP, 50, 60, EggSize, EggSize, SWP_SHOWWINDOW | SWP_NOACTIVATE);
        // Shown after the prop, the other window lies over it on the X
        // server too, so the pointer over it is never the prop's (Wine turns
        // the pointer's entering an X window into a move for that window).
        other.reset(new ForeignWindow());
        ASSERT_NE(nullptr, other->window);
        ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == other->window; }));
        standIns = StandIns();
        ForeignWindow::releases = 0;
        // However slowly the looks come on a loaded machine, no give-up
        // ends a drag before a test moves the clock on.
        standInNow = 0;
        SetTickSource(StandInNow);
    }
    void TearDown() override {
        SetTickSource(nullptr);
        SendButton(MOUSEEVENTF_LEFTUP);
        DragInputs = {ReadLeftButton, GetCursorPos};
        PumpUntil([] { return EggState.dragging == 0; }, 2000);
        ReleaseCapture();
        other.reset();
        DestroyWindow(prop);
    }

    // A press of the real button on the prop at (55, 67), its point (5, 7).
    void Press() {
        MovePointer(55, 67);
        ASSERT_TRUE(PumpUntil([&] { return WindowFromPoint(POINT{55, 67}) == prop; }));
        SendButton(MOUSEEVENTF_LEFTDOWN);
        ASSERT_TRUE(PumpUntil([] { return EggState.dragging == 1; })) << "the press reached the prop";
        ASSERT_EQ(1, EggState.following) << "the drag timer follows the real button";
    }

    bool At(int x, int y) const {
        RECT r = {};
        GetWindowRect(prop, &r);
        return r.left == x && r.top == y && EggPos.x.Load() == x && EggPos.y.Load() == y;
    }

    std::unique_ptr<ForeignWindow> other;
    HWND prop = nullptr;
};

// The release goes to the other program's window and never reaches the prop:
// only the drag timer sees it, and within a few looks the drag is over with
// the prop where the pointer left it.
TEST_F(PropDrag, TheTimerEndsADragWhoseReleaseWentElsewhere) {
    ASSERT_NO_FATAL_FAILURE(Press());
    MovePointer(600, 300);
    ASSERT_TRUE(PumpUntil([&] { return At(595, 293); })) << "the prop follows over the other window";
    MovePointer(650, 320);
    ASSERT_TRUE(PumpUntil([&] { return At(645, 313); }));
    const int looks = dragLooks;
    SendButton(MOUSEEVENTF_LEFTUP);
    EXPECT_TRUE(PumpUntil([] { return EggState.dragging == 0; })) << "the drag ends";
    EXPECT_TRUE(PumpUntil([] { return ForeignWindow::releases > 0; }))
        << "the release went to the other window";
    EXPECT_LE(dragLooks - looks, 10) << "within a few looks of the timer";
    EXPECT_TRUE(At(645, 313)) << "where the pointer left it";
    EXPECT_NE(prop, GetCapture());
    MovePointer(700, 400);
    PumpUntil([&] { return !At(645, 313); }, 200);
    EXPECT_TRUE(At(645, 313)) << "later moves no longer carry it";
}

// While the pointer is over the prop, its capture brings it the release:
// the timer follows and never reads the button, which beside an elevated
// window would read as up while the hand holds it.
TEST_F(PropDrag, WhileTheCaptureHoldsTheButtonIsNotRead) {
    for (const ButtonState answer : {ButtonState::Down, ButtonState::Up, ButtonState::Unreadable}) {
        SCOPED_TRACE(static_cast<int>(answer));
        SetWindowPos(prop, HWND_TOP, 50, 60, EggSize, EggSize, SWP_NOACTIVATE);
        EggPos.x = 50;
        EggPos.y = 60;
        standIns = StandIns();
        standIns.button = answer;
        DragInputs = {StandInButton, StandInCursor};
        ASSERT_NO_FATAL_FAILURE(Press());
        MovePointer(58, 71);
        ASSERT_TRUE(PumpUntil([&] { return At(53, 64); }));
        const int looks = dragLooks;
        ASSERT_TRUE(PumpUntil([&] { return dragLooks >= looks + 5 || EggState.dragging == 0; }));
        EXPECT_EQ(1, EggState.dragging) << "the drag goes on";
        EXPECT_EQ(0, standIns.buttonReads);
        SendButton(MOUSEEVENTF_LEFTUP);
        EXPECT_TRUE(PumpUntil([] { return EggState.dragging == 0; })) << "the release reaches the prop";
        EXPECT_TRUE(At(53, 64));
        EXPECT_EQ(0, ForeignWindow::releases);
    }
}

// With the pointer over the other window the timer reads the button: held,
// or hidden by the system (it may be held), the drag goes on and follows;
// up, the drag is over at the pointer. A pointer that cannot be read leaves
// the prop where it was last placed, never at minus its grab point.
TEST_F(PropDrag, OnceTheCaptureIsLostTheButtonDecides) {
    struct Case {
        const char* name;
        ButtonState button;
        bool cursorFails;
        bool goesOn;
        int x, y;  // where the prop is afterwards
    };
    const Case cases[] = {
        {"held", ButtonState::Down, false, true, 595, 293},
        {"hidden", ButtonState::Unreadable, false, true, 595, 293},
        {"up", ButtonState::Up, false, false, 595, 293},
        {"up, the pointer unreadable", ButtonState::Up, true, false, 125, 143},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetWindowPos(prop, HWND_TOP, 50, 60, EggSize, EggSize, SWP_NOACTIVATE);
        EggPos.x = 50;
        EggPos.y = 60;
        standIns = StandIns();
        DragInputs = {StandInButton, StandInCursor};
        ASSERT_NO_FATAL_FAILURE(Press());
        // Placed once while over the prop, then off it.
        MovePointer(130, 150);
        ASSERT_TRUE(PumpUntil([&] { return At(125, 143); }));
        standIns.button = c.button;
        standIns.cursorFails = c.cursorFails;
        MovePointer(600, 300);
        const int looks = dragLooks;
        ASSERT_TRUE(PumpUntil([&] { return dragLooks >= looks + 5 || EggState.dragging == 0; }));
        EXPECT_EQ(c.goesOn ? 1 : 0, EggState.dragging);
        EXPECT_TRUE(At(c.x, c.y));
        EXPECT_GT(standIns.buttonReads, 0);
        if (c.goesOn) {
            // The button up that a later look reads ends it there.
            standIns.button = ButtonState::Up;
            EXPECT_TRUE(PumpUntil([] { return EggState.dragging == 0; }));
            EXPECT_TRUE(At(c.x, c.y));
        }
        SendButton(MOUSEEVENTF_LEFTUP);
        PumpUntil([] { return ForeignWindow::releases > 0; });
        ForeignWindow::releases = 0;
    }
}

// A release that reaches the prop with the pointer unreadable lands it where
// it was last placed.
TEST_F(PropDrag, AReleaseWithThePointerUnreadableLeavesThePropInPlace) {
    DragInputs = {StandInButton, StandInCursor};
    ASSERT_NO_FATAL_FAILURE(Press());
    MovePointer(58, 71);
    ASSERT_TRUE(PumpUntil([&] { return At(53, 64); }));
    standIns.cursorFails = true;
    // The pointer moves on over the prop, where the release reaches it.
    MovePointer(62, 75);
    const int looks = dragLooks;
    ASSERT_TRUE(PumpUntil([&] { return dragLooks >= looks + 3; }));
    EXPECT_TRUE(At(53, 64)) << "an unread pointer moves nothing";
    SendButton(MOUSEEVENTF_LEFTUP);
    EXPECT_TRUE(PumpUntil([] { return EggState.dragging == 0; }));
    EXPECT_TRUE(At(53, 64)) << "not at minus the grab point, nor anywhere else";
    EXPECT_NE(prop, GetCapture());
}

// Beside an elevated window the button reads as unreadable while the hand
// may long have let it go: the drag follows the pointer until the give-up
// time has passed, and then ends with the prop where it was last placed.
TEST_F(PropDrag, ADragThatCannotReadTheButtonGivesUp) {
    DragInputs = {StandInButton, StandInCursor};
    ASSERT_NO_FATAL_FAILURE(Press());
    MovePointer(130, 150);
    ASSERT_TRUE(PumpUntil([&] { return At(125, 143); }));
    standIns.button = ButtonState::Unreadable;
    MovePointer(600, 300);
    ASSERT_TRUE(PumpUntil([&] { return At(595, 293); })) << "it follows while the give-up time runs";
    standInNow += DragGiveUpMs - 1;
    int looks = dragLooks;
    ASSERT_TRUE(PumpUntil([&] { return dragLooks >= looks + 3; }));
    EXPECT_EQ(1, EggState.dragging) << "not yet";
    standInNow += 1;
    looks = dragLooks;
    EXPECT_TRUE(PumpUntil([] { return EggState.dragging == 0; })) << "given up";
    EXPECT_TRUE(At(595, 293)) << "where it was last placed";
    EXPECT_NE(prop, GetCapture());
    MovePointer(650, 350);
    PumpUntil([&] { return !At(595, 293); }, 200);
    EXPECT_TRUE(At(595, 293)) << "later moves no longer carry it";
    SendButton(MOUSEEVENTF_LEFTUP);
}

// A look that reads the button again starts the give-up time afresh.
TEST_F(PropDrag, AReadableLookStartsTheGiveUpTimeAfresh) {
    DragInputs = {StandInButton, StandInCursor};
    ASSERT_NO_FATAL_FAILURE(Press());
    MovePointer(130, 150);
    ASSERT_TRUE(PumpUntil([&] { return At(125, 143); }));
    standIns.button = ButtonState::Unreadable;
    MovePointer(600, 300);
    ASSERT_TRUE(PumpUntil([&] { return At(595, 293); }));
    standInNow += DragGiveUpMs - 10;
    standIns.button = ButtonState::Down;
    int reads = standIns.buttonReads;
    ASSERT_TRUE(PumpUntil([&] { return standIns.buttonReads >= reads + 3; }));
    standIns.button = ButtonState::Unreadable;
    reads = standIns.buttonReads;
    ASSERT_TRUE(PumpUntil([&] { return standIns.buttonReads >= reads + 3; }));
    standInNow += 20;
    reads = standIns.buttonReads;
    ASSERT_TRUE(PumpUntil([&] { return standIns.buttonReads >= reads + 3; }));
    EXPECT_EQ(1, EggState.dragging) << "20 ms of a fresh give-up time";
    standInNow += DragGiveUpMs;
    EXPECT_TRUE(PumpUntil([] { return EggState.dragging == 0; }));
    SendButton(MOUSEEVENTF_LEFTUP);
}

}  // namespace
