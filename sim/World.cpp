#include "sim/World.h"

#include "settings/Settings.h"

SharedPoint BreadPos;
SharedPoint EggPos;

HWND BreadWindow = nullptr;
HWND EggWindow = nullptr;
HWND DesktopWindow = nullptr;

HCURSOR SprayCursor = nullptr;
HCURSOR SprayingCursor = nullptr;
HCURSOR SlipperCursor = nullptr;

Relaxed<std::uint32_t> SmellRadiusSq;

std::uint32_t ComputeSmellRadiusSq() {
    RECT desktop = {};
    GetWindowRect(GetDesktopWindow(), &desktop);
    const std::uint32_t width = static_cast<std::uint32_t>(desktop.right);
    const std::uint32_t radius = settings.SenseOfSmell * width / 10u;
    return radius * radius;
}
