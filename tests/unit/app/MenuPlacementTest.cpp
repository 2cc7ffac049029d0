// Where the tray menu opens: the pointer's quarter of its monitor's work
// area picks the menu's corner at the pointer, so that the menu opens
// towards the middle, and a pointer on the taskbar outside the work area is
// brought to the work area's edge.
#include <windows.h>

#include <gtest/gtest.h>

#include "app/MenuPlacement.h"

namespace {

constexpr UINT Horizontal = TPM_LEFTALIGN | TPM_CENTERALIGN | TPM_RIGHTALIGN;
constexpr UINT Vertical = TPM_TOPALIGN | TPM_VCENTERALIGN | TPM_BOTTOMALIGN;

TEST(MenuPlacement, TheMenuOpensFromThePointerTowardsTheMiddle) {
    // A 1024 x 768 monitor with the taskbar 40 pixels high along one edge.
    const RECT bottomBar = {0, 0, 1024, 728};
    const RECT topBar = {0, 40, 1024, 768};
    const RECT leftBar = {40, 0, 1024, 768};
    const RECT rightBar = {0, 0, 984, 768};
    // A second monitor left of the primary one, at negative coordinates.
    const RECT leftMonitor = {-1280, 0, 0, 1024};
    struct Case {
        const char* name;
        RECT workArea;
        POINT pointer;
        POINT anchor;
        UINT horizontal;
        UINT vertical;
    };
    const Case cases[] = {
        {"tray at the bottom right, on the taskbar", bottomBar, {1000, 750}, {1000, 728}, TPM_RIGHTALIGN,
         TPM_BOTTOMALIGN},
        {"tray at the top right, on the taskbar", topBar, {1000, 20}, {1000, 40}, TPM_RIGHTALIGN,
         TPM_TOPALIGN},
        {"tray at the bottom left of a taskbar on the left", leftBar, {20, 740}, {40, 740},
         TPM_LEFTALIGN, TPM_BOTTOMALIGN},
        {"tray at the top left (Wine's tray window)", bottomBar, {10, 10}, {10, 10}, TPM_LEFTALIGN,
         TPM_TOPALIGN},
        {"tray at the bottom of a taskbar on the right", rightBar, {1004, 740}, {984, 740},
         TPM_RIGHTALIGN, TPM_BOTTOMALIGN},
        {"the pointer just left of and above the middle", bottomBar, {511, 363}, {511, 363},
         TPM_LEFTALIGN, TPM_TOPALIGN},
        {"the pointer at the middle", bottomBar, {512, 364}, {512, 364}, TPM_RIGHTALIGN,
         TPM_BOTTOMALIGN},
        {"top right of a monitor at negative x", leftMonitor, {-30, 30}, {-30, 30}, TPM_RIGHTALIGN,
         TPM_TOPALIGN},
        {"bottom left of a monitor at negative x", leftMonitor, {-1270, 1000}, {-1270, 1000},
         TPM_LEFTALIGN, TPM_BOTTOMALIGN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MenuPlacement placement = PlaceMenu(c.pointer, c.workArea);
        EXPECT_EQ(c.anchor.x, placement.anchor.x);
        EXPECT_EQ(c.anchor.y, placement.anchor.y);
        EXPECT_EQ(c.horizontal, placement.alignment & Horizontal);
        EXPECT_EQ(c.vertical, placement.alignment & Vertical);
    }
}

}  // namespace
