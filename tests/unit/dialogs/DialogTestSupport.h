// What the dialog tests share: the program's own resources (Scurrik.exe,
// next to the test program, loaded as a resource module), the dialogs
// created from them with the real dialog procedures, message pumping with
// deadlines, creature windows for the records, and the registry key.
#pragma once

#include <windows.h>

#include <functional>
#include <set>
#include <string>

// Scurrik.exe's resources; fails the test when the file is missing.
HMODULE ProgramResources();

// A dialog of the program created modeless on this thread with the real
// dialog procedure; destroyed with the object.
class ModelessDialog {
public:
    ModelessDialog(const wchar_t* templateName, DLGPROC procedure, HWND owner = nullptr);
    ~ModelessDialog();
    ModelessDialog(const ModelessDialog&) = delete;
    ModelessDialog& operator=(const ModelessDialog&) = delete;

    HWND Window() const { return window; }
    HWND Item(int id) const { return GetDlgItem(window, id); }
    // A button's click as the dialog receives it: WM_COMMAND, BN_CLICKED.
    void Click(int id) const;
    void SetText(int id, const wchar_t* text) const;
    void SetSlider(int id, int position) const;
    void SetCheck(int id, bool checked) const;
    bool Checked(int id) const;
    std::wstring Text(int id) const;
    bool Closed() const { return !IsWindowVisible(window); }

private:
    HWND window = nullptr;
};

// Serves this thread's messages until `done` answers true or `seconds` have
// passed; answers `done` once more at the end.
bool PumpUntil(const std::function<bool()>& done, double seconds = 20);

// Waits without serving messages, for a condition that another thread brings.
bool WaitUntil(const std::function<bool()>& done, double seconds = 20);

// Serves the messages that are already waiting.
void PumpPending();

// Gives every record of the roster a window of this thread (once per run),
// as the program's creature windows are: a stop hides the window, which
// needs this thread to serve it.
void BindCreatureWindows();

// Stops every record through the count (NumberOfScurrik 0) while serving
// messages, and waits until the stopper is gone.
void StopAllCreatures();

// The threads of this process.
std::set<DWORD> ProcessThreadIds();

// Every thread that runs now and not in `baseline` is the worker of a
// record: no worker was left behind by a record started twice. Transient
// threads (a stopper on its way out) make it false for a moment only.
bool OnlyWorkersBeyond(const std::set<DWORD>& baseline);

// The settings key: removed, and values read back with their types.
void DeleteSettingsKey();
bool ReadDword(const char* name, DWORD* value);
bool ReadText(const char* name, std::string* text);

// Runs this test program again with only the tests that `filter` selects,
// and the environment variable SCURRIK_CHILD_TEST set; answers its exit
// code. For behaviour that ends the process's program for good. A child
// that ran none of those tests to the end (a filter that matches nothing, a
// skipped test) fails the calling test and answers a code that is not 0.
DWORD RunChildTests(const wchar_t* filter);
bool IsChildTestRun();
