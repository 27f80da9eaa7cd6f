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
// INPUT taken from standard input (consoleinput.h), and Ctrl+C as the break key: it ends every
// wait at once and the run at its next statement. A key from standard input ends a sounding tone
// and a SLEEP. The settings file (for the language) and the memory image are those that
// settings/locations.h has set; a memory image that cannot be read is named on standard error
// and left empty, and the image is written back only when the run changed it. Speech and sound are
// off unless `engines` opens them; one that cannot be opened is named once on standard error and
// the run goes on without it. Returns the exit status: 0 when the program ended, 1 when it stopped
// with an error or a break, or its output could not be written, 2 when it could not be loaded;
// the message goes to standard error.
int runconsole(const std::string& program, const consoleengines& engines = {});

// Holds each closed standard stream (0, 1, 2) open on /dev/null, so that no file opened later
// takes its place; writes to a standard output that was closed still fail. Call first thing.
void keepstandardstreams();

} // namespace zov::basic
