#include "XTools.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace x11 {

namespace {

// Wine's own export: the Linux path of a Windows path.
using UnixFileName = char*(__cdecl*)(const wchar_t*);

std::string UnixPath(const std::wstring& windowsPath) {
    const auto convert = reinterpret_cast<UnixFileName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!convert) return std::string();
    char* path = convert(windowsPath.c_str());
    if (!path) return std::string();
    std::string result = path;
    HeapFree(GetProcessHeap(), 0, path);
    return result;
}

std::wstring TempDirectory() {
    wchar_t path[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, path);
    return path;
}

unsigned long ParseHex(const std::string& text, std::size_t from) {
    const std::size_t at = text.find("0x", from);
    if (at == std::string::npos) return 0;
    return std::strtoul(text.c_str() + at, nullptr, 16);
}

// The value after "LABEL" on the line that holds it.
std::string LineAfter(const std::string& text, const std::string& label) {
    const std::size_t at = text.find(label);
    if (at == std::string::npos) return std::string();
    const std::size_t end = text.find('\n', at);
    return text.substr(at + label.size(), end == std::string::npos ? std::string::npos : end - at - label.size());
}

}  // namespace

std::string Run(const std::string& command) {
    static int runs = 0;
    const std::wstring name = L"x11-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++runs);
    const std::wstring done = TempDirectory() + name + L".out";
    const std::string unixDone = UnixPath(done);
    if (unixDone.empty()) return std::string();
    // Wine hands back no handle of a Linux process: the answer is complete
    // once the shell has renamed it into place.
    std::string line = "/bin/sh -c \"(" + command + ") >" + unixDone + ".part 2>&1; mv " + unixDone + ".part " +
                       unixDone + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA("Z:\\bin\\sh", &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        return std::string();
    }
    // Nothing to close: for a Linux program Wine fills PROCESS_INFORMATION
    // with values that are no handles of this process (0 for the process, a
    // stray number for the thread, seen here); closing them closed another
    // handle of the test's, its standard output among them.
    for (int waited = 0; waited < 2000; ++waited) {
        if (GetFileAttributesW(done.c_str()) != INVALID_FILE_ATTRIBUTES) {
            std::ifstream file(done.c_str(), std::ios::binary);
            std::ostringstream text;
            text << file.rdbuf();
            file.close();
            DeleteFileW(done.c_str());
            return text.str();
        }
        Sleep(10);
    }
    return std::string();
}

unsigned long WindowOf(HWND window) {
    return static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(GetPropW(window, L"__wine_x11_whole_window")));
}

std::vector<unsigned long> ClientList() {
    const std::string text = Run("xprop -root -notype _NET_CLIENT_LIST");
    std::vector<unsigned long> windows;
    for (std::size_t at = text.find("0x"); at != std::string::npos; at = text.find("0x", at + 2)) {
        windows.push_back(ParseHex(text, at));
    }
    return windows;
}

bool InClientList(unsigned long window) {
    const std::vector<unsigned long> windows = ClientList();
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

bool WindowManagerRuns() {
    const std::string root = Run("xprop -root -notype _NET_SUPPORTING_WM_CHECK");
    const unsigned long check = ParseHex(root, root.find('#'));
    if (!check) return false;
    const std::string own = Run("xprop -id " + Hex(check) + " -notype _NET_SUPPORTING_WM_CHECK");
    return ParseHex(own, own.find('#')) == check;
}

unsigned long Root() {
    return ParseHex(LineAfter(Run("xwininfo -root"), "Window id:"), 0);
}

unsigned long Parent(unsigned long window) {
    return ParseHex(LineAfter(Run("xwininfo -tree -id " + Hex(window)), "Parent window id:"), 0);
}

bool OverrideRedirect(unsigned long window) {
    return LineAfter(Run("xwininfo -id " + Hex(window)), "Override Redirect State:").find("yes") !=
           std::string::npos;
}

bool Viewable(unsigned long window) {
    return LineAfter(Run("xwininfo -id " + Hex(window)), "Map State:").find("IsViewable") != std::string::npos;
}

std::vector<long> FrameExtents(unsigned long window) {
    const std::string text = LineAfter(Run("xprop -id " + Hex(window) + " -notype _NET_FRAME_EXTENTS"), "=");
    std::vector<long> extents;
    std::istringstream numbers(text);
    std::string item;
    while (std::getline(numbers, item, ',')) extents.push_back(std::strtol(item.c_str(), nullptr, 10));
    return extents;
}

std::vector<long> Pixels(const RECT& area) {
    // ImageMagick's text format: a header line, then a line per pixel,
    // "x,y: (r,g,b)  #RRGGBB  srgb(...)", row by row.
    const std::string text = Run("import -window root -crop " + std::to_string(area.right - area.left) + "x" +
                                 std::to_string(area.bottom - area.top) + "+" + std::to_string(area.left) + "+" +
                                 std::to_string(area.top) + " -depth 8 txt:-");
    std::vector<long> pixels;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') continue;
        const std::size_t at = line.find('#');
        if (at == std::string::npos || at + 7 > line.size()) continue;
        pixels.push_back(std::strtol(line.substr(at + 1, 6).c_str(), nullptr, 16));
    }
    const std::size_t expected =
        static_cast<std::size_t>(area.right - area.left) * static_cast<std::size_t>(area.bottom - area.top);
    if (pixels.size() != expected) pixels.clear();
    return pixels;
}

bool Screenshot(const std::string& path) {
    return Run("import -window root '" + path + "' && echo saved").find("saved") != std::string::npos;
}

std::string NativeProgram(const std::string& name) {
    char build[MAX_PATH] = {};
    if (!GetEnvironmentVariableA("SCURRIK_BUILD", build, MAX_PATH)) return std::string();
    return std::string(build) + "/bin/" + name;
}

HANDLE OutputOf(const std::string& command, const std::string& fifo) {
    if (Run("rm -f '" + fifo + "' && mkfifo -m 600 '" + fifo + "' && echo made").find("made") == std::string::npos) {
        return nullptr;
    }
    // The writer's open waits for the reader's, in the background.
    Run("(" + command + " >'" + fifo + "' </dev/null 2>/dev/null &)");
    std::string path = "Z:" + fifo;
    std::replace(path.begin(), path.end(), '/', '\\');
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    const HANDLE end = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                   OPEN_EXISTING, 0, nullptr);
    Run("rm -f '" + fifo + "'");
    return end == INVALID_HANDLE_VALUE ? nullptr : end;
}

bool Spawn(const std::string& linuxPath, const std::string& arguments) {
    std::string path = "Z:" + linuxPath;
    std::replace(path.begin(), path.end(), '/', '\\');
    std::string line = "\"" + path + "\" " + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;  // none: not the test's output
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(path.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        return false;
    }
    // As in Run: the values Wine leaves in `process` are no handles.
    return true;
}

RECT Inside(unsigned long window) {
    const std::string text = Run("xwininfo -id " + Hex(window));
    const long left = std::strtol(LineAfter(text, "Absolute upper-left X:").c_str(), nullptr, 10);
    const long top = std::strtol(LineAfter(text, "Absolute upper-left Y:").c_str(), nullptr, 10);
    const long width = std::strtol(LineAfter(text, "Width:").c_str(), nullptr, 10);
    const long height = std::strtol(LineAfter(text, "Height:").c_str(), nullptr, 10);
    if (width <= 0 || height <= 0) return RECT{};
    return RECT{left, top, left + width, top + height};
}

void PressXKey(const std::string& name) {
    Run("xdotool key " + name);
}

void ClickX(POINT at, int button) {
    Run("xdotool mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) + " click " +
        std::to_string(button));
}

unsigned long FocusedWindow() {
    // xdotool prints the window in decimal.
    return std::strtoul(Run("xdotool getwindowfocus").c_str(), nullptr, 10);
}

std::string Hex(unsigned long window) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", window);
    return text;
}

}  // namespace x11
