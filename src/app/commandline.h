#pragma once
// The options that only print something: --help and --version, answered before the window system
// is started, so that they work in a terminal with no display.
#include <optional>
#include <ostream>
#include <string>

namespace zov {

// When the arguments hold -h/--help or -V/--version (before a "--"), prints the help or the
// version to `out` and gives the exit status (0); otherwise gives nothing and prints nothing.
std::optional<int> answerhelporversion(int argc, const char* const* argv, std::ostream& out);

// What the arguments ask of a run without a window (--console FILE.bas, with --speech, --sound
// and --speech-log FILE beside it in any order, options before a "--").
struct consolerequest {
    bool console = false; // --console was given
    std::string program;  // its FILE.bas
    bool speech = false;  // --speech: PRINT and SAY speak with the classic engine
    bool sound = false;   // --sound: SOUND, BEEP and CLICK play on the sound device
    std::string speechlog;
    // Not empty when the arguments are refused: what is wrong with them, for standard error.
    std::string refusal;
};
consolerequest readconsolerequest(int argc, const char* const* argv);

} // namespace zov
