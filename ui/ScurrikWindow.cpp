// Binding a creature window to its record, and the click, the release and
// the startle of a passing pointer. The window is drawn by its worker
// (ui/CreaturePicture.h), never here.
#include "ui/ScurrikWindow.h"

#include "app/Shell.h"
#include "platform/Random.h"
#include "sim/Resting.h"
#include "sim/Scurrik.h"
#include "sim/World.h"
#include "ui/CreaturePicture.h"
#include "ui/GuestWindow.h"
#include "ui/ScaledCursors.h"

int BindCount = 0;

namespace {

constexpr UINT_PTR RepaintTimer = 1;
constexpr UINT RepaintDelay = 500;  // ms after the last system-wide settings change

bool IsAlive(ScurrikState state) {
    return state == ScurrikState::Walking || state == ScurrikState::Flying;
}

// The record stored in the window's extra bytes; on the first message of a
// window, the next unbound record in roster order. The twenty windows are
// created in index order, so window i gets record i.
Scurrik* Bind(HWND window) {
    Scurrik* record = reinterpret_cast<Scurrik*>(GetWindowLongPtrA(window, 0));
    if (record) return record;
    if (BindCount >= ScurrikCount) return nullptr;
    record = &ScurrikTable[BindCount++];
    SetWindowLongPtrA(window, 0, reinterpret_cast<LONG_PTR>(record));
    record->window = window;
    return record;
}

// The system keeps the picture that the worker gave the window, and asks
// for no paint; a stray WM_PAINT is only validated.
bool OnPaint(Scurrik& record) {
    PAINTSTRUCT paint;
    BeginPaint(record.window, &paint);
    EndPaint(record.window, &paint);
    return true;
}

// A click strikes a living creature down. The mouse stays captured for a
// moment so that the release comes here even after the creature has moved;
// meanwhile the main thread serves no window, so every creature stands
// still. Only for a press of the real button (the thread's key state says it
// is down while its press is handled; a press message that another program
// posts leaves it up): a burst of posted presses would otherwise hold the
// main thread for 300 ms each. Not while the program closes either: the
// stops that the shutdown waits for need the main thread.
bool OnLButtonDown(Scurrik& record) {
    if (record.fate == Fate::Spray) SetCursor(ScaledCursor(SprayingCursor));
    // Only a creature still Walking or Flying is struck; if its worker has
    // just changed the state, the fresh one is looked at again.
    ScurrikState seen = record.state;
    while (IsAlive(seen) && !record.state.CompareExchange(seen, ScurrikState::Stricken)) {
        seen = record.state;
    }
    // A resting worker has no next tick: the startle wakes it to play the
    // ending now.
    if (IsAlive(seen) && HerdResting) SetEvent(record.startleEvent);
    if (Closing() || GetKeyState(VK_LBUTTON) >= 0) return false;
    SetCapture(record.window);
    Sleep(300);
    ReleaseCapture();
    return false;
}

bool OnLButtonUp() {
    SetCursor(ScaledCursor(SprayCursor));
    return true;
}

// One move in eight over a living creature startles it: it ticks at once and
// a pause ends.
bool OnMouseMove(Scurrik& record) {
    const int r = Random();
    if ((r & 7) == 0 && IsAlive(record.state)) {
        SetEvent(record.startleEvent);
        record.pauseTicks = 0;
    }
    return false;
}

// After a system-wide settings change the creature is drawn afresh once.
bool OnSettingChange(Scurrik& record) {
    if (record.state != ScurrikState::Unborn) {
        SetTimer(record.window, RepaintTimer, RepaintDelay, nullptr);
    }
    return false;
}

// The settling of the window's place after a show (SettleInPlace), while
// it lasts. Or the repaint: asks the worker to draw the creature afresh at its next tick, resting or
// not; the window stays where it is, shown or hidden, in its place in the
// z-order. Only for the window's own repaint timer while it runs (a timer
// message that another program posts, of any id, does nothing), and only
// for a creature that is still out: one that died or was stopped since the
// change stays as it is.
bool OnTimer(Scurrik& record, WPARAM id) {
    if (id == SettleTimer) {
        if (!SettleInPlace(record)) KillTimer(record.window, SettleTimer);
        return true;
    }
    if (id != RepaintTimer || !KillTimer(record.window, RepaintTimer)) return true;
    if (record.state == ScurrikState::Unborn || !IsWindowVisible(record.window)) return true;
    AskForRedraw(static_cast<int>(&record - ScurrikTable));
    return true;
}

// A hatching's show, or the settling after a show, asked for by the
// creature's worker; one from elsewhere finds no ask and does nothing.
bool OnShowInPlace(Scurrik& record, WPARAM kind) {
    OnShowInPlaceMsg(record, kind);
    return true;
}

// No worker outlives its window, and no window procedure waits for a
// running worker: the worker is told to stop, and only a worker that has
// ended already is stopped here. The windows go only as the program ends,
// after the shutdown has stopped every worker; a WM_DESTROY before that
// comes from elsewhere and is no destruction.
bool OnDestroy(Scurrik& record) {
    if (!Closing()) return false;
    const HANDLE worker = record.thread;
    if (worker && WaitForSingleObject(worker, 0) != WAIT_OBJECT_0) {
        record.RequestStop();
        return false;
    }
    record.Stop();
    return false;
}

bool Dispatch(Scurrik& record, UINT message, WPARAM wParam) {
    switch (message) {
    case WM_PAINT: return OnPaint(record);  // nothing to paint: the worker draws
    case WM_NCPAINT: return NoFrameToPaint();
    case WM_LBUTTONDOWN: return OnLButtonDown(record);
    case WM_LBUTTONUP: return OnLButtonUp();
    case WM_MOUSEMOVE: return OnMouseMove(record);
    case WM_WININICHANGE: return OnSettingChange(record);
    case WM_TIMER: return OnTimer(record, wParam);
    case WM_CLOSE: return CloseProgram();
    case WM_SYSCOMMAND: return GuestSysCommand(wParam);
    case WM_DESTROY: return OnDestroy(record);
    case ShowInPlaceMsg: return OnShowInPlace(record, wParam);
    default: return false;
    }
}

}  // namespace

LRESULT CALLBACK ScurrikWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Scurrik* record = Bind(window);
    if (!record) {
        MessageBoxW(nullptr, L"错误！", L"Scurrik", MB_OK);
        return DefWindowProcA(window, message, wParam, lParam);
    }
    if (message == WM_MOUSEACTIVATE) return RefuseActivation();
    if (message == WM_SETCURSOR && SetScaledCursor(window, lParam)) return TRUE;
    if (Dispatch(*record, message, wParam)) return 0;
    return GuestDefault(window, message, wParam, lParam);
}
