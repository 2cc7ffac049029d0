/*
 * Reads the session's scale from the environment and takes window shots by cropping the X root
 * window through a shell command.
 */
#include "ScaleSession.h"

#include <cstdlib>

#include "DialogTestSupport.h"
#include "XTools.h"

UINT SessionDpi() {
    char value[16] = {};
    // A variable that is set but empty also yields length 0, and so 96.
    if (!GetEnvironmentVariableA("SCURRIK_LOGPIXELS", value, sizeof value)) return 96;
    return static_cast<UINT>(std::strtoul(value, nullptr, 10));
}

HINSTANCE Program() {
    return ProgramResources();
}

bool SaveWindowShot(HWND window, const std::string& name) {
    char build[MAX_PATH] = {};
    if (!GetEnvironmentVariableA("SCURRIK_BUILD", build, MAX_PATH)) lstrcpyA(build, "/tmp");
    const std::string folder = std::string(build) + "/test-output";
    RECT box = {};
    GetWindowRect(window, &box);
    // Geometry is WIDTHxHEIGHT+X+Y: a box from (10, 20) to (110, 70) gives 100x50+10+20.
    const std::string crop = std::to_string(box.right - box.left) + "x" + std::to_string(box.bottom - box.top) +
                             "+" + std::to_string(box.left) + "+" + std::to_string(box.top);
    // The && chain echoes the word only if both mkdir and import succeed, so finding it in the
    // output proves the save.
    return x11::Run("mkdir -p '" + folder + "' && import -window root -crop " + crop + " +repage '" + folder +
                    "/" + name + "' && echo saved")
               .find("saved") != std::string::npos;
}
