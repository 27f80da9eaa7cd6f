// The file statements: OPEN in both its forms, CLOSE and NAME (KILL is one expression,
// parsestatements.cpp). PRINT #, WRITE #, INPUT # and LINE INPUT # are read with their screen
// forms (parseio.cpp).
#include "basic/files.h"
#include "basic/parser.h"

namespace zov::basic::reading {

void parser::openstatement() {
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

void parser::closestatement() {
    std::vector<node> numbers;
    while (!atstatementend()) {
        acceptsymbol('#');
        numbers.push_back(numeric(expression()));
        if (!acceptsymbol(','))
            break;
    }
    emit(st::close).exprs = std::move(numbers);
}

void parser::namestatement() {
    node from = textual(expression());
    needname("AS");
    node to = textual(expression());
    statement& s = emit(st::name);
    s.exprs.push_back(std::move(from));
    s.exprs.push_back(std::move(to));
}

} // namespace zov::basic::reading
