// Faults that the analyser's chosen checks must find, one of each kind that
// .clang-tidy turns on: were the checks switched off, or the tool unable to
// read the clang build's commands (the system headers among them), tools/tidy.sh
// would pass over the program's sources having looked at nothing. Never built.
#include <windows.h>

#include <cstdlib>
#include <string>

int SuspiciousSemicolon(int x) {
    if (x > 0);
    return x;
}

std::size_t CopiedInLoop(const std::string (&names)[2]) {
    std::size_t total = 0;
    for (const std::string name : names) total += name.size();
    return total;
}

int SharedGenerator() {
    return std::rand();
}

int ThroughNull() {
    int* value = nullptr;
    return *value;
}
