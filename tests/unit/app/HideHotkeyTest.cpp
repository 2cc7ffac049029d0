// The modifiers the hide hotkey is registered with, seen through the seam
// over RegisterHotKey: Wine sends no repeated WM_HOTKEY for a held chord, so
// what keeps a held chord from toggling the herd again and again is only
// seen in what the program asks the system for.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "AppTestSupport.h"
#include "app/HideHotkey.h"
#include "app/Shell.h"
#include "settings/Settings.h"

namespace {

struct Registration {
    UINT modifiers;
    UINT key;
};
std::vector<Registration> asked;
bool refuseNoRepeat = false;  // as a system before Windows 7 does

BOOL WINAPI RecordRegistration(HWND, int, UINT modifiers, UINT key) {
    asked.push_back({modifiers, key});
    if (refuseNoRepeat && (modifiers & MOD_NOREPEAT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

class HideHotkeyModifiers : public ::testing::Test {
protected:
    void SetUp() override {
        PrepareMainWindow();
        asked.clear();
        refuseNoRepeat = false;
        SetHotkeyRegistrar(&RecordRegistration);
    }
    void TearDown() override {
        SetHotkeyRegistrar(nullptr);
        settings.HideHotkey = 0;
        ApplyHideHotkey(MainWindow);
    }
};

// Every chord is asked for without key repeat, with the modifiers the
// hotkey control gave; the extended-key flag is none of RegisterHotKey's.
TEST_F(HideHotkeyModifiers, EveryChordIsRegisteredWithoutKeyRepeat) {
    const struct {
        const char* what;
        std::uint32_t hotkey;
        UINT modifiers;
    } cases[] = {
        {"Ctrl+Alt+Shift+F9", DefaultHideHotkey, MOD_CONTROL | MOD_ALT | MOD_SHIFT},
        {"Ctrl+F11", (HOTKEYF_CONTROL << 8) | VK_F11, MOD_CONTROL},
        {"Shift+Alt+Right, an extended key", ((HOTKEYF_SHIFT | HOTKEYF_ALT | HOTKEYF_EXT) << 8) | VK_RIGHT,
         MOD_SHIFT | MOD_ALT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        asked.clear();
        settings.HideHotkey = c.hotkey;
        EXPECT_TRUE(ApplyHideHotkey(MainWindow));
        ASSERT_EQ(1u, asked.size());
        EXPECT_EQ(c.modifiers | MOD_NOREPEAT, asked[0].modifiers);
        EXPECT_EQ(c.hotkey & 0xFFu, asked[0].key);
    }
}

// A system that does not know MOD_NOREPEAT refuses it as a bad parameter:
// the key is registered without it rather than not at all.
TEST_F(HideHotkeyModifiers, ASystemWithoutNoRepeatGetsTheKeyWithoutIt) {
    refuseNoRepeat = true;
    settings.HideHotkey = DefaultHideHotkey;
    EXPECT_TRUE(ApplyHideHotkey(MainWindow));
    ASSERT_EQ(2u, asked.size());
    EXPECT_EQ(UINT{MOD_CONTROL | MOD_ALT | MOD_SHIFT}, asked[1].modifiers);
}

}  // namespace
