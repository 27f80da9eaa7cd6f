#pragma once
// The reading side of the interpreter: one parser that turns a program's lines, token by token
// (tokens.h), into the flat list of statements of program.h, for both dialects. Its members live
// in files by the language's parts:
//   loader.cpp              a whole line, the jumps resolved at the end, the entry points of
//                           basic.h (loadprogram, loadsessionprogram)
//   parsestatements.cpp     the statements by their first word; assignment, variables, DIM,
//                           ERASE, SWAP, the MID$ statement, DATA, READ, RESTORE, DEFINT and kin
//   parsecontrol.cpp        IF, FOR, NEXT, ON ... GOTO/GOSUB, ON ERROR, ON KEY, ON TIMER, WHILE,
//                           WEND, RESUME
//   parseio.cpp             PRINT, PRINT USING, INPUT, LINE INPUT, WRITE, LOCATE
//   parsefiles.cpp          OPEN, CLOSE, NAME, random files (FIELD, GET, PUT, LSET, RSET,
//                           LOCK), RESET, CHDIR, MKDIR, RMDIR, FILES
//   parsecommands.cpp       GW-BASIC's commands in a program line: RUN, CHAIN, COMMON, CLEAR,
//                           NEW, LIST, LOAD, MERGE, SAVE, DELETE, RENUM, EDIT, AUTO, CONT,
//                           SYSTEM; and ENVIRON
//   parseexpressions.cpp    operators by their precedence, operands, the built-in functions' calls
//   parseuserfunctions.cpp  DEF FN and FN calls
// Every statement is checked as it is read; a type mismatch found here is still raised only when
// (and if) its statement runs, as GW-BASIC does.
#include "basic/basictexts.h"
#include "basic/program.h"
#include "basic/sourcelines.h"
#include "basic/tokens.h"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zov::basic::reading {

// A jump to the line after, patched when the line is done.
constexpr int endofline = -2;

class parser {
  public:
    explicit parser(program& out) : out_(out), classic_(!out.terminal) { deftypes_.fill('!'); }

    // Reads one numbered line into statements; raises basicerror for a line that cannot be read.
    void parseline(const sourceline& source);
    // As parseline, but a line that cannot be read becomes GW-BASIC's "Syntax error", raised
    // when the line runs, as in the direct mode where lines are read only when they run.
    void parselinelate(const sourceline& source);
    // After the last line: jumps to line numbers resolved to statements, the variables' types and
    // names.
    void resolve();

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
    std::vector<std::string> commons_;   // COMMON's names, in the order they come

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
        return name.back() == '%'   ? numberkind::integer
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
    static bool istexttarget(const target& t) {
        return t.kind == op::strvar || t.kind == op::strarray;
    }
    int slotof(std::unordered_map<std::string, int>& names, const std::string& name) {
        const auto [found, added] = names.try_emplace(name, static_cast<int>(names.size()));
        return found->second;
    }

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
    // An argument left out, as in "LOCATE , 5": the statement takes it as not given.
    static node leftout() { return failnode(static_cast<failure>(-1), false); }
    // A number where one is needed; a text there is a type mismatch when it runs.
    static node numeric(node n) {
        return istext(n.kind) ? failnode(failure::typemismatch, false) : n;
    }
    static node textual(node n) {
        return istext(n.kind) ? n : failnode(failure::typemismatch, true);
    }

    // --- parsestatements.cpp ---

    // Statements separated by ":" up to the end of the line; inside IF also up to its ELSE.
    void statements(bool inif);
    void statement1(bool inif);
    // The statements of the classic dialect alone; false for those it shares.
    bool classicstatement(kw word);
    int linenumber();
    void jumpstatement(st kind);
    void assignment();
    target variable();
    // A name followed by "(": its subscripts.
    target arraytarget(const std::string& name);
    numberkind kindoftarget(const target& t) const;
    void dimstatement();
    void erasestatement();
    void swapstatement();
    // MID$(v$, start[, length]) = text
    void midassignment();
    void data(const ansistring& rest);
    void readstatement();
    void deftype(char sign);
    // A word that is no reserved word, as OPEN's OUTPUT, APPEND and AS: true when it was there.
    bool acceptname(const char* word);
    bool acceptunbuilt(const char* word);
    void needname(const char* word);
    // Whatever follows up to the end of the statement, read and dropped.
    void skipstatement();
    // ON, OFF or STOP when one comes next (the switches of event trapping), null otherwise.
    const char* eventswitch() const;
    // Takes that word: eventon, eventoff or eventstop.
    int takeeventswitch();
    // KEY(n) ON/OFF/STOP, KEY n, text; KEY ON, OFF and LIST.
    void keystatement();

    // --- parsecontrol.cpp ---

    void ifstatement();
    void forstatement();
    void nextstatement();
    void onstatement();
    void whilestatement();
    void wendstatement();
    void resumestatement();

    // --- parseio.cpp ---

    void print();
    void input();
    void lineinput();
    void writestatement();
    void locatestatement();
    // Up to `most` numbers separated by commas, any of them left out.
    std::vector<node> optionalnumbers(size_t most);

    // --- parsefiles.cpp ---

    // OPEN name FOR INPUT|OUTPUT|APPEND AS [#]n, or OPEN "mode", [#]n, name.
    void openstatement();
    void closestatement();
    void namestatement();
    void fieldstatement();
    // GET # and PUT # (`kind` getrecord or putrecord); with "(" after the word, the graphics
    // statement, which is not built.
    void recordstatement(st kind, const char* word);
    void lsetstatement(bool right);
    void lockstatement(bool unlock);
    void folderstatement(int which);
    void filesstatement();

    // --- parsecommands.cpp ---

    // The statements of GW-BASIC's commands; false for a word that is none.
    bool commandstatement(kw word);
    // A line number when one comes next, -1 otherwise.
    int optionallinenumber();
    // LIST's and DELETE's range: [first][-[last]]; the whole program when neither is given.
    std::pair<int, int> linerangeargument();
    void runstatement();
    void chainstatement();
    void commonstatement();
    void clearstatement();
    // A file name, then optionally "," and one of `letters` (a letter of its own, as LOAD's R):
    // the letter's position in `letters` plus one in the statement's slot, 0 without.
    void filecommand(st kind, const char* letters);

    // --- parseexpressions.cpp ---

    node binary(op kind, node left, node right);
    node expression();
    node eqvexpr();
    node xorexpr();
    node orexpr();
    node andexpr();
    node notexpr();
    node comparison();
    node additive();
    node modexpr();
    node intdivexpr();
    node term();
    // Unary minus binds less tightly than "^": -2^2 is -4.
    node unary();
    node power();
    node primary();
    node function(const functioninfo& info);

    // --- parseuserfunctions.cpp ---

    int userfunctionindex(const std::string& name);
    // FN name[(arguments)]: the arguments are checked against the definition when it runs.
    node usercall();
    void deffn();
};

} // namespace zov::basic::reading
