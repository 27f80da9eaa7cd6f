#pragma once
// The running side of the interpreter: one machine that executes a loaded program's statements
// (program.h) on the terminal's runtime, for both dialects. Its numbers are doubles in the
// terminal's own dialect and GW-BASIC's numbers (numbers.h) in the classic one; where the two
// differ the code says so with `if constexpr (classic)`.
//
// The machine is one class; its members live in files by the language's parts, each file
// instantiating its own members for both dialects:
//   runner.cpp           the statement loop, binding a program, the dispatch of each statement
//   runexpressions.cpp   operators, variables, comparisons: the value of an expression
//   runfunctions.cpp     the built-in functions (RND, MID$, INSTR, EOF ...)
//   runuserfunctions.cpp DEF FN calls
//   runprint.cpp         PRINT, PRINT USING, WRITE, LOCATE, VIEW PRINT, CLS, SCREEN 0 and the
//                        classic dialect's screen
//   runinput.cpp         INPUT, LINE INPUT, INPUT #, READ, RANDOMIZE's question
//   runcontrol.cpp       GOSUB, RETURN, ON, FOR, NEXT, WHILE, WEND
//   runvariables.cpp     DIM, ERASE, SWAP, the MID$ statement
//   runfiles.cpp         OPEN, CLOSE, random files (FIELD, GET, PUT, LSET, RSET, LOCK), RESET,
//                        CHDIR, MKDIR, RMDIR, FILES
//   runcommands.cpp      GW-BASIC's commands in a program line: RUN, CHAIN, CLEAR, NEW, LIST,
//                        LOAD, MERGE, SAVE, DELETE, RENUM, EDIT, AUTO, CONT, SYSTEM; ENVIRON
//   runerrors.cpp        ON ERROR, RESUME, ERROR and the messages of run errors
//   runsound.cpp         SOUND, PLAY and the waits of SLEEP
//   runevents.cpp        event trapping: ON KEY, ON TIMER, KEY(n) and TIMER ON/OFF/STOP, KEY n,
//                        the look for events between statements, INKEY$ of the classic dialect
// The small helpers every part uses (numbers of either dialect, variables, arrays) are inline
// here.
#include "basic/environment.h"
#include "basic/errors.h"
#include "basic/files.h"
#include "basic/gwkeys.h"
#include "basic/linestore.h"
#include "basic/numberformat.h"
#include "basic/numbers.h"
#include "basic/play.h"
#include "basic/program.h"
#include "basic/randomiser.h"
#include "runtime/print.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace zov::basic::running {

// A failure at the statement running; the run adds its line. `number` is GW-BASIC's number of
// the error (0 for the failures it has none for).
struct runfailure {
    failure kind;
    int number = 0;
};

[[noreturn]] inline void raise(failure kind) {
    throw runfailure{kind, errornumberof(kind)};
}

[[noreturn]] inline void raisenumber(int number) {
    throw runfailure{failureoferror(number), number};
}

// The whole part of a number for the terminal's whole-number operators, in 32 bits; halves
// away from zero.
inline std::int32_t whole(double value) {
    const double rounded = std::round(value);
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0))
        raise(failure::overflow);
    return static_cast<std::int32_t>(rounded);
}

inline double finite(double value) {
    if (!std::isfinite(value))
        raise(std::isnan(value) ? failure::illegalfunctioncall : failure::overflow);
    return value;
}

inline double truth(bool value) {
    return value ? -1.0 : 0.0;
}

// A number as the terminal's INPUT and READ accept it: a decimal number with blanks around,
// nothing else.
bool parsenumber(const ansistring& text, double& value);

template <bool classic> class machine {
  public:
    using num = std::conditional_t<classic, gwnumber, double>;

    machine(const program& loaded, const runoptions& options) : files_(loaded.folder) {
        bind(loaded, options);
    }
    // A machine for a session: bound to each program it runs, its variables kept between runs.
    machine() : files_(std::string()) {}

    // Takes `loaded` as the program to run. The variables of the program before are carried over
    // by name; those the new program does not name wait, parked, for one that does.
    void bind(const program& loaded, const runoptions& options);

    // Runs from the first statement, with the return-line stack emptied and every file closed at
    // the end.
    void run() { run(0, false); }

    // Runs from statement `from`. A kept run (a session's) leaves the return-line stack, the
    // loops and the files as they are when it stops, for CONT and the direct lines after it.
    void run(int from, bool kept);

    // Forgets the variables, loops, return points, the error handler and the place in the data;
    // the files stay open and TRON stays.
    void forget();

    // The statement CONT goes on at after STOP or a break, -1 after anything else.
    int resumeat() const { return resumeat_; }
    // The statement that ran last.
    int laststatement() const { return current_; }
    // ERR and ERL after an error that ended a run, or one of the direct mode's own.
    void noteerror(int number, int line) {
        if (number > 0) {
            errornumber_ = number;
            errorline_ = line;
        }
    }
    bool tracing() const { return tracing_; }
    void settracing(bool on) { tracing_ = on; }
    // The program a statement of the last run put in memory in place of the one the run began
    // with (RUN "file", CHAIN, LOAD, MERGE, DELETE, RENUM, NEW), null when none did.
    const loadedprogram& replacedprogram() const { return replaced_; }
    // The command of the direct mode the last run's program ended with (AUTO, EDIT, SYSTEM).
    const directrequest& request() const { return request_; }

  private:
    static constexpr int maxfunctiondepth = 64; // DEF FN calling DEF FN

    struct array {
        bool made = false;
        std::vector<int> bounds; // the highest subscript of each dimension
    };
    struct numarray : array {
        std::vector<num> values;
    };
    struct textarray : array {
        std::vector<ansistring> values;
    };
    struct forframe {
        int slot;
        num limit;
        num step;
        int body; // the statement after the FOR
    };
    struct gosubframe {
        int returnto;
        size_t fordepth;
        int event = -1; // the event whose trap made this GOSUB, -1 for a GOSUB of the program
    };
    // One event of event trapping: the clock (ON TIMER) or a key (ON KEY).
    struct eventtrap {
        int handler = -1;     // the statement ON ... GOSUB names, -1 none
        bool watched = false; // ON or STOP: the event is looked for
        bool stopped = false; // STOP, or its handler runs: its trap waits for ON or RETURN
        bool pending = false; // it happened, and its trap has not been made yet
    };
    static constexpr int timerevent = 0, lastkeyevent = 20;
    // A text variable that FIELD made a view of part of a random file's record buffer, by name
    // (a session binds each run's program anew) and, for an array, the element's index.
    struct fieldview {
        int file;
        size_t offset;
        size_t length;
        bool array;
        std::string name;
        size_t element;
    };

    const program* program_ = nullptr;
    const std::vector<statement>* statements_ = nullptr;
    const runoptions* options_ = nullptr;
    // Variables that the program bound last does not name, by name.
    std::map<std::string, num> parkednum_;
    std::map<std::string, ansistring> parkedtext_;
    std::map<std::string, numarray> parkednumarrays_;
    std::map<std::string, textarray> parkedtextarrays_;
    int resumeat_ = -1;
    bool tracing_ = false; // TRON
    // WEND and RESUME go to a statement, not to the start of its line: TRON writes no number.
    bool jumpedinto_ = false;
    std::vector<num> numvars_;
    std::vector<ansistring> textvars_;
    std::vector<numarray> numarrays_;
    std::vector<textarray> textarrays_;
    std::vector<forframe> fors_;
    std::vector<gosubframe> gosubs_;
    filetable files_;
    randomiser random_;
    playsettings play_;
    size_t datanext_ = 0;
    size_t totalelements_ = 0;
    size_t textbytes_ = 0;
    int pc_ = 0;
    int current_ = 0;
    int functiondepth_ = 0;
    // ON ERROR: the handler's statement (-1 none), whether it runs, the error it handles.
    int handler_ = -1;
    bool inhandler_ = false;
    int errornumber_ = 0;
    int errorline_ = 0;
    int errorstatement_ = 0;
    // The programs this machine read itself (RUN "file", CHAIN ...): the one running, and the one
    // before it, whose statement may still be finishing.
    loadedprogram owned_, retired_;
    loadedprogram replaced_;
    directrequest request_;
    std::vector<fieldview> fields_;
    // Event trapping: the clock's event, then keys 1 to 20; whether any is watched, and any key.
    std::array<eventtrap, lastkeyevent + 1> traps_{};
    bool trapsarmed_ = false;
    bool keytraps_ = false;
    long long timerperiodms_ = 0, timerdue_ = 0;
    std::array<ansistring, 10> softkeys_ = defaultsoftkeys(); // KEY 1 to 10's texts
    std::array<gwkey, 6> userkeys_{};                         // KEY 15 to 20's keys
    ansistring typedsoftkey_; // what INKEY$ still gives of a function key's text
    std::array<unsigned, 10> functionkeypresses_{}; // the window's F1 to F10 presses at the last look
    bool functionkeyslooked_ = false;
    long long lastinputlook_ = -1;  // when standard input was last looked at for trapped keys
    int savedreviewbyte_ = -1;      // the memory image's byte that Up and Down traps set
    bool colourburst_ = true;       // SCREEN's colour switch
    std::unique_ptr<environmenttable> environment_; // made when first used
    long long clockoffset_ = 0; // seconds TIME$ = and DATE$ = moved the clock by
    // The DEF FN (an index in program::functions) that defined each function name, -1 while
    // none has run.
    std::vector<int> activefunctions_;

    // --- The helpers of every part ---

    static num zero() {
        if constexpr (classic)
            return gwnumber();
        else
            return 0.0;
    }

    // A whole number for counts, subscripts, codes and the like: halves away from zero.
    long wholeof(const num& value) {
        if constexpr (classic)
            return cint(value);
        else
            return whole(value);
    }

    double doubleof(const num& value) {
        if constexpr (classic)
            return value.value();
        else
            return value;
    }

    num fromwhole(long value) {
        if constexpr (classic) {
            if (value >= -32768 && value <= 32767)
                return gwnumber::integer(value);
            return gwnumber::fromwhole(numberkind::single, value);
        } else {
            return static_cast<double>(value);
        }
    }

    num fromsingle(double value) {
        if constexpr (classic)
            return soft([&] { return gwnumber::single(value); });
        else
            return value;
    }

    num truthof(bool value) {
        if constexpr (classic)
            return gwnumber::truth(value);
        else
            return truth(value);
    }

    static bool istrue(const num& value) {
        if constexpr (classic)
            return !value.iszero();
        else
            return value != 0;
    }

    ansistring numbertextof(const num& value) {
        if constexpr (classic)
            return strtext(value);
        else
            return formatnumber(value);
    }

    // GW-BASIC's soft errors: without a handler the message is written and the run goes on with
    // the largest number.
    template <typename operation> gwnumber soft(operation&& op) {
        try {
            return op();
        } catch (const gwerror& e) {
            if (!e.soft() || handler_ >= 0)
                throw;
            classicwrite(errormessage(e.number()));
            newline();
            return e.result();
        }
    }

    // A value stored into a variable of `kind`.
    num stored(numberkind kind, const num& value) {
        if constexpr (classic)
            return soft([&] { return tokind(kind, value); });
        else {
            (void)kind;
            return value;
        }
    }

    numberkind kindofvar(int slot) const { return program_->numkinds[static_cast<size_t>(slot)]; }

    numberkind kindofarray(int slot) const {
        return program_->arraykinds[static_cast<size_t>(slot)];
    }

    void settext(ansistring& variable, ansistring value) {
        if (value.size() > maxtextlength)
            raise(failure::texttoolong);
        const size_t after = textbytes_ - variable.size() + value.size();
        if (after > maxtextbytes)
            raise(failure::outofmemory);
        textbytes_ = after;
        variable = std::move(value);
    }

    template <typename arraytype>
    arraytype& makearray(arraytype& a, std::vector<int> bounds, const num& initial) {
        size_t elements = 1;
        for (const int bound : bounds) {
            elements *= static_cast<size_t>(bound) + 1;
            if (elements > maxarrayelements)
                raise(failure::arraytoolarge);
        }
        if (totalelements_ + elements > maxtotalelements)
            raise(failure::outofmemory);
        totalelements_ += elements;
        a.made = true;
        a.bounds = std::move(bounds);
        if constexpr (std::is_same_v<arraytype, numarray>)
            a.values.assign(elements, initial);
        else
            a.values.resize(elements);
        return a;
    }

    num initialof(int slot, bool text) {
        if constexpr (classic) {
            if (!text)
                return tokind(kindofarray(slot), gwnumber());
        }
        (void)slot;
        return zero();
    }

    // The element's index in its array's values; an array used before DIM gets 0 to 10 in each
    // of the dimensions it is used with.
    template <typename arraytype>
    size_t element(arraytype& a, int slot, const std::vector<node>& subscripts) {
        if (!a.made)
            makearray(a, std::vector<int>(subscripts.size(), 10),
                      initialof(slot, std::is_same_v<arraytype, textarray>));
        if (subscripts.size() != a.bounds.size())
            raise(failure::subscriptoutofrange);
        size_t index = 0;
        for (size_t i = 0; i < subscripts.size(); ++i) {
            const long value = wholeof(number(subscripts[i]));
            if (!(value >= 0 && value <= a.bounds[i]))
                raise(failure::subscriptoutofrange);
            index = index * (static_cast<size_t>(a.bounds[i]) + 1) + static_cast<size_t>(value);
        }
        return index;
    }

    num number(const node& n) {
        if constexpr (classic)
            return classicnumber(n);
        else
            return terminalnumber(n);
    }

    // A count for LEFT$, RIGHT$, MID$, SPACE$ and STRING$: 0 to 255 in GW-BASIC, up to a text's
    // length in the terminal's dialect; fractions rounded.
    size_t count(const num& value) {
        const long counted = wholeof(value);
        if (!(counted >= 0 && counted <= (classic ? 255 : 2147483647L)))
            raise(failure::illegalfunctioncall);
        return static_cast<size_t>(counted);
    }

    void assign(const target& t, const num& value) {
        if (t.kind == op::numvar) {
            numvars_[static_cast<size_t>(t.slot)] = stored(kindofvar(t.slot), value);
        } else {
            numarray& a = numarrays_[static_cast<size_t>(t.slot)];
            const size_t at = element(a, t.slot, t.subscripts);
            a.values[at] = stored(kindofarray(t.slot), value);
        }
    }

    // An assignment of a text ends the variable's view of a record buffer (FIELD).
    void assign(const target& t, ansistring value) {
        if (t.kind == op::strvar) {
            if (!fields_.empty())
                unfield(false, t.slot, 0);
            settext(textvars_[static_cast<size_t>(t.slot)], std::move(value));
        } else {
            textarray& a = textarrays_[static_cast<size_t>(t.slot)];
            const size_t at = element(a, t.slot, t.subscripts);
            if (!fields_.empty())
                unfield(true, t.slot, at);
            settext(a.values[at], std::move(value));
        }
    }

    num& numberat(const target& t) {
        if (t.kind == op::numvar)
            return numvars_[static_cast<size_t>(t.slot)];
        numarray& a = numarrays_[static_cast<size_t>(t.slot)];
        return a.values[element(a, t.slot, t.subscripts)];
    }

    ansistring& textat(const target& t) {
        if (t.kind == op::strvar)
            return textvars_[static_cast<size_t>(t.slot)];
        textarray& a = textarrays_[static_cast<size_t>(t.slot)];
        return a.values[element(a, t.slot, t.subscripts)];
    }

    static bool istexttarget(const target& t) {
        return t.kind == op::strvar || t.kind == op::strarray;
    }

    void jump(int to) {
        if (to < 0)
            raise(failure::undefinedline);
        pc_ = to;
    }

    // --- runner.cpp ---

    // Whether a run that ended without an error ended the program: a direct line that ran to its
    // end leaves the program's files, loops and return points to CONT.
    bool endedinprogram(bool kept) const {
        return !kept || program_->directstart < 0 || current_ < program_->directstart;
    }
    void ending(bool kept);
    // False when the run ends.
    bool execute(const statement& s);

    // --- runerrors.cpp ---

    std::string message(const runfailure& f, int line) const;
    // ON ERROR GOTO: true when the handler takes the failure.
    bool trap(const runfailure& f);
    void onerror(const statement& s);
    void resume(const statement& s);
    [[noreturn]] void errorstatement(const statement& s);

    // --- runexpressions.cpp ---

    double terminalnumber(const node& n);
    gwnumber classicnumber(const node& n);
    num comparetexts(const node& n);
    ansistring text(const node& n);

    // --- runfunctions.cpp ---

    // The built-in functions of a numeric result, and of a text result.
    num numericfunction(const node& n);
    ansistring textfunction(const node& n);
    gwnumber floatfunction(floatfunction function, const node& n);
    // The functions that read the same in both dialects.
    num sharedfunction(const node& n);
    // INPUT$(n): n keys, waited for, not shown.
    ansistring readkeys(size_t length);
    // The time and date of the run's clock: the host's, moved by TIME$ = and DATE$ =.
    std::tm now();
    // TIME$ = "hh[:mm[:ss]]" and DATE$ = "mm-dd-yy[yy]": the run's clock moved there; 5 for a
    // text of another form.
    void setclock(const statement& s);

    // --- runuserfunctions.cpp ---

    // The parameters take the arguments for the time of the call and get their values back after.
    template <typename result, typename evaluate> result call(const node& n, evaluate&& body);
    num callnumber(const node& n);
    ansistring calltext(const node& n);

    // --- runprint.cpp ---

    // Writes and speaks a text at the cursor with no pause marks; the cursor that reaches the
    // end of the line goes on to the next line at once, as on GW-BASIC's screen. The control
    // characters GW-BASIC's screen acts on do what they do there: CHR$(7) beeps, 9 tabs to the
    // next multiple of 8 columns, 10 and 13 start the next line, 11 homes the cursor, 12 clears
    // the screen (VIEW PRINT's rows), 28 to 31 move the cursor right, left, up and down.
    void classicwrite(const ansistring& value);
    void plainwrite(const ansistring& value);
    void screencode(char code);
    void newline();
    void moveto(int column);
    // An item that does not fit on the rest of the line starts on the next one: a number is
    // never split across the end of the line, nor a text shorter than a line.
    void classicitem(const ansistring& value);
    // PRINT's comma: the next of the 14-column zones, or the next line after the last one.
    void nextzone();
    void print(const statement& s);
    void classicprint(const statement& s);
    void printusingstatement(const statement& s, int file);
    // PRINT # with its zones and TAB counted from the file's line start.
    void printfile(const statement& s);
    // WRITE's items: texts in quotes, numbers without their blanks, commas between.
    ansistring writeitems(const std::vector<node>& values, size_t first);
    void writefile(const statement& s);
    // PRINT #'s and WRITE #'s text into a file; into a random file's record buffer, which the
    // FIELD variables of that file then show.
    void writetofile(int file, const ansistring& text);
    void locate(const statement& s);
    // VIEW PRINT: the rows that scroll, the cursor at the first; CLS of the classic dialect.
    void viewprint(const statement& s);
    void cls(const statement& s);
    // SCREEN 0 [, burst [, apage [, vpage]]]: a change of the colour switch (on at first; off
    // when not given) clears the screen; the pages are one screen here.
    void screenmode(const statement& s);
    // A line of GW-BASIC's commands (LIST, FILES): on a line of its own, to runoptions::ownline
    // when the host has one, and spoken.
    void commandline(const ansistring& line);

    // --- runinput.cpp ---

    // Asks for one line; the end of input ends the run.
    ansistring ask(const ansistring& prompt);
    // The prompt is written without pause marks: its "? " is a question, not a pause.
    void writeprompt(const ansistring& prompt);
    void terminalinput(const statement& s);
    void classicinput(const statement& s);
    void lineinput(const statement& s);
    void inputfile(const statement& s);
    void read(const statement& s);
    void randomizestatement(const statement& s);

    // --- runcontrol.cpp ---

    void gosub(int to);
    void returnstatement(const statement& s);
    void ongo(const statement& s);
    static bool past(const num& value, const num& limit, const num& step);
    void forloop(const statement& s);
    void next(const statement& s);

    // --- runvariables.cpp ---

    void dim(const statement& s);
    void erase(const statement& s);
    void swap(const statement& s);
    void midassign(const statement& s);

    // --- runfiles.cpp ---

    void open(const statement& s);
    void close(const statement& s);
    void field(const statement& s);
    void record(const statement& s);
    void lset(const statement& s);
    void lock(const statement& s);
    void folder(const statement& s);
    void files(const statement& s);
    // The view of a record buffer that text variable `slot` (an array's element `element`) had,
    // ended.
    void unfield(bool array, int slot, size_t element);
    // The text variables that view file `file`'s buffer given its bytes again; all of them when
    // `file` is 0.
    void refreshfields(int file);
    // The view of a record buffer that variable `t` is, or null when it is none.
    const fieldview* fieldof(const target& t);
    // `bytes`, as many as fit, into the buffer at `view`; every view of that buffer then gets
    // its bytes again.
    void fillfield(const fieldview& view, const ansistring& bytes);
    // The view of `t` after MID$ changed its bytes: they go into the buffer.
    void fieldwriteback(const target& t);

    // --- runcommands.cpp ---

    // CLEAR, and its part of RUN, CHAIN, LOAD and NEW: every variable and array forgotten but
    // those named in `keep` (CHAIN's COMMON, names as in program::commons); then the rest, DEF
    // FN's functions until a DEF FN runs again, FOR loops, the error handler, ERR and ERL, the
    // place in DATA, the random numbers' state, PLAY's settings and FIELD's views.
    void clearvariables(const std::vector<std::string>* keep);
    void clearstate();
    void clearstatement(const statement& s);
    // Puts `next` in memory and runs it from statement `from`; the variables were made ready
    // by the caller, and the files stay open.
    void switchto(loadedprogram next, int from);
    // The program lines in memory, and a program made of other ones (loadclassiclines).
    linestore lines() const;
    loadedprogram programof(const linestore& lines) const;
    // A program file read as RUN, LOAD and CHAIN read it, from the folder files are named from.
    loadedprogram readprogram(const ansistring& name) const;
    void runstatement(const statement& s);
    void chain(const statement& s);
    void list(const statement& s);
    // The run ends, the program in memory replaced by `next` (LOAD, MERGE, DELETE, RENUM, NEW).
    void endwith(loadedprogram next);
    bool command(const statement& s); // LOAD, MERGE, SAVE, DELETE, RENUM, NEW: false to end
    environmenttable& environment();

    // --- runevents.cpp ---

    void onevent(const statement& s);
    void eventswitch(const statement& s);
    void keydefine(const statement& s);
    // After a change of the traps: whether any event is watched; while Up or Down is trapped,
    // the window's review keeps closed, so that the keys reach the program.
    void armtraps();
    void restorereview();
    void resettraps();
    // Between statements, while an event is watched: the events that happened noted, and the
    // trap of one that waits made, as a GOSUB from the statement about to run.
    void taketrap();
    void pollevents();
    // The number of the key trap (1 to 20) that takes `key`, 0 when none does.
    int trappedkey(const gwkey& key) const;
    bool takes(int event) const { return traps_[static_cast<size_t>(event)].watched &&
                                         traps_[static_cast<size_t>(event)].handler >= 0; }
    // A key of the window: F6, F7 and F8 give the codes of Backspace, Ctrl+G and Enter.
    static gwkey windowkey(const ansistring& text);
    // INKEY$ of the classic dialect: a key a trap takes is the trap's; a function key gives its
    // text a character at a time; the window's arrows give GW-BASIC's codes.
    ansistring inkey();

    // --- runsound.cpp ---

    void sound(const statement& s);
    void play(const statement& s);
    // A tone of SOUND or PLAY through the sound layer for its time; silence, or every tone while
    // the sound signals are off, is waited for, so that music keeps its pace.
    void classictone(double frequencyhz, double durationms);
    void sleep(double ms);
};

} // namespace zov::basic::running
