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
};

// An error of loading or running. what() is the message in the interface language, UTF-8, ready
// for the error box and for speech: "Division by zero in 120".
class basicerror : public zov::error {
  public:
    basicerror(failure kind, int line, const std::string& message)
        : zov::error(message), kind_(kind), line_(line) {}
    failure kind() const { return kind_; }
    // The program's line number; for a file line without a number, the line of the file.
    int line() const { return line_; }

  private:
    failure kind_;
    int line_;
};

struct program;

// A loaded program, shared by whoever runs it; nothing changes it while it runs.
using loadedprogram = std::shared_ptr<const program>;

// Reads and checks a whole program. `source` is UTF-8 (with or without a byte-order mark) or, when
// it is not valid UTF-8, Windows-1250; lines end with LF, CR LF or CR. Raises basicerror.
loadedprogram loadprogram(std::string_view source);
// The same from a file; a file that cannot be read raises zov::error.
loadedprogram loadprogramfile(const std::string& path);

// What a run needs beyond the runtime.
struct runoptions {
    // INPUT: asks the user for one line, `prompt` shown with it (Windows-1250). False at the end
    // of input, which ends the run with its error.
    std::function<bool(const ansistring& prompt, ansistring& answer)> input;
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

// The message of a failure in the interface language, UTF-8, with its line number.
std::string failuremessage(failure kind, int line, const std::string& detail = {});

} // namespace zov::basic
