// CenterWindow against real windows on the test's 1024x768 screen: centred
// on the reference, the halves truncated toward zero, kept on the screen.
#include <windows.h>

#include <gtest/gtest.h>

#include "settings/CenterWindow.h"

namespace {

// Makes a bare popup whose outer rectangle is exactly the one asked for, with no caption or border
// to add to it. It is created without WS_VISIBLE, so nothing shows; the caller destroys it.
HWND Popup(int x, int y, int width, int height) {
    return CreateWindowExW(WS_EX_TOOLWINDOW, L"Static", L"", WS_POPUP, x, y, width, height, nullptr,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
}

struct Case {
    const char* what;
    RECT reference;  // left, top, right, bottom
    int width, height;
    int x, y;  // where the window must land
};

TEST(CenterWindow, CentresOnTheReferenceAndKeepsOnTheScreen) {
    // The expected positions of the edge cases hold for this screen size only, so another size
    // ends the test here.
    ASSERT_EQ(1024, GetSystemMetrics(SM_CXSCREEN)) << "the test screen";
    ASSERT_EQ(768, GetSystemMetrics(SM_CYSCREEN));
    // A 99 wide reference at 10 and a 100 wide window give (99 - 100) / 2 = 0, so x stays 10,
    // where rounding down would give 9. Off the right edge, 900 + (300 - 200) / 2 = 950 is pulled
    // back to 1024 - 200 = 824.
    const Case cases[] = {
        {"centred inside the reference", {100, 100, 300, 200}, 100, 50, 150, 125},
        {"halves truncate toward zero", {10, 20, 109, 119}, 100, 100, 10, 20},
        {"odd difference rounds down", {0, 0, 101, 101}, 100, 100, 0, 0},
        {"off the left and top edges", {-500, -400, -400, -300}, 200, 150, 0, 0},
        {"off the right and bottom edges", {900, 700, 1200, 900}, 200, 150, 824, 618},
        {"larger than the screen starts at 0", {0, 0, 1024, 768}, 1100, 800, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND reference = Popup(c.reference.left, c.reference.top, c.reference.right - c.reference.left,
                               c.reference.bottom - c.reference.top);
        // No case expects 400, 300, so a window left unmoved fails.
        HWND window = Popup(400, 300, c.width, c.height);
        RECT placed = {};
        GetWindowRect(reference, &placed);
        ASSERT_EQ(c.reference.left, placed.left) << "the reference lies where the case says";
        ASSERT_EQ(c.reference.right, placed.right);

        CenterWindow(window, reference);

        GetWindowRect(window, &placed);
        EXPECT_EQ(c.x, placed.left);
        EXPECT_EQ(c.y, placed.top);
        EXPECT_EQ(c.width, placed.right - placed.left) << "the size is kept";
        EXPECT_EQ(c.height, placed.bottom - placed.top);
        DestroyWindow(window);
        DestroyWindow(reference);
    }
}

// The desktop's rectangle starts at 0, 0, so half the difference is the position itself: 387, 234.
TEST(CenterWindow, CentresOnTheDesktop) {
    HWND window = Popup(3, 4, 250, 300);
    CenterWindow(window, GetDesktopWindow());
    RECT placed = {};
    GetWindowRect(window, &placed);
    EXPECT_EQ((1024 - 250) / 2, placed.left);
    EXPECT_EQ((768 - 300) / 2, placed.top);
    DestroyWindow(window);
}

}  // namespace
