// The stage of the shell tests: a main window of the program's own
// procedure, a stand-in for the shell's tray that takes or refuses the icon,
// and creature windows of this thread whose hides are logged, all on the
// test thread, with one clock of events to tell what came first.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// One thing that happened, numbered in the order it happened.
struct Event {
    enum class Kind { TrayAdd, TrayModify, TrayDelete, CreatureHidden } kind;
    int record;  // the creature, for CreatureHidden
    int order;
};
extern std::vector<Event> events;

// A window of class "Shell_TrayWnd" of this thread, made after the real
// shell's so that the tray requests of this process come to it first. It
// holds at most the one icon, as a shell does: an add succeeds only while
// it accepts icons and holds none, a change or a delete only while it holds
// it.
class FakeTray {
public:
    explicit FakeTray(bool accepting);
    ~FakeTray();
    FakeTray(const FakeTray&) = delete;
    FakeTray& operator=(const FakeTray&) = delete;

    void Accept(bool accepting);
    // A shell too busy to answer in time: it adds the icon but the request
    // reports failure, as Shell_NotifyIcon does when it gives up waiting.
    void AnswerLate(bool late);
    // A shell that has restarted holds no icon.
    void Restart(bool accepting);
    bool Holds() const;
    // The pixel size of the last icon the program gave it, the count of
    // requests that carried one, and the protocol version last asked for
    // (0 if none).
    SIZE IconSize() const;
    int IconChanges() const;
    UINT Version() const;
    // Changes of the icon made under the fourth protocol without
    // NIF_SHOWTIP, after which the shell shows no tip.
    int TiplessChanges() const;
    // The tip of the last request that gave one.
    std::wstring Tip() const;
    int Requests(Event::Kind kind) const;  // of this tray, since it was made

private:
    HWND window = nullptr;
};

// The program's main window (the real MainWndProc), made once; MainWindow
// and Instance point at it and this program.
HWND PrepareMainWindow();

// Gives every record a creature window of this thread (once), whose hides
// are logged as events, and the props and desktop that a hatching needs.
void PrepareCreatureWindows();

// Starts records 0 to count - 1 at a short interval, so that their workers
// soon wait inside window calls that only this thread can serve.
void StartBusyCreatures(int count);

// Serves this thread's messages until done() holds or the time is up.
bool PumpUntil(bool (*done)(), DWORD timeoutMs = 10000);
bool AnyCreatureShown();
bool NoWorkerRuns();
