// The loader: source text to the program's flat list of statements.
#include "basic/basictexts.h"
#include "basic/sourcelines.h"
#include "basic/textcase.h"
#include "basic/tokens.h"
#include "basic/files.h"
#include "basic/program.h"
#include "basic/reservedwords.h"
#include "basic/val.h"
#include "runtime/cp1250.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <unordered_map>

namespace zov::basic {
namespace {

// --- Statements --------------------------------------------------------------------------------

constexpr int endofline = -2; // a jump to the line after, patched when the line is done

class parser {
  public:
    explicit parser(program& out) : out_(out), classic_(!out.terminal) {
        deftypes_.fill('!');
    }

    void parseline(const sourceline& source) {
        line_ = source.number;
        tokens_ = readtokens(source.text, line_, classic_);
        at_ = 0;
        const size_t first = out_.statements.size();
        linestart_[line_] = static_cast<int>(first);
        statements(false);
        if (peek().type != token::tend)
            expected(textid::expectedendofstatement);
        if (out_.statements.size() == first)
            emit(st::nothing);
        const int after = static_cast<int>(out_.statements.size());
        for (size_t i = first; i < out_.statements.size(); ++i)
            if (out_.statements[i].jumpto == endofline &&
                (out_.statements[i].kind == st::iffalse || out_.statements[i].kind == st::jump))
                out_.statements[i].jumpto = after;
    }

    // As parseline, but a line that cannot be read becomes GW-BASIC's "Syntax error", raised
    // when the line runs, as in the direct mode where lines are read only when they run.
    void parselinelate(const sourceline& source) {
        const size_t statements = out_.statements.size(), data = out_.data.size(),
                     datalines = out_.datalines.size(), fors = openfors_.size(),
                     whiles = openwhiles_.size();
        lastexpected_.reset();
        try {
            parseline(source);
        } catch (const basicerror&) {
            // An expression missing at the end of a statement is GW-BASIC's "Missing operand".
            const bool missing = lastexpected_ == textid::expectedexpression &&
                                 at_ < tokens_.size() && atstatementend();
            out_.statements.resize(statements);
            out_.data.resize(data);
            out_.datalines.resize(datalines);
            openfors_.resize(fors);
            openwhiles_.resize(whiles);
            depth_ = 0;
            line_ = source.number;
            node code = make(op::number);
            code.constant = gwnumber::integer(missing ? 22 : 2);
            code.number = missing ? 22 : 2;
            emit(st::error).exprs.push_back(std::move(code));
        }
    }

    void resolve() {
        for (statement& s : out_.statements) {
            if ((s.kind == st::jump || s.kind == st::gosub) && s.targetline >= 0)
                s.jumpto = linestatement(s.targetline);
            else if (s.kind == st::restore && s.targetline >= 0) {
                s.jumpto = -2;
                if (linestart_.count(s.targetline)) {
                    s.jumpto = static_cast<int>(out_.data.size());
                    for (const auto& [number, index] : out_.datalines)
                        if (number >= s.targetline) {
                            s.jumpto = index;
                            break;
                        }
                }
            }
            for (size_t i = 0; i < s.targetlines.size(); ++i)
                s.targets.push_back(linestatement(s.targetlines[i]));
        }
        for (statement& s : out_.statements)
            if (s.kind == st::onerror && s.targetline > 0)
                s.jumpto = linestatement(s.targetline);
            else if (s.kind == st::resume && s.slot == 2)
                s.jumpto = linestatement(s.targetline);
        out_.numkinds.resize(numvars_.size());
        for (const auto& [name, slot] : numvars_)
            out_.numkinds[static_cast<size_t>(slot)] = kindofname(name);
        out_.arraykinds.resize(numarrays_.size());
        for (const auto& [name, slot] : numarrays_)
            out_.arraykinds[static_cast<size_t>(slot)] = kindofname(name);
        const auto names = [](const std::unordered_map<std::string, int>& slots) {
            std::vector<std::string> byslot(slots.size());
            for (const auto& [name, slot] : slots)
                byslot[static_cast<size_t>(slot)] = name;
            return byslot;
        };
        out_.numvarnames = names(numvars_);
        out_.textvarnames = names(textvars_);
        out_.numarraynames = names(numarrays_);
        out_.textarraynames = names(textarrays_);
        out_.numvars = static_cast<int>(numvars_.size());
        out_.textvars = static_cast<int>(textvars_.size());
        out_.numarrays = static_cast<int>(numarrays_.size());
        out_.textarrays = static_cast<int>(textarrays_.size());
    }

  private:
    program& out_;
    bool classic_;
    std::array<char, 26> deftypes_{}; // DEFINT and its kin: the type sign of each first letter
    std::unordered_map<std::string, int> fnnames_;
    std::vector<token> tokens_;
    size_t at_ = 0;
    int line_ = 0;
    int depth_ = 0;
    std::map<int, int> linestart_;
    std::unordered_map<std::string, int> numvars_, textvars_, numarrays_, textarrays_;
    std::vector<std::pair<int, int>> openfors_; // statement index, variable slot
    std::vector<int> openwhiles_;
    std::optional<textid> lastexpected_; // what the last syntax error expected

    int linestatement(int number) const {
        const auto found = linestart_.find(number);
        return found == linestart_.end() ? -1 : found->second;
    }

    const token& peek() const { return tokens_[at_]; }

    // A name with its type sign: in the classic dialect a name without one takes the sign its
    // first letter has from DEFINT, DEFSNG, DEFDBL and DEFSTR (single precision by default).
    std::string resolvename(std::string name) const {
        if (!classic_)
            return name;
        const char last = name.back();
        if (last == '$' || last == '%' || last == '!' || last == '#')
            return name;
        return name + deftypes_[static_cast<size_t>(name[0] - 'A')];
    }
    std::string takename() { return resolvename(take().text); }
    bool istextname(const std::string& name) const { return resolvename(name).back() == '$'; }
    static numberkind kindofname(const std::string& name) {
        return name.back() == '%' ? numberkind::integer
               : name.back() == '#' ? numberkind::dbl
               : name.back() == '!' ? numberkind::single
                                    : numberkind::dbl;
    }
    const token& take() { return tokens_[at_ < tokens_.size() - 1 ? at_++ : at_]; }
    bool issymbol(int symbol) const {
        return peek().type == token::tsymbol && peek().symbol == symbol;
    }
    bool isword(kw word) const { return peek().type == token::tkeyword && peek().word == word; }
    bool acceptsymbol(int symbol) {
        if (!issymbol(symbol))
            return false;
        take();
        return true;
    }
    bool acceptword(kw word) {
        if (!isword(word))
            return false;
        take();
        return true;
    }
    [[noreturn]] void expected(textid phrase) {
        lastexpected_ = phrase;
        failload(failure::syntax, line_, expectedphrase(phrase));
    }
    [[noreturn]] void expectedsign(const std::string& sign) {
        failload(failure::syntax, line_, "\"" + sign + "\"");
    }
    void needsymbol(int symbol) {
        if (!acceptsymbol(symbol))
            expectedsign(std::string(1, static_cast<char>(symbol)));
    }
    void needword(kw word, const char* spelled) {
        if (!acceptword(word))
            expectedsign(spelled);
    }

    statement& emit(st kind) {
        out_.statements.emplace_back();
        statement& s = out_.statements.back();
        s.kind = kind;
        s.line = line_;
        return s;
    }
    int here() const { return static_cast<int>(out_.statements.size()); }

    bool atstatementend() const {
        return peek().type == token::tend || issymbol(':') || isword(kw::else_);
    }

    // Statements separated by ":" up to the end of the line; inside IF also up to its ELSE.
    void statements(bool inif) {
        for (;;) {
            if (!atstatementend())
                statement1(inif);
            if (isword(kw::else_)) {
                if (inif)
                    return;
                expected(textid::expectedendofstatement);
            }
            if (acceptsymbol(':')) {
                if (inif && isword(kw::else_))
                    return;
                continue;
            }
            if (peek().type == token::tend)
                return;
            expected(textid::expectedendofstatement);
        }
    }

    int linenumber() {
        if (peek().type != token::tnumber || peek().number != std::floor(peek().number) ||
            peek().number < 0 || peek().number > maxlinenumber)
            expected(textid::expectedlinenumber);
        return static_cast<int>(take().number);
    }

    void jumpstatement(st kind) {
        statement& s = emit(kind);
        s.targetline = linenumber();
    }

    void statement1(bool inif) {
        const token& t = peek();
        if (t.type == token::tname) {
            assignment();
            return;
        }
        if (t.type == token::tsymbol && t.symbol == '?') {
            take();
            print();
            return;
        }
        if (t.type != token::tkeyword)
            expected(textid::expectedstatement);
        if (t.word == kw::none)
            failload(failure::notbuilt, line_, t.text);
        if (t.word == kw::function && functions[static_cast<size_t>(t.fn)].kind == op::fnmid &&
            classic_) {
            take();
            midassignment();
            return;
        }
        const kw word = take().word;
        if (classic_ && classicstatement(word))
            return;
        switch (word) {
        case kw::rem:
        case kw::data:
            if (word == kw::data)
                data(take().text);
            else
                take();
            emit(st::nothing);
            return;
        case kw::let:
            if (peek().type != token::tname)
                expected(textid::expectedvariable);
            assignment();
            return;
        case kw::print:
            print();
            return;
        case kw::input:
            input();
            return;
        case kw::go_to:
            jumpstatement(st::jump);
            return;
        case kw::gosub:
            jumpstatement(st::gosub);
            return;
        case kw::ret:
            emit(st::ret);
            return;
        case kw::on: {
            if (classic_ && acceptword(kw::error)) {
                needword(kw::go_to, "GOTO");
                emit(st::onerror).targetline = linenumber();
                return;
            }
            node choice = numeric(expression());
            st kind;
            if (acceptword(kw::go_to))
                kind = st::ongoto;
            else if (acceptword(kw::gosub))
                kind = st::ongosub;
            else
                expectedsign("GOTO");
            std::vector<int> lines{linenumber()};
            while (acceptsymbol(','))
                lines.push_back(linenumber());
            statement& s = emit(kind);
            s.exprs.push_back(std::move(choice));
            s.targetlines = std::move(lines);
            return;
        }
        case kw::if_:
            ifstatement();
            return;
        case kw::for_:
            forstatement();
            return;
        case kw::next:
            nextstatement();
            return;
        case kw::while_: {
            node condition = numeric(expression());
            openwhiles_.push_back(here());
            emit(st::whileloop).exprs.push_back(std::move(condition));
            return;
        }
        case kw::wend: {
            statement& s = emit(st::wend);
            if (!openwhiles_.empty()) {
                s.jumpto = openwhiles_.back();
                out_.statements[static_cast<size_t>(openwhiles_.back())].jumpto = here();
                openwhiles_.pop_back();
            }
            return;
        }
        case kw::dim: {
            std::vector<target> arrays;
            do {
                if (peek().type != token::tname)
                    expected(textid::expectedvariable);
                const std::string name = takename();
                if (!issymbol('('))
                    expectedsign("(");
                target a = arraytarget(name);
                arrays.push_back(std::move(a));
            } while (acceptsymbol(','));
            emit(st::dim).vars = std::move(arrays);
            return;
        }
        case kw::read: {
            std::vector<target> vars{variable()};
            while (acceptsymbol(','))
                vars.push_back(variable());
            emit(st::read).vars = std::move(vars);
            return;
        }
        case kw::restore: {
            statement& s = emit(st::restore);
            if (peek().type == token::tnumber)
                s.targetline = linenumber();
            return;
        }
        case kw::end:
            emit(st::end);
            return;
        case kw::stop:
            emit(st::stop);
            return;
        case kw::randomize: {
            statement& s = emit(st::randomize);
            if (!atstatementend())
                s.exprs.push_back(numeric(expression()));
            return;
        }
        case kw::cls:
            emit(st::cls);
            return;
        case kw::sound: {
            std::vector<node> values{numeric(expression())};
            while (acceptsymbol(','))
                values.push_back(numeric(expression()));
            if (values.size() < 3)
                expectedsign(",");
            emit(st::sound).exprs = std::move(values);
            return;
        }
        case kw::beep:
            emit(st::beep);
            return;
        case kw::option: // OPTION TERMINAL, read before the program
            while (!atstatementend())
                take();
            emit(st::nothing);
            return;
        case kw::click:
            emit(st::click).exprs.push_back(numeric(expression()));
            return;
        case kw::say:
            emit(st::say).exprs.push_back(expression());
            return;
        case kw::sleep:
            emit(st::sleep).exprs.push_back(numeric(expression()));
            return;
        default:
            (void)inif;
            expected(textid::expectedstatement);
        }
    }

    // The statements of the classic dialect alone; false for those it shares.
    bool classicstatement(kw word) {
        switch (word) {
        case kw::defint:
        case kw::defsng:
        case kw::defdbl:
        case kw::defstr:
            deftype(word == kw::defint   ? '%'
                    : word == kw::defsng ? '!'
                    : word == kw::defdbl ? '#'
                                         : '$');
            return true;
        case kw::def:
            deffn();
            return true;
        case kw::swap: {
            target first = variable();
            needsymbol(',');
            target second = variable();
            statement& s = emit(st::swap);
            if (istexttarget(first) != istexttarget(second) ||
                (!istexttarget(first) && kindoftarget(first) != kindoftarget(second))) {
                s.kind = st::fail;
                s.slot = static_cast<int>(failure::typemismatch);
            }
            s.vars.push_back(std::move(first));
            s.vars.push_back(std::move(second));
            return true;
        }
        case kw::erase: {
            std::vector<target> arrays;
            do {
                if (peek().type != token::tname)
                    expected(textid::expectedvariable);
                const std::string name = takename();
                target a;
                const bool text = name.back() == '$';
                a.kind = text ? op::strarray : op::numarray;
                a.slot = slotof(text ? textarrays_ : numarrays_, name);
                arrays.push_back(std::move(a));
            } while (acceptsymbol(','));
            emit(st::erase).vars = std::move(arrays);
            return true;
        }
        case kw::resume: {
            statement& s = emit(st::resume);
            s.slot = 0;
            if (acceptword(kw::next)) {
                s.slot = 1;
            } else if (peek().type == token::tnumber) {
                const int number = linenumber();
                if (number != 0)
                    s.slot = 2, s.targetline = number;
            }
            return true;
        }
        case kw::error:
            emit(st::error).exprs.push_back(numeric(expression()));
            return true;
        case kw::open:
            openstatement();
            return true;
        case kw::play:
            emit(st::play).exprs.push_back(textual(expression()));
            return true;
        case kw::tron:
        case kw::troff:
            emit(st::trace).slot = word == kw::tron ? 1 : 0;
            return true;
        case kw::close: {
            std::vector<node> numbers;
            while (!atstatementend()) {
                acceptsymbol('#');
                numbers.push_back(numeric(expression()));
                if (!acceptsymbol(','))
                    break;
            }
            emit(st::close).exprs = std::move(numbers);
            return true;
        }
        case kw::kill:
            emit(st::kill).exprs.push_back(textual(expression()));
            return true;
        case kw::name: {
            node from = textual(expression());
            needname("AS");
            node to = textual(expression());
            statement& s = emit(st::name);
            s.exprs.push_back(std::move(from));
            s.exprs.push_back(std::move(to));
            return true;
        }
        case kw::line: {
            if (!isword(kw::input))
                failload(failure::notbuilt, line_, "LINE"); // the graphics statement
            take();
            lineinput();
            return true;
        }
        case kw::write: {
            statement& s = emit(st::write);
            if (acceptsymbol('#')) {
                s.kind = st::writefile;
                s.exprs.push_back(numeric(expression()));
                needsymbol(',');
            }
            std::vector<node> values;
            while (!atstatementend()) {
                values.push_back(expression());
                if (!acceptsymbol(',') && !acceptsymbol(';'))
                    break;
            }
            for (node& value : values)
                out_.statements.back().exprs.push_back(std::move(value));
            return true;
        }
        case kw::locate: {
            std::vector<node> values;
            for (;;) {
                if (issymbol(',') || atstatementend())
                    values.push_back(failnode(static_cast<failure>(-1), false));
                else
                    values.push_back(numeric(expression()));
                if (!acceptsymbol(','))
                    break;
            }
            if (values.size() > 5)
                expected(textid::expectedendofstatement);
            emit(st::locate).exprs = std::move(values);
            return true;
        }
        case kw::option:
            // OPTION TERMINAL is read before the program; OPTION BASE changes nothing here, as
            // every array has its element 0.
            while (!atstatementend())
                take();
            emit(st::nothing);
            return true;
        case kw::color:
        case kw::key:
        case kw::width:
            // The colours, the function key line and the screen width mean nothing to a screen
            // that is read aloud: their arguments are read and nothing is done.
            while (!atstatementend())
                take();
            emit(st::nothing);
            return true;
        case kw::randomize: {
            statement& s = emit(st::randomize);
            if (!atstatementend())
                s.exprs.push_back(numeric(expression()));
            return true;
        }
        case kw::sound: {
            node frequency = numeric(expression());
            needsymbol(',');
            node duration = numeric(expression());
            statement& s = emit(st::sound);
            s.exprs.push_back(std::move(frequency));
            s.exprs.push_back(std::move(duration));
            return true;
        }
        default:
            return false;
        }
    }

    // A word that is no reserved word, as OPEN's OUTPUT, APPEND and AS: true when it was there.
    bool acceptname(const char* word) {
        if (peek().type != token::tname)
            return false;
        std::string name = peek().text;
        if (name.back() == '#')
            name.pop_back(); // "AS#1": the sign belongs to the file number
        if (name != word)
            return false;
        const bool hash = peek().text.back() == '#';
        take();
        if (!hash)
            acceptsymbol('#');
        return true;
    }
    bool acceptunbuilt(const char* word) {
        if (peek().type != token::tkeyword || peek().word != kw::none || peek().text != word)
            return false;
        take();
        return true;
    }
    void needname(const char* word) {
        if (!acceptname(word))
            expectedsign(word);
    }

    // OPEN name FOR INPUT|OUTPUT|APPEND AS [#]n, or OPEN "mode", [#]n, name.
    void openstatement() {
        node first = textual(expression());
        statement s;
        if (acceptsymbol(',')) {
            acceptsymbol('#');
            node file = numeric(expression());
            needsymbol(',');
            node name = textual(expression());
            if (first.kind != op::text)
                expected(textid::expectedexpression);
            try {
                s.slot = static_cast<int>(filetable::modefromletter(first.text));
            } catch (const gwerror&) {
                // Bad file mode, when the statement runs.
                node code = make(op::number);
                code.constant = gwnumber::integer(54);
                code.number = 54;
                emit(st::error).exprs.push_back(std::move(code));
                return;
            }
            s.exprs.push_back(std::move(name));
            s.exprs.push_back(std::move(file));
        } else {
            needword(kw::for_, "FOR");
            if (acceptword(kw::input))
                s.slot = static_cast<int>(filemode::input);
            else if (acceptunbuilt("OUT") && acceptunbuilt("PUT"))
                s.slot = static_cast<int>(filemode::output);
            else if (acceptname("APPEND"))
                s.slot = static_cast<int>(filemode::append);
            else
                expectedsign("INPUT");
            needname("AS");
            s.exprs.push_back(std::move(first));
            s.exprs.push_back(numeric(expression()));
        }
        statement& out = emit(st::open);
        out.slot = s.slot;
        out.exprs = std::move(s.exprs);
    }

    void deftype(char sign) {
        do {
            if (peek().type != token::tname || peek().text.size() != 1)
                expected(textid::expectedvariable);
            const char first = take().text[0];
            char last = first;
            if (acceptsymbol('-')) {
                if (peek().type != token::tname || peek().text.size() != 1)
                    expected(textid::expectedvariable);
                last = take().text[0];
            }
            for (char c = first; c <= last; ++c)
                deftypes_[static_cast<size_t>(c - 'A')] = sign;
        } while (acceptsymbol(','));
        emit(st::nothing);
    }

    static bool istexttarget(const target& t) {
        return t.kind == op::strvar || t.kind == op::strarray;
    }
    numberkind kindoftarget(const target& t) const {
        const auto& names = t.kind == op::numvar ? numvars_ : numarrays_;
        for (const auto& [name, slot] : names)
            if (slot == t.slot)
                return kindofname(name);
        return numberkind::single;
    }

    // MID$(v$, start[, length]) = text
    void midassignment() {
        needsymbol('(');
        target t = variable();
        needsymbol(',');
        node start = numeric(expression());
        node length;
        bool haslength = false;
        if (acceptsymbol(',')) {
            length = numeric(expression());
            haslength = true;
        }
        needsymbol(')');
        needsymbol('=');
        node value = expression();
        statement& s = emit(st::midassign);
        if (!istexttarget(t) || !istext(value.kind)) {
            s.kind = st::fail;
            s.slot = static_cast<int>(failure::typemismatch);
        }
        s.vars.push_back(std::move(t));
        s.exprs.push_back(std::move(start));
        if (haslength)
            s.exprs.push_back(std::move(length));
        s.exprs.push_back(std::move(value));
    }

    void lineinput() {
        statement& s = emit(st::lineinput);
        if (acceptsymbol('#')) {
            s.kind = st::lineinputfile;
            s.exprs.push_back(numeric(expression()));
            needsymbol(',');
        } else {
            acceptsymbol(';');
            if (peek().type == token::ttext) {
                s.text = take().text;
                if (!acceptsymbol(';'))
                    needsymbol(',');
            }
        }
        target t = variable();
        if (!istexttarget(t))
            expected(textid::expectedvariable);
        out_.statements.back().vars.push_back(std::move(t));
    }

    void data(const ansistring& rest) {
        out_.datalines.emplace_back(line_, static_cast<int>(out_.data.size()));
        size_t p = 0;
        for (;;) {
            while (p < rest.size() && rest[p] == ' ')
                ++p;
            datum item{{}, false, line_};
            if (p < rest.size() && rest[p] == '"') {
                const size_t close = rest.find('"', p + 1);
                const size_t stop = close == ansistring::npos ? rest.size() : close;
                item.text = rest.substr(p + 1, stop - p - 1);
                item.quoted = true;
                p = close == ansistring::npos ? rest.size() : close + 1;
                while (p < rest.size() && rest[p] == ' ')
                    ++p;
                if (p < rest.size() && rest[p] != ',')
                    expectedsign(",");
            } else {
                const size_t comma = rest.find(',', p);
                const size_t stop = comma == ansistring::npos ? rest.size() : comma;
                item.text = rest.substr(p, stop - p);
                item.text.erase(item.text.find_last_not_of(' ') + 1);
                p = stop;
            }
            out_.data.push_back(std::move(item));
            if (p >= rest.size())
                return;
            ++p; // the comma
        }
    }

    int slotof(std::unordered_map<std::string, int>& names, const std::string& name) {
        const auto [found, added] = names.try_emplace(name, static_cast<int>(names.size()));
        return found->second;
    }

    // A name followed by "(": its subscripts.
    target arraytarget(const std::string& name) {
        target t;
        const bool text = name.back() == '$';
        t.kind = text ? op::strarray : op::numarray;
        t.slot = slotof(text ? textarrays_ : numarrays_, name);
        needsymbol('(');
        do
            t.subscripts.push_back(numeric(expression()));
        while (acceptsymbol(','));
        needsymbol(')');
        return t;
    }

    target variable() {
        if (peek().type != token::tname)
            expected(textid::expectedvariable);
        const std::string name = takename();
        if (issymbol('('))
            return arraytarget(name);
        target t;
        const bool text = name.back() == '$';
        t.kind = text ? op::strvar : op::numvar;
        t.slot = slotof(text ? textvars_ : numvars_, name);
        return t;
    }

    void assignment() {
        target t = variable();
        if (!acceptsymbol('='))
            expectedsign("=");
        node value = expression();
        const bool text = t.kind == op::strvar || t.kind == op::strarray;
        statement& s = emit(text ? st::lettext : st::letnum);
        if (istext(value.kind) != text) {
            s.kind = st::fail;
            s.slot = static_cast<int>(failure::typemismatch);
        }
        s.vars.push_back(std::move(t));
        s.exprs.push_back(std::move(value));
    }

    void print() {
        node file;
        bool tofile = false;
        if (classic_ && acceptsymbol('#')) {
            file = numeric(expression());
            tofile = true;
            needsymbol(',');
        }
        if (classic_ && acceptword(kw::using_)) {
            node format = textual(expression());
            needsymbol(';');
            statement& s = emit(tofile ? st::printusingfile : st::printusing);
            if (tofile)
                s.exprs.push_back(std::move(file));
            s.exprs.push_back(std::move(format));
            std::vector<printitem> items;
            while (!atstatementend()) {
                printitem item{expression(), 0};
                if (acceptsymbol(';') || acceptsymbol(','))
                    item.mode = 1;
                else if (!atstatementend())
                    expectedsign(";");
                items.push_back(std::move(item));
            }
            out_.statements.back().items = std::move(items);
            return;
        }
        statement& s = emit(tofile ? st::printfile : st::print);
        if (tofile)
            s.exprs.push_back(std::move(file));
        std::vector<printitem> items;
        while (!atstatementend()) {
            if (classic_ && (isword(kw::tab) || isword(kw::spc))) {
                const bool tab = take().word == kw::tab;
                needsymbol('(');
                printitem item{numeric(expression()), 1};
                item.what = tab ? printitem::tab : printitem::spc;
                needsymbol(')');
                if (acceptsymbol(','))
                    item.mode = 2;
                else if (!acceptsymbol(';') && atstatementend())
                    item.mode = 0;
                items.push_back(std::move(item));
                continue;
            }
            if (issymbol(';') || issymbol(',')) {
                // A separator with no item before it moves on by itself: "PRINT ,X".
                const std::uint8_t mode = take().symbol == ';' ? 1 : 2;
                if (mode == 2)
                    items.push_back({make(op::text), mode});
                continue;
            }
            printitem item{expression(), 0};
            if (acceptsymbol(';'))
                item.mode = 1;
            else if (acceptsymbol(','))
                item.mode = 2;
            else if (!atstatementend())
                item.mode = 1; // items written side by side join like ";"
            items.push_back(std::move(item));
        }
        s.items = std::move(items);
    }

    void input() {
        if (classic_ && acceptsymbol('#')) {
            node file = numeric(expression());
            needsymbol(',');
            std::vector<target> vars{variable()};
            while (acceptsymbol(','))
                vars.push_back(variable());
            statement& s = emit(st::inputfile);
            s.exprs.push_back(std::move(file));
            s.vars = std::move(vars);
            return;
        }
        // INPUT; keeps the cursor on the line of the answer.
        const bool stay = classic_ && acceptsymbol(';');
        ansistring prompt = "? ";
        if (peek().type == token::ttext) {
            prompt = take().text;
            // "prompt"; asks with a question mark after the prompt, "prompt", without; no prompt
            // is a question mark alone.
            if (acceptsymbol(';'))
                prompt += "? ";
            else if (!acceptsymbol(','))
                expectedsign(";");
        }
        std::vector<target> vars{variable()};
        while (acceptsymbol(','))
            vars.push_back(variable());
        statement& s = emit(st::input);
        s.text = prompt;
        s.vars = std::move(vars);
        s.slot = stay ? 1 : 0;
    }

    void ifstatement() {
        node condition = numeric(expression());
        const int test = here();
        emit(st::iffalse).exprs.push_back(std::move(condition));
        if (acceptword(kw::then)) {
            if (peek().type == token::tnumber)
                jumpstatement(st::jump);
            else
                statements(true);
        } else if (acceptword(kw::go_to)) {
            jumpstatement(st::jump);
        } else {
            expectedsign("THEN");
        }
        if (acceptword(kw::else_)) {
            emit(st::jump).jumpto = endofline;
            out_.statements[static_cast<size_t>(test)].jumpto = here();
            if (peek().type == token::tnumber)
                jumpstatement(st::jump);
            else
                statements(true);
        } else {
            out_.statements[static_cast<size_t>(test)].jumpto = endofline;
        }
    }

    void forstatement() {
        if (peek().type != token::tname || istextname(peek().text))
            expected(textid::expectedvariable);
        target t;
        t.kind = op::numvar;
        t.slot = slotof(numvars_, takename());
        needsymbol('=');
        node first = numeric(expression());
        needword(kw::to, "TO");
        node last = numeric(expression());
        const int index = here();
        statement& s = emit(st::forloop);
        s.slot = t.slot;
        s.vars.push_back(std::move(t));
        s.exprs.push_back(std::move(first));
        s.exprs.push_back(std::move(last));
        if (acceptword(kw::step))
            out_.statements.back().exprs.push_back(numeric(expression()));
        openfors_.emplace_back(index, out_.statements.back().slot);
    }

    void nextstatement() {
        std::vector<int> slots;
        if (peek().type == token::tname) {
            do {
                if (peek().type != token::tname || istextname(peek().text))
                    expected(textid::expectedvariable);
                slots.push_back(slotof(numvars_, takename()));
            } while (acceptsymbol(','));
        } else {
            slots.push_back(-1);
        }
        for (const int slot : slots) {
            emit(st::next).slot = slot;
            // Pair it with the innermost open FOR of that variable, for skipping a loop that
            // runs no time.
            for (size_t i = openfors_.size(); i-- > 0;) {
                if (slot < 0 || openfors_[i].second == slot) {
                    out_.statements[static_cast<size_t>(openfors_[i].first)].jumpto = here();
                    openfors_.resize(i);
                    break;
                }
            }
        }
    }

    // --- Expressions ---

    struct depthguard {
        parser& p;
        explicit depthguard(parser& owner) : p(owner) {
            if (++p.depth_ > maxnesting)
                p.expected(textid::expectedsimpler);
        }
        ~depthguard() { --p.depth_; }
    };

    static node make(op kind, std::vector<node> args = {}) {
        node n;
        n.kind = kind;
        n.args = std::move(args);
        return n;
    }
    static node failnode(failure why, bool text) {
        node n;
        n.kind = text ? op::strfail : op::fail;
        n.slot = static_cast<int>(why);
        return n;
    }
    // A number where one is needed; a text there is a type mismatch when it runs.
    static node numeric(node n) {
        return istext(n.kind) ? failnode(failure::typemismatch, false) : n;
    }
    static node textual(node n) {
        return istext(n.kind) ? n : failnode(failure::typemismatch, true);
    }

    node binary(op kind, node left, node right) {
        if (istext(left.kind) || istext(right.kind))
            return failnode(failure::typemismatch, false);
        return make(kind, {std::move(left), std::move(right)});
    }

    node expression() {
        depthguard guard(*this);
        node left = eqvexpr();
        while (acceptword(kw::imp))
            left = binary(op::opimp, std::move(left), eqvexpr());
        return left;
    }

    node eqvexpr() {
        node left = xorexpr();
        while (acceptword(kw::eqv))
            left = binary(op::opeqv, std::move(left), xorexpr());
        return left;
    }

    node xorexpr() {
        node left = orexpr();
        while (acceptword(kw::xor_))
            left = binary(op::opxor, std::move(left), orexpr());
        return left;
    }

    node orexpr() {
        node left = andexpr();
        while (acceptword(kw::or_))
            left = binary(op::opor, std::move(left), andexpr());
        return left;
    }

    node andexpr() {
        node left = notexpr();
        while (acceptword(kw::and_))
            left = binary(op::opand, std::move(left), notexpr());
        return left;
    }

    node notexpr() {
        if (acceptword(kw::not_)) {
            depthguard guard(*this);
            return make(op::opnot, {numeric(notexpr())});
        }
        return comparison();
    }

    node comparison() {
        node left = additive();
        for (;;) {
            int symbol = 0;
            if (peek().type == token::tsymbol &&
                (peek().symbol == '=' || peek().symbol == '<' || peek().symbol == '>' ||
                 peek().symbol == le || peek().symbol == ge || peek().symbol == ne))
                symbol = take().symbol;
            else
                return left;
            node right = additive();
            const bool text = istext(left.kind);
            if (text != istext(right.kind)) {
                left = failnode(failure::typemismatch, false);
                continue;
            }
            op kind;
            switch (symbol) {
            case '=':
                kind = text ? op::streq : op::eq;
                break;
            case '<':
                kind = text ? op::strlt : op::lt;
                break;
            case '>':
                kind = text ? op::strgt : op::gt;
                break;
            case le:
                kind = text ? op::strle : op::le;
                break;
            case ge:
                kind = text ? op::strge : op::ge;
                break;
            default:
                kind = text ? op::strne : op::ne;
                break;
            }
            left = make(kind, {std::move(left), std::move(right)});
        }
    }

    node additive() {
        node left = modexpr();
        for (;;) {
            if (acceptsymbol('+')) {
                node right = modexpr();
                if (istext(left.kind) && istext(right.kind))
                    left = make(op::concat, {std::move(left), std::move(right)});
                else
                    left = binary(op::add, std::move(left), std::move(right));
            } else if (acceptsymbol('-')) {
                left = binary(op::sub, std::move(left), modexpr());
            } else {
                return left;
            }
        }
    }

    node modexpr() {
        node left = intdivexpr();
        while (acceptword(kw::mod))
            left = binary(op::mod, std::move(left), intdivexpr());
        return left;
    }

    node intdivexpr() {
        node left = term();
        while (acceptsymbol('\\'))
            left = binary(op::idiv, std::move(left), term());
        return left;
    }

    node term() {
        node left = unary();
        for (;;) {
            if (acceptsymbol('*'))
                left = binary(op::mul, std::move(left), unary());
            else if (acceptsymbol('/'))
                left = binary(op::div, std::move(left), unary());
            else
                return left;
        }
    }

    // Unary minus binds less tightly than "^": -2^2 is -4.
    node unary() {
        if (acceptsymbol('-')) {
            depthguard guard(*this);
            node operand = unary();
            if (operand.kind == op::number) {
                operand.number = -operand.number;
                operand.constant = negate(operand.constant);
                return operand;
            }
            return make(op::neg, {numeric(std::move(operand))});
        }
        if (acceptsymbol('+')) {
            depthguard guard(*this);
            return numeric(unary());
        }
        return power();
    }

    node power() {
        node left = primary();
        while (acceptsymbol('^')) {
            node right;
            if (issymbol('-') || issymbol('+')) {
                // The sign takes the powers after it: 2^-1^2 is 2^-(1^2).
                right = unary();
            } else {
                right = primary();
            }
            left = binary(op::power, std::move(left), std::move(right));
        }
        return left;
    }

    node primary() {
        const token& t = peek();
        switch (t.type) {
        case token::tnumber: {
            node n;
            n.kind = op::number;
            n.constant = peek().constant;
            n.number = take().number;
            if (!std::isfinite(n.number))
                return failnode(failure::overflow, false);
            return n;
        }
        case token::ttext: {
            node n;
            n.kind = op::text;
            n.text = take().text;
            return n;
        }
        case token::tname: {
            const std::string name = takename();
            const bool text = name.back() == '$';
            if (issymbol('(')) {
                target a = arraytarget(name);
                node n = make(a.kind, std::move(a.subscripts));
                n.slot = a.slot;
                return n;
            }
            node n;
            n.kind = text ? op::strvar : op::numvar;
            n.slot = slotof(text ? textvars_ : numvars_, name);
            return n;
        }
        case token::tsymbol:
            if (t.symbol == '(') {
                take();
                node inner = expression();
                needsymbol(')');
                return inner;
            }
            break;
        case token::tkeyword:
            if (t.word == kw::function)
                return function(functions[static_cast<size_t>(take().fn)]);
            if (t.word == kw::fn) {
                take();
                return usercall();
            }
            if (t.word == kw::not_)
                return notexpr();
            if (t.word == kw::none)
                failload(failure::notbuilt, line_, t.text);
            break;
        default:
            break;
        }
        expected(textid::expectedexpression);
    }

    int userfunctionindex(const std::string& name) {
        const auto [found, added] =
            fnnames_.try_emplace(name, static_cast<int>(out_.functions.size()));
        if (added)
            out_.functions.emplace_back();
        return found->second;
    }

    // FN name[(arguments)]: the arguments are checked against the definition when it runs.
    node usercall() {
        if (peek().type != token::tname)
            expected(textid::expectedvariable);
        const std::string name = takename();
        node n = make(name.back() == '$' ? op::fnuserstr : op::fnuser);
        n.nk = kindofname(name);
        n.slot = userfunctionindex(name);
        if (acceptsymbol('(')) {
            do
                n.args.push_back(expression());
            while (acceptsymbol(','));
            needsymbol(')');
        }
        return n;
    }

    void deffn() {
        needword(kw::fn, "FN");
        if (peek().type != token::tname)
            expected(textid::expectedvariable);
        const std::string name = takename();
        const int index = userfunctionindex(name);
        userfunction definition;
        if (acceptsymbol('(')) {
            do {
                if (peek().type != token::tname)
                    expected(textid::expectedvariable);
                const std::string parameter = takename();
                target t;
                const bool text = parameter.back() == '$';
                t.kind = text ? op::strvar : op::numvar;
                t.slot = slotof(text ? textvars_ : numvars_, parameter);
                definition.parameters.push_back(std::move(t));
            } while (acceptsymbol(','));
            needsymbol(')');
        }
        needsymbol('=');
        node body = expression();
        if (istext(body.kind) != (name.back() == '$'))
            body = failnode(failure::typemismatch, name.back() == '$');
        definition.body = std::move(body);
        definition.line = line_;
        definition.defined = true;
        out_.functions[static_cast<size_t>(index)] = std::move(definition);
        emit(st::nothing);
    }

    node function(const functioninfo& info) {
        node n = make(info.kind);
        std::vector<node> args;
        if (acceptsymbol('(')) {
            do {
                if (info.kind == op::fninputs && !args.empty())
                    acceptsymbol('#');
                args.push_back(expression());
            } while (acceptsymbol(','));
            needsymbol(')');
        }
        std::string signature = info.args;
        if (info.kind == op::fninstr)
            signature = args.size() == 3 ? "nss" : "ss";
        if (info.kind == op::fnstring && args.size() == 2) {
            args[0] = numeric(std::move(args[0]));
            n.args = std::move(args);
            return n;
        }
        if (info.kind == op::fnfre && args.size() == 1) {
            n.args = std::move(args);
            return n;
        }
        const size_t optional = signature.find('|');
        const std::string types =
            optional == std::string::npos
                ? signature
                : signature.substr(0, optional) + signature.substr(optional + 1);
        const size_t required = optional == std::string::npos ? signature.size() : optional;
        if (args.size() < required || args.size() > types.size()) {
            if (args.size() < required)
                expectedsign(args.empty() ? "(" : ",");
            expectedsign(")");
        }
        for (size_t i = 0; i < args.size(); ++i)
            args[i] = types[i] == 's' ? textual(std::move(args[i])) : numeric(std::move(args[i]));
        n.args = std::move(args);
        return n;
    }
};

} // namespace

// "OPTION TERMINAL" as the first statement of the first line chooses the terminal's own dialect.
bool asksforterminal(const std::vector<sourceline>& lines) {
    if (lines.empty())
        return false;
    std::string words;
    for (const char c : lines.front().text)
        if (c != ' ' && c != '\t')
            words += asciiupper(c);
    return words.rfind("OPTIONTERMINAL", 0) == 0 &&
           (words.size() == 14 || words[14] == ':' || words[14] == '\'');
}

loadedprogram loadprogram(std::string_view source) {
    auto loaded = std::make_shared<program>();
    const std::vector<sourceline> lines = readlines(source);
    loaded->terminal = asksforterminal(lines);
    parser reader(*loaded);
    for (const sourceline& line : lines)
        reader.parseline(line);
    reader.resolve();
    return loaded;
}

loadedprogram loadsessionprogram(const std::vector<std::pair<int, ansistring>>& lines,
                                 const ansistring& direct) {
    auto loaded = std::make_shared<program>();
    std::vector<sourceline> source;
    for (const auto& [number, text] : lines)
        source.push_back({number, number, text});
    loaded->terminal = asksforterminal(source);
    parser reader(*loaded);
    for (const sourceline& line : source)
        reader.parselinelate(line);
    if (!direct.empty()) {
        // The program's last line falls into an END, never into the direct line.
        reader.parselinelate({0, directline, "END"});
        loaded->directstart = static_cast<int>(loaded->statements.size());
        reader.parselinelate({0, directline, direct});
    }
    reader.resolve();
    return loaded;
}

std::vector<std::pair<int, ansistring>> readsourcelines(std::string_view source) {
    std::vector<std::pair<int, ansistring>> lines;
    for (sourceline& line : readunsortedlines(source))
        lines.emplace_back(line.number, std::move(line.text));
    return lines;
}

loadedprogram loadprogramfile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw error(filefailuremessage(path));
    std::string source;
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        source.append(buffer, static_cast<size_t>(in.gcount()));
        if (source.size() > maxsourcebytes)
            failload(failure::toolong, 0);
    }
    if (in.bad())
        throw error(filefailuremessage(path));
    loadedprogram loaded = loadprogram(source);
    const size_t slash = path.find_last_of('/');
    std::const_pointer_cast<program>(loaded)->folder =
        slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    return loaded;
}

} // namespace zov::basic
