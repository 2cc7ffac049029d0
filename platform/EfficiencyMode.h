// Asks the system to run the whole process in its efficiency mode (EcoQoS:
// power throttling of the execution speed), beside the idle priority class:
// the herd is a toy that can always wait.
#pragma once

// SetProcessInformation with ProcessPowerThrottling, looked up at run time
// (Windows 8 has the entry point, Windows 10 version 1709 the class, Windows
// 11 acts on it fully); skipped where the entry point is missing. False
// when the call was missing or refused. Any thread.
bool AskForEfficiencyMode();
