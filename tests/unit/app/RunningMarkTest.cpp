// The key that tells the installer a copy runs: written with this exe's
// path, volatile (never written to disk, so a copy that did not end in
// order leaves it until log-off at most), removed again; and the program's
// own key above it stays persistent, so that the settings saved under it
// later are kept.
#include <gtest/gtest.h>

#include <windows.h>

#include "app/RunningMark.h"
#include "platform/RegistryKey.h"

namespace {

const wchar_t ProgramKey[] = L"Software\\Fennacre\\Scurrik";

class RunningMarkTest : public testing::Test {
protected:
    // A user who never ran the program: no key of its own at all.
    void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Fennacre"); }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Fennacre"); }
};

// A persistent key cannot be made under a volatile one.
LONG MakePersistentUnder(const wchar_t* key) {
    KeyHolder parent;
    const LONG opened = RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_CREATE_SUB_KEY, parent.Out());
    if (opened != ERROR_SUCCESS) return opened;
    KeyHolder child;
    return RegCreateKeyExW(parent.Get(), L"Probe", 0, nullptr, REG_OPTION_NON_VOLATILE,
                           KEY_SET_VALUE, nullptr, child.Out(), nullptr);
}

TEST_F(RunningMarkTest, NamesThisExeInAVolatileKeyUnderAPersistentOne) {
    ASSERT_TRUE(MarkRunning());
    wchar_t named[1024] = {};
    DWORD bytes = sizeof named - sizeof(wchar_t);
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, RunningKey, RunningValue, RRF_RT_REG_SZ, nullptr,
                           named, &bytes),
              ERROR_SUCCESS);
    wchar_t exe[1024] = {};
    GetModuleFileNameW(nullptr, exe, 1024);
    EXPECT_STREQ(named, exe);
    EXPECT_EQ(MakePersistentUnder(RunningKey), ERROR_CHILD_MUST_BE_VOLATILE);
    // Where the settings go.
    EXPECT_EQ(MakePersistentUnder(ProgramKey), ERROR_SUCCESS);
    // A second mark (the same copy) is no fault.
    EXPECT_TRUE(MarkRunning());
}

TEST_F(RunningMarkTest, IsGoneWhenUnmarkedAndUnmarkingNothingIsNoFault) {
    ASSERT_TRUE(MarkRunning());
    EXPECT_TRUE(UnmarkRunning());
    KeyHolder key;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, RunningKey, 0, KEY_READ, key.Out()),
              ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(UnmarkRunning());
}

}  // namespace
