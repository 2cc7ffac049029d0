// DecideDragStep and the program's reading of the left button.
#include "ui/DragStep.h"

DragStep DecideDragStep(bool captureHeld, ButtonState button, bool cursorRead, std::uint32_t unreadableMs) {
    if (captureHeld) return cursorRead ? DragStep::Follow : DragStep::Wait;
    switch (button) {
    case ButtonState::Up:
        return cursorRead ? DragStep::DropAtPointer : DragStep::DropInPlace;
    case ButtonState::Down:
        break;
    case ButtonState::Unreadable:
        // A button that cannot be read may be held: the drag goes on until
        // a release that reaches the prop, a look that can read it, or the
        // give-up ends it, with the prop where it was last placed.
        if (unreadableMs >= DragGiveUpMs) return DragStep::DropInPlace;
        break;
    }
    return cursorRead ? DragStep::Follow : DragStep::Wait;
}

namespace {

bool SameDesktop(HDESK a, HDESK b) {
    wchar_t nameA[256] = {};
    wchar_t nameB[256] = {};
    return GetUserObjectInformationW(a, UOI_NAME, nameA, sizeof nameA, nullptr) &&
           GetUserObjectInformationW(b, UOI_NAME, nameB, sizeof nameB, nullptr) &&
           lstrcmpiW(nameA, nameB) == 0;
}

// The integrity level of a process's token, or 0 when it cannot be read.
DWORD IntegrityOf(HANDLE process) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return 0;
    DWORD level = 0;
    union {
        TOKEN_MANDATORY_LABEL label;
        BYTE bytes[64];
    } buffer = {};
    DWORD size = 0;
    if (GetTokenInformation(token, TokenIntegrityLevel, &buffer, sizeof buffer, &size)) {
        const PSID sid = buffer.label.Label.Sid;
        const UCHAR count = *GetSidSubAuthorityCount(sid);
        if (count > 0) level = *GetSidSubAuthority(sid, static_cast<DWORD>(count - 1));
    }
    CloseHandle(token);
    return level;
}

// Whether the foreground window belongs to a process whose integrity is
// above ours, or one that we cannot look at (which is taken as such).
bool ForegroundAboveUs() {
    const HWND foreground = GetForegroundWindow();
    if (!foreground) return false;
    DWORD processId = 0;
    GetWindowThreadProcessId(foreground, &processId);
    if (processId == GetCurrentProcessId()) return false;
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process) return true;
    const DWORD theirs = IntegrityOf(process);
    CloseHandle(process);
    const DWORD ours = IntegrityOf(GetCurrentProcess());
    return theirs == 0 || theirs > ours;
}

// Whether the system lets this process see the input: GetAsyncKeyState
// answers 0 when the input desktop is not this thread's, or when the
// foreground window belongs to a process of higher integrity (user
// interface privilege isolation).
bool InputVisible() {
    const HDESK input = OpenInputDesktop(0, FALSE, DESKTOP_READOBJECTS);
    if (!input) return false;
    const bool ours = SameDesktop(input, GetThreadDesktop(GetCurrentThreadId()));
    CloseDesktop(input);
    return ours && !ForegroundAboveUs();
}

}  // namespace

// A zero answer is also the answer of a button that is up: the key state
// counts as unreadable only where the system would hide it.
ButtonState ReadLeftButton() {
    const int button = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
    const SHORT state = GetAsyncKeyState(button);
    if (state < 0) return ButtonState::Down;
    if (state != 0) return ButtonState::Up;  // pressed and released since the last look
    return InputVisible() ? ButtonState::Up : ButtonState::Unreadable;
}

DragInput DragInputs = {ReadLeftButton, GetCursorPos};
