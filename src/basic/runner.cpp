// The runner: the loaded statements executed one after another on the terminal's runtime.
#include "basic/program.h"
#include "runtime/host.h"
#include "runtime/memory.h"
#include "runtime/print.h"
#include "runtime/screen.h"
#include "runtime/services.h"
#include "runtime/stack.h"
#include "speech/speaking.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace zov::basic {

namespace {

// A failure at the statement running; the run adds its line.
struct runfailure {
    failure kind;
};

[[noreturn]] void raise(failure kind) {
    throw runfailure{kind};
}

struct array {
    bool made = false;
    std::vector<int> bounds; // the highest subscript of each dimension
};
struct numarray : array {
    std::vector<double> values;
};
struct textarray : array {
    std::vector<ansistring> values;
};

struct forframe {
    int slot;
    double limit;
    double step;
    int body; // the statement after the FOR
};

struct gosubframe {
    int returnto;
    size_t fordepth;
};

// The whole part of a number for the integer operators, in 32 bits.
std::int32_t whole(double value) {
    const double rounded = std::floor(value + 0.5);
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

// Upper and lower case in Windows-1250: ASCII, and the accented letters whose pairs lie 16 or 32
// bytes apart.
unsigned char uppercase(unsigned char c) {
    if (c >= 'a' && c <= 'z')
        return static_cast<unsigned char>(c - 32);
    switch (c) {
    case 0x9A:
    case 0x9C:
    case 0x9D:
    case 0x9E:
    case 0x9F:
        return static_cast<unsigned char>(c - 16);
    case 0xB3:
        return 0xA3;
    case 0xB9:
        return 0xA5;
    case 0xBA:
        return 0xAA;
    case 0xBE:
        return 0xBC;
    case 0xBF:
        return 0xAF;
    default:
        if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
            return static_cast<unsigned char>(c - 32);
        return c;
    }
}

unsigned char lowercase(unsigned char c) {
    if (c >= 'A' && c <= 'Z')
        return static_cast<unsigned char>(c + 32);
    switch (c) {
    case 0x8A:
    case 0x8C:
    case 0x8D:
    case 0x8E:
    case 0x8F:
        return static_cast<unsigned char>(c + 16);
    case 0xA3:
        return 0xB3;
    case 0xA5:
        return 0xB9;
    case 0xAA:
        return 0xBA;
    case 0xBC:
        return 0xBE;
    case 0xAF:
        return 0xBF;
    default:
        if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
            return static_cast<unsigned char>(c + 32);
        return c;
    }
}

// A number as INPUT and READ accept it: a decimal number with blanks around, nothing else.
bool parsenumber(const ansistring& text, double& value) {
    const size_t first = text.find_first_not_of(' ');
    if (first == ansistring::npos) {
        value = 0;
        return true;
    }
    const size_t last = text.find_last_not_of(' ');
    const std::string trimmed = text.substr(first, last - first + 1);
    char* end = nullptr;
    value = std::strtod(trimmed.c_str(), &end);
    if (end != trimmed.c_str() + trimmed.size())
        return false;
    // strtod also takes hexadecimal, "inf" and "nan": only digits, sign, point and E count here.
    return trimmed.find_first_not_of("+-.0123456789Ee") == std::string::npos;
}

class machine {
  public:
    machine(const program& loaded, const runoptions& options)
        : program_(loaded), statements_(loaded.statements), options_(options),
          numvars_(static_cast<size_t>(loaded.numvars), 0.0),
          textvars_(static_cast<size_t>(loaded.textvars)),
          numarrays_(static_cast<size_t>(loaded.numarrays)),
          textarrays_(static_cast<size_t>(loaded.textarrays)) {}

    void run() {
        breakrequested = false;
        clearstack();
        const long long limit = options_.statementlimit;
        long long counted = 0;
        const int count = static_cast<int>(statements_.size());
        try {
            while (pc_ < count) {
                current_ = pc_;
                const statement& s = statements_[static_cast<size_t>(pc_++)];
                if (breakrequested.load(std::memory_order_relaxed))
                    raise(failure::breakin);
                deliverwhendue(deliveryintervalms);
                if (++counted > limit && limit > 0)
                    raise(failure::statementlimit);
                if (!execute(s))
                    break;
            }
            if (options_.statementsrun)
                *options_.statementsrun = counted;
        } catch (const runfailure& f) {
            clearstack();
            const int line = statements_[static_cast<size_t>(current_)].line;
            throw basicerror(f.kind, line, failuremessage(f.kind, line));
        } catch (const basicerror&) {
            clearstack();
            throw;
        } catch (const zov::error& e) {
            // A failure of the runtime's services (a wave missing from the sound bank): its own
            // message, with the line.
            clearstack();
            const int line = statements_[static_cast<size_t>(current_)].line;
            throw basicerror(failure::illegalfunctioncall, line,
                             failuremessage(failure::illegalfunctioncall, line, e.what()));
        } catch (...) {
            clearstack();
            throw;
        }
        clearstack();
    }

  private:
    const program& program_;
    const std::vector<statement>& statements_;
    const runoptions& options_;
    std::vector<double> numvars_;
    std::vector<ansistring> textvars_;
    std::vector<numarray> numarrays_;
    std::vector<textarray> textarrays_;
    std::vector<forframe> fors_;
    std::vector<gosubframe> gosubs_;
    size_t datanext_ = 0;
    size_t totalelements_ = 0;
    size_t textbytes_ = 0;
    int pc_ = 0;
    int current_ = 0;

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

    template <typename arraytype> arraytype& makearray(arraytype& a, std::vector<int> bounds) {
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
        a.values.resize(elements);
        return a;
    }

    // The element's index in its array's values; an array used before DIM gets 0 to 10 in each
    // of the dimensions it is used with.
    template <typename arraytype>
    size_t element(arraytype& a, const std::vector<node>& subscripts) {
        if (!a.made)
            makearray(a, std::vector<int>(subscripts.size(), 10));
        if (subscripts.size() != a.bounds.size())
            raise(failure::subscriptoutofrange);
        size_t index = 0;
        for (size_t i = 0; i < subscripts.size(); ++i) {
            const double value = std::floor(number(subscripts[i]) + 0.5);
            if (!(value >= 0 && value <= a.bounds[i]))
                raise(failure::subscriptoutofrange);
            index = index * (static_cast<size_t>(a.bounds[i]) + 1) + static_cast<size_t>(value);
        }
        return index;
    }

    double number(const node& n) {
        switch (n.kind) {
        case op::number:
            return n.number;
        case op::numvar:
            return numvars_[static_cast<size_t>(n.slot)];
        case op::numarray: {
            numarray& a = numarrays_[static_cast<size_t>(n.slot)];
            return a.values[element(a, n.args)];
        }
        case op::neg:
            return -number(n.args[0]);
        case op::add:
            return finite(number(n.args[0]) + number(n.args[1]));
        case op::sub:
            return finite(number(n.args[0]) - number(n.args[1]));
        case op::mul:
            return finite(number(n.args[0]) * number(n.args[1]));
        case op::div: {
            const double left = number(n.args[0]);
            const double right = number(n.args[1]);
            if (right == 0)
                raise(failure::divisionbyzero);
            return finite(left / right);
        }
        case op::idiv: {
            const std::int32_t left = whole(number(n.args[0]));
            const std::int32_t right = whole(number(n.args[1]));
            if (right == 0)
                raise(failure::divisionbyzero);
            return static_cast<double>(static_cast<std::int64_t>(left) / right);
        }
        case op::mod: {
            const std::int32_t left = whole(number(n.args[0]));
            const std::int32_t right = whole(number(n.args[1]));
            if (right == 0)
                raise(failure::divisionbyzero);
            return static_cast<double>(static_cast<std::int64_t>(left) % right);
        }
        case op::power: {
            const double base = number(n.args[0]);
            const double exponent = number(n.args[1]);
            if (base == 0 && exponent < 0)
                raise(failure::divisionbyzero);
            return finite(std::pow(base, exponent));
        }
        case op::eq:
            return truth(number(n.args[0]) == number(n.args[1]));
        case op::ne:
            return truth(number(n.args[0]) != number(n.args[1]));
        case op::lt:
            return truth(number(n.args[0]) < number(n.args[1]));
        case op::gt:
            return truth(number(n.args[0]) > number(n.args[1]));
        case op::le:
            return truth(number(n.args[0]) <= number(n.args[1]));
        case op::ge:
            return truth(number(n.args[0]) >= number(n.args[1]));
        case op::streq:
        case op::strne:
        case op::strlt:
        case op::strgt:
        case op::strle:
        case op::strge:
            return comparetexts(n);
        case op::opnot:
            return static_cast<double>(~whole(number(n.args[0])));
        case op::opand:
            return static_cast<double>(whole(number(n.args[0])) & whole(number(n.args[1])));
        case op::opor:
            return static_cast<double>(whole(number(n.args[0])) | whole(number(n.args[1])));
        default:
            return function(n);
        }
    }

    double comparetexts(const node& n) {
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
            return truth(sign == 0);
        case op::strne:
            return truth(sign != 0);
        case op::strlt:
            return truth(sign < 0);
        case op::strgt:
            return truth(sign > 0);
        case op::strle:
            return truth(sign <= 0);
        default:
            return truth(sign >= 0);
        }
    }

    double function(const node& n) {
        switch (n.kind) {
        case op::fnint:
            return std::floor(number(n.args[0]));
        case op::fnfix:
            return std::trunc(number(n.args[0]));
        case op::fnabs:
            return std::fabs(number(n.args[0]));
        case op::fnsgn: {
            const double value = number(n.args[0]);
            return value > 0 ? 1 : value < 0 ? -1 : 0;
        }
        case op::fnsqr: {
            const double value = number(n.args[0]);
            if (value < 0)
                raise(failure::illegalfunctioncall);
            return std::sqrt(value);
        }
        case op::fnsin:
            return std::sin(number(n.args[0]));
        case op::fncos:
            return std::cos(number(n.args[0]));
        case op::fntan:
            return finite(std::tan(number(n.args[0])));
        case op::fnatn:
            return std::atan(number(n.args[0]));
        case op::fnexp:
            return finite(std::exp(number(n.args[0])));
        case op::fnlog: {
            const double value = number(n.args[0]);
            if (value <= 0)
                raise(failure::illegalfunctioncall);
            return std::log(value);
        }
        case op::fnrnd:
            return rnd(n.args.empty() ? 1.0 : number(n.args[0]));
        case op::fntimer: {
            const std::tm now = clock().localnow();
            return now.tm_hour * 3600.0 + now.tm_min * 60.0 + now.tm_sec;
        }
        case op::fnpeek:
            return peek(number(n.args[0]));
        case op::fnlen:
            return static_cast<double>(text(n.args[0]).size());
        case op::fninstr: {
            size_t first = 0;
            size_t at = 0;
            if (n.args.size() == 3) {
                const double start = number(n.args[0]);
                if (!(start >= 1 && start <= 65535))
                    raise(failure::illegalfunctioncall);
                first = static_cast<size_t>(start) - 1;
                at = 1;
            }
            const ansistring within = text(n.args[at]);
            const ansistring sought = text(n.args[at + 1]);
            if (first > within.size())
                return 0;
            const size_t found = within.find(sought, first);
            return found == ansistring::npos ? 0 : static_cast<double>(found + 1);
        }
        case op::fnval: {
            const ansistring value = text(n.args[0]);
            try {
                return valstring(value);
            } catch (const zov::error&) {
                raise(failure::illegalfunctioncall);
            }
        }
        case op::fnasc: {
            const ansistring value = text(n.args[0]);
            if (value.empty())
                raise(failure::illegalfunctioncall);
            return static_cast<unsigned char>(value[0]);
        }
        case op::fail:
        case op::strfail:
            raise(static_cast<failure>(n.slot));
        default:
            raise(failure::typemismatch);
        }
    }

    // A count for LEFT$, RIGHT$ and MID$: 0 to 255 in classic BASIC, up to a text's length here.
    static size_t count(double value) {
        if (!(value >= 0 && value <= 2147483647.0))
            raise(failure::illegalfunctioncall);
        return static_cast<size_t>(value);
    }

    ansistring text(const node& n) {
        switch (n.kind) {
        case op::text:
            return n.text;
        case op::strvar:
            return textvars_[static_cast<size_t>(n.slot)];
        case op::strarray: {
            textarray& a = textarrays_[static_cast<size_t>(n.slot)];
            return a.values[element(a, n.args)];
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
            const double length = number(n.args[1]);
            count(length);
            return leftstring(value, length);
        }
        case op::fnright: {
            const ansistring value = text(n.args[0]);
            const size_t length = count(number(n.args[1]));
            return length >= value.size() ? value : value.substr(value.size() - length);
        }
        case op::fnmid: {
            const ansistring value = text(n.args[0]);
            const double start = number(n.args[1]);
            if (!(start >= 1 && start <= 2147483647.0))
                raise(failure::illegalfunctioncall);
            const size_t length = n.args.size() == 3 ? count(number(n.args[2])) : value.size();
            const size_t first = static_cast<size_t>(start) - 1;
            return first >= value.size() ? ansistring() : value.substr(first, length);
        }
        case op::fnstr:
            return formatnumber(number(n.args[0]));
        case op::fnchr: {
            const double code = number(n.args[0]);
            if (!(code >= 0 && code < 256))
                raise(failure::illegalfunctioncall);
            return ansistring(1, static_cast<char>(static_cast<int>(code)));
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
            return timestring();
        case op::fndate: {
            const std::tm now = clock().localnow();
            char date[32];
            std::snprintf(date, sizeof date, "%02d-%02d-%04d", (now.tm_mon + 1) % 100,
                          now.tm_mday % 100, (now.tm_year + 1900) % 10000);
            return date;
        }
        default:
            function(n); // a failure
            return {};
        }
    }

    // --- Statements ---

    void assign(const target& t, double value) {
        if (t.kind == op::numvar) {
            numvars_[static_cast<size_t>(t.slot)] = value;
        } else {
            numarray& a = numarrays_[static_cast<size_t>(t.slot)];
            a.values[element(a, t.subscripts)] = value;
        }
    }

    void assign(const target& t, ansistring value) {
        if (t.kind == op::strvar) {
            settext(textvars_[static_cast<size_t>(t.slot)], std::move(value));
        } else {
            textarray& a = textarrays_[static_cast<size_t>(t.slot)];
            settext(a.values[element(a, t.subscripts)], std::move(value));
        }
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
        const int returnline = pc_ < static_cast<int>(statements_.size())
                                   ? statements_[static_cast<size_t>(pc_)].line
                                   : statements_.back().line;
        pushline(returnline);
        gosubs_.push_back({pc_, fors_.size()});
        pc_ = to;
    }

    // An answer that does not fit is asked for again, on a new line.
    static void redo() {
        if (screencursor.column() > 0)
            printstring({}, 0);
    }

    // The prompt is written on the screen, the answer asked for with it, and written after it
    // once it fits the variables.
    void input(const statement& s) {
        for (;;) {
            if (!s.text.empty())
                printstring(s.text, 1);
            ansistring answer;
            if (!options_.input || !options_.input(s.text, answer))
                raise(breakrequested ? failure::breakin : failure::inputpastend);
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
            if (parts.size() != s.vars.size()) {
                redo();
                continue;
            }
            bool fits = true;
            std::vector<double> numbers(parts.size());
            for (size_t i = 0; i < parts.size() && fits; ++i)
                if (!istexttarget(s.vars[i]))
                    fits = parsenumber(parts[i], numbers[i]) && std::isfinite(numbers[i]);
            if (!fits) {
                redo();
                continue;
            }
            printstring(answer, 0);
            for (size_t i = 0; i < parts.size(); ++i) {
                if (istexttarget(s.vars[i]))
                    assign(s.vars[i], parts[i]);
                else
                    assign(s.vars[i], numbers[i]);
            }
            return;
        }
    }

    void read(const statement& s) {
        for (const target& t : s.vars) {
            if (datanext_ >= program_.data.size())
                raise(failure::outofdata);
            const dataitem& item = program_.data[datanext_++];
            if (istexttarget(t)) {
                assign(t, item.text);
            } else {
                double value;
                if (item.quoted || !parsenumber(item.text, value))
                    raise(failure::typemismatch);
                assign(t, value);
            }
        }
    }

    void dim(const statement& s) {
        for (const target& t : s.vars) {
            std::vector<int> bounds;
            for (const node& n : t.subscripts) {
                const double bound = std::floor(number(n) + 0.5);
                if (bound < 0)
                    raise(failure::illegalfunctioncall);
                if (bound >= static_cast<double>(maxarrayelements))
                    raise(failure::arraytoolarge);
                bounds.push_back(static_cast<int>(bound));
            }
            if (t.kind == op::numarray) {
                numarray& a = numarrays_[static_cast<size_t>(t.slot)];
                if (a.made)
                    raise(failure::duplicatedefinition);
                makearray(a, std::move(bounds));
            } else {
                textarray& a = textarrays_[static_cast<size_t>(t.slot)];
                if (a.made)
                    raise(failure::duplicatedefinition);
                makearray(a, std::move(bounds));
            }
        }
    }

    void forloop(const statement& s) {
        const double first = number(s.exprs[0]);
        const double limit = number(s.exprs[1]);
        const double step = s.exprs.size() > 2 ? number(s.exprs[2]) : 1.0;
        numvars_[static_cast<size_t>(s.slot)] = first;
        // A FOR of a variable whose loop is open starts that loop again, and closes those
        // inside it.
        for (size_t i = fors_.size(); i-- > 0;) {
            if (fors_[i].slot == s.slot) {
                fors_.resize(i);
                break;
            }
        }
        if (step >= 0 ? first > limit : first < limit) {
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
        double& variable = numvars_[static_cast<size_t>(frame.slot)];
        variable = finite(variable + frame.step);
        if (frame.step >= 0 ? variable > frame.limit : variable < frame.limit) {
            fors_.pop_back();
            return;
        }
        pc_ = frame.body;
    }

    void print(const statement& s) {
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
            input(s);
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
            const double choice = std::floor(number(s.exprs[0]) + 0.5);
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
            if (number(s.exprs[0]) == 0)
                pc_ = s.jumpto;
            return true;
        case st::forloop:
            forloop(s);
            return true;
        case st::next:
            next(s);
            return true;
        case st::whileloop:
            if (number(s.exprs[0]) == 0) {
                if (s.jumpto < 0)
                    raise(failure::whilewithoutwend);
                pc_ = s.jumpto;
            }
            return true;
        case st::wend:
            if (s.jumpto < 0)
                raise(failure::wendwithoutwhile);
            pc_ = s.jumpto;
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
            return false;
        case st::stop:
            raise(failure::breakin);
        case st::randomize:
            if (s.exprs.empty())
                randomize();
            else
                randomizewith(number(s.exprs[0]));
            return true;
        case st::cls:
            blankscreen();
            return true;
        case st::sound: {
            std::vector<double> values;
            for (size_t i = 0; i + 2 < s.exprs.size(); ++i)
                values.push_back(number(s.exprs[i]));
            const double waveset = number(s.exprs[s.exprs.size() - 2]);
            const double duration = number(s.exprs.back());
            if (!(waveset >= 0 && duration <= 86400000.0))
                raise(failure::illegalfunctioncall);
            playtone(values, waveset, duration);
            return true;
        }
        case st::beep:
            beep();
            return true;
        case st::click:
            click(number(s.exprs[0]));
            return true;
        case st::say:
            speaktext(istext(s.exprs[0].kind) ? text(s.exprs[0])
                                              : formatnumber(number(s.exprs[0])));
            return true;
        case st::sleep:
            sleep(number(s.exprs[0]));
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
    machine(loaded, options).run();
}

} // namespace zov::basic
