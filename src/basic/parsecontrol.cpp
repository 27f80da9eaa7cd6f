// The flow of control as statements and jumps: IF ... THEN ... ELSE as conditional jumps, FOR
// and WHILE paired with their NEXT and WEND, ON ... GOTO/GOSUB, ON ERROR GOTO and RESUME. The
// line numbers named become statement indexes in resolve (loader.cpp).
#include "basic/parser.h"

namespace zov::basic::reading {

void parser::ifstatement() {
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

void parser::forstatement() {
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

void parser::nextstatement() {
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

void parser::onstatement() {
    if (classic_ && acceptword(kw::error)) {
        needword(kw::go_to, "GOTO");
        emit(st::onerror).targetline = linenumber();
        return;
    }
    // The trapping of events (ON TIMER, ON KEY, ON PLAY; the ports' ON COM, ON PEN, ON STRIG) is
    // not built: its word is named, not read as a number to choose by.
    if (classic_ && peek().type == token::tkeyword) {
        const token& t = peek();
        const char* event =
            t.word == kw::key    ? "KEY"
            : t.word == kw::play ? "PLAY"
            : t.word == kw::function && functions[static_cast<size_t>(t.fn)].kind == op::fntimer
                ? "TIMER"
            : t.word == kw::none && (t.text == "COM" || t.text == "PEN" || t.text == "STRIG")
                ? t.text.c_str()
                : nullptr;
        if (event)
            failload(failure::notbuilt, line_, std::string("ON ") + event);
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
}

void parser::whilestatement() {
    node condition = numeric(expression());
    openwhiles_.push_back(here());
    emit(st::whileloop).exprs.push_back(std::move(condition));
}

void parser::wendstatement() {
    statement& s = emit(st::wend);
    if (!openwhiles_.empty()) {
        s.jumpto = openwhiles_.back();
        out_.statements[static_cast<size_t>(openwhiles_.back())].jumpto = here();
        openwhiles_.pop_back();
    }
}

void parser::resumestatement() {
    statement& s = emit(st::resume);
    s.slot = 0;
    if (acceptword(kw::next)) {
        s.slot = 1;
    } else if (peek().type == token::tnumber) {
        const int number = linenumber();
        if (number != 0)
            s.slot = 2, s.targetline = number;
    }
}

} // namespace zov::basic::reading
