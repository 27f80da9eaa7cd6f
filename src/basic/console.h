#pragma once
// The console runner: a program run without a window, for scripts and tests.

namespace zov::basic {

// `interpret --console FILE`: loads and runs FILE with the screen's lines written to standard
// output in UTF-8 as each is finished (trailing blanks dropped), keys for INKEY$ and lines for
// INPUT taken from standard input, speech and sound off, and Ctrl+C as the break key. Returns the
// exit status: 0 when the program ended, 1 when it stopped with an error, 2 when it could not be
// loaded; the error goes to standard error.
int runconsole(int argc, char* argv[]);

} // namespace zov::basic
