// The drag of a prop at each look of its timer: whether it follows the
// pointer, waits, or ends, from what the capture, the left button and the
// pointer say. The decision is a pure function; the reading of the button
// and the pointer is a seam for tests.
#pragma once

#include <windows.h>

#include <cstdint>

// The left button as this process may see it. Unreadable: the system hides
// the input from it (the input desktop is another one, as under a UAC
// prompt or the lock screen, or the foreground window belongs to a process
// of higher integrity), and GetAsyncKeyState answers 0 whatever the hand
// does.
enum class ButtonState { Down, Up, Unreadable };

enum class DragStep {
    Follow,         // the drag goes on; the prop keeps its grabbed point under the pointer
    Wait,           // the drag goes on; the prop stays where it was last placed
    DropAtPointer,  // the user's release: the prop lands with its grabbed point under the pointer
    DropInPlace,    // the drag ends with the prop where it was last placed
};

// How long a drag goes on while neither its capture nor the button can tell
// its end: beside an elevated window the key state reads 0 whatever the
// hand does, and a drag whose release went there would follow the pointer
// for as long as it stays over such windows. A hand that still holds the
// button picks the prop up again where it was left.
constexpr std::uint32_t DragGiveUpMs = 1000;

// One look of the drag timer. `captureHeld`: the prop's capture brings it
// the mouse where the pointer is, so its release comes as WM_LBUTTONUP and
// the button is not consulted (`button` is then ignored). `cursorRead`:
// GetCursorPos succeeded. `unreadableMs`: how long the button has read as
// unreadable at every look without the capture, up to this one (0 at the
// first such look).
DragStep DecideDragStep(bool captureHeld, ButtonState button, bool cursorRead, std::uint32_t unreadableMs = 0);

// Where a drag reads the button and the pointer: ReadLeftButton and
// GetCursorPos, or a test's stand-ins. Main thread only.
struct DragInput {
    ButtonState (*button)();
    BOOL(WINAPI* cursor)(LPPOINT);
};
extern DragInput DragInputs;

// The button that messages call the left one, as the hand holds it now (the
// system's swap of the buttons is applied to messages, not to the key state).
ButtonState ReadLeftButton();
