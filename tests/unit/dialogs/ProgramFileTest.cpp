// What Windows reads from Scurrik.exe besides its windows: the version
// information that Explorer shows, and the manifest that makes the program
// run as invoker, without compatibility shims, with themed controls, aware
// of each monitor's scale.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "DialogTestSupport.h"
#include "ProgramVersion.h"
#include "settings/AboutDialog.h"

namespace {

// version.dll is not linked into the tests; its query is looked up.
using VerQueryValueWType = BOOL(WINAPI*)(LPCVOID, LPCWSTR, LPVOID*, PUINT);

VerQueryValueWType VersionQuery() {
    const HMODULE version = LoadLibraryW(L"version.dll");
    return reinterpret_cast<VerQueryValueWType>(
        reinterpret_cast<void*>(GetProcAddress(version, "VerQueryValueW")));
}

const void* Resource(const wchar_t* type, const wchar_t* name, DWORD* size) {
    const HMODULE module = ProgramResources();
    const HRSRC found = FindResourceW(module, name, type);
    if (!found) return nullptr;
    *size = SizeofResource(module, found);
    return LockResource(LoadResource(module, found));
}

std::wstring StringValue(const void* info, const std::wstring& block, const wchar_t* name) {
    wchar_t* value = nullptr;
    UINT length = 0;
    const std::wstring path = L"\\StringFileInfo\\" + block + L"\\" + name;
    if (!VersionQuery()(info, path.c_str(), reinterpret_cast<void**>(&value), &length) || !value) return L"";
    return value;
}

TEST(ProgramFile, VersionInformationNamesAndDescribesTheProgram) {
    DWORD size = 0;
    const void* resource = Resource(MAKEINTRESOURCEW(16), MAKEINTRESOURCEW(1), &size);
    ASSERT_NE(nullptr, resource);
    ASSERT_NE(nullptr, VersionQuery());
    // The query wants a writable copy, as GetFileVersionInfo would give.
    std::string copy(static_cast<const char*>(resource), size);

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VersionQuery()(copy.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(VS_FFI_SIGNATURE, fixed->dwSignature);
    // The project's version, with 0 as its fourth part.
    EXPECT_EQ(static_cast<DWORD>(MAKELONG(SCURRIK_VERSION_MINOR, SCURRIK_VERSION_MAJOR)),
              fixed->dwFileVersionMS);
    EXPECT_EQ(static_cast<DWORD>(MAKELONG(0, SCURRIK_VERSION_PATCH)), fixed->dwFileVersionLS);
    EXPECT_EQ(fixed->dwFileVersionMS, fixed->dwProductVersionMS);
    EXPECT_EQ(fixed->dwFileVersionLS, fixed->dwProductVersionLS);
    EXPECT_EQ(static_cast<DWORD>(VFT_APP), fixed->dwFileType);
    EXPECT_EQ(static_cast<DWORD>(VOS_NT_WINDOWS32), fixed->dwFileOS);

    for (const wchar_t* block : {L"080404b0", L"040904b0"}) {
        SCOPED_TRACE(block);
        EXPECT_EQ(L"Scurrik", StringValue(copy.data(), block, L"ProductName"));
        EXPECT_EQ(L"Scurrik.exe", StringValue(copy.data(), block, L"OriginalFilename"));
        EXPECT_EQ(L"" SCURRIK_FILE_VERSION, StringValue(copy.data(), block, L"FileVersion"));
        EXPECT_EQ(L"" SCURRIK_VERSION, StringValue(copy.data(), block, L"ProductVersion"));
        EXPECT_NE(L"", StringValue(copy.data(), block, L"FileDescription"));
    }
    EXPECT_EQ(L"Scurrik 桌面小虫", StringValue(copy.data(), L"080404b0", L"FileDescription"));
}

TEST(ProgramFile, TheAboutBoxShowsTheFilesVersion) {
    ModelessDialog about(L"ABOUTDLGBOX", AboutDialogProc);
    // One line says the version, the project's, and it fits its box.
    HWND line = nullptr;
    int withVersion = 0;
    for (HWND c = GetWindow(about.Window(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        wchar_t text[128] = {};
        GetWindowTextW(c, text, 128);
        if (std::wstring(text).find(L"" SCURRIK_VERSION) == std::wstring::npos) continue;
        ++withVersion;
        line = c;
    }
    EXPECT_EQ(1, withVersion);
    ASSERT_NE(nullptr, line);
    wchar_t shown[128] = {};
    GetWindowTextW(line, shown, 128);
    EXPECT_EQ(std::wstring(L"版本 " SCURRIK_VERSION), shown);
    RECT box = {};
    GetClientRect(line, &box);
    const HDC dc = GetDC(line);
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(line, WM_GETFONT, 0, 0)));
    SIZE extent = {};
    GetTextExtentPoint32W(dc, shown, lstrlenW(shown), &extent);
    SelectObject(dc, old);
    ReleaseDC(line, dc);
    EXPECT_LE(extent.cx, box.right - box.left) << "the version line is cut off";
}

TEST(ProgramFile, ManifestRunsAsInvokerOnEverySupportedSystemWithThemedControls) {
    DWORD size = 0;
    const void* resource = Resource(MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1), &size);
    ASSERT_NE(nullptr, resource) << "manifest 1, the one the loader reads at process creation";
    const std::string manifest(static_cast<const char*>(resource), size);
    EXPECT_NE(std::string::npos, manifest.find(R"(level="asInvoker")"));
    EXPECT_NE(std::string::npos, manifest.find(R"(uiAccess="false")"));
    EXPECT_NE(std::string::npos, manifest.find(R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")"));
    const char* systems[] = {
        "{e2011457-1546-43c5-a5fe-008deee3d3f0}",  // Vista
        "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // 7
        "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // 8
        "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // 8.1
        "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // 10 and 11
    };
    for (const char* id : systems) {
        EXPECT_NE(std::string::npos, manifest.find(std::string("<supportedOS Id=\"") + id + "\"/>")) << id;
    }
}

// The program draws itself for each monitor's scale, so the system must not
// stretch its windows: per-monitor v2, with per-monitor as what Windows 10
// before 1703 takes, and the older element for Windows 8.1 (per-monitor)
// and Vista to 8 (the system's scale: "true" is what they read of
// "true/pm"). Each in the namespace that the system looks for it in.
TEST(ProgramFile, ManifestDeclaresPerMonitorAwarenessForEverySupportedSystem) {
    DWORD size = 0;
    const void* resource = Resource(MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1), &size);
    ASSERT_NE(nullptr, resource);
    const std::string manifest(static_cast<const char*>(resource), size);
    EXPECT_NE(std::string::npos,
              manifest.find(R"(<application xmlns="urn:schemas-microsoft-com:asm.v3">)"));
    EXPECT_NE(std::string::npos,
              manifest.find(R"(<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">)"
                            "PerMonitorV2, PerMonitor</dpiAwareness>"));
    EXPECT_NE(std::string::npos,
              manifest.find(R"(<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">)"
                            "true/pm</dpiAware>"));
    // Both inside the one windowsSettings element of the application.
    const size_t settings = manifest.find("<windowsSettings>");
    const size_t end = manifest.find("</windowsSettings>");
    ASSERT_NE(std::string::npos, settings);
    ASSERT_NE(std::string::npos, end);
    EXPECT_LT(settings, manifest.find("<dpiAwareness"));
    EXPECT_GT(end, manifest.find("<dpiAwareness"));
    EXPECT_LT(settings, manifest.find("<dpiAware "));
    EXPECT_GT(end, manifest.find("<dpiAware "));
}

}  // namespace
