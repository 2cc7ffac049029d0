// The stray messages that another program may post to the program's windows:
// commands, system commands, timer ids, mouse and tray messages, setting,
// display and power changes, TaskbarCreated, the WM_USER and WM_APP ranges
// and WM_DESTROY, none carrying a pointer and none a close request. Drawn
// from a fixed sequence, so that a run can be replayed.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace stray {

// A fixed sequence, so that a failure can be replayed.
class Sequence {
public:
    explicit Sequence(std::uint32_t seed) : state(seed) {}
    std::uint32_t Next(std::uint32_t below) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % below;
    }

private:
    std::uint32_t state;
};

struct Stray {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

template <typename T, std::size_t N>
T Pick(Sequence& s, const T (&choices)[N]) {
    return choices[s.Next(static_cast<std::uint32_t>(N))];
}

inline Stray NextStray(Sequence& s, UINT taskbarCreated) {
    const LPARAM point = MAKELPARAM(s.Next(30), s.Next(30));
    switch (s.Next(10)) {
    case 0: {  // commands, Close (0xF060 to 0xF06F) left out
        WPARAM id = s.Next(0x10000);
        if ((id & 0xFFF0) == SC_CLOSE) id = 40001 + s.Next(2);
        return {WM_COMMAND, id, 0};
    }
    case 1: {
        const WPARAM commands[] = {SC_SIZE,     SC_SIZE | 8,  SC_MOVE,      SC_MOVE | 2,   SC_MINIMIZE,
                                   SC_MAXIMIZE, SC_RESTORE,   SC_NEXTWINDOW, SC_PREVWINDOW, SC_VSCROLL,
                                   SC_HSCROLL,  SC_MOUSEMENU, SC_KEYMENU,   SC_TASKLIST,   SC_SCREENSAVE,
                                   SC_HOTKEY,   SC_DEFAULT,   SC_MONITORPOWER, SC_CONTEXTHELP, 40001, 40002};
        const WPARAM command = Pick(s, commands);
        return {WM_SYSCOMMAND, command, command == SC_MONITORPOWER ? 2 : point};
    }
    case 2:
        return {WM_TIMER, s.Next(6), 0};
    case 3: {
        const Stray mouse[] = {
            {WM_MOUSEMOVE, 0, point},          {WM_MOUSEMOVE, MK_LBUTTON, point},
            {WM_LBUTTONDOWN, MK_LBUTTON, point}, {WM_LBUTTONUP, 0, point},
            {WM_LBUTTONDBLCLK, MK_LBUTTON, point}, {WM_RBUTTONDOWN, MK_RBUTTON, point},
            {WM_RBUTTONUP, 0, point},          {WM_MBUTTONDOWN, MK_MBUTTON, point},
            {WM_MOUSEWHEEL, MAKEWPARAM(0, 120), point}, {WM_NCMOUSEMOVE, HTCAPTION, point},
            {WM_NCLBUTTONDOWN, HTCAPTION, point}, {WM_NCLBUTTONDOWN, HTBOTTOMRIGHT, point},
            {WM_NCLBUTTONDOWN, HTLEFT, point}, {WM_NCLBUTTONDBLCLK, HTCAPTION, point},
            {WM_NCRBUTTONUP, HTCAPTION, point}, {WM_MOUSEACTIVATE, 0, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)},
        };
        return Pick(s, mouse);
    }
    case 4: {  // what the tray sends for its icon
        const LPARAM events[] = {WM_MOUSEMOVE,  WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK,
                                 WM_RBUTTONDOWN, WM_RBUTTONUP,  WM_CONTEXTMENU, WM_USER,
                                 WM_USER + 1};
        return {WM_USER, 1, Pick(s, events)};
    }
    case 5: {
        const Stray changes[] = {
            {WM_SETTINGCHANGE, 0, 0},          {WM_SETTINGCHANGE, SPI_SETWORKAREA, 0},
            {WM_DISPLAYCHANGE, 32, MAKELPARAM(1024, 768)}, {WM_POWERBROADCAST, PBT_APMSUSPEND, 0},
            {WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0}, {WM_POWERBROADCAST, PBT_APMPOWERSTATUSCHANGE, 0},
            {WM_SYSCOLORCHANGE, 0, 0},         {WM_FONTCHANGE, 0, 0},
            {WM_TIMECHANGE, 0, 0},             {WM_THEMECHANGED, 0, 0},
            {WM_DEVICECHANGE, 7, 0},           {WM_DWMCOMPOSITIONCHANGED, 0, 0},
        };
        return Pick(s, changes);
    }
    case 6:
        return {taskbarCreated, 0, 0};
    case 7:
        return {WM_USER + s.Next(32), s.Next(100), static_cast<LPARAM>(s.Next(100))};
    case 8:
        return {WM_APP + s.Next(32), s.Next(100), static_cast<LPARAM>(s.Next(100))};
    default:
        return {WM_DESTROY, 0, 0};
    }
}

}  // namespace stray
