// What a start of the program was asked to do: run, end the copy that runs
// (the uninstaller's request before it removes the files), or hide or
// pause its herd (for a desktop's own keyboard shortcuts).
#pragma once

enum class StartRequest {
    Run,        // a plain start: run, or open the running copy's settings
    Close,      // /close: end the running copy in order and wait for it
    Uninstall,  // /uninstall: the same, then forget the start at log-on
    Hide,       // /hide: the running copy hides its herd for an hour, or brings it back
    Pause,      // /pause: the running copy pauses its herd, or lets it go on
};

// The request of a command line as WinMain receives it (without the program's
// name). Switches are matched without regard to case, with / or -; anything
// else is a plain start, as every command line was before there were any.
StartRequest ParseCommandLine(const char* commandLine);
