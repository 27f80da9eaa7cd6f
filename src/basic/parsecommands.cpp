// GW-BASIC's commands in a program line: RUN, CHAIN and COMMON, CLEAR, NEW, LIST, LOAD, MERGE,
// SAVE, DELETE, RENUM, EDIT, AUTO, CONT and SYSTEM; and ENVIRON. What each does to the program
// in memory is the runner's (runcommands.cpp); the direct mode carries out the same words typed
// alone on a line itself (directmode.cpp).
#include "basic/parser.h"

namespace zov::basic::reading {

bool parser::commandstatement(kw word) {
    switch (word) {
    case kw::run:
        runstatement();
        return true;
    case kw::chain:
        chainstatement();
        return true;
    case kw::common:
        commonstatement();
        return true;
    case kw::clear:
        clearstatement();
        return true;
    case kw::new_:
        emit(st::newprogram);
        return true;
    case kw::cont:
        emit(st::cont);
        return true;
    case kw::system:
        emit(st::system);
        return true;
    case kw::list: {
        const auto [first, last] = linerangeargument();
        statement s;
        if (acceptsymbol(','))
            s.exprs.push_back(textual(expression()));
        statement& out = emit(st::list);
        out.targetlines = {first, last};
        out.exprs = std::move(s.exprs);
        return true;
    }
    case kw::delete_: {
        const auto [first, last] = linerangeargument();
        emit(st::deletelines).targetlines = {first, last};
        return true;
    }
    case kw::load:
        filecommand(st::load, "R");
        return true;
    case kw::merge:
        filecommand(st::merge, "");
        return true;
    case kw::save:
        filecommand(st::save, "AP");
        return true;
    case kw::renum: {
        std::vector<int> numbers{optionallinenumber(), -1, -1};
        if (acceptsymbol(',')) {
            numbers[1] = optionallinenumber();
            if (acceptsymbol(','))
                numbers[2] = linenumber();
        }
        emit(st::renum).targetlines = std::move(numbers);
        return true;
    }
    case kw::edit:
        emit(st::edit).targetline = linenumber();
        return true;
    case kw::auto_: {
        std::vector<int> numbers{optionallinenumber(), -1};
        if (acceptsymbol(','))
            numbers[1] = linenumber();
        emit(st::autonumber).targetlines = std::move(numbers);
        return true;
    }
    case kw::environ:
        emit(st::environ).exprs.push_back(textual(expression()));
        return true;
    default:
        return false;
    }
}

int parser::optionallinenumber() {
    return peek().type == token::tnumber ? linenumber() : -1;
}

std::pair<int, int> parser::linerangeargument() {
    const int first = optionallinenumber();
    if (acceptsymbol('-')) {
        const int last = optionallinenumber();
        return {first < 0 ? 0 : first, last < 0 ? maxlinenumber : last};
    }
    if (first < 0)
        return {0, maxlinenumber};
    return {first, first};
}

// RUN, RUN line, RUN "file" [,R]
void parser::runstatement() {
    statement s;
    if (peek().type == token::tnumber) {
        s.targetline = linenumber();
    } else if (!atstatementend()) {
        s.exprs.push_back(textual(expression()));
        if (acceptsymbol(',')) {
            if (!acceptname("R"))
                expectedsign("R");
            s.slot = 1;
        }
    }
    statement& out = emit(st::run);
    out.targetline = s.targetline;
    out.exprs = std::move(s.exprs);
    out.slot = s.slot;
}

// CHAIN [MERGE] "file" [, [line] [, ALL] [, DELETE range]]
void parser::chainstatement() {
    statement s;
    s.slot = 0;
    if (acceptword(kw::merge))
        s.slot |= chainmerge;
    s.exprs.push_back(textual(expression()));
    bool deletes = false;
    if (acceptsymbol(',')) {
        if (!issymbol(',') && !atstatementend())
            s.exprs.push_back(numeric(expression()));
        if (acceptsymbol(',')) {
            if (acceptname("ALL")) {
                s.slot |= chainall;
                deletes = acceptsymbol(',');
            } else {
                deletes = true;
            }
        }
    }
    if (deletes && acceptword(kw::delete_)) {
        const int first = optionallinenumber();
        int last = first;
        if (acceptsymbol('-'))
            last = optionallinenumber();
        if (last < 0)
            expected(textid::expectedlinenumber);
        s.slot |= chaindelete;
        s.targetlines = {first < 0 ? 0 : first, last};
    } else if (deletes && !(s.slot & chainall)) {
        expectedsign("DELETE");
    }
    statement& out = emit(st::chain);
    out.slot = s.slot;
    out.exprs = std::move(s.exprs);
    out.targetlines = std::move(s.targetlines);
}

// COMMON names the variables CHAIN passes on; it does nothing where it stands.
void parser::commonstatement() {
    while (!atstatementend()) {
        if (peek().type != token::tname)
            expected(textid::expectedvariable);
        std::string name = takename();
        if (acceptsymbol('(')) {
            // A number of dimensions may be written there; it says nothing more.
            if (peek().type == token::tnumber)
                take();
            needsymbol(')');
            name += "()";
        }
        commons_.push_back(std::move(name));
        if (!acceptsymbol(','))
            break;
    }
    emit(st::nothing);
}

// CLEAR [n] [, [memory] [, stack]]: the sizes of GW-BASIC's memory, checked and kept to nothing.
void parser::clearstatement() {
    statement s;
    const auto optional = [&] {
        if (issymbol(',') || atstatementend())
            s.exprs.push_back(leftout());
        else
            s.exprs.push_back(numeric(expression()));
    };
    optional();
    if (acceptsymbol(',')) {
        optional();
        if (acceptsymbol(','))
            optional();
        // A comma must be followed by something: "CLEAR ," alone is wrong.
        if (s.exprs.back().kind == op::fail && s.exprs.back().slot == -1)
            expected(textid::expectedexpression);
    }
    emit(st::clear).exprs = std::move(s.exprs);
}

void parser::filecommand(st kind, const char* letters) {
    statement s;
    s.exprs.push_back(textual(expression()));
    s.slot = 0;
    if (*letters && acceptsymbol(',')) {
        const std::string letter = peek().type == token::tname ? peek().text : std::string();
        const std::string allowed(letters);
        const size_t at = letter.size() == 1 ? allowed.find(letter[0]) : std::string::npos;
        if (at == std::string::npos)
            expectedsign(std::string(1, letters[0]));
        take();
        s.slot = static_cast<int>(at) + 1;
    }
    statement& out = emit(kind);
    out.exprs = std::move(s.exprs);
    out.slot = s.slot;
}

} // namespace zov::basic::reading
