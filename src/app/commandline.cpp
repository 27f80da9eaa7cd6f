#include "app/commandline.h"

#include "settings/aboutbox.h"

#include <string_view>

namespace zov {

namespace {

constexpr std::string_view help =
    R"(Usage: interpret [OPTION]... [PROGRAM.bas]
A talking text terminal: everything on its 80x24 screen is also spoken, sound
signals tell what happens, keys can be typed as chords on a six-key braille
keyboard, and the screen can be reviewed line by line.
With PROGRAM.bas, the terminal opens with that BASIC program chosen; without
it, with the built-in game.

Options:
      --speech-log FILE   append one line per speech and sound event to FILE:
                            milliseconds since start, what happened, the text
      --console FILE.bas  run the BASIC program FILE.bas without a window: the
                            screen's lines to standard output, keys and input
                            lines from standard input; speech and sound
                            stay off unless asked for with:
      --speech            with --console: PRINT and SAY speak with the classic
                            (eSpeak NG) engine
      --sound             with --console: SOUND, BEEP and CLICK play on the
                            default sound device
  -h, --help              display this help and exit
  -V, --version           output version information and exit

Files: the data files are read from the current folder when it holds them,
else from /usr/share/interpret; the settings are kept in
$XDG_CONFIG_HOME/interpret/interpret.ini (~/.config/interpret/interpret.ini)
and the memory image in $XDG_DATA_HOME/interpret/ram.dat
(~/.local/share/interpret/ram.dat), unless the program runs from a portable
folder. See interpret(1) for the whole rules.
)";

} // namespace

std::optional<int> answerhelporversion(int argc, const char* const* argv, std::ostream& out) {
    for (int at = 1; at < argc; ++at) {
        const std::string_view argument = argv[at];
        if (argument == "--")
            break;
        // The value of an option is never read as an option.
        if (argument == "--speech-log" || argument == "--console") {
            ++at;
            continue;
        }
        if (argument == "-h" || argument == "--help") {
            out << help;
            return 0;
        }
        if (argument == "-V" || argument == "--version") {
            out << "interpret " << programversion << '\n'
                << "This is free software; see the source for copying conditions.  There is NO\n"
                   "warranty; not even for MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE.\n";
            return 0;
        }
    }
    return std::nullopt;
}

consolerequest readconsolerequest(int argc, const char* const* argv) {
    consolerequest request;
    for (int at = 1; at < argc; ++at) {
        const std::string_view argument = argv[at];
        if (argument == "--")
            break;
        if (argument == "--speech-log" || argument == "--console") {
            if (at + 1 >= argc) {
                // A log without its file is left out, as the window program leaves it out.
                if (argument == "--console")
                    request.refusal = "--console needs the name of a BASIC program";
                break;
            }
            if (argument == "--console") {
                request.console = true;
                request.program = argv[at + 1];
            } else {
                request.speechlog = argv[at + 1];
            }
            ++at;
        } else if (argument == "--speech") {
            request.speech = true;
        } else if (argument == "--sound") {
            request.sound = true;
        }
    }
    if (request.refusal.empty() && !request.console && (request.speech || request.sound))
        request.refusal = std::string(request.speech ? "--speech" : "--sound") +
                          " is valid only with --console FILE.bas";
    return request;
}

} // namespace zov
