// The runner: the loaded statements executed one after another on the terminal's runtime.
//
// One machine for both dialects: its numbers are doubles in the terminal's own dialect and
// GW-BASIC's numbers (numbers.h) in the classic one; where the two differ the code says so with
// `if constexpr (classic)`.
#include "basic/errors.h"
#include "basic/files.h"
#include "basic/inputfields.h"
#include "basic/numberformat.h"
#include "basic/play.h"
#include "basic/printusing.h"
#include "basic/program.h"
#include "basic/randomiser.h"
#include "basic/textcase.h"
#include "basic/val.h"
#include "runtime/host.h"
#include "runtime/memory.h"
#include "runtime/print.h"
#include "runtime/screen.h"
#include "runtime/services.h"
#include "runtime/stack.h"
#include "speech/speaking.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <type_traits>

namespace zov::basic {

namespace {

// A failure at the statement running; the run adds its line. `number` is GW-BASIC's number of
// the error (0 for the failures it has none for).
struct runfailure {
    failure kind;
    int number = 0;
};

[[noreturn]] void raise(failure kind) {
    throw runfailure{kind, errornumberof(kind)};
}

[[noreturn]] void raisenumber(int number) {
    throw runfailure{failureoferror(number), number};
}

// The whole part of a number for the terminal's whole-number operators, in 32 bits; halves
// away from zero.
std::int32_t whole(double value) {
    const double rounded = std::round(value);
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0))
        raise(failure::overflow);
    return static_cast<std::int32_t>(rounded);
}

double finite(double value) {
    if (!std::isfinite(value))
        raise(std::isnan(value) ? failure::illegalfunctioncall : failure::overflow);
    return value;
}

double truth(bool value) {
    return value ? -1.0 : 0.0;
}

// A number as the terminal's INPUT and READ accept it: a decimal number with blanks around,
// nothing else.
bool parsenumber(const ansistring& text, double& value) {
    const size_t first = text.find_first_not_of(' ');
    if (first == ansistring::npos) {
        value = 0;
        return true;
    }
    const size_t last = text.find_last_not_of(' ');
    const std::string trimmed = text.substr(first, last - first + 1);
    if (trimmed.size() > 2 && trimmed[0] == '&' && (trimmed[1] == 'H' || trimmed[1] == 'h')) {
        try {
            value = val(trimmed).value();
            return true;
        } catch (const gwerror&) {
            return false;
        }
    }
    char* end = nullptr;
    value = std::strtod(trimmed.c_str(), &end);
    if (end != trimmed.c_str() + trimmed.size())
        return false;
    // strtod also takes hexadecimal, "inf" and "nan": only digits, sign, point and E count here.
    return trimmed.find_first_not_of("+-.0123456789Ee") == std::string::npos;
}

// The folder of the program's file: files are named from there.
std::string programfolder(const program& loaded) {
    return loaded.folder;
}

template <bool classic> class machine {
  public:
    using num = std::conditional_t<classic, gwnumber, double>;

    machine(const program& loaded, const runoptions& options) : files_(programfolder(loaded)) {
        bind(loaded, options);
    }
    // A machine for a session: bound to each program it runs, its variables kept between runs.
    machine() : files_(std::string()) {}

    // Takes `loaded` as the program to run. The variables of the program before are carried over
    // by name; those the new program does not name wait, parked, for one that does.
    void bind(const program& loaded, const runoptions& options) {
        options_ = &options;
        const program* before = program_;
        program_ = &loaded;
        statements_ = &loaded.statements;
        static const std::vector<std::string> none;
        std::vector<std::string> numnames = before ? before->numvarnames : none;
        park(before ? before->numvarnames : none, numvars_, parkednum_);
        park(before ? before->textvarnames : none, textvars_, parkedtext_);
        park(before ? before->numarraynames : none, numarrays_, parkednumarrays_);
        park(before ? before->textarraynames : none, textarrays_, parkedtextarrays_);
        unpark(loaded.numvarnames, numvars_, parkednum_, [&](size_t slot) {
            if constexpr (classic)
                return tokind(loaded.numkinds[slot], gwnumber());
            else
                return zero();
        });
        unpark(loaded.textvarnames, textvars_, parkedtext_, [](size_t) { return ansistring(); });
        unpark(loaded.numarraynames, numarrays_, parkednumarrays_,
               [](size_t) { return numarray(); });
        unpark(loaded.textarraynames, textarrays_, parkedtextarrays_,
               [](size_t) { return textarray(); });
        // Open FOR loops name their variable by slot.
        for (forframe& frame : fors_) {
            const auto found = frame.slot >= 0 && static_cast<size_t>(frame.slot) < numnames.size()
                                   ? std::find(loaded.numvarnames.begin(), loaded.numvarnames.end(),
                                               numnames[static_cast<size_t>(frame.slot)])
                                   : loaded.numvarnames.end();
            frame.slot = found == loaded.numvarnames.end()
                             ? -1
                             : static_cast<int>(found - loaded.numvarnames.begin());
        }
    }

    // Runs from the first statement, with the return-line stack emptied and every file closed at
    // the end.
    void run() { run(0, false); }

    // Runs from statement `from`. A kept run (a session's) leaves the return-line stack, the
    // loops and the files as they are when it stops, for CONT and the direct lines after it.
    void run(int from, bool kept) {
        pc_ = from;
        resumeat_ = -1;
        breakrequested = false;
        if (!kept)
            clearstack();
        const long long limit = options_->statementlimit;
        long long counted = 0;
        const int count = static_cast<int>(statements_->size());
        try {
            for (;;) {
                try {
                    while (pc_ < count) {
                        current_ = pc_;
                        const statement& s = (*statements_)[static_cast<size_t>(pc_++)];
                        if (breakrequested.load(std::memory_order_relaxed)) {
                            resumeat_ = current_;
                            raise(failure::breakin);
                        }
                        deliverwhendue(deliveryintervalms);
                        if (++counted > limit && limit > 0)
                            raise(failure::statementlimit);
                        const bool jumpedinto = jumpedinto_;
                        jumpedinto_ = false;
                        if (tracing_ && s.line != directline && !jumpedinto &&
                            (current_ == 0 ||
                             (*statements_)[static_cast<size_t>(current_ - 1)].line != s.line))
                            classicwrite("[" + std::to_string(s.line) + "]");
                        if (!execute(s))
                            break;
                    }
                    if (inhandler_)
                        raisenumber(19); // No RESUME
                    break;
                } catch (const runfailure& f) {
                    if (!trap(f))
                        throw;
                } catch (const gwerror& e) {
                    const runfailure f{failureoferror(e.number()), e.number()};
                    if (!trap(f))
                        throw f;
                }
            }
            if (options_->statementsrun)
                *options_->statementsrun = counted;
            if (endedinprogram(kept))
                files_.closeall();
        } catch (const runfailure& f) {
            ending(kept);
            const int line = (*statements_)[static_cast<size_t>(current_)].line;
            noteerror(f.number, line);
            throw basicerror(f.kind, line, message(f, line), f.number);
        } catch (const gwerror& e) {
            ending(kept);
            const runfailure f{failureoferror(e.number()), e.number()};
            const int line = (*statements_)[static_cast<size_t>(current_)].line;
            noteerror(f.number, line);
            throw basicerror(f.kind, line, message(f, line), f.number);
        } catch (const basicerror&) {
            ending(kept);
            throw;
        } catch (const zov::error& e) {
            // A failure of the runtime's services (a wave missing from the sound bank): its own
            // message, with the line.
            ending(kept);
            const int line = (*statements_)[static_cast<size_t>(current_)].line;
            throw basicerror(failure::illegalfunctioncall, line,
                             failuremessage(failure::illegalfunctioncall, line, e.what()), 5);
        } catch (...) {
            ending(kept);
            throw;
        }
        if (endedinprogram(kept)) {
            clearstack();
            fors_.clear();
            gosubs_.clear();
        }
    }

    // Forgets the variables, loops, return points, the error handler and the place in the data;
    // the files stay open and TRON stays.
    void forget() {
        program_ = nullptr;
        numvars_.clear();
        textvars_.clear();
        numarrays_.clear();
        textarrays_.clear();
        parkednum_.clear();
        parkedtext_.clear();
        parkednumarrays_.clear();
        parkedtextarrays_.clear();
        fors_.clear();
        gosubs_.clear();
        clearstack();
        datanext_ = 0;
        totalelements_ = 0;
        textbytes_ = 0;
        functiondepth_ = 0;
        handler_ = -1;
        inhandler_ = false;
        errornumber_ = errorline_ = errorstatement_ = 0;
        resumeat_ = -1;
    }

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

    static num zero() {
        if constexpr (classic)
            return gwnumber();
        else
            return 0.0;
    }

    // Whether a run that ended without an error ended the program: a direct line that ran to its
    // end leaves the program's files, loops and return points to CONT.
    bool endedinprogram(bool kept) const {
        return !kept || program_->directstart < 0 || current_ < program_->directstart;
    }

    template <typename value>
    static void park(const std::vector<std::string>& names, std::vector<value>& slots,
                     std::map<std::string, value>& parked) {
        for (size_t i = 0; i < slots.size() && i < names.size(); ++i)
            parked[names[i]] = std::move(slots[i]);
        slots.clear();
    }
    template <typename value, typename initial>
    static void unpark(const std::vector<std::string>& names, std::vector<value>& slots,
                       std::map<std::string, value>& parked, initial&& make) {
        slots.clear();
        for (size_t i = 0; i < names.size(); ++i) {
            const auto found = parked.find(names[i]);
            if (found == parked.end()) {
                slots.push_back(make(i));
            } else {
                slots.push_back(std::move(found->second));
                parked.erase(found);
            }
        }
    }

    void ending(bool kept) {
        if (kept)
            return;
        clearstack();
        try {
            files_.closeall();
        } catch (const gwerror&) {
        }
    }

    std::string message(const runfailure& f, int line) const {
        if constexpr (classic) {
            // The direct line's errors name no line.
            const std::string where = line == directline ? "" : " in " + std::to_string(line);
            if (f.number > 0)
                return errormessage(f.number) + where;
            if (f.kind == failure::breakin)
                return "Break" + where;
        }
        // GW-BASIC's errors that the terminal's dialect has no text for (ERROR 2 for a line that
        // cannot be read) say GW-BASIC's message.
        if (f.kind == failure::classicerror)
            return failuremessage(f.kind, line, errormessage(f.number));
        return failuremessage(f.kind, line);
    }

    // ON ERROR GOTO: true when the handler takes the failure.
    bool trap(const runfailure& f) {
        if (!classic || handler_ < 0 || inhandler_ || f.number == 0)
            return false;
        // Neither a RESUME without an error nor an error of the direct line is the program's
        // handler's to take.
        const statement& failing = (*statements_)[static_cast<size_t>(current_)];
        if (failing.kind == st::resume || failing.line == directline)
            return false;
        errornumber_ = f.number;
        errorstatement_ = current_;
        errorline_ = (*statements_)[static_cast<size_t>(current_)].line;
        inhandler_ = true;
        pc_ = handler_;
        return true;
    }

    // --- Numbers of either dialect ---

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

    // --- Values ---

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

    double terminalnumber(const node& n) {
        switch (n.kind) {
        case op::number:
            return n.number;
        case op::numvar:
            return numvars_[static_cast<size_t>(n.slot)];
        case op::numarray: {
            numarray& a = numarrays_[static_cast<size_t>(n.slot)];
            return a.values[element(a, n.slot, n.args)];
        }
        case op::neg:
            return -doubleof(number(n.args[0]));
        case op::add:
            return finite(doubleof(number(n.args[0])) + doubleof(number(n.args[1])));
        case op::sub:
            return finite(doubleof(number(n.args[0])) - doubleof(number(n.args[1])));
        case op::mul:
            return finite(doubleof(number(n.args[0])) * doubleof(number(n.args[1])));
        case op::div: {
            const double left = doubleof(number(n.args[0]));
            const double right = doubleof(number(n.args[1]));
            if (right == 0)
                raise(failure::divisionbyzero);
            return finite(left / right);
        }
        case op::idiv: {
            const std::int32_t left = whole(doubleof(number(n.args[0])));
            const std::int32_t right = whole(doubleof(number(n.args[1])));
            if (right == 0)
                raise(failure::divisionbyzero);
            return static_cast<double>(static_cast<std::int64_t>(left) / right);
        }
        case op::mod: {
            const std::int32_t left = whole(doubleof(number(n.args[0])));
            const std::int32_t right = whole(doubleof(number(n.args[1])));
            if (right == 0)
                raise(failure::divisionbyzero);
            return static_cast<double>(static_cast<std::int64_t>(left) % right);
        }
        case op::power: {
            const double base = doubleof(number(n.args[0]));
            const double exponent = doubleof(number(n.args[1]));
            if (base == 0 && exponent < 0)
                raise(failure::divisionbyzero);
            return finite(std::pow(base, exponent));
        }
        case op::eq:
            return truth(doubleof(number(n.args[0])) == doubleof(number(n.args[1])));
        case op::ne:
            return truth(doubleof(number(n.args[0])) != doubleof(number(n.args[1])));
        case op::lt:
            return truth(doubleof(number(n.args[0])) < doubleof(number(n.args[1])));
        case op::gt:
            return truth(doubleof(number(n.args[0])) > doubleof(number(n.args[1])));
        case op::le:
            return truth(doubleof(number(n.args[0])) <= doubleof(number(n.args[1])));
        case op::ge:
            return truth(doubleof(number(n.args[0])) >= doubleof(number(n.args[1])));
        case op::opnot:
            return static_cast<double>(~whole(doubleof(number(n.args[0]))));
        case op::opand:
            return static_cast<double>(whole(doubleof(number(n.args[0]))) &
                                       whole(doubleof(number(n.args[1]))));
        case op::opor:
            return static_cast<double>(whole(doubleof(number(n.args[0]))) |
                                       whole(doubleof(number(n.args[1]))));
        case op::opxor:
            return static_cast<double>(whole(doubleof(number(n.args[0]))) ^
                                       whole(doubleof(number(n.args[1]))));
        case op::opeqv:
            return static_cast<double>(~(whole(doubleof(number(n.args[0]))) ^
                                         whole(doubleof(number(n.args[1])))));
        case op::opimp:
            return static_cast<double>(~whole(doubleof(number(n.args[0]))) |
                                       whole(doubleof(number(n.args[1]))));
        case op::fnint:
            return std::floor(doubleof(number(n.args[0])));
        case op::fnfix:
            return std::trunc(doubleof(number(n.args[0])));
        case op::fnabs:
            return std::fabs(doubleof(number(n.args[0])));
        case op::fnsgn: {
            const double value = doubleof(number(n.args[0]));
            return value > 0 ? 1 : value < 0 ? -1 : 0;
        }
        case op::fnsqr: {
            const double value = doubleof(number(n.args[0]));
            if (value < 0)
                raise(failure::illegalfunctioncall);
            return std::sqrt(value);
        }
        case op::fnsin:
            return std::sin(doubleof(number(n.args[0])));
        case op::fncos:
            return std::cos(doubleof(number(n.args[0])));
        case op::fntan:
            return finite(std::tan(doubleof(number(n.args[0]))));
        case op::fnatn:
            return std::atan(doubleof(number(n.args[0])));
        case op::fnexp:
            return finite(std::exp(doubleof(number(n.args[0]))));
        case op::fnlog: {
            const double value = doubleof(number(n.args[0]));
            if (value <= 0)
                raise(failure::illegalfunctioncall);
            return std::log(value);
        }
        case op::fnrnd:
            return rnd(n.args.empty() ? 1.0 : doubleof(number(n.args[0])));
        case op::fnval: {
            const ansistring value = text(n.args[0]);
            if (!value.empty() && value[0] == '%') {
                try {
                    return valstring(value);
                } catch (const zov::error&) {
                    raise(failure::illegalfunctioncall);
                }
            }
            return val(value).value();
        }
        default:
            return doubleof(sharedfunction(n));
        }
    }

    gwnumber classicnumber(const node& n) {
        if constexpr (classic) {
            switch (n.kind) {
            case op::number:
                return n.constant;
            case op::numvar:
                return numvars_[static_cast<size_t>(n.slot)];
            case op::numarray: {
                numarray& a = numarrays_[static_cast<size_t>(n.slot)];
                return a.values[element(a, n.slot, n.args)];
            }
            case op::neg:
                return negate(number(n.args[0]));
            case op::add: {
                const gwnumber left = number(n.args[0]);
                const gwnumber right = number(n.args[1]);
                return soft([&] { return add(left, right); });
            }
            case op::sub: {
                const gwnumber left = number(n.args[0]);
                const gwnumber right = number(n.args[1]);
                return soft([&] { return subtract(left, right); });
            }
            case op::mul: {
                const gwnumber left = number(n.args[0]);
                const gwnumber right = number(n.args[1]);
                return soft([&] { return multiply(left, right); });
            }
            case op::div: {
                const gwnumber left = number(n.args[0]);
                const gwnumber right = number(n.args[1]);
                return soft([&] { return divide(left, right); });
            }
            case op::idiv: {
                const gwnumber left = number(n.args[0]);
                const gwnumber right = number(n.args[1]);
                return soft([&] { return intdivide(left, right); });
            }
            case op::mod: {
                const gwnumber left = number(n.args[0]);
                const gwnumber right = number(n.args[1]);
                return soft([&] { return modulo(left, right); });
            }
            case op::power: {
                const gwnumber left = number(n.args[0]);
                const gwnumber right = number(n.args[1]);
                return soft([&] { return power(left, right); });
            }
            case op::eq:
                return gwnumber::truth(compare(number(n.args[0]), number(n.args[1])) == 0);
            case op::ne:
                return gwnumber::truth(compare(number(n.args[0]), number(n.args[1])) != 0);
            case op::lt:
                return gwnumber::truth(compare(number(n.args[0]), number(n.args[1])) < 0);
            case op::gt:
                return gwnumber::truth(compare(number(n.args[0]), number(n.args[1])) > 0);
            case op::le:
                return gwnumber::truth(compare(number(n.args[0]), number(n.args[1])) <= 0);
            case op::ge:
                return gwnumber::truth(compare(number(n.args[0]), number(n.args[1])) >= 0);
            case op::opnot:
                return logicalnot(number(n.args[0]));
            case op::opand: {
                const gwnumber left = number(n.args[0]);
                return logicaland(left, number(n.args[1]));
            }
            case op::opor: {
                const gwnumber left = number(n.args[0]);
                return logicalor(left, number(n.args[1]));
            }
            case op::opxor: {
                const gwnumber left = number(n.args[0]);
                return logicalxor(left, number(n.args[1]));
            }
            case op::opeqv: {
                const gwnumber left = number(n.args[0]);
                return logicaleqv(left, number(n.args[1]));
            }
            case op::opimp: {
                const gwnumber left = number(n.args[0]);
                return logicalimp(left, number(n.args[1]));
            }
            case op::fnint:
                return floorwhole(number(n.args[0]));
            case op::fnfix:
                return truncatewhole(number(n.args[0]));
            case op::fnabs:
                return absolute(number(n.args[0]));
            case op::fnsgn:
                return sgn(number(n.args[0]));
            case op::fnsqr:
                return floatfunction(floatfunction::sqr, n);
            case op::fnsin:
                return floatfunction(floatfunction::sin, n);
            case op::fncos:
                return floatfunction(floatfunction::cos, n);
            case op::fntan:
                return floatfunction(floatfunction::tan, n);
            case op::fnatn:
                return floatfunction(floatfunction::atn, n);
            case op::fnexp:
                return floatfunction(floatfunction::exp, n);
            case op::fnlog:
                return floatfunction(floatfunction::log, n);
            case op::fnrnd:
                return n.args.empty() ? random_.rnd() : random_.rnd(number(n.args[0]));
            case op::fnval: {
                const ansistring value = text(n.args[0]);
                return soft([&] { return val(value); });
            }
            case op::fncint:
                return tointeger(number(n.args[0]));
            case op::fncsng: {
                const gwnumber value = number(n.args[0]);
                return soft([&] { return tosingle(value); });
            }
            case op::fncdbl:
                return todouble(number(n.args[0]));
            case op::fnerr:
                return gwnumber::integer(errornumber_);
            case op::fnerl:
                return gwnumber::fromwhole(numberkind::single, errorline_);
            default:
                return sharedfunction(n);
            }
        } else {
            (void)n;
            return {};
        }
    }

    gwnumber floatfunction(floatfunction function, const node& n) {
        const gwnumber value = number(n.args[0]);
        return soft([&] { return applyfloatfunction(function, value); });
    }

    // The functions that read the same in both dialects.
    num sharedfunction(const node& n) {
        switch (n.kind) {
        case op::streq:
        case op::strne:
        case op::strlt:
        case op::strgt:
        case op::strle:
        case op::strge:
            return comparetexts(n);
        case op::fntimer: {
            const std::tm now = clock().localnow();
            return fromsingle(now.tm_hour * 3600.0 + now.tm_min * 60.0 + now.tm_sec);
        }
        case op::fnpeek:
            return fromwhole(peek(static_cast<double>(wholeof(number(n.args[0])))));
        case op::fnlen:
            return fromwhole(static_cast<long>(text(n.args[0]).size()));
        case op::fninstr: {
            size_t first = 0;
            size_t at = 0;
            if (n.args.size() == 3) {
                const long start = wholeof(number(n.args[0]));
                if (!(start >= 1 && start <= 255))
                    raise(failure::illegalfunctioncall);
                first = static_cast<size_t>(start) - 1;
                at = 1;
            }
            const ansistring within = text(n.args[at]);
            const ansistring sought = text(n.args[at + 1]);
            if (first >= within.size())
                return fromwhole(0);
            if (sought.empty())
                return fromwhole(static_cast<long>(first + 1));
            const size_t found = within.find(sought, first);
            return fromwhole(found == ansistring::npos ? 0 : static_cast<long>(found + 1));
        }
        case op::fnasc: {
            const ansistring value = text(n.args[0]);
            if (value.empty())
                raise(failure::illegalfunctioncall);
            return fromwhole(static_cast<unsigned char>(value[0]));
        }
        case op::fnpos:
            return fromwhole(screencursor.column() >= screencolumns
                                 ? 1
                                 : static_cast<long>(screencursor.column()) + 1);
        case op::fncsrlin:
            return fromwhole(static_cast<long>(screencursor.row()) + 1);
        case op::fnfre:
            return fromwhole(
                static_cast<long>(std::min<size_t>(60000, maxtextbytes - textbytes_)));
        case op::fneof:
            return truthof(files_.endoffile(static_cast<int>(wholeof(number(n.args[0])))));
        case op::fnlof:
            return fromsingle(static_cast<double>(
                files_.length(static_cast<int>(wholeof(number(n.args[0]))))));
        case op::fnuser:
            return callnumber(n);
        case op::fail:
        case op::strfail:
            raise(static_cast<failure>(n.slot));
        default:
            raise(failure::typemismatch);
        }
    }

    num comparetexts(const node& n) {
        const ansistring left = text(n.args[0]);
        const ansistring right = text(n.args[1]);
        // Bytes compare as unsigned: letters of the code page sort after ASCII.
        const int order =
            std::memcmp(left.data(), right.data(), std::min(left.size(), right.size()));
        const int sign = order != 0 ? order
                                    : (left.size() < right.size()   ? -1
                                       : left.size() > right.size() ? 1
                                                                    : 0);
        switch (n.kind) {
        case op::streq:
            return truthof(sign == 0);
        case op::strne:
            return truthof(sign != 0);
        case op::strlt:
            return truthof(sign < 0);
        case op::strgt:
            return truthof(sign > 0);
        case op::strle:
            return truthof(sign <= 0);
        default:
            return truthof(sign >= 0);
        }
    }

    // --- DEF FN ---

    // The parameters take the arguments for the time of the call and get their values back after.
    template <typename result, typename evaluate> result call(const node& n, evaluate&& body) {
        const userfunction& f = program_->functions[static_cast<size_t>(n.slot)];
        if (!f.defined)
            raisenumber(18); // Undefined user function
        if (f.parameters.size() != n.args.size())
            raise(failure::typemismatch);
        if (functiondepth_ >= maxfunctiondepth)
            raise(failure::outofmemory);
        std::vector<num> numbers;
        std::vector<ansistring> texts;
        for (size_t i = 0; i < n.args.size(); ++i) {
            if (istexttarget(f.parameters[i]) != istext(n.args[i].kind))
                raise(failure::typemismatch);
            if (istexttarget(f.parameters[i]))
                texts.push_back(text(n.args[i]));
            else
                numbers.push_back(stored(kindofvar(f.parameters[i].slot), number(n.args[i])));
        }
        std::vector<num> savednumbers;
        std::vector<ansistring> savedtexts;
        size_t nextnumber = 0, nexttext = 0;
        for (const target& p : f.parameters) {
            if (istexttarget(p)) {
                savedtexts.push_back(textvars_[static_cast<size_t>(p.slot)]);
                textvars_[static_cast<size_t>(p.slot)] = texts[nexttext++];
            } else {
                savednumbers.push_back(numvars_[static_cast<size_t>(p.slot)]);
                numvars_[static_cast<size_t>(p.slot)] = numbers[nextnumber++];
            }
        }
        const auto restore = [&] {
            size_t n1 = 0, t1 = 0;
            for (const target& p : f.parameters) {
                if (istexttarget(p))
                    textvars_[static_cast<size_t>(p.slot)] = std::move(savedtexts[t1++]);
                else
                    numvars_[static_cast<size_t>(p.slot)] = savednumbers[n1++];
            }
            --functiondepth_;
        };
        ++functiondepth_;
        try {
            result value = body(f.body);
            restore();
            return value;
        } catch (...) {
            restore();
            throw;
        }
    }

    num callnumber(const node& n) {
        const num value = call<num>(n, [this](const node& body) { return number(body); });
        return stored(n.nk, value);
    }

    // --- Texts ---

    // A count for LEFT$, RIGHT$, MID$, SPACE$ and STRING$: 0 to 255 in GW-BASIC, up to a text's
    // length in the terminal's dialect; fractions rounded.
    size_t count(const num& value) {
        const long counted = wholeof(value);
        if (!(counted >= 0 && counted <= (classic ? 255 : 2147483647L)))
            raise(failure::illegalfunctioncall);
        return static_cast<size_t>(counted);
    }

    ansistring text(const node& n) {
        switch (n.kind) {
        case op::text:
            return n.text;
        case op::strvar:
            return textvars_[static_cast<size_t>(n.slot)];
        case op::strarray: {
            textarray& a = textarrays_[static_cast<size_t>(n.slot)];
            return a.values[element(a, n.slot, n.args)];
        }
        case op::concat: {
            ansistring joined = text(n.args[0]);
            const ansistring right = text(n.args[1]);
            if (joined.size() + right.size() > maxtextlength)
                raise(failure::texttoolong);
            joined += right;
            return joined;
        }
        case op::fnleft: {
            const ansistring value = text(n.args[0]);
            const size_t length = count(number(n.args[1]));
            return value.substr(0, length);
        }
        case op::fnright: {
            const ansistring value = text(n.args[0]);
            const size_t length = count(number(n.args[1]));
            return length >= value.size() ? value : value.substr(value.size() - length);
        }
        case op::fnmid: {
            const ansistring value = text(n.args[0]);
            const long start = wholeof(number(n.args[1]));
            if (!(start >= 1 && start <= (classic ? 255 : 2147483647L)))
                raise(failure::illegalfunctioncall);
            const size_t length = n.args.size() == 3 ? count(number(n.args[2])) : value.size();
            const size_t first = static_cast<size_t>(start) - 1;
            return first >= value.size() ? ansistring() : value.substr(first, length);
        }
        case op::fnstr:
            return numbertextof(number(n.args[0]));
        case op::fnchr: {
            const long code = wholeof(number(n.args[0]));
            if (!(code >= 0 && code < 256))
                raise(failure::illegalfunctioncall);
            return ansistring(1, static_cast<char>(code));
        }
        case op::fnucase: {
            ansistring value = text(n.args[0]);
            for (char& c : value)
                c = static_cast<char>(uppercase(static_cast<unsigned char>(c)));
            return value;
        }
        case op::fnlcase: {
            ansistring value = text(n.args[0]);
            for (char& c : value)
                c = static_cast<char>(lowercase(static_cast<unsigned char>(c)));
            return value;
        }
        case op::fninkey:
            return getkey();
        case op::fntime:
            if constexpr (classic) {
                const std::tm now = clock().localnow();
                char time[32];
                std::snprintf(time, sizeof time, "%02d:%02d:%02d", now.tm_hour % 100,
                              now.tm_min % 100, now.tm_sec % 100);
                return time;
            }
            return timestring();
        case op::fndate: {
            const std::tm now = clock().localnow();
            char date[32];
            std::snprintf(date, sizeof date, "%02d-%02d-%04d", (now.tm_mon + 1) % 100,
                          now.tm_mday % 100, (now.tm_year + 1900) % 10000);
            return date;
        }
        case op::fnhex:
            if constexpr (classic)
                return hextext(number(n.args[0]));
            break;
        case op::fnoct:
            if constexpr (classic)
                return octtext(number(n.args[0]));
            break;
        case op::fnspace:
            return ansistring(count(number(n.args[0])), ' ');
        case op::fnstring: {
            const size_t length = count(number(n.args[0]));
            char fill;
            if (istext(n.args[1].kind)) {
                const ansistring value = text(n.args[1]);
                if (value.empty())
                    raise(failure::illegalfunctioncall);
                fill = value[0];
            } else {
                const long code = wholeof(number(n.args[1]));
                if (!(code >= 0 && code < 256))
                    raise(failure::illegalfunctioncall);
                fill = static_cast<char>(code);
            }
            return ansistring(length, fill);
        }
        case op::fninputs: {
            const size_t length = count(number(n.args[0]));
            if (length == 0)
                raise(failure::illegalfunctioncall);
            if (n.args.size() == 2)
                return files_.inputchars(static_cast<int>(wholeof(number(n.args[1]))),
                                         static_cast<int>(length));
            return readkeys(length);
        }
        case op::fnuserstr:
            return call<ansistring>(n, [this](const node& body) { return text(body); });
        default:
            break;
        }
        sharedfunction(n); // a failure
        return {};
    }

    // INPUT$(n): n keys, waited for, not shown.
    ansistring readkeys(size_t length) {
        ansistring keys;
        while (keys.size() < length) {
            if (breakrequested.load(std::memory_order_relaxed))
                raise(failure::breakin);
            const ansistring key = getkey();
            if (key.empty()) {
                if (options_->keysended && options_->keysended())
                    raise(failure::inputpastend);
                continue;
            }
            keys += key;
        }
        return keys;
    }

    // --- The screen of the classic dialect ---

    // Writes and speaks a text at the cursor with no pause marks; the cursor that reaches the
    // end of the line goes on to the next line at once, as on GW-BASIC's screen.
    void classicwrite(const ansistring& value) {
        if (value.empty())
            return;
        printmode = 1;
        writescreen(value);
        if (value.find_first_not_of(' ') != ansistring::npos)
            speaktext(value);
        if (screencursor.column() >= screencolumns)
            newline();
    }
    void newline() {
        printmode = 0;
        writescreen({});
    }
    void moveto(int column) {
        const int from = screencursor.column();
        if (column > from)
            classicwrite(ansistring(static_cast<size_t>(column - from), ' '));
    }
    // An item that does not fit on the rest of the line starts on the next one: a number is
    // never split across the end of the line, nor a text shorter than a line.
    void classicitem(const ansistring& value) {
        if (screencursor.column() > 0 &&
            screencursor.column() + value.size() > static_cast<size_t>(screencolumns))
            newline();
        classicwrite(value);
    }
    // PRINT's comma: the next of the 14-column zones, or the next line after the last one.
    void nextzone() {
        const int zone = screencursor.column() / 14 + 1;
        if (zone >= screencolumns / 14)
            newline();
        else
            moveto(zone * 14);
    }

    void classicprint(const statement& s) {
        if (s.items.empty()) {
            newline();
            return;
        }
        for (const printitem& item : s.items) {
            if (item.what == printitem::tab) {
                long column = wholeof(number(item.value));
                if (column < 1 || column > 255)
                    column = 1;
                column = (column - 1) % screencolumns;
                if (screencursor.column() > column)
                    newline();
                moveto(static_cast<int>(column));
            } else if (item.what == printitem::spc) {
                const long blanks = wholeof(number(item.value));
                if (blanks < -32768 || blanks > 32767)
                    raise(failure::illegalfunctioncall);
                if (blanks > 0)
                    classicwrite(ansistring(static_cast<size_t>(blanks % screencolumns), ' '));
            } else if (istext(item.value.kind)) {
                classicitem(text(item.value));
            } else if constexpr (classic) {
                classicitem(printtext(number(item.value)));
            }
            if (item.mode == 0)
                newline();
            else if (item.mode == 2)
                nextzone();
        }
    }

    void printusingstatement(const statement& s, int file) {
        const ansistring format = text(s.exprs[file >= 0 ? 1 : 0]);
        usingformatter formatter(format);
        ansistring line;
        for (const printitem& item : s.items) {
            ansistring piece;
            if (istext(item.value.kind))
                piece = formatter.next(usingvalue(std::string(text(item.value))));
            else if constexpr (classic)
                piece = formatter.next(usingvalue(number(item.value)));
            if (file >= 0)
                line += piece;
            else
                classicwrite(piece);
        }
        const bool ends = s.items.empty() || s.items.back().mode == 0;
        const ansistring rest = formatter.finish();
        if (file >= 0) {
            files_.write(file, line + rest + (ends ? filelineend : ""));
            return;
        }
        classicwrite(rest);
        if (ends)
            newline();
    }

    // PRINT # with its zones and TAB counted from the file's line start.
    void printfile(const statement& s) {
        const int file = static_cast<int>(wholeof(number(s.exprs[0])));
        ansistring out;
        const auto column = [&] {
            const size_t end = out.rfind('\n');
            return static_cast<int>(end == ansistring::npos ? files_.column(file) + out.size()
                                                            : out.size() - end - 1);
        };
        for (const printitem& item : s.items) {
            if (item.what == printitem::tab) {
                const long target = (std::max(1L, wholeof(number(item.value))) - 1) % 255;
                if (column() > target)
                    out += filelineend;
                out += ansistring(static_cast<size_t>(target - column()), ' ');
            } else if (item.what == printitem::spc) {
                out += ansistring(static_cast<size_t>(std::max(0L, wholeof(number(item.value)))),
                                  ' ');
            } else if (istext(item.value.kind)) {
                out += text(item.value);
            } else if constexpr (classic) {
                out += printtext(number(item.value));
            }
            if (item.mode == 0)
                out += filelineend;
            else if (item.mode == 2)
                out += ansistring(static_cast<size_t>(14 - column() % 14), ' ');
        }
        if (s.items.empty())
            out += filelineend;
        files_.write(file, out);
    }

    // WRITE's items: texts in quotes, numbers without their blanks, commas between.
    ansistring writeitems(const std::vector<node>& values, size_t first) {
        ansistring out;
        for (size_t i = first; i < values.size(); ++i) {
            if (i > first)
                out += ',';
            if (istext(values[i].kind))
                out += '"' + text(values[i]) + '"';
            else if constexpr (classic)
                out += numbertext(number(values[i]));
        }
        return out;
    }

    // --- Statements ---

    void assign(const target& t, const num& value) {
        if (t.kind == op::numvar) {
            numvars_[static_cast<size_t>(t.slot)] = stored(kindofvar(t.slot), value);
        } else {
            numarray& a = numarrays_[static_cast<size_t>(t.slot)];
            const size_t at = element(a, t.slot, t.subscripts);
            a.values[at] = stored(kindofarray(t.slot), value);
        }
    }

    void assign(const target& t, ansistring value) {
        if (t.kind == op::strvar) {
            settext(textvars_[static_cast<size_t>(t.slot)], std::move(value));
        } else {
            textarray& a = textarrays_[static_cast<size_t>(t.slot)];
            settext(a.values[element(a, t.slot, t.subscripts)], std::move(value));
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

    void gosub(int to) {
        if (to < 0)
            raise(failure::undefinedline);
        if (gosubs_.size() >= static_cast<size_t>(maxgosubdepth))
            raise(failure::gosubtoodeep);
        // The return-line stack holds the line RETURN goes back to; the statement within it is
        // kept here beside it.
        const int returnline = pc_ < static_cast<int>(statements_->size())
                                   ? (*statements_)[static_cast<size_t>(pc_)].line
                                   : statements_->back().line;
        pushline(returnline);
        gosubs_.push_back({pc_, fors_.size()});
        pc_ = to;
    }

    // Asks for one line; the end of input ends the run.
    ansistring ask(const ansistring& prompt) {
        ansistring answer;
        if (!options_->input || !options_->input(prompt, answer)) {
            if (!breakrequested)
                raise(failure::inputpastend);
            // A break while the answer is typed: CONT asks again.
            resumeat_ = current_;
            raise(failure::breakin);
        }
        return answer;
    }

    // The prompt is written without pause marks: its "? " is a question, not a pause.
    void writeprompt(const ansistring& prompt) {
        if (prompt.empty())
            return;
        if constexpr (classic) {
            classicwrite(prompt);
        } else {
            printmode = 1;
            writescreen(prompt);
            speaktext(prompt);
        }
    }

    void terminalinput(const statement& s) {
        if constexpr (!classic)
        for (;;) {
            writeprompt(s.text);
            const ansistring answer = ask(s.text);
            // Several variables take the answer's parts between commas.
            std::vector<ansistring> parts;
            if (s.vars.size() == 1) {
                parts.push_back(answer);
            } else {
                size_t start = 0;
                for (;;) {
                    const size_t comma = answer.find(',', start);
                    parts.push_back(answer.substr(
                        start, comma == ansistring::npos ? ansistring::npos : comma - start));
                    if (comma == ansistring::npos)
                        break;
                    start = comma + 1;
                }
            }
            bool fits = parts.size() == s.vars.size();
            std::vector<double> numbers(parts.size());
            for (size_t i = 0; i < parts.size() && fits; ++i)
                if (!istexttarget(s.vars[i]))
                    fits = parsenumber(parts[i], numbers[i]) && std::isfinite(numbers[i]);
            if (!fits) {
                // An answer that does not fit is asked for again, on a new line.
                if (screencursor.column() > 0)
                    printstring({}, 0);
                continue;
            }
            printstring(answer, 0);
            for (size_t i = 0; i < parts.size(); ++i) {
                if (istexttarget(s.vars[i]))
                    assign(s.vars[i], parts[i]);
                else
                    assign(s.vars[i], num(numbers[i]));
            }
            return;
        }
    }

    void classicinput(const statement& s) {
        std::vector<fieldwant> wants;
        for (const target& t : s.vars)
            wants.push_back(istexttarget(t) ? fieldwant::text : fieldwant::number);
        for (;;) {
            writeprompt(s.text);
            const ansistring answer = ask(s.text);
            classicwrite(answer);
            if (s.slot == 0)
                newline();
            const std::optional<inputanswer> read = readinputanswer(answer, wants);
            if (!read) {
                if (s.slot != 0)
                    newline();
                classicwrite("?Redo from start");
                newline();
                continue;
            }
            for (size_t i = 0; i < s.vars.size(); ++i) {
                if constexpr (classic) {
                    if (const auto* value = std::get_if<gwnumber>(&read->values[i]))
                        assign(s.vars[i], *value);
                    else
                        assign(s.vars[i], ansistring(std::get<std::string>(read->values[i])));
                }
            }
            return;
        }
    }

    void lineinput(const statement& s) {
        writeprompt(s.text);
        const ansistring answer = ask(s.text);
        classicwrite(answer);
        newline();
        assign(s.vars[0], answer);
    }

    void read(const statement& s) {
        for (const target& t : s.vars) {
            if (datanext_ >= program_->data.size())
                raise(failure::outofdata);
            const datum& item = program_->data[datanext_++];
            if (istexttarget(t)) {
                assign(t, item.text);
            } else if constexpr (classic) {
                if (item.quoted)
                    raise(failure::typemismatch);
                try {
                    assign(t, dataitemnumber(item.text, true));
                } catch (const gwerror& e) {
                    // A DATA item that is no number is a syntax error in the DATA line.
                    if (e.number() == gwerrornumber::syntaxerror)
                        raisenumber(2);
                    throw;
                }
            } else {
                double value;
                if (item.quoted || !parsenumber(item.text, value))
                    raise(failure::typemismatch);
                assign(t, num(value));
            }
        }
    }

    void dim(const statement& s) {
        for (const target& t : s.vars) {
            std::vector<int> bounds;
            for (const node& n : t.subscripts) {
                const long bound = wholeof(number(n));
                if (bound < 0)
                    raise(failure::illegalfunctioncall);
                if (bound >= static_cast<long>(maxarrayelements))
                    raise(failure::arraytoolarge);
                bounds.push_back(static_cast<int>(bound));
            }
            if (t.kind == op::numarray) {
                numarray& a = numarrays_[static_cast<size_t>(t.slot)];
                if (a.made)
                    raise(failure::duplicatedefinition);
                makearray(a, std::move(bounds), initialof(t.slot, false));
            } else {
                textarray& a = textarrays_[static_cast<size_t>(t.slot)];
                if (a.made)
                    raise(failure::duplicatedefinition);
                makearray(a, std::move(bounds), zero());
            }
        }
    }

    void erase(const statement& s) {
        for (const target& t : s.vars) {
            if (t.kind == op::numarray) {
                numarray& a = numarrays_[static_cast<size_t>(t.slot)];
                if (!a.made)
                    raise(failure::illegalfunctioncall);
                totalelements_ -= a.values.size();
                a = numarray{};
            } else {
                textarray& a = textarrays_[static_cast<size_t>(t.slot)];
                if (!a.made)
                    raise(failure::illegalfunctioncall);
                totalelements_ -= a.values.size();
                for (const ansistring& value : a.values)
                    textbytes_ -= value.size();
                a = textarray{};
            }
        }
    }

    static bool past(const num& value, const num& limit, const num& step) {
        if constexpr (classic) {
            return step.isnegative() ? compare(value, limit) < 0 : compare(value, limit) > 0;
        } else {
            return step >= 0 ? value > limit : value < limit;
        }
    }

    void forloop(const statement& s) {
        const numberkind kind = kindofvar(s.slot);
        const num first = stored(kind, number(s.exprs[0]));
        const num limit = stored(kind, number(s.exprs[1]));
        const num step = s.exprs.size() > 2 ? stored(kind, number(s.exprs[2])) : fromwhole(1);
        numvars_[static_cast<size_t>(s.slot)] = first;
        // A FOR of a variable whose loop is open starts that loop again, and closes those
        // inside it.
        for (size_t i = fors_.size(); i-- > 0;) {
            if (fors_[i].slot == s.slot) {
                fors_.resize(i);
                break;
            }
        }
        if (past(first, limit, step)) {
            if (s.jumpto < 0)
                raise(failure::forwithoutnext);
            pc_ = s.jumpto;
            return;
        }
        if (fors_.size() >= static_cast<size_t>(maxfordepth))
            raise(failure::fortoodeep);
        fors_.push_back({s.slot, limit, step, pc_});
    }

    void next(const statement& s) {
        size_t i = fors_.size();
        if (s.slot >= 0) {
            while (i > 0 && fors_[i - 1].slot != s.slot)
                --i;
        }
        if (i == 0)
            raise(failure::nextwithoutfor);
        fors_.resize(i);
        forframe& frame = fors_.back();
        num& variable = numvars_[static_cast<size_t>(frame.slot)];
        if constexpr (classic) {
            const gwnumber sum = soft([&] { return add(variable, frame.step); });
            variable = stored(kindofvar(frame.slot), sum);
        } else {
            variable = finite(variable + frame.step);
        }
        if (past(variable, frame.limit, frame.step)) {
            fors_.pop_back();
            return;
        }
        pc_ = frame.body;
    }

    void print(const statement& s) {
        if constexpr (classic) {
            classicprint(s);
        } else {
            if (s.items.empty()) {
                printstring({}, 0);
                return;
            }
            for (const printitem& item : s.items) {
                if (istext(item.value.kind))
                    printstring(text(item.value), item.mode);
                else
                    printnumber(item.mode, number(item.value));
            }
        }
    }

    // A tone of SOUND or PLAY through the sound layer for its time; silence, or every tone while
    // the sound signals are off, is waited for, so that music keeps its pace.
    void classictone(double frequencyhz, double durationms) {
        if (frequencyhz > 0 && soundsallowed && durationms >= 1)
            playtone({frequencyhz}, 1, durationms);
        else
            sleep(durationms);
    }

    void sleep(double ms) {
        // A pause that a key ends, like a SOUND without a tone; messages keep coming meanwhile.
        if (!(ms > 0))
            return;
        const double capped = std::min(ms, 86400000.0);
        soundplaying = true;
        loop().starttimer(static_cast<int>(capped), TimerTimer);
        try {
            while (soundplaying)
                loop().waitmessages(-1);
        } catch (...) {
            soundplaying = false;
            loop().stoptimer();
            throw;
        }
    }

    void randomizestatement(const statement& s) {
        if constexpr (classic) {
            if (!s.exprs.empty()) {
                random_.randomize(number(s.exprs[0]));
                return;
            }
            // Without a number GW-BASIC asks for the seed.
            for (;;) {
                const ansistring prompt = "Random number seed (-32768 to 32767)? ";
                writeprompt(prompt);
                const ansistring answer = ask(prompt);
                classicwrite(answer);
                newline();
                const std::optional<inputanswer> read =
                    readinputanswer(answer, {fieldwant::number});
                if (read) {
                    random_.randomize(
                        gwnumber::integer(cint(std::get<gwnumber>(read->values[0]))));
                    return;
                }
                classicwrite("?Redo from start");
                newline();
            }
        } else {
            if (s.exprs.empty())
                randomize();
            else
                randomizewith(number(s.exprs[0]));
        }
    }

    void resume(const statement& s) {
        if (!inhandler_)
            raisenumber(20); // RESUME without error
        inhandler_ = false;
        errornumber_ = 0;
        if (s.slot == 0)
            pc_ = errorstatement_;
        else if (s.slot == 1)
            pc_ = errorstatement_ + 1;
        else
            jump(s.jumpto);
        jumpedinto_ = s.slot != 2;
    }

    void locate(const statement& s) {
        const auto given = [](const node& n) { return !(n.kind == op::fail && n.slot == -1); };
        if (s.exprs.size() > 0 && given(s.exprs[0])) {
            const long row = wholeof(number(s.exprs[0]));
            if (row < 1 || row > screenrows)
                raise(failure::illegalfunctioncall);
            screencursor.setrow(static_cast<std::uint8_t>(row - 1));
        }
        if (s.exprs.size() > 1 && given(s.exprs[1])) {
            const long column = wholeof(number(s.exprs[1]));
            if (column < 1 || column > screencolumns)
                raise(failure::illegalfunctioncall);
            screencursor.setcolumn(static_cast<std::uint8_t>(column - 1));
        }
        for (size_t i = 2; i < s.exprs.size(); ++i)
            if (given(s.exprs[i]))
                wholeof(number(s.exprs[i])); // the cursor's shape means nothing here
    }

    void midassign(const statement& s) {
        ansistring& variable = textat(s.vars[0]);
        const long start = wholeof(number(s.exprs[0]));
        if (start < 1 || start > 255)
            raise(failure::illegalfunctioncall);
        size_t length = ansistring::npos;
        if (s.exprs.size() == 3)
            length = count(number(s.exprs[1]));
        const ansistring value = text(s.exprs.back());
        const size_t first = static_cast<size_t>(start) - 1;
        if (first >= variable.size())
            raise(failure::illegalfunctioncall);
        const size_t replaced = std::min({length, value.size(), variable.size() - first});
        variable.replace(first, replaced, value.substr(0, replaced));
    }

    void open(const statement& s) {
        const ansistring name = text(s.exprs[0]);
        const int file = static_cast<int>(wholeof(number(s.exprs[1])));
        files_.open(name, static_cast<filemode>(s.slot), file);
    }

    // False when the run ends.
    bool execute(const statement& s) {
        switch (s.kind) {
        case st::letnum:
            assign(s.vars[0], number(s.exprs[0]));
            return true;
        case st::lettext:
            assign(s.vars[0], text(s.exprs[0]));
            return true;
        case st::print:
            print(s);
            return true;
        case st::input:
            if constexpr (classic)
                classicinput(s);
            else
                terminalinput(s);
            return true;
        case st::jump:
            jump(s.jumpto);
            return true;
        case st::gosub:
            gosub(s.jumpto);
            return true;
        case st::ret: {
            if (gosubs_.empty() || stackempty())
                raise(failure::returnwithoutgosub);
            popline();
            const gosubframe frame = gosubs_.back();
            gosubs_.pop_back();
            fors_.resize(std::min(fors_.size(), frame.fordepth));
            pc_ = frame.returnto;
            return true;
        }
        case st::ongoto:
        case st::ongosub: {
            const long choice = wholeof(number(s.exprs[0]));
            if (!(choice >= 0 && choice <= 255))
                raise(failure::illegalfunctioncall);
            const size_t index = static_cast<size_t>(choice);
            if (index == 0 || index > s.targets.size())
                return true;
            if (s.kind == st::ongoto)
                jump(s.targets[index - 1]);
            else
                gosub(s.targets[index - 1]);
            return true;
        }
        case st::iffalse:
            if (!istrue(number(s.exprs[0])))
                pc_ = s.jumpto;
            return true;
        case st::forloop:
            forloop(s);
            return true;
        case st::next:
            next(s);
            return true;
        case st::whileloop:
            if (!istrue(number(s.exprs[0]))) {
                if (s.jumpto < 0)
                    raise(failure::whilewithoutwend);
                pc_ = s.jumpto;
            }
            return true;
        case st::wend:
            if (s.jumpto < 0)
                raise(failure::wendwithoutwhile);
            pc_ = s.jumpto;
            jumpedinto_ = true;
            return true;
        case st::dim:
            dim(s);
            return true;
        case st::read:
            read(s);
            return true;
        case st::restore:
            if (s.jumpto == -2)
                raise(failure::undefinedline);
            datanext_ = s.jumpto < 0 ? 0 : static_cast<size_t>(s.jumpto);
            return true;
        case st::end:
            files_.closeall();
            return false;
        case st::stop:
            resumeat_ = pc_;
            raise(failure::breakin);
        case st::trace:
            tracing_ = s.slot != 0;
            return true;
        case st::randomize:
            randomizestatement(s);
            return true;
        case st::cls:
            blankscreen();
            return true;
        case st::sound:
            if constexpr (classic) {
                const soundtone tone = soundarguments(number(s.exprs[0]).value(),
                                                      number(s.exprs[1]).value());
                if (tone.endless)
                    sleep(tone.durationms); // a tone to go on in the background is not played
                else
                    classictone(tone.frequencyhz, tone.durationms);
            } else {
                std::vector<double> values;
                for (size_t i = 0; i + 2 < s.exprs.size(); ++i)
                    values.push_back(number(s.exprs[i]));
                const double waveset = number(s.exprs[s.exprs.size() - 2]);
                const double duration = number(s.exprs.back());
                if (!(waveset >= 0 && duration <= 86400000.0))
                    raise(failure::illegalfunctioncall);
                playtone(values, waveset, duration);
            }
            return true;
        case st::beep:
            beep();
            return true;
        case st::click:
            click(doubleof(number(s.exprs[0])));
            return true;
        case st::say:
            speaktext(istext(s.exprs[0].kind) ? text(s.exprs[0])
                                              : numbertextof(number(s.exprs[0])));
            return true;
        case st::sleep:
            sleep(doubleof(number(s.exprs[0])));
            return true;
        case st::swap:
            if (istexttarget(s.vars[0])) {
                ansistring first = textat(s.vars[0]);
                ansistring second = textat(s.vars[1]);
                assign(s.vars[0], std::move(second));
                assign(s.vars[1], std::move(first));
            } else {
                const num first = numberat(s.vars[0]);
                const num second = numberat(s.vars[1]);
                assign(s.vars[0], second);
                assign(s.vars[1], first);
            }
            return true;
        case st::erase:
            erase(s);
            return true;
        case st::midassign:
            midassign(s);
            return true;
        case st::onerror:
            if (s.targetline == 0) {
                handler_ = -1;
                // Switched off inside the handler, the error it handles stops the run.
                if (inhandler_) {
                    inhandler_ = false;
                    current_ = errorstatement_;
                    raisenumber(errornumber_);
                }
                return true;
            }
            if (s.jumpto < 0)
                raise(failure::undefinedline);
            handler_ = s.jumpto;
            return true;
        case st::resume:
            resume(s);
            return true;
        case st::error: {
            const long number = wholeof(this->number(s.exprs[0]));
            if (number < 1 || number > 255)
                raise(failure::illegalfunctioncall);
            raisenumber(static_cast<int>(number));
        }
        case st::lineinput:
            lineinput(s);
            return true;
        case st::write:
            classicwrite(writeitems(s.exprs, 0));
            newline();
            return true;
        case st::writefile: {
            const int file = static_cast<int>(wholeof(number(s.exprs[0])));
            files_.write(file, writeitems(s.exprs, 1) + filelineend);
            return true;
        }
        case st::locate:
            locate(s);
            return true;
        case st::printusing:
            printusingstatement(s, -1);
            return true;
        case st::printusingfile:
            printusingstatement(s, static_cast<int>(wholeof(number(s.exprs[0]))));
            return true;
        case st::open:
            open(s);
            return true;
        case st::close:
            if (s.exprs.empty())
                files_.closeall();
            for (const node& n : s.exprs)
                files_.close(static_cast<int>(wholeof(number(n))));
            return true;
        case st::printfile:
            printfile(s);
            return true;
        case st::inputfile: {
            const int file = static_cast<int>(wholeof(number(s.exprs[0])));
            for (const target& t : s.vars) {
                if (istexttarget(t)) {
                    assign(t, files_.inputfield(file, fieldwant::text));
                } else if constexpr (classic) {
                    const ansistring item = files_.inputfield(file, fieldwant::number);
                    assign(t, soft([&] { return dataitemnumber(item, false); }));
                }
            }
            return true;
        }
        case st::lineinputfile:
            assign(s.vars[0], files_.lineinput(static_cast<int>(wholeof(number(s.exprs[0])))));
            return true;
        case st::play:
            // Music meant for the background (MB) is played before the program goes on, too.
            for (const playnote& note : playnotes(text(s.exprs[0]), play_)) {
                classictone(note.frequencyhz, note.soundms);
                sleep(note.silencems);
            }
            return true;
        case st::kill:
            files_.kill(text(s.exprs[0]));
            return true;
        case st::name:
            files_.rename(text(s.exprs[0]), text(s.exprs[1]));
            return true;
        case st::fail:
            raise(static_cast<failure>(s.slot));
        case st::nothing:
            return true;
        }
        return true;
    }
};

} // namespace

void runprogram(const program& loaded, const runoptions& options) {
    if (loaded.terminal)
        machine<false>(loaded, options).run();
    else
        machine<true>(loaded, options).run();
}

struct sessionmachine::machines {
    std::unique_ptr<machine<true>> classic;
    std::unique_ptr<machine<false>> terminal;
};

sessionmachine::sessionmachine() : machines_(std::make_unique<machines>()) {}
sessionmachine::~sessionmachine() = default;

void sessionmachine::clear() {
    // The files close before new ones can open under the same numbers.
    machines_->classic.reset();
    machines_->terminal.reset();
    clearstack();
}

void sessionmachine::forgetvariables() {
    if (machines_->classic)
        machines_->classic->forget();
    if (machines_->terminal)
        machines_->terminal->forget();
}

void sessionmachine::run(const loadedprogram& loaded, int from, const runoptions& options) {
    if (loaded->terminal) {
        machines_->classic.reset();
        if (!machines_->terminal) {
            machines_->terminal = std::make_unique<machine<false>>();
            machines_->terminal->settracing(tracing_);
        }
        machines_->terminal->bind(*loaded, options);
    } else {
        machines_->terminal.reset();
        if (!machines_->classic) {
            machines_->classic = std::make_unique<machine<true>>();
            machines_->classic->settracing(tracing_);
        }
        machines_->classic->bind(*loaded, options);
    }
    // The machine refers to the program until the next run binds another.
    running_ = loaded;
    struct traced {
        sessionmachine& session;
        ~traced() { session.tracing_ = session.tracing(); }
    } keeptrace{*this};
    if (machines_->terminal)
        machines_->terminal->run(from, true);
    else
        machines_->classic->run(from, true);
}

void sessionmachine::settracing(bool on) {
    tracing_ = on;
    if (machines_->terminal)
        machines_->terminal->settracing(on);
    if (machines_->classic)
        machines_->classic->settracing(on);
}

int sessionmachine::resumeat() const {
    if (machines_->terminal)
        return machines_->terminal->resumeat();
    return machines_->classic ? machines_->classic->resumeat() : -1;
}

void sessionmachine::noteerror(int number) {
    if (!machines_->terminal && !machines_->classic) {
        machines_->classic = std::make_unique<machine<true>>();
        machines_->classic->settracing(tracing_);
    }
    if (machines_->classic)
        machines_->classic->noteerror(number, directline);
}

int sessionmachine::laststatement() const {
    if (machines_->terminal)
        return machines_->terminal->laststatement();
    return machines_->classic ? machines_->classic->laststatement() : -1;
}

bool sessionmachine::tracing() const {
    if (machines_->terminal)
        return machines_->terminal->tracing();
    return machines_->classic ? machines_->classic->tracing() : tracing_;
}

} // namespace zov::basic
