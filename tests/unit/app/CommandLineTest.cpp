// The command line's switches as WinMain receives the line: the two
// requests of the uninstaller and the two toggles of a keyboard shortcut,
// in any case and with / or -, and everything
// else a plain start, as every line was before there were switches.
#include <gtest/gtest.h>

#include "app/CommandLine.h"

namespace {

TEST(CommandLine, NamesTheRequestOfALine) {
    struct Case {
        const char* line;
        StartRequest request;
    };
    const Case cases[] = {
        {nullptr, StartRequest::Run},
        {"", StartRequest::Run},
        {"   ", StartRequest::Run},
        {"/close", StartRequest::Close},
        {"-close", StartRequest::Close},
        {"/CLOSE", StartRequest::Close},
        {"  /Close \r\n", StartRequest::Close},
        {"/uninstall", StartRequest::Uninstall},
        {"-UnInstall", StartRequest::Uninstall},
        {"/hide", StartRequest::Hide},
        {"-HIDE", StartRequest::Hide},
        {"/pause", StartRequest::Pause},
        {" -Pause ", StartRequest::Pause},
        {"/hide /pause", StartRequest::Run},
        {"/hidden", StartRequest::Run},
        {"/", StartRequest::Run},
        {"close", StartRequest::Run},
        {"/closer", StartRequest::Run},
        {"/clos", StartRequest::Run},
        {"/close now", StartRequest::Run},
        {"/close /uninstall", StartRequest::Run},
        {"\"C:\\Scurrik\\Scurrik.exe\"", StartRequest::Run},
        {"/settings", StartRequest::Run},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.request, ParseCommandLine(c.line)) << (c.line ? c.line : "(null)");
    }
}

}  // namespace
