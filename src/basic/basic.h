#pragma once
// Programs of the user's own: a line-numbered BASIC loaded from a file and run on the terminal's
// runtime. The loader reads and checks every line before anything runs; the runner reaches the
// screen, speech, sound, keys, the return-line stack and the clock only through the runtime's
// own services, so a program's output is exactly that of the built-in one.
#include "runtime/ansi.h"
#include "runtime/host.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zov::basic {

// The limits a program runs within. Reaching one ends the run with its message.
constexpr std::size_t maxsourcebytes = 1 << 20;   // the program file
constexpr int maxlinenumber = 65529;              // line numbers are 0 to this
constexpr std::size_t maxlinelength = 4096;       // bytes of one line
constexpr int maxnesting = 64;                    // parentheses and operators in one expression
constexpr int maxgosubdepth = 1000;               // GOSUBs waiting for their RETURN
constexpr int maxfordepth = 1000;                 // FOR loops open at once
constexpr std::size_t maxarrayelements = 1000000; // in one array
constexpr std::size_t maxtotalelements = 4000000; // in all arrays together
constexpr std::size_t maxtextlength = 32767;      // bytes of one text
constexpr std::size_t maxtextbytes = 64u << 20;   // bytes of all texts held in variables

// Why a program could not be loaded or why its run ended. Each has its message in the interface
// languages.
enum class failure {
    // while loading
    syntax,        // "Error in line N: expected X."
    nolinenumber,  // a file line that does not start with a line number
    encoding,      // a character that Windows-1250 does not have
    duplicateline, // the same line number twice
    toolong,       // the program exceeds maxsourcebytes
    linetoolong,   // a line exceeds maxlinelength
    notbuilt,      // a reserved word of GW-BASIC this BASIC does not have: "CIRCLE in line 20"
    // while running
    undefinedline,
    returnwithoutgosub,
    nextwithoutfor,
    wendwithoutwhile,
    forwithoutnext,
    whilewithoutwend,
    typemismatch,
    divisionbyzero,
    subscriptoutofrange,
    outofdata,
    illegalfunctioncall,
    overflow,
    breakin, // Ctrl+Break, or STOP
    gosubtoodeep,
    fortoodeep,
    arraytoolarge,
    duplicatedefinition,
    texttoolong,
    outofmemory,
    inputpastend,
    statementlimit, // only when a run is given a statement limit
    classicerror,   // any other error of the classic dialect, by its GW-BASIC number
};

// An error of loading or running. what() is the message in the interface language, UTF-8, ready
// for the error box and for speech: "Division by zero in 120".
class basicerror : public zov::error {
  public:
    basicerror(failure kind, int line, const std::string& message, int number = 0)
        : zov::error(message), kind_(kind), line_(line), number_(number) {}
    failure kind() const { return kind_; }
    // GW-BASIC's error number in the classic dialect (ERR), 0 when it has none.
    int number() const { return number_; }
    // The program's line number; for a file line without a number, the line of the file.
    int line() const { return line_; }

  private:
    failure kind_;
    int line_;
    int number_;
};

struct program;

// A loaded program, shared by whoever runs it; nothing changes it while it runs.
using loadedprogram = std::shared_ptr<const program>;

// Reads and checks a whole program. `source` is UTF-8 (with or without a byte-order mark) or, when
// it is not valid UTF-8, Windows-1250; lines end with LF, CR LF or CR. Raises basicerror.
loadedprogram loadprogram(std::string_view source);
// The same from a file; a file that cannot be read raises zov::error.
loadedprogram loadprogramfile(const std::string& path);
// A program that a running classic program puts in memory (RUN "file", CHAIN, LOAD, MERGE ...):
// numbered lines (the number, the text after it) in the order of their numbers, each read when it
// runs as GW-BASIC reads them (a line that cannot be read is a "Syntax error" then), always in the
// classic dialect, whatever its first line says.
loadedprogram loadclassiclines(const std::vector<std::pair<int, ansistring>>& lines);

// What a run needs beyond the runtime.
struct runoptions {
    // INPUT: asks the user for one line, `prompt` shown with it (Windows-1250). False at the end
    // of input, which ends the run with its error.
    std::function<bool(const ansistring& prompt, ansistring& answer)> input;
    // True when no key will ever come (the end of standard input), so that INPUT$ ends the run
    // with its error instead of waiting; not set, keys are waited for.
    std::function<bool()> keysended;
    // When set, the lines a program writes as GW-BASIC's commands do (LIST, FILES, RENUM's
    // messages) go here whole instead of on the screen's 80 columns, as the direct mode's own
    // lines do (directhost::ownline): for a console, whose lines have no width. They are spoken
    // all the same.
    std::function<void(const ansistring& line)> ownline;
    // Ends the run with failure::statementlimit after this many statements; 0 for no limit.
    long long statementlimit = 0;
    // When given, receives how many statements the run executed.
    long long* statementsrun = nullptr;
};

// Set from any thread to end the running program at its next statement with "Break in N".
// Every run clears it when it starts.
using zov::breakrequested;

// How often, at least, a running program delivers the window's messages.
constexpr int deliveryintervalms = 20;

// Runs the program from its first line, with fresh variables and an empty return-line stack.
// Returns at END and after the last line; STOP ends it with failure::breakin. Raises basicerror.
void runprogram(const program& loaded, const runoptions& options);

// The numbered lines of a program's source, read as loadprogram reads them, in the order of the
// source: each line's number and its text after the number (Windows-1250). A later line of the
// same number is not refused here. Raises basicerror for a line without a number and the like.
std::vector<std::pair<int, ansistring>> readsourcelines(std::string_view source);

// GW-BASIC's number of the direct line, the one typed without a number: its errors name no line.
constexpr int directline = 65535;

// The program of a direct-mode session: the stored lines (number, text after the number) and the
// direct line to run after them, if any (its statements start at program::directstart). Every line
// is read on its own: one that cannot be read raises "Syntax error" when it runs.
loadedprogram loadsessionprogram(const std::vector<std::pair<int, ansistring>>& lines,
                                 const ansistring& direct);

// A command of the direct mode that a statement of a program asked for as it ended the run: AUTO
// and EDIT with their line numbers (-1 where not given), and SYSTEM. The others (LIST, NEW, LOAD
// ...) the run carries out itself.
struct directrequest {
    enum kind { none, autonumber, edit, system } what = none;
    int first = -1;
    int second = -1;
};

// The machine of a direct-mode session: the variables, loops, return points, open files and TRON
// stay from one run to the next (a run of the program, a direct line, CONT), each variable found
// again by its name in whatever program runs next.
class sessionmachine {
  public:
    sessionmachine();
    ~sessionmachine();
    sessionmachine(const sessionmachine&) = delete;
    sessionmachine& operator=(const sessionmachine&) = delete;

    // Forgets every variable, loop and return point and closes the files (RUN, NEW, LOAD,
    // CLEAR); TRON stays.
    void clear();
    // Forgets the variables, loops and return points, ERR and ON ERROR; the files stay open (an
    // edit of the program).
    void forgetvariables();
    // Runs `loaded` from statement `from` (0 the first, program::directstart the direct line).
    // Raises basicerror as runprogram does; files stay open and loops stay for CONT.
    void run(const loadedprogram& loaded, int from, const runoptions& options);
    // Where CONT goes on after the last run: the statement after STOP or the one a break
    // stopped before; -1 when the run ended otherwise.
    int resumeat() const;
    // The statement that ran last in the last run, -1 before any.
    int laststatement() const;
    // An error of the direct mode's own ("Can't continue"): ERR says it, ERL 65535.
    void noteerror(int number);
    // TRON: each program line's number is written as it starts.
    bool tracing() const;
    void settracing(bool on);
    // The program in memory after the last run when one of its statements put another there
    // (RUN "file", CHAIN, LOAD, MERGE, DELETE, RENUM, NEW; NEW's has no lines); null when none
    // did, the program stays the one the run began with.
    loadedprogram replacedprogram() const;
    // The command of the direct mode the last run ended with (AUTO, EDIT, SYSTEM in a program).
    directrequest request() const;

  private:
    struct machines;
    std::unique_ptr<machines> machines_;
    loadedprogram running_;
    bool tracing_ = false;
};

// The message of a failure in the interface language, UTF-8, with its line number.
std::string failuremessage(failure kind, int line, const std::string& detail = {});

} // namespace zov::basic
