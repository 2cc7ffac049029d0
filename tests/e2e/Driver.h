// Starts the real Scurrik.exe in the test's Wine prefix and watches and
// drives it from outside: its windows, the registry, the mouse and keyboard.
#pragma once

#include <windows.h>
#include <shellapi.h>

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
    // `arguments` follow the program's name on its command line.
    bool Start(bool suspended = false, const std::string& arguments = "");
    // Starts it with `input`, an inheritable handle, as its standard input.
    bool StartWithInput(HANDLE input);
    void Resume();
    // Waits until the main window exists (and, so, every window).
    bool WaitReady(DWORD timeoutMs = 20000);
    // Waits until start-up is over and the message loop runs: the process
    // has dropped to the idle priority class, which start-up does after the
    // creatures and the tray step and just before its loop, and the main
    // window answers a message. (An answer alone is not enough: the program
    // answers messages sent to it while it waits for the shell to take its
    // icon.) False if either never happens.
    bool WaitLoop(DWORD timeoutMs = 20000);
    DWORD PriorityClass() const;
    // Waits for the process to end; returns its exit code, or -1 on time-out.
    long WaitExit(DWORD timeoutMs);
    bool Running() const;
    void Kill();
    DWORD ProcessId() const { return processId; }
    HANDLE Process() const { return process; }

private:
    bool Launch(bool suspended, const std::string& arguments, HANDLE input);
    HANDLE process = nullptr;
    HANDLE mainThread = nullptr;  // held only while suspended
    DWORD processId = 0;
};

// Kills every running copy (windows of class "Scurrik") and waits for them.
void KillAllCopies();

// Polls `condition` every 20 ms until it holds or `timeoutMs` passes.
bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs);
// Polls until `condition` has held at every poll for `steadyMs` on end, or
// `timeoutMs` passes: a state that only passes through does not count.
bool HoldsSteadily(const std::function<bool()>& condition, DWORD steadyMs, DWORD timeoutMs);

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
// Whether the window's thread answers a message within `timeoutMs`. The
// time-out is kept by the system, which ends the wait when it runs out.
bool Answers(HWND window, DWORD timeoutMs = 1000);
// The threads of a process, from the system's snapshot.
DWORD ThreadCount(DWORD processId);
// Whether this runs under Wine (whose system menu adds "About Wine", and
// whose shell drops an icon as soon as its window is destroyed).
bool UnderWine();

// Real input through SendInput.
void MoveMouse(int x, int y);
void Click(int x, int y);
void Drag(POINT from, POINT to, int steps = 10);
// The halves of a drag, for a test that acts while the button is held.
void PressLeftAt(int x, int y);
void ReleaseLeft();
// A press and release of the button at a point. Made too soon after the
// last one at the same place, it would be the second half of a
// double-click: it waits until it is a click of its own.
enum class Button { Left, Right };
void ClickWith(Button button, int x, int y);
void PressKey(WORD virtualKey);

// The program's dialogs. The settings dialog's caption is "设置", the About
// box's "关于"; controls by their resource ids.
constexpr UINT OpenSettingsMsg = WM_USER + 2;  // what a second copy posts
// The visible dialog (class "#32770") of the process with this caption.
HWND ProgramDialog(DWORD processId, const wchar_t* caption);
// All of them, as EnumWindows finds them.
std::vector<HWND> ProgramDialogs(DWORD processId, const wchar_t* caption);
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
// The screen point of the program's icon in that window (its only icon).
POINT TrayIconPoint();
// The tray window is shown and nothing lies over the icon.
bool TrayIconUncovered();
// Presses a button on the tray icon, which opens the program's menu, and
// waits for the menu.
bool OpenTrayMenu(Button button = Button::Left);
// The open popup menu, or null.
HWND OpenMenu();
bool WaitMenuGone(DWORD timeoutMs = 5000);

// The items of the open popup menu, top to bottom, as the keyboard walks
// them: Down from nothing selected to the first item, on to the last and
// round to the first again, each item's rectangle read from its highlight
// on the screen (the menu belongs to another process, whose menu handles
// mean nothing here under Wine). Separators are skipped by the walk.
// Ends with the first item selected; empty if no highlight showed.
std::vector<RECT> MenuItems(HWND menu);
// The rectangle of the highlighted item of the open menu; empty if none.
RECT HighlightedItem(HWND menu);

// The tray callback as the shell sends it for a mouse message over the icon
// (WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONDBLCLK...); answered on return.
bool SendTrayCallback(UINT mouseMessage);

// The same under the shell's fourth protocol: the event (a mouse message,
// NIN_SELECT, NIN_KEYSELECT, WM_CONTEXTMENU) with the icon's id in lParam,
// the anchor point in wParam.
bool SendTrayEvent4(UINT event, POINT anchor);

// Whether the shell holds the program's icon (main window, id 1): a
// modification of an icon that the shell does not hold fails at once.
bool ShellHoldsProgramIcon();
// Deletes the program's tray icon (main window, id 1) from outside, as a
// shell that crashed loses it; answers whether the shell had it.
bool DeleteProgramTrayIcon();
// Sends the registered "TaskbarCreated" to every top-level window, as a
// shell does when it (re)starts.
void BroadcastTaskbarCreated();

// A shell of the test's own: while it exists, a window of class
// "Shell_TrayWnd", found before the real one, answers every tray request
// and counts them by kind (NIM_ADD, NIM_DELETE...) and the window asking.
// Only one at a time; the test thread must pump messages (WaitFor, Pause)
// for it to answer.
class StandInShell {
public:
    enum class Answer { Refuse, Accept };
    explicit StandInShell(Answer answer);
    ~StandInShell();
    StandInShell(const StandInShell&) = delete;
    StandInShell& operator=(const StandInShell&) = delete;
    bool Found() const;  // it is the tray window that programs find
    int Requests(DWORD kind) const;
    int RequestsFrom(DWORD kind, HWND window) const;
    void Go();  // destroys the window: the real shell takes over

private:
    HWND window = nullptr;
};

// A shell that stops answering, as Wine's desktop was seen to after a
// display change: its tray window, made after any other and so the one that
// programs find, lives on a thread that serves no message until the shell
// wakes (the destructor wakes it, and so does a bound of 20 s, so that a
// program held by it is let go in the end). A request made meanwhile waits
// for the answer.
class SilentShell {
public:
    SilentShell();
    ~SilentShell();
    SilentShell(const SilentShell&) = delete;
    SilentShell& operator=(const SilentShell&) = delete;
    bool Found() const;
    // Whether it has answered a tray request: only once it woke.
    bool Answered() const;

private:
    HANDLE thread = nullptr;
    HANDLE wake = nullptr;
};

// A shell that is still starting: it refuses every tray icon and counts the
// adds it was asked for.
class RefusingShell {
public:
    RefusingShell() : shell(StandInShell::Answer::Refuse) {}
    bool Found() const { return shell.Found(); }
    int Adds() const { return shell.Requests(NIM_ADD); }
    void Go() { shell.Go(); }

private:
    StandInShell shell;
};

// A plain white top-level application window of our own, painted when this
// returns: to cover creatures, or, made before the program starts, to lie
// below its windows on the screen (Wine stacks the X windows of unmanaged
// top-level windows only by raising them: on the screen a window made later
// stays above, whatever the z-order says).
HWND CreateCoverWindow(int x, int y, int width, int height);

// The colour of a screen pixel, read from the screen.
COLORREF ScreenPixel(int x, int y);

// A rectangle of the screen as it shows now, read in one piece.
struct ScreenImage {
    RECT rect = {};
    std::vector<COLORREF> pixels;  // row by row, as RGB() makes them
    bool Contains(int x, int y) const;
    COLORREF At(int x, int y) const;  // screen coordinates
};
ScreenImage CaptureScreen(const RECT& rect);
// The colour key of the see-through windows, which must never show.
constexpr COLORREF KeyColour = RGB(255, 0, 255);

}  // namespace e2e
