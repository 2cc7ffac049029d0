// The whole-pixel factor of a display scale, and a library of the system
// loaded from the system folder only.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/DisplayScale.h"
#include "platform/SystemLibrary.h"

namespace {

// At 96 dpi to one factor, halves round up: 143 is 1.49 and gives 1, 144 is exactly 1.5 and gives
// 2, 240 is 2.5 and gives 3. Below 96 the factor stays at 1, even for a dpi of 0.
TEST(DisplayScale, TheFactorIsTheWholeNumberNearestToTheScale) {
    const struct {
        UINT dpi;
        int factor;
    } cases[] = {
        {0, 1},   {72, 1},  {96, 1},  {120, 1}, {143, 1}, {144, 2}, {168, 2},
        {192, 2}, {239, 2}, {240, 3}, {288, 3}, {335, 3}, {336, 4}, {384, 4},
    };
    for (const auto& c : cases) EXPECT_EQ(c.factor, PixelFactorForDpi(c.dpi)) << "dpi " << c.dpi;
}

UINT Dpi192(HMONITOR) {
    return 192;
}

TEST(DisplayScale, AReplacedSourceGivesEveryMonitorItsScale) {
    SetMonitorDpiSource(Dpi192);
    EXPECT_EQ(2, PixelFactorAt(POINT{0, 0}));
    EXPECT_EQ(2, PixelFactorAt(POINT{-100000, 100000})) << "the nearest monitor's";
    // Taken back before the last check, so that the dpi asked for there does not come from Dpi192.
    SetMonitorDpiSource(nullptr);
    EXPECT_GE(MonitorDpi(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY)), 72u);
}

TEST(SystemLibrary, LoadsFromTheSystemFolderOnly) {
    const HMODULE shell = LoadSystemLibrary(L"shcore.dll");
    ASSERT_NE(nullptr, shell);
    wchar_t loaded[MAX_PATH] = {};
    wchar_t system[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameW(shell, loaded, MAX_PATH), 0u);
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    ASSERT_GT(length, 0u);
    // The length excludes the terminating null, so only the folder prefix is compared, ignoring
    // case as Windows paths do.
    EXPECT_EQ(0, _wcsnicmp(loaded, system, length)) << "from the system folder";
    FreeLibrary(shell);
    EXPECT_EQ(nullptr, LoadSystemLibrary(L"no-such-library-here.dll"));
}

}  // namespace
