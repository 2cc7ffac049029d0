// LoadSettings and SaveSettings against the real registry of the test's own
// Wine prefix (the test script gives every run a fresh one).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "settings/Settings.h"

namespace {

void DeleteSettingsKey() {
    RegDeleteKeyA(HKEY_CURRENT_USER, SettingsKey);
}

HKEY CreateSettingsKey() {
    HKEY key = nullptr;
    EXPECT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, SettingsKey, 0, nullptr, 0,
                                             KEY_ALL_ACCESS, nullptr, &key, nullptr));
    return key;
}

// A value as it lies in the registry: its type and its bytes.
struct Stored {
    DWORD type;
    std::vector<unsigned char> bytes;
};

Stored Text(const char* text, size_t length) {
    return {REG_SZ, std::vector<unsigned char>(text, text + length)};
}
Stored Text(const char* text) {
    return Text(text, std::strlen(text) + 1);
}
Stored Dword(std::uint32_t value) {
    Stored s{REG_DWORD, std::vector<unsigned char>(4)};
    std::memcpy(s.bytes.data(), &value, 4);
    return s;
}

void Put(HKEY key, const char* name, const Stored& value) {
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key, name, 0, value.type, value.bytes.data(),
                                            static_cast<DWORD>(value.bytes.size())));
}

Stored Get(const char* name) {
    HKEY key = nullptr;
    Stored s{0, std::vector<unsigned char>(64)};
    if (RegOpenKeyExA(HKEY_CURRENT_USER, SettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return {0, {}};
    }
    DWORD length = 64;
    if (RegQueryValueExA(key, name, nullptr, &s.type, s.bytes.data(), &length) != ERROR_SUCCESS) {
        s = {0, {}};
    } else {
        s.bytes.resize(length);
    }
    RegCloseKey(key);
    return s;
}

class SettingsStore : public ::testing::Test {
protected:
    void SetUp() override { DeleteSettingsKey(); }
    void TearDown() override { DeleteSettingsKey(); }
};

TEST_F(SettingsStore, FirstRunWithoutKeyGivesDefaults) {
    settings.Interval = 7;
    settings.FeelHunger = 0;
    LoadSettings();
    EXPECT_EQ(500u, settings.Interval);
    EXPECT_EQ(10u, settings.NumberOfScurrik);
    EXPECT_EQ(5u, settings.SenseOfSmell);
    EXPECT_EQ(0u, settings.HideIcon);
    EXPECT_EQ(1u, settings.ActiveBehindWnd);
    EXPECT_EQ(1u, settings.FeelHunger);
    EXPECT_EQ(0u, settings.Adult);
    EXPECT_EQ(0u, settings.Draw);
    EXPECT_EQ(0u, settings.FlyOverWindow);
    EXPECT_EQ(0x0778u, settings.HideHotkey) << "Ctrl+Alt+Shift+F9";
    EXPECT_EQ(0u, settings.HideFromCapture);
}

TEST_F(SettingsStore, EmptyKeyKeepsNumberDefaultsButBooleansReadFalse) {
    RegCloseKey(CreateSettingsKey());
    LoadSettings();
    EXPECT_EQ(500u, settings.Interval);
    EXPECT_EQ(10u, settings.NumberOfScurrik);
    EXPECT_EQ(5u, settings.SenseOfSmell);
    EXPECT_EQ(0u, settings.ActiveBehindWnd);
    EXPECT_EQ(0u, settings.FeelHunger);
}

struct BooleanCase {
    const char* label;
    Stored stored;
    std::uint32_t expected;
};

TEST_F(SettingsStore, BooleanTextsReadByTheYesOnRule) {
    const BooleanCase cases[] = {
        {"Yes as written", Text("Yes"), 1},
        {"YES", Text("YES"), 1},
        {"yes", Text("yes"), 1},
        {"ON", Text("ON"), 1},
        {"on", Text("on"), 1},
        {"On", Text("On"), 1},
        {"Yes without terminator", Text("Yes", 3), 1},
        {"No", Text("No"), 0},
        {"1", Text("1"), 0},
        {"Y", Text("Y"), 0},
        {"empty", Text(""), 0},
        {"true is too long for the buffer", Text("true"), 0},
        {"Yess", Text("Yess", 4), 0},
        {"O", Text("O"), 0},
        {"dword 1", Dword(1), 0},
        {"text after the terminator is ignored", Text("on\0x", 4), 1},
    };
    for (const BooleanCase& c : cases) {
        SCOPED_TRACE(c.label);
        DeleteSettingsKey();
        HKEY key = CreateSettingsKey();
        for (const char* name : {"HideIcon", "ActiveBehindWnd", "FeelHunger", "Adult", "Draw",
                                 "FlyOverWindow", "HideFromCapture"}) {
            Put(key, name, c.stored);
        }
        RegCloseKey(key);
        LoadSettings();
        EXPECT_EQ(c.expected, settings.HideIcon);
        EXPECT_EQ(c.expected, settings.ActiveBehindWnd);
        EXPECT_EQ(c.expected, settings.FeelHunger);
        EXPECT_EQ(c.expected, settings.Adult);
        EXPECT_EQ(c.expected, settings.Draw);
        EXPECT_EQ(c.expected, settings.FlyOverWindow);
        EXPECT_EQ(c.expected, settings.HideFromCapture);
    }
}

struct NumberCase {
    const char* label;
    const char* name;
    Stored stored;
    std::uint32_t expected;
};

TEST_F(SettingsStore, NumbersReadAsFourBytesOverTheDefault) {
    const NumberCase cases[] = {
        {"interval taken as it is", "Interval", Dword(250), 250},
        {"interval 0 reads as 1", "Interval", Dword(0), 1},
        {"huge interval unchanged", "Interval", Dword(0xFFFFFFFFu), 0xFFFFFFFFu},
        {"count 0 stays 0", "NumberOfScurrik", Dword(0), 0},
        {"count 20", "NumberOfScurrik", Dword(20), 20},
        {"count above 20 becomes 20", "NumberOfScurrik", Dword(21), 20},
        {"count far above 20 becomes 20", "NumberOfScurrik", Dword(0xFFFFFFFFu), 20},
        {"smell", "SenseOfSmell", Dword(9), 9},
        {"huge smell unchanged", "SenseOfSmell", Dword(100000), 100000},
        // "12" and its terminator replace the three low bytes; the high byte
        // keeps the default's 0.
        {"text is not parsed", "SenseOfSmell", Text("12"), 0x00003231u},
        {"short data replaces low bytes", "Interval", {REG_BINARY, {0x2C, 0x01}}, 300},
        {"one byte", "NumberOfScurrik", {REG_BINARY, {3}}, 3},
        {"too long keeps the default", "Interval", {REG_BINARY, {1, 2, 3, 4, 5}}, 500},
        {"too long text keeps the default", "NumberOfScurrik", Text("12345"), 10},
        {"type is not examined", "SenseOfSmell", {REG_BINARY, {7, 0, 0, 0}}, 7},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.label);
        DeleteSettingsKey();
        HKEY key = CreateSettingsKey();
        Put(key, c.name, c.stored);
        RegCloseKey(key);
        LoadSettings();
        const std::string name = c.name;
        const std::uint32_t loaded = name == "Interval"          ? settings.Interval
                                     : name == "NumberOfScurrik" ? settings.NumberOfScurrik
                                                                 : settings.SenseOfSmell;
        EXPECT_EQ(c.expected, loaded);
    }
}

// The hotkey as HKM_GETHOTKEY gives it: the virtual key in the low byte,
// the HOTKEYF_ flags in the next. What no hotkey control gives is the
// default again.
TEST_F(SettingsStore, HotkeyReadsAsAKeyWithFlagsOrTheDefault) {
    const NumberCase cases[] = {
        {"Ctrl+Shift+H", "HideHotkey", Dword(0x0348), 0x0348},
        {"Alt+F12 with the extended flag", "HideHotkey", Dword(0x0C7B), 0x0C7B},
        {"a key without modifiers", "HideHotkey", Dword(0x0041), 0x0041},
        {"none", "HideHotkey", Dword(0), 0},
        {"bits above the low 16", "HideHotkey", Dword(0x10348), 0x0778},
        {"all bits", "HideHotkey", Dword(0xFFFFFFFFu), 0x0778},
        {"a flag the control has not", "HideHotkey", Dword(0x1048), 0x0778},
        {"modifiers without a key", "HideHotkey", Dword(0x0300), 0x0778},
        {"two bytes replace the default's", "HideHotkey", {REG_BINARY, {0x48, 0x03}}, 0x0348},
        {"too long keeps the default", "HideHotkey", {REG_BINARY, {1, 2, 3, 4, 5}}, 0x0778},
        {"a text that is no hotkey", "HideHotkey", Text("F9"), 0x0778},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.label);
        DeleteSettingsKey();
        HKEY key = CreateSettingsKey();
        Put(key, c.name, c.stored);
        RegCloseKey(key);
        LoadSettings();
        EXPECT_EQ(c.expected, settings.HideHotkey);
    }
}

TEST_F(SettingsStore, SaveWritesDwordsAndYesNoTextsWithTerminators) {
    settings.Interval = 250;
    settings.NumberOfScurrik = 20;
    settings.SenseOfSmell = 3;
    settings.HideIcon = 1;
    settings.ActiveBehindWnd = 0;
    settings.FeelHunger = 1;
    settings.Adult = 0;
    settings.Draw = 1;
    settings.FlyOverWindow = 0;
    settings.HideHotkey = 0x0348;
    settings.HideFromCapture = 1;
    SaveSettings();

    const Stored interval = Get("Interval");
    EXPECT_EQ(static_cast<DWORD>(REG_DWORD), interval.type);
    EXPECT_EQ(Dword(250).bytes, interval.bytes);
    EXPECT_EQ(Dword(20).bytes, Get("NumberOfScurrik").bytes);
    EXPECT_EQ(Dword(3).bytes, Get("SenseOfSmell").bytes);
    const Stored hotkey = Get("HideHotkey");
    EXPECT_EQ(static_cast<DWORD>(REG_DWORD), hotkey.type);
    EXPECT_EQ(Dword(0x0348).bytes, hotkey.bytes);
    const std::vector<unsigned char> yes = {'Y', 'e', 's', 0};
    const std::vector<unsigned char> no = {'N', 'o', 0};
    for (const char* name : {"HideIcon", "FeelHunger", "Draw", "HideFromCapture"}) {
        SCOPED_TRACE(name);
        const Stored s = Get(name);
        EXPECT_EQ(static_cast<DWORD>(REG_SZ), s.type);
        EXPECT_EQ(yes, s.bytes);
    }
    for (const char* name : {"ActiveBehindWnd", "Adult", "FlyOverWindow"}) {
        SCOPED_TRACE(name);
        const Stored s = Get(name);
        EXPECT_EQ(static_cast<DWORD>(REG_SZ), s.type);
        EXPECT_EQ(no, s.bytes);
    }
}

TEST_F(SettingsStore, SaveLeavesOtherValuesAndRepairsHandEdits) {
    HKEY key = CreateSettingsKey();
    Put(key, "Other", Text("kept"));
    Put(key, "Interval", Text("garbage"));
    Put(key, "HideIcon", Dword(1));
    RegCloseKey(key);
    LoadSettings();
    SaveSettings();
    EXPECT_EQ(Text("kept").bytes, Get("Other").bytes);
    EXPECT_EQ(static_cast<DWORD>(REG_DWORD), Get("Interval").type);
    EXPECT_EQ(Dword(500).bytes, Get("Interval").bytes);
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), Get("HideIcon").type);
}

TEST_F(SettingsStore, SaveThenLoadGivesBackTheSameValues) {
    const std::uint32_t values[][11] = {
        {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0},
        {250, 20, 10, 1, 1, 1, 1, 1, 1, 0x0778, 1},
        {0xFFFFFFFFu, 7, 5, 0, 1, 0, 1, 0, 1, 0x0C7B, 0},
    };
    for (const auto& v : values) {
        settings.Interval = v[0];
        settings.NumberOfScurrik = v[1];
        settings.SenseOfSmell = v[2];
        settings.HideIcon = v[3];
        settings.ActiveBehindWnd = v[4];
        settings.FeelHunger = v[5];
        settings.Adult = v[6];
        settings.Draw = v[7];
        settings.FlyOverWindow = v[8];
        settings.HideHotkey = v[9];
        settings.HideFromCapture = v[10];
        SaveSettings();
        LoadSettings();
        const std::uint32_t loaded[11] = {
            settings.Interval, settings.NumberOfScurrik, settings.SenseOfSmell,
            settings.HideIcon, settings.ActiveBehindWnd, settings.FeelHunger,
            settings.Adult,    settings.Draw,            settings.FlyOverWindow,
            settings.HideHotkey, settings.HideFromCapture};
        for (int i = 0; i < 11; ++i) EXPECT_EQ(v[i], loaded[i]) << "field " << i;
    }
}

}  // namespace
