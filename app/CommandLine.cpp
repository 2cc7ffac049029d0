// The program's command line: its switches, for the uninstaller, for
// scripts and for keyboard shortcuts; everything else is a plain start.
#include "app/CommandLine.h"

#include <cctype>
#include <cstring>

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The switch's name after its / or -, given as [begin, end), equals `name`
// without regard to case.
bool SwitchIs(const char* begin, const char* end, const char* name) {
    const std::size_t length = std::strlen(name);
    if (static_cast<std::size_t>(end - begin) != length) return false;
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(begin[i]);
        if (std::tolower(c) != name[i]) return false;
    }
    return true;
}

}  // namespace

StartRequest ParseCommandLine(const char* commandLine) {
    if (!commandLine) return StartRequest::Run;
    const char* begin = commandLine;
    while (IsSpace(*begin)) ++begin;
    const char* end = begin + std::strlen(begin);
    while (end > begin && IsSpace(end[-1])) --end;
    // One switch and nothing else: a line with more in it is not one of ours.
    if (end - begin < 2 || (*begin != '/' && *begin != '-')) return StartRequest::Run;
    ++begin;
    if (SwitchIs(begin, end, "close")) return StartRequest::Close;
    if (SwitchIs(begin, end, "uninstall")) return StartRequest::Uninstall;
    if (SwitchIs(begin, end, "hide")) return StartRequest::Hide;
    if (SwitchIs(begin, end, "pause")) return StartRequest::Pause;
    return StartRequest::Run;
}
