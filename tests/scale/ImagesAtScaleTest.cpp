// The tray icon, the About box's icon and the cursors at the session's
// scale: the sizes the system gives icons and cursors there, and the
// cursors drawn from an image of exactly that size, enlarged from the
// 32x32 drawing by whole pixels, never stretched.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "DialogTestSupport.h"
#include "ScaleSession.h"
#include "app/Shell.h"
#include "app/Tray.h"
#include "platform/SystemMetrics.h"
#include "res/resource.h"
#include "settings/AboutDialog.h"

namespace {

struct Sizes {
    UINT dpi;
    int smallIcon;
    int largeIcon;
};

// What the system gives at 100, 150, 200 and 300 %.
const Sizes table[] = {
    {96, 16, 32},
    {144, 24, 48},
    {192, 32, 64},
    {288, 48, 96},
};

Sizes Expected() {
    for (const Sizes& sizes : table) {
        if (sizes.dpi == SessionDpi()) return sizes;
    }
    ADD_FAILURE() << "no sizes known for " << SessionDpi() << " dpi";
    return table[0];
}

struct IconShape {
    int width = 0;
    int height = 0;
    DWORD hotspotX = 0;
    DWORD hotspotY = 0;
};

IconShape ShapeOf(HICON icon) {
    IconShape shape;
    ICONINFO info = {};
    if (!icon || !GetIconInfo(icon, &info)) return shape;
    BITMAP mask = {};
    GetObjectW(info.hbmMask, sizeof mask, &mask);
    shape.width = mask.bmWidth;
    // A monochrome icon keeps its AND and XOR masks one above the other.
    shape.height = info.hbmColor ? mask.bmHeight : mask.bmHeight / 2;
    shape.hotspotX = info.xHotspot;
    shape.hotspotY = info.yHotspot;
    DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    return shape;
}

// The icon as the system draws it at its own size on white, 0xRRGGBB.
std::vector<std::uint32_t> Drawn(HICON icon, int size) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = size;
    info.bmiHeader.biHeight = -size;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HDC dc = CreateCompatibleDC(nullptr);
    const HBITMAP target = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::vector<std::uint32_t> pixels;
    if (!target) {
        DeleteDC(dc);
        return pixels;
    }
    const HGDIOBJ old = SelectObject(dc, target);
    RECT all = {0, 0, size, size};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawIconEx(dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
    GdiFlush();
    const auto* p = static_cast<const std::uint32_t*>(bits);
    for (int i = 0; i < size * size; ++i) pixels.push_back(p[i] & 0xFFFFFFu);
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteDC(dc);
    return pixels;
}

TEST(ImagesAtScale, TheSessionRunsAtItsScale) {
    const HDC screen = GetDC(nullptr);
    EXPECT_EQ(static_cast<int>(SessionDpi()), GetDeviceCaps(screen, LOGPIXELSX));
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(SessionDpi(), PrimaryMonitorDpi());
    EXPECT_EQ(Expected().smallIcon, SystemMetricForDpi(SM_CXSMICON, SessionDpi()));
    EXPECT_EQ(Expected().largeIcon, SystemMetricForDpi(SM_CXICON, SessionDpi()));
}

// The tray icon is loaded as the program loads it for the tray: at the
// small-icon size of the primary monitor's scale, which the shell shows
// unstretched.
TEST(ImagesAtScale, TheTrayIconIsTheSmallIconSizeOfTheTaskbarsScale) {
    const HICON icon = LoadIconForDpi(Program(), IDI_APP, SM_CXSMICON, PrimaryMonitorDpi());
    ASSERT_NE(nullptr, icon);
    const IconShape shape = ShapeOf(icon);
    EXPECT_EQ(Expected().smallIcon, shape.width);
    EXPECT_EQ(Expected().smallIcon, shape.height);
    DestroyIcon(icon);
}

// Wine's shell hands the tray the icon's bits with their size, after the
// request's fields (its notify_data): the width and height at these offsets.
constexpr size_t TrayIconWidthOffset = 944;
constexpr size_t TrayIconHeightOffset = 948;

struct TrayRequest {
    bool seen = false;
    UINT id = 0;
    UINT width = 0;
    UINT height = 0;
} trayRequest;

// A stand-in for the shell's tray, of this thread, that takes the icon and
// notes the size it came in.
LRESULT CALLBACK FakeTrayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_COPYDATA) return DefWindowProcW(window, message, wParam, lParam);
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (data->dwData == NIM_ADD && data->cbData >= TrayIconHeightOffset + sizeof(UINT)) {
        const auto* bytes = static_cast<const BYTE*>(data->lpData);
        trayRequest.seen = true;
        std::memcpy(&trayRequest.id, bytes + sizeof(LONG), sizeof(UINT));
        std::memcpy(&trayRequest.width, bytes + TrayIconWidthOffset, sizeof(UINT));
        std::memcpy(&trayRequest.height, bytes + TrayIconHeightOffset, sizeof(UINT));
    }
    return TRUE;
}

// The icon that AddTrayIcon hands the shell is of the small-icon size of
// the scale; at 16x16 the shell would stretch it.
TEST(ImagesAtScale, TheTrayIconReachesTheShellAtTheSmallIconSize) {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = FakeTrayProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"Shell_TrayWnd";
    RegisterClassW(&windowClass);
    const HWND tray = CreateWindowExW(0, L"Shell_TrayWnd", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(nullptr, tray);
    ASSERT_EQ(tray, FindWindowW(L"Shell_TrayWnd", nullptr)) << "the stand-in is the tray this process finds";
    const HWND owner = CreateWindowExW(WS_EX_TOOLWINDOW, L"Static", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                       GetModuleHandleW(nullptr), nullptr);
    const HINSTANCE saved = Instance;
    Instance = Program();
    EXPECT_TRUE(AddTrayIcon(owner));
    Instance = saved;
    ASSERT_TRUE(trayRequest.seen);
    EXPECT_EQ(1u, trayRequest.id) << "the request is read where Wine's shell puts it";
    EXPECT_EQ(static_cast<UINT>(Expected().smallIcon), trayRequest.width);
    EXPECT_EQ(static_cast<UINT>(Expected().smallIcon), trayRequest.height);
    DestroyWindow(owner);
    DestroyWindow(tray);
}

TEST(ImagesAtScale, TheAboutBoxShowsTheProgramIconAtTheLargeIconSize) {
    ModelessDialog about(L"ABOUTDLGBOX", AboutDialogProc);
    const HWND control = GetWindow(GetWindow(about.Window(), GW_CHILD), GW_HWNDLAST);
    const HICON icon = reinterpret_cast<HICON>(SendMessageW(control, STM_GETICON, 0, 0));
    ASSERT_NE(nullptr, icon);
    const IconShape shape = ShapeOf(icon);
    EXPECT_EQ(Expected().largeIcon, shape.width);
    EXPECT_EQ(Expected().largeIcon, shape.height);
    RECT box = {};
    GetClientRect(control, &box);
    EXPECT_EQ(Expected().largeIcon, box.right) << "the control is as large as its icon";
    EXPECT_EQ(Expected().largeIcon, box.bottom);
}

// Each cursor at the whole cursor size of the scale: what the system draws
// of it is the 32x32 drawing with each pixel an N x N block, its hot spot in
// the block of the drawing's.
TEST(ImagesAtScale, EveryCursorIsItsDrawingEnlargedByWholePixelsToTheCursorSize) {
    // The system's cursor size, as a whole multiple of the drawn 32: 32 at
    // 100 %, 64 at 150 % and 200 % (Wine's cursor size stays 64 above that).
    const int n = (GetSystemMetrics(SM_CXCURSOR) + 16) / 32;
    const int size = 32 * (n < 1 ? 1 : n);
    ASSERT_GE(n, 1);
    EXPECT_EQ(size, WholeCursorSize(PrimaryMonitorDpi(), 32));
    for (int id : {IDC_SPRAY_CURSOR, IDC_SPRAYING_CURSOR, IDC_SLIPPER_CURSOR, IDC_HAND_CURSOR}) {
        SCOPED_TRACE(id);
        const HCURSOR cursor = LoadCursorForDpi(Program(), id, PrimaryMonitorDpi(), 32);
        const HCURSOR drawn = static_cast<HCURSOR>(
            LoadImageW(Program(), MAKEINTRESOURCEW(id), IMAGE_CURSOR, 32, 32, LR_DEFAULTCOLOR));
        ASSERT_NE(nullptr, cursor);
        ASSERT_NE(nullptr, drawn);
        const IconShape shape = ShapeOf(cursor);
        const IconShape original = ShapeOf(drawn);
        EXPECT_EQ(size, shape.width);
        EXPECT_EQ(size, shape.height);
        EXPECT_EQ(original.hotspotX, shape.hotspotX / static_cast<DWORD>(n));
        EXPECT_EQ(original.hotspotY, shape.hotspotY / static_cast<DWORD>(n));
        const std::vector<std::uint32_t> large = Drawn(cursor, size);
        const std::vector<std::uint32_t> small = Drawn(drawn, 32);
        ASSERT_EQ(static_cast<size_t>(size * size), large.size());
        ASSERT_EQ(32u * 32u, small.size());
        int wrong = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const std::uint32_t expected = small[static_cast<size_t>((y / n) * 32 + x / n)];
                if (large[static_cast<size_t>(y * size + x)] != expected && ++wrong <= 3) {
                    ADD_FAILURE() << "pixel " << x << "," << y << " is not that of " << x / n << ","
                                  << y / n;
                }
            }
        }
        DestroyCursor(cursor);
        DestroyCursor(drawn);
    }
}

}  // namespace
