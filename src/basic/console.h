#pragma once
// The console runner: a program run without a window, for scripts and tests.

#include <functional>
#include <string>

namespace zov::basic {

// The engines a console run may use, made by the caller; an empty member is not asked for.
struct consoleengines {
    // Opens the sound device and loads the sound bank; raises an error that says why it cannot.
    std::function<void()> opensound;
    // Makes the program's PRINT and SAY speak; raises an error that says why it cannot.
    std::function<void()> startspeech;
    // Releases whatever the two opened; called at the end of every run.
    std::function<void()> release;
};

// `interpret --console FILE`: loads and runs `program` with the screen's lines written to standard
// output in UTF-8 as each is finished (trailing blanks dropped), keys for INKEY$ and lines for
// INPUT taken from standard input, and Ctrl+C as the break key. Speech and sound are off unless
// `engines` opens them; one that cannot be opened is named once on standard error and the run
// goes on without it. Returns the exit status: 0 when the program ended, 1 when it stopped with
// an error, 2 when it could not be loaded; the error goes to standard error.
int runconsole(const std::string& program, const consoleengines& engines = {});

} // namespace zov::basic
