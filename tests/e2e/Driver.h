// Starts the real Scurrik.exe in the test's Wine prefix and watches and
// drives it from outside: its windows, the registry, the mouse and keyboard.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace e2e {

// The program under test, next to the test executable.
std::string ProgramPath();

// One started copy of Scurrik.exe.
class Program {
public:
    Program() = default;
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    ~Program();  // kills a copy that is still running

    // Starts the program; does not wait for its windows. A suspended start
    // runs nothing until Resume, so that several copies can be let go at once.
    bool Start(bool suspended = false);
    void Resume();
    // Waits until the main window exists (and, so, every window).
    bool WaitReady(DWORD timeoutMs = 20000);
    // Waits for the process to end; returns its exit code, or -1 on time-out.
    long WaitExit(DWORD timeoutMs);
    bool Running() const;
    void Kill();
    DWORD ProcessId() const { return processId; }
    HANDLE Process() const { return process; }

private:
    HANDLE process = nullptr;
    HANDLE mainThread = nullptr;  // held only while suspended
    DWORD processId = 0;
};

// Kills every running copy (windows of class "Scurrik") and waits for them.
void KillAllCopies();

// Polls `condition` every 20 ms until it holds or `timeoutMs` passes.
bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs);

// Pumps this thread's messages for a while (so that windows of ours update).
void Pause(DWORD ms);

// The registry key of the settings, under HKEY_CURRENT_USER.
extern const char SettingsKey[];
void ClearSettings();
void PutDword(const char* name, std::uint32_t value);
void PutText(const char* name, const char* text);
// Any type and any bytes, as a hand edit or another tool may leave them.
void PutRaw(const char* name, DWORD type, const std::vector<unsigned char>& bytes);
bool GetDword(const char* name, std::uint32_t& value);
// The value's registry type and raw bytes; type 0 when missing.
DWORD GetRaw(const char* name, std::vector<unsigned char>& bytes);

// Windows of the program.
HWND MainWindow();
HWND CreatureWindow(int index);
HWND EggWindow();
HWND BreadWindow();
RECT WindowRect(HWND window);
bool Visible(HWND window);
bool Topmost(HWND window);
// Position in the z-order of all top-level windows, 0 at the top; -1 if absent.
int ZIndex(HWND window);
// Indexes of the visible creature windows.
std::vector<int> VisibleCreatures();

// Real input through SendInput.
void MoveMouse(int x, int y);
void Click(int x, int y);
void Drag(POINT from, POINT to, int steps = 10);
// The halves of a drag, for a test that acts while the button is held.
void PressLeftAt(int x, int y);
void ReleaseLeft();
void PressKey(WORD virtualKey);

// The program's dialogs. The settings dialog's caption is "设置", the About
// box's "关于"; controls by their resource ids.
constexpr UINT OpenSettingsMsg = WM_USER + 2;  // what a second copy posts
// The visible dialog (class "#32770") of the process with this caption.
HWND ProgramDialog(DWORD processId, const wchar_t* caption);
// Waits for it; null after the time-out.
HWND WaitProgramDialog(DWORD processId, const wchar_t* caption, DWORD timeoutMs = 15000);
bool WaitProgramDialogGone(DWORD processId, const wchar_t* caption, DWORD timeoutMs = 15000);
// Asks the program for its settings dialog as a second copy does (the
// dialog then has no owner) and waits for it.
HWND OpenSettingsDialog(DWORD processId);
// A button pressed as a click presses it: posted, since the dialog may go
// on into a message box before it answers.
void PressButton(HWND dialog, int id);
// The thumb of a trackbar moved to `position`.
void SetTrackbar(HWND dialog, int id, int position);
// Opens the settings dialog, moves the count slider and presses OK; waits
// until the dialog has closed.
bool ChangeCount(DWORD processId, int count);

// The tray icon's window of Wine's standalone tray; null when there is none.
HWND TrayWindow();
// Presses the left button on the tray icon, which opens the program's menu.
bool OpenTrayMenu();
// The open popup menu, or null.
HWND OpenMenu();

// Deletes the program's tray icon (main window, id 1) from outside, as a
// shell that crashed loses it; answers whether the shell had it.
bool DeleteProgramTrayIcon();
// Sends the registered "TaskbarCreated" to every top-level window, as a
// shell does when it (re)starts.
void BroadcastTaskbarCreated();

// A shell that is still starting: while it exists, a window of class
// "Shell_TrayWnd" of our own, found before the real one, refuses every tray
// icon and counts the adds it was asked for. Only one at a time; the test
// thread must pump messages (WaitFor, Pause) for it to answer.
class RefusingShell {
public:
    RefusingShell();
    ~RefusingShell();
    RefusingShell(const RefusingShell&) = delete;
    RefusingShell& operator=(const RefusingShell&) = delete;
    bool Found() const;  // it is the tray window that programs find
    int Adds() const;
    void Go();  // destroys the window: the real shell takes over

private:
    HWND window = nullptr;
};

// A plain top-level application window of our own, to cover creatures.
HWND CreateCoverWindow(int x, int y, int width, int height);

// The colour of a screen pixel, read from the screen.
COLORREF ScreenPixel(int x, int y);

}  // namespace e2e
