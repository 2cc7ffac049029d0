#include "platform/EfficiencyMode.h"

#include <windows.h>

#include "platform/SystemLibrary.h"

namespace {

// As processthreadsapi.h names them (not in every SDK this builds with).
constexpr int ProcessPowerThrottlingClass = 4;             // ProcessPowerThrottling
constexpr ULONG PowerThrottlingCurrentVersion = 1;         // PROCESS_POWER_THROTTLING_CURRENT_VERSION
constexpr ULONG PowerThrottlingExecutionSpeed = 0x1;       // PROCESS_POWER_THROTTLING_EXECUTION_SPEED

struct PowerThrottlingState {  // PROCESS_POWER_THROTTLING_STATE
    ULONG Version;
    ULONG ControlMask;
    ULONG StateMask;
};

using SetProcessInformationCall = BOOL(WINAPI*)(HANDLE, int, LPVOID, DWORD);

}  // namespace

// The control bit takes the speed into the program's hands, the state bit
// turns the throttling on.
bool AskForEfficiencyMode() {
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    const auto setInformation = LookUpEntry<SetProcessInformationCall>(kernel, "SetProcessInformation");
    if (!setInformation) return false;
    PowerThrottlingState state = {PowerThrottlingCurrentVersion, PowerThrottlingExecutionSpeed,
                                  PowerThrottlingExecutionSpeed};
    return setInformation(GetCurrentProcess(), ProcessPowerThrottlingClass, &state, sizeof state) != FALSE;
}
