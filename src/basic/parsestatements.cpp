// The statements by their first word, and those that make and change variables: assignment,
// DIM, ERASE, SWAP, the MID$ statement, DATA, READ and DEFINT with its kin.
#include "basic/parser.h"

#include <cmath>

namespace zov::basic::reading {

// Reads a line's statements one after another and appends them to out_.statements, with one
// cursor, at_, shared by all the methods. statements() deals with ":" and ELSE, and statement1()
// picks a reader by the first token; in the classic dialect classicstatement() and
// commandstatement() get the word before the shared switch does. Variables become slot numbers
// through the name maps, and DEFINT and its kin change how the names read after them are typed.
// Syntax errors leave at once through failload(), while a type mismatch is stored as a st::fail
// statement or a fail node and waits for the run.
void parser::statements(bool inif) {
    for (;;) {
        if (!atstatementend())
            statement1(inif);
        // ELSE is left untaken for the caller that passed inif. Outside an IF it cannot start or
        // follow a statement, so it is an error there.
        if (isword(kw::else_)) {
            if (inif)
                return;
            expected(textid::expectedendofstatement);
        }
        if (acceptsymbol(':')) {
            if (inif && isword(kw::else_))
                return;
            // Going round again lets empty statements pass: in "A=1::B=2" the second ":" is
            // already a statement end, so statement1() is not called for it.
            continue;
        }
        if (peek().type == token::tend)
            return;
        // Reached when a reader stopped before the end of its statement, as when a third value
        // follows SOUND's two in the classic dialect. The readers rely on this test and need not
        // look for leftovers themselves.
        expected(textid::expectedendofstatement);
    }
}

void parser::statement1(bool inif) {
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
    // Reserved words without a kw of their own arrive as kw::none and are told apart by their
    // text. Looking one token ahead relies on the tend token that closes the line.
    if (t.word == kw::none && t.text == "VIEW" && classic_ &&
        tokens_[at_ + 1].type == token::tkeyword && tokens_[at_ + 1].word == kw::print) {
        // VIEW PRINT [top TO bottom]: the text viewport; VIEW alone is graphics.
        take();
        take();
        std::vector<node> rows;
        // The rows come as a pair or not at all: VIEW PRINT alone leaves exprs empty.
        if (!atstatementend()) {
            rows.push_back(numeric(expression()));
            needword(kw::to, "TO");
            rows.push_back(numeric(expression()));
        }
        emit(st::viewprint).exprs = std::move(rows);
        return;
    }
    if (t.word == kw::none && t.text == "SCREEN" && classic_) {
        // SCREEN 0, the text mode, with its colour switch and pages; the graphics modes are not
        // built.
        take();
        // A literal first number is judged while reading, so SCREEN 1 is refused at once. SCREEN
        // M, or a mode left out, goes into exprs for the run to deal with.
        if (peek().type == token::tnumber && peek().number != 0)
            failload(failure::notbuilt, line_, "SCREEN");
        std::vector<node> values = optionalnumbers(4);
        emit(st::screenmode).exprs = std::move(values);
        return;
    }
    // This has to come after VIEW PRINT and SCREEN, which are kw::none words too and would
    // otherwise end here.
    if (t.word == kw::none)
        failload(failure::notbuilt, line_, t.text);
    // MID$ reaches the parser as a function token, so its place at the start of a statement is
    // what makes it an assignment. The word is taken here, and midassignment() begins at "(".
    if (t.word == kw::function && functions[static_cast<size_t>(t.fn)].kind == op::fnmid &&
        classic_) {
        take();
        midassignment();
        return;
    }
    if (t.word == kw::function && classic_ &&
        (functions[static_cast<size_t>(t.fn)].kind == op::fntime ||
         functions[static_cast<size_t>(t.fn)].kind == op::fndate)) {
        // TIME$ = "hh:mm:ss" and DATE$ = "mm-dd-yyyy" set the clock of the run.
        const bool date = functions[static_cast<size_t>(take().fn)].kind == op::fndate;
        needsymbol('=');
        node value = textual(expression());
        statement& s = emit(st::setclock);
        s.slot = date ? 1 : 0;
        s.exprs.push_back(std::move(value));
        return;
    }
    if (t.word == kw::function && classic_ &&
        functions[static_cast<size_t>(t.fn)].kind == op::fntimer) {
        // TIMER ON, OFF and STOP switch the trapping of ON TIMER.
        take();
        if (!eventswitch())
            expected(textid::expectedstatement);
        // No expression is stored with the switch, which sets TIMER apart from KEY(n), where
        // keystatement() adds the key's number.
        emit(st::eventswitch).slot = takeeventswitch();
        return;
    }
    // From here on the word is taken, and each reader starts at the token after it. RANDOMIZE, CLS
    // and SOUND are caught by classicstatement() in the classic dialect, so their cases below
    // serve the other one.
    const kw word = take().word;
    if (classic_ && (classicstatement(word) || commandstatement(word)))
        return;
    switch (word) {
    case kw::rem:
    case kw::data:
        // The DATA token carries the rest of its text with it, which data() splits into items. The
        // statement emitted for it does nothing; the items live in out_.data.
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
    case kw::ret: {
        statement& s = emit(st::ret);
        // RETURN line, mostly for the handlers of event traps.
        if (classic_ && peek().type == token::tnumber)
            s.targetline = linenumber();
        return;
    }
    case kw::on:
        onstatement();
        return;
    case kw::if_:
        ifstatement();
        return;
    case kw::for_:
        forstatement();
        return;
    case kw::next:
        nextstatement();
        return;
    case kw::while_:
        whilestatement();
        return;
    case kw::wend:
        wendstatement();
        return;
    case kw::dim:
        dimstatement();
        return;
    case kw::read:
        readstatement();
        return;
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
        // This dialect wants at least three numbers, where the classic one takes exactly two.
        // SOUND 440,10 stops after two for want of a comma, so a comma is what the error names.
        if (values.size() < 3)
            expectedsign(",");
        emit(st::sound).exprs = std::move(values);
        return;
    }
    case kw::beep:
        emit(st::beep);
        return;
    case kw::option: // OPTION TERMINAL, read before the program
        skipstatement();
        return;
    case kw::click:
        emit(st::click).exprs.push_back(numeric(expression()));
        return;
    case kw::say:
        // Number or text, either is accepted: the expression is stored without numeric() or
        // textual() round it.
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

// A false result must mean that no token was taken, because statement1() then offers the same word
// to commandstatement() and to its own switch.
bool parser::classicstatement(kw word) {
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
    case kw::swap:
        swapstatement();
        return true;
    case kw::erase:
        erasestatement();
        return true;
    case kw::resume:
        resumestatement();
        return true;
    case kw::error:
        emit(st::error).exprs.push_back(numeric(expression()));
        return true;
    case kw::open:
        openstatement();
        return true;
    case kw::play:
        // The switch words have to be looked for before expression() is called, as PLAY otherwise
        // expects a text to play.
        if (const char* switched = eventswitch()) // the trapping of ON PLAY
            failload(failure::notbuilt, line_, std::string("PLAY ") + switched);
        emit(st::play).exprs.push_back(textual(expression()));
        return true;
    case kw::tron:
    case kw::troff:
        emit(st::trace).slot = word == kw::tron ? 1 : 0;
        return true;
    case kw::close:
        closestatement();
        return true;
    case kw::kill:
        emit(st::kill).exprs.push_back(textual(expression()));
        return true;
    case kw::name:
        namestatement();
        return true;
    case kw::line:
        if (!isword(kw::input))
            failload(failure::notbuilt, line_, "LINE"); // the graphics statement
        take();
        lineinput();
        return true;
    case kw::write:
        writestatement();
        return true;
    case kw::locate:
        locatestatement();
        return true;
    case kw::option:
        // OPTION TERMINAL is read before the program; OPTION BASE changes nothing here, as
        // every array has its element 0.
        skipstatement();
        return true;
    case kw::key:
        keystatement();
        return true;
    case kw::color:
    case kw::width:
        // The colours, the function key line and the screen width mean nothing to a screen
        // that is read aloud: their arguments are read and nothing is done.
        skipstatement();
        return true;
    case kw::randomize: {
        statement& s = emit(st::randomize);
        if (!atstatementend())
            s.exprs.push_back(numeric(expression()));
        return true;
    }
    case kw::cls: {
        // CLS [n]: 0 the whole screen, 1 and 2 the text viewport (there are no graphics).
        node which;
        // Whether an argument was given shows in exprs alone: CLS leaves it empty, while CLS 0
        // holds one node.
        const bool given = !atstatementend();
        if (given)
            which = numeric(expression());
        statement& s = emit(st::cls);
        if (given)
            s.exprs.push_back(std::move(which));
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
    case kw::field:
        fieldstatement();
        return true;
    case kw::get:
        recordstatement(st::getrecord, "GET");
        return true;
    case kw::put:
        recordstatement(st::putrecord, "PUT");
        return true;
    case kw::lset:
    case kw::rset:
        lsetstatement(word == kw::rset);
        return true;
    case kw::lock:
    case kw::unlock:
        lockstatement(word == kw::unlock);
        return true;
    case kw::reset:
        emit(st::resetfiles);
        return true;
    case kw::chdir:
        folderstatement(0);
        return true;
    case kw::mkdir:
        folderstatement(1);
        return true;
    case kw::rmdir:
        folderstatement(2);
        return true;
    case kw::files:
        filesstatement();
        return true;
    default:
        return false;
    }
}

// Only looks and takes nothing; the word it returns also serves for messages, as in PLAY's.
const char* parser::eventswitch() const {
    return isword(kw::on) ? "ON" : isword(kw::off) ? "OFF" : isword(kw::stop) ? "STOP" : nullptr;
}

int parser::takeeventswitch() {
    const kw word = take().word;
    // Whatever is neither ON nor OFF counts as STOP, so call this only after eventswitch() has
    // returned a word.
    return word == kw::on ? eventon : word == kw::off ? eventoff : eventstop;
}

void parser::keystatement() {
    // KEY ON, KEY OFF and KEY LIST show the function keys' texts on the 25th line, which a
    // screen read aloud does not have.
    if (isword(kw::on) || isword(kw::off) || isword(kw::list)) {
        skipstatement();
        return;
    }
    // KEY(n) ON, OFF, STOP; KEY n, text (whose n may be in parentheses too).
    node key = numeric(expression());
    if (eventswitch()) {
        statement& s = emit(st::eventswitch);
        s.slot = takeeventswitch();
        s.exprs.push_back(std::move(key));
        return;
    }
    needsymbol(',');
    node value = textual(expression());
    statement& s = emit(st::keydefine);
    s.exprs.push_back(std::move(key));
    s.exprs.push_back(std::move(value));
}

void parser::skipstatement() {
    // The loop is sure to end because tend is itself a statement end. A ":" or ELSE stops it too,
    // so the rest of the line is still read.
    while (!atstatementend())
        take();
    emit(st::nothing);
}

int parser::linenumber() {
    // The range and the whole number are checked before the conversion to int, which would cut
    // 10.5 down to 10 and has no defined result for a number too large for int.
    if (peek().type != token::tnumber || peek().number != std::floor(peek().number) ||
        peek().number < 0 || peek().number > maxlinenumber)
        expected(textid::expectedlinenumber);
    return static_cast<int>(take().number);
}

void parser::jumpstatement(st kind) {
    statement& s = emit(kind);
    // The number is stored as written, since its line may come later in the program; resolve()
    // turns it into a statement after the last line.
    s.targetline = linenumber();
}

void parser::dimstatement() {
    std::vector<target> arrays;
    do {
        if (peek().type != token::tname)
            expected(textid::expectedvariable);
        const std::string name = takename();
        if (!issymbol('('))
            expectedsign("(");
        // The sizes are kept as the target's subscripts: DIM A(10),B$(5) gives two targets with
        // one subscript each.
        target a = arraytarget(name);
        arrays.push_back(std::move(a));
    } while (acceptsymbol(','));
    emit(st::dim).vars = std::move(arrays);
}

void parser::erasestatement() {
    std::vector<target> arrays;
    do {
        if (peek().type != token::tname)
            expected(textid::expectedvariable);
        const std::string name = takename();
        target a;
        const bool text = name.back() == '$';
        a.kind = text ? op::strarray : op::numarray;
        // ERASE names an array without parentheses, so variable() cannot be used: it would look
        // the name up among the plain variables. A name not met before gets a slot here, and
        // nothing checks that it was dimensioned.
        a.slot = slotof(text ? textarrays_ : numarrays_, name);
        arrays.push_back(std::move(a));
    } while (acceptsymbol(','));
    emit(st::erase).vars = std::move(arrays);
}

void parser::swapstatement() {
    target first = variable();
    needsymbol(',');
    target second = variable();
    statement& s = emit(st::swap);
    // Numbers must agree in kind as well, so SWAP A%,B! becomes a type mismatch. Text is tested
    // first because kindoftarget() searches only the numeric maps.
    if (istexttarget(first) != istexttarget(second) ||
        (!istexttarget(first) && kindoftarget(first) != kindoftarget(second))) {
        s.kind = st::fail;
        s.slot = static_cast<int>(failure::typemismatch);
    }
    s.vars.push_back(std::move(first));
    s.vars.push_back(std::move(second));
}

void parser::readstatement() {
    std::vector<target> vars{variable()};
    while (acceptsymbol(','))
        vars.push_back(variable());
    emit(st::read).vars = std::move(vars);
}

void parser::assignment() {
    target t = variable();
    if (!acceptsymbol('='))
        expectedsign("=");
    node value = expression();
    const bool text = t.kind == op::strvar || t.kind == op::strarray;
    statement& s = emit(text ? st::lettext : st::letnum);
    // The target decides between text and number. For A$=5 the statement is already lettext when
    // it turns into st::fail, with the reason in its slot; the error is raised only if the
    // statement runs.
    if (istext(value.kind) != text) {
        s.kind = st::fail;
        s.slot = static_cast<int>(failure::typemismatch);
    }
    s.vars.push_back(std::move(t));
    s.exprs.push_back(std::move(value));
}

target parser::variable() {
    if (peek().type != token::tname)
        expected(textid::expectedvariable);
    // In the classic dialect the name gets its type sign before the lookup, so with the default
    // types A and A! share a slot while A% has another. Plain variables and arrays have separate
    // maps, so A and A(1) do not collide.
    const std::string name = takename();
    if (issymbol('('))
        return arraytarget(name);
    target t;
    const bool text = name.back() == '$';
    t.kind = text ? op::strvar : op::numvar;
    t.slot = slotof(text ? textvars_ : numvars_, name);
    return t;
}

target parser::arraytarget(const std::string& name) {
    target t;
    const bool text = name.back() == '$';
    t.kind = text ? op::strarray : op::numarray;
    // Slots count up from 0 in the order names are first met, each map for itself. The same name
    // gives the same slot in DIM, ERASE and later uses.
    t.slot = slotof(text ? textarrays_ : numarrays_, name);
    needsymbol('(');
    do
        t.subscripts.push_back(numeric(expression()));
    while (acceptsymbol(','));
    needsymbol(')');
    return t;
}

numberkind parser::kindoftarget(const target& t) const {
    const auto& names = t.kind == op::numvar ? numvars_ : numarrays_;
    // A target holds only its slot, so the name, and with it the type sign, is found by searching
    // the map for that slot. The target must be numeric: any kind but numvar is looked up among
    // the numeric arrays.
    for (const auto& [name, slot] : names)
        if (slot == t.slot)
            return kindofname(name);
    return numberkind::single;
}

void parser::midassignment() {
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
    // A wrong target or value fails the whole statement, whereas a text given as start or length
    // has become a fail node inside it.
    if (!istexttarget(t) || !istext(value.kind)) {
        s.kind = st::fail;
        s.slot = static_cast<int>(failure::typemismatch);
    }
    s.vars.push_back(std::move(t));
    s.exprs.push_back(std::move(start));
    // The value is always the last expression, so the count tells the forms apart: MID$(A$,2)="X"
    // stores 2 and "X", and MID$(A$,2,1)="X" stores 2, 1 and "X".
    if (haslength)
        s.exprs.push_back(std::move(length));
    s.exprs.push_back(std::move(value));
}

void parser::data(const ansistring& rest) {
    // Noted before any item is added, so that the index is that of the line's first item: with
    // three items already stored, the pair is this line and 3.
    out_.datalines.emplace_back(line_, static_cast<int>(out_.data.size()));
    size_t p = 0;
    for (;;) {
        while (p < rest.size() && rest[p] == ' ')
            ++p;
        datum item{{}, false, line_};
        if (p < rest.size() && rest[p] == '"') {
            const size_t close = rest.find('"', p + 1);
            // A quote that is not closed takes in the rest of the line, spaces and commas
            // included.
            const size_t stop = close == ansistring::npos ? rest.size() : close;
            item.text = rest.substr(p + 1, stop - p - 1);
            item.quoted = true;
            p = close == ansistring::npos ? rest.size() : close + 1;
            while (p < rest.size() && rest[p] == ' ')
                ++p;
            // After the closing quote only spaces may come before the comma or the end, so "A"B is
            // a syntax error.
            if (p < rest.size() && rest[p] != ',')
                expectedsign(",");
        } else {
            const size_t comma = rest.find(',', p);
            const size_t stop = comma == ansistring::npos ? rest.size() : comma;
            item.text = rest.substr(p, stop - p);
            // Spaces inside the text stay and those at its end go. If nothing but spaces is left,
            // find_last_not_of() gives npos, and adding 1 wraps it to 0, which erases the whole
            // text.
            item.text.erase(item.text.find_last_not_of(' ') + 1);
            p = stop;
        }
        out_.data.push_back(std::move(item));
        // The test follows the push, so DATA with nothing after it gives one empty item, and DATA
        // 1, gives "1" and an empty item.
        if (p >= rest.size())
            return;
        ++p; // the comma
    }
}

void parser::deftype(char sign) {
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

bool parser::acceptname(const char* word) {
    if (peek().type != token::tname)
        return false;
    std::string name = peek().text;
    if (name.back() == '#')
        name.pop_back(); // "AS#1": the sign belongs to the file number
    if (name != word)
        return false;
    // Noted before take() moves the cursor. "AS#1" has the sign inside the name and "AS #1" has it
    // as a symbol of its own; in both cases the file number comes next.
    const bool hash = peek().text.back() == '#';
    take();
    if (!hash)
        acceptsymbol('#');
    return true;
}

bool parser::acceptunbuilt(const char* word) {
    if (peek().type != token::tkeyword || peek().word != kw::none || peek().text != word)
        return false;
    take();
    return true;
}

void parser::needname(const char* word) {
    if (!acceptname(word))
        expectedsign(word);
}

} // namespace zov::basic::reading
