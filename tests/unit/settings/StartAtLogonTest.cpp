// The start at log-on against the real registry of the test's own prefix:
// what the Run value must hold for the program to count as starting at
// log-on, what enabling writes and disabling removes, and that the system's
// list of start-up programs is read and never written. "This exe" is the
// test program.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/StartAtLogon.h"

namespace {

std::wstring ThisExe() {
    wchar_t path[1024] = {};
    GetModuleFileNameW(nullptr, path, 1024);
    wchar_t full[1024] = {};
    GetLongPathNameW(path, full, 1024);
    return full;
}

std::wstring Upper(std::wstring s) {
    CharUpperBuffW(&s[0], static_cast<DWORD>(s.size()));
    return s;
}

struct Stored {
    DWORD type = 0;
    std::vector<BYTE> bytes;
};

Stored Text(const std::wstring& text, DWORD type = REG_SZ) {
    const BYTE* begin = reinterpret_cast<const BYTE*>(text.c_str());
    return {type, std::vector<BYTE>(begin, begin + (text.size() + 1) * sizeof(wchar_t))};
}

void Put(const wchar_t* keyName, const Stored& value) {
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, keyName, 0, nullptr, 0, KEY_SET_VALUE,
                                             nullptr, &key, nullptr));
    EXPECT_EQ(ERROR_SUCCESS, RegSetValueExW(key, StartAtLogonValue, 0, value.type, value.bytes.data(),
                                            static_cast<DWORD>(value.bytes.size())));
    RegCloseKey(key);
}

// The value as it lies in the registry; type 0 where it is not there.
Stored Get(const wchar_t* keyName) {
    Stored s;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, keyName, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return s;
    s.bytes.resize(4096);
    DWORD length = 4096;
    if (RegQueryValueExW(key, StartAtLogonValue, nullptr, &s.type, s.bytes.data(), &length) == ERROR_SUCCESS) {
        s.bytes.resize(length);
    } else {
        s = {};
    }
    RegCloseKey(key);
    return s;
}

void Remove(const wchar_t* keyName) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, keyName, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    RegDeleteValueW(key, StartAtLogonValue);
    RegCloseKey(key);
}

// Task Manager's entry: the state byte, three zero bytes, and a FILETIME.
Stored Approval(BYTE state) {
    Stored s{REG_BINARY, std::vector<BYTE>(12, 0)};
    s.bytes[0] = state;
    if (state & 1) s.bytes[4] = 0x5A;  // when it was turned off
    return s;
}

class StartAtLogon : public ::testing::Test {
protected:
    void SetUp() override { TearDown(); }
    void TearDown() override {
        Remove(RunKey);
        Remove(StartupApprovedRunKey);
    }
};

TEST_F(StartAtLogon, CountsOnlyAnEntryThatNamesThisExeAndIsNotTurnedOff) {
    const std::wstring exe = ThisExe();
    const std::wstring directory = exe.substr(0, exe.find_last_of(L'\\'));
    const std::wstring name = exe.substr(exe.find_last_of(L'\\') + 1);
    SetEnvironmentVariableW(L"SCURRIK_TEST_DIR", directory.c_str());
    const Stored none;
    const struct {
        const char* label;
        Stored run;
        Stored approval;
        bool starts;
    } cases[] = {
        {"no entry", none, none, false},
        {"this exe in quotes", Text(L"\"" + exe + L"\""), none, true},
        {"in another case", Text(L"\"" + Upper(exe) + L"\""), none, true},
        {"without quotes", Text(exe), none, true},
        {"its closing quote lost", Text(L"\"" + exe), none, false},
        {"with an argument", Text(L"\"" + exe + L"\" /quiet"), none, true},
        {"through the environment", Text(L"\"%SCURRIK_TEST_DIR%\\" + name + L"\"", REG_EXPAND_SZ), none, true},
        {"the exe where it was before a move", Text(L"\"C:\\Program Files\\Old\\" + name + L"\""), none, false},
        {"another exe beside this one", Text(L"\"" + directory + L"\\Other.exe\""), none, false},
        {"this exe's name only", Text(name), none, false},
        {"not text", {REG_DWORD, {1, 0, 0, 0}}, none, false},
        {"turned off in the system's list", Text(L"\"" + exe + L"\""), Approval(3), false},
        {"turned on again there", Text(L"\"" + exe + L"\""), Approval(2), true},
        {"on, as some versions write it", Text(L"\"" + exe + L"\""), Approval(6), true},
        {"off, as some versions write it", Text(L"\"" + exe + L"\""), Approval(7), false},
        {"an empty entry there", Text(L"\"" + exe + L"\""), {REG_BINARY, {}}, true},
        {"turned off, but for another exe", Text(L"\"C:\\Elsewhere\\" + name + L"\""), Approval(3), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TearDown();
        if (c.run.type) Put(RunKey, c.run);
        if (c.approval.type) Put(StartupApprovedRunKey, c.approval);
        EXPECT_EQ(c.starts, StartsAtLogon());
    }
}

TEST_F(StartAtLogon, EnablingWritesThisExeInQuotesAndDisablingRemovesIt) {
    ASSERT_TRUE(EnableStartAtLogon());
    const Stored written = Get(RunKey);
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), written.type);
    EXPECT_EQ(Text(L"\"" + ThisExe() + L"\"").bytes, written.bytes) << "quoted, the NUL counted";
    EXPECT_TRUE(StartsAtLogon());
    EXPECT_EQ(0u, Get(StartupApprovedRunKey).type) << "the system's list is not written";

    ASSERT_TRUE(DisableStartAtLogon());
    EXPECT_EQ(0u, Get(RunKey).type);
    EXPECT_FALSE(StartsAtLogon());
    EXPECT_TRUE(DisableStartAtLogon()) << "nothing to remove is no failure";
}

// The exe moved: enabling writes where it is now, over the old path.
TEST_F(StartAtLogon, EnablingReplacesTheEntryOfAMovedExe) {
    Put(RunKey, Text(L"\"C:\\Old Place\\Scurrik.exe\""));
    ASSERT_FALSE(StartsAtLogon());
    ASSERT_TRUE(EnableStartAtLogon());
    EXPECT_EQ(Text(L"\"" + ThisExe() + L"\"").bytes, Get(RunKey).bytes);
    EXPECT_TRUE(StartsAtLogon());
}

// A user who turned the entry off in Task Manager keeps it turned off: the
// program writes its Run value and leaves the system's entry as it was.
TEST_F(StartAtLogon, TheSystemsListIsReadButNeverWritten) {
    const Stored off = Approval(3);
    Put(StartupApprovedRunKey, off);
    EXPECT_TRUE(StartAtLogonTurnedOff());
    ASSERT_TRUE(EnableStartAtLogon());
    EXPECT_FALSE(StartsAtLogon());
    EXPECT_EQ(off.bytes, Get(StartupApprovedRunKey).bytes);
    ASSERT_TRUE(DisableStartAtLogon());
    EXPECT_EQ(off.bytes, Get(StartupApprovedRunKey).bytes);
}

}  // namespace
