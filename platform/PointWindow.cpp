#include "platform/PointWindow.h"

#include <atomic>

namespace {

HWND SystemWindowAt(POINT point) {
    return WindowFromPoint(point);
}

// Written by tests on their own thread before the workers that read it start.
std::atomic<PointWindowSource> pointWindowSource{&SystemWindowAt};

}  // namespace

HWND WindowAt(POINT point) {
    return pointWindowSource.load(std::memory_order_relaxed)(point);
}

void SetPointWindowSource(PointWindowSource source) {
    pointWindowSource.store(source ? source : &SystemWindowAt, std::memory_order_relaxed);
}
