#pragma once
// A console run as the command line asks for it, shared by `interpret` (no engines) and the
// engines program (--speech, --sound).
#include "app/commandline.h"
#include "basic/console.h"

#include <string>

namespace zov {

// Decides where the files are as the window does (settings/locations.h, for `interpretpath`),
// opens the speech log when asked for, then runs the program (basic/console.h) and gives its
// exit status.
int runconsolerequest(const commandline& line, const std::string& interpretpath,
                      const basic::consoleengines& engines);

} // namespace zov
