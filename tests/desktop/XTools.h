// What the X server says about the windows of the session, asked from a
// Windows program through the X tools (xprop, xwininfo, import): Wine starts
// a Linux program that CreateProcess is given, with the session's DISPLAY.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace x11 {

// Runs a shell command on the Linux side and answers what it printed
// (standard output and error); empty after 20 seconds without an answer.
std::string Run(const std::string& command);

// The X window that Wine made for a top-level window; 0 when none.
unsigned long WindowOf(HWND window);

// The windows of the window manager's _NET_CLIENT_LIST: the managed
// windows, as task bars and switchers list them.
std::vector<unsigned long> ClientList();
bool InClientList(unsigned long window);

// Whether a window manager follows the desktop conventions on this display
// (_NET_SUPPORTING_WM_CHECK on the root window).
bool WindowManagerRuns();

unsigned long Root();
// The window's parent: the root window for a window that no window manager
// framed, a frame of the window manager's for one that it did.
unsigned long Parent(unsigned long window);
// Override-redirect: a window that the window manager leaves alone.
bool OverrideRedirect(unsigned long window);
bool Viewable(unsigned long window);
// _NET_FRAME_EXTENTS: left, right, top, bottom; empty when not set.
std::vector<long> FrameExtents(unsigned long window);

// The colours of the root window's pixels in a rectangle, row by row, as
// 0xRRGGBB; empty when unknown.
std::vector<long> Pixels(const RECT& area);
// A screenshot of the whole display in a PNG file (a Linux path).
bool Screenshot(const std::string& path);

std::string Hex(unsigned long window);

// A native program of the build (bin/NAME beside the exe): its Linux path.
std::string NativeProgram(const std::string& name);
// A pipe from a Linux command's standard output, for a Windows program's
// standard input: the command is started writing into a FIFO at `fifo` (a
// Linux path), and the answer is an inheritable handle of its reading end;
// null if either failed. (Wine gives a Linux program started by
// CreateProcess no Windows pipe: the server keeps those to itself.)
HANDLE OutputOf(const std::string& command, const std::string& fifo);
// Starts a Linux program with its arguments (no shell) and does not wait
// for it; false if Wine could not start it.
bool Spawn(const std::string& linuxPath, const std::string& arguments);
// The window's inside (without the window manager's frame) on the screen;
// empty when unknown.
RECT Inside(unsigned long window);
// The X keyboard and pointer as the X server delivers them to whichever X
// window has the focus (xdotool, through XTEST), not as SendInput injects
// them into Wine: a key by its X name ("Escape", "Down"), and a click of a
// button (1 left, 3 right) at a point of the screen.
void PressXKey(const std::string& name);
void ClickX(POINT at, int button);
// The X window that has the keyboard focus; 0 for none (or the root).
unsigned long FocusedWindow();

}  // namespace x11
