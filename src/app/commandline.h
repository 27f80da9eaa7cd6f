#pragma once
// The command line of `interpret`, read before anything else starts, so that help, version and
// mistakes are answered in a terminal with no display and without loading the window system.
//
//   interpret [--speech-log FILE] [PROGRAM.bas]
//   interpret --console FILE.bas [--speech] [--sound] [--speech-log FILE]
//
// Options may come in any order, before or after the program; a value may be given as the next
// argument or after "=" (--console=FILE.bas). Everything after "--" is a program name. The window
// system's own -platform NAME and -display NAME are passed on to it.
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace zov {

struct commandline {
    enum class request {
        window,  // open the terminal's window
        console, // run a program without a window
        help,    // -h, --help
        version, // -V, --version
        refused, // a mistake: `refusal` says which
    };
    request asked = request::window;
    // The window: the PROGRAM.bas given, or "". The console: its FILE.bas.
    std::string program;
    bool speech = false; // --speech: PRINT and SAY speak with the classic engine (console only)
    bool sound = false;  // --sound: SOUND, BEEP and CLICK play on the sound device (console only)
    std::string speechlog;
    bool startuptime = false; // --startup-time, for the start-up benchmark (window only)
    // The window system's options with their values, in the order given.
    std::vector<std::string> windowoptions;
    // request::refused: one line naming what is wrong, without the program's name.
    std::string refusal;
};

// Reads the arguments in order; the first of help, version or a mistake decides the request.
commandline readcommandline(int argc, const char* const* argv);

// The line that follows a refusal on standard error.
inline constexpr std::string_view usageline =
    "Usage: interpret [OPTION]... [PROGRAM.bas]  ('interpret --help' lists the options)";

void printhelp(std::ostream& out);
void printversion(std::ostream& out);

} // namespace zov
