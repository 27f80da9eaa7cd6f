#include "app/commandline.h"

#include "settings/version.h"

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
      --console           without FILE.bas, GW-BASIC's direct mode, its lines
                            (numbered program lines, commands such as RUN,
                            LIST, SAVE) read from standard input until SYSTEM
                            or the end of input
  -h, --help              display this help and exit
  -V, --version           output version information and exit

Without a display, run programs with --console, or the window on a virtual
display with xvfb-run -a interpret.

Files: the data files are read from the current folder when it holds them,
else from /usr/share/interpret; the settings are kept in
$XDG_CONFIG_HOME/interpret/interpret.ini (~/.config/interpret/interpret.ini)
and the memory image in $XDG_DATA_HOME/interpret/ram.dat
(~/.local/share/interpret/ram.dat), unless the program runs from a portable
folder; console runs use the same files. See interpret(1) for the whole rules.
)";

// Options that take a value, and whether the window system reads them.
struct valueoption {
    std::string_view name;
    bool window;
};
constexpr valueoption valueoptions[] = {
    {"--console", false}, {"--speech-log", false}, {"-platform", true}, {"-display", true}};

std::string quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

} // namespace

commandline readcommandline(int argc, const char* const* argv) {
    commandline line;
    std::vector<std::string> operands;
    bool console = false;
    const auto refuse = [&line](std::string why) {
        line.asked = commandline::request::refused;
        line.refusal = std::move(why);
        return line;
    };
    for (int at = 1; at < argc; ++at) {
        const std::string_view argument = argv[at];
        if (argument == "--") {
            for (++at; at < argc; ++at)
                operands.emplace_back(argv[at]);
            break;
        }
        if (argument.size() < 2 || argument[0] != '-') {
            operands.emplace_back(argument);
            continue;
        }
        if (argument == "-h" || argument == "--help") {
            line.asked = commandline::request::help;
            return line;
        }
        if (argument == "-V" || argument == "--version") {
            line.asked = commandline::request::version;
            return line;
        }
        if (argument == "--speech") {
            line.speech = true;
            continue;
        }
        if (argument == "--sound") {
            line.sound = true;
            continue;
        }
        if (argument == "--startup-time") {
            line.startuptime = true;
            continue;
        }
        // An option with a value: the value follows "=" or is the next argument, whatever it is.
        const std::string_view name = argument.substr(0, argument.find('='));
        const valueoption* option = nullptr;
        for (const valueoption& known : valueoptions)
            if (known.name == name && (argument.size() == name.size() || name.starts_with("--")))
                option = &known;
        if (!option)
            return refuse("unknown option " + quoted(argument));
        std::string value;
        // "--console" with no program (last, or before an option of the console's own) is the
        // direct mode: lines typed on standard input.
        if (name == "--console" && argument.size() == name.size() &&
            (at + 1 == argc || std::string_view(argv[at + 1]) == "--speech" ||
             std::string_view(argv[at + 1]) == "--sound" ||
             std::string_view(argv[at + 1]).starts_with("--speech-log"))) {
            if (console)
                return refuse("option '--console' given twice");
            console = true;
            continue;
        }
        if (argument.size() > name.size()) {
            value = argument.substr(name.size() + 1);
        } else if (at + 1 < argc) {
            value = argv[++at];
        } else {
            return refuse("option " + quoted(name) + " needs a value");
        }
        if (value.empty())
            return refuse("option " + quoted(name) + " needs a value");
        if (option->window) {
            line.windowoptions.emplace_back(name);
            line.windowoptions.push_back(value);
        } else if (name == "--console") {
            if (console)
                return refuse("option '--console' given twice");
            console = true;
            line.program = value;
        } else {
            if (!line.speechlog.empty())
                return refuse("option '--speech-log' given twice");
            line.speechlog = value;
        }
    }
    if (console) {
        if (!operands.empty())
            return refuse("extra argument " + quoted(operands.front()) +
                          " (--console runs one program, named after it)");
        line.asked = commandline::request::console;
        return line;
    }
    if (line.speech || line.sound)
        return refuse(std::string(line.speech ? "--speech" : "--sound") +
                      " is valid only with --console FILE.bas");
    if (operands.size() > 1)
        return refuse("extra argument " + quoted(operands[1]) + " (one program at a time)");
    if (!operands.empty())
        line.program = operands.front();
    return line;
}

void printhelp(std::ostream& out) {
    out << help;
}

void printversion(std::ostream& out) {
    out << "interpret " << programversion << '\n'
        << "This is free software; see the source for copying conditions.  There is NO\n"
           "warranty; not even for MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE.\n";
}

} // namespace zov
