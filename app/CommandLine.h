// What a start of the program was asked to do: run, or end the copy that
// runs (the uninstaller's request before it removes the files).
#pragma once

enum class StartRequest {
    Run,        // a plain start: run, or open the running copy's settings
    Close,      // /close: end the running copy in order and wait for it
    Uninstall,  // /uninstall: the same, then forget the start at log-on
};

// The request of a command line as WinMain receives it (without the program's
// name). Switches are matched without regard to case, with / or -; anything
// else is a plain start, as every command line was before there were any.
StartRequest ParseCommandLine(const char* commandLine);
