// The file statements: OPEN in both its forms, CLOSE and NAME (KILL is one expression,
// parsestatements.cpp); random files' FIELD, GET #, PUT #, LSET, RSET, LOCK and UNLOCK; RESET,
// CHDIR, MKDIR, RMDIR and FILES. PRINT #, WRITE #, INPUT # and LINE INPUT # are read with their
// screen forms (parseio.cpp).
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
        if (acceptsymbol(','))
            s.exprs.push_back(numeric(expression()));
    } else {
        // Without FOR the file is a random one.
        s.slot = static_cast<int>(filemode::random);
        if (acceptword(kw::for_)) {
            if (acceptword(kw::input))
                s.slot = static_cast<int>(filemode::input);
            else if (acceptunbuilt("OUT") && acceptword(kw::put))
                s.slot = static_cast<int>(filemode::output);
            else if (acceptname("APPEND"))
                s.slot = static_cast<int>(filemode::append);
            else if (acceptname("RANDOM"))
                s.slot = static_cast<int>(filemode::random);
            else
                expectedsign("INPUT");
        }
        // ACCESS READ, WRITE or READ WRITE; LOCK of the same, or SHARED, which only a network's
        // other users would notice.
        const auto readwrite = [this] {
            int access = 0;
            if (acceptword(kw::read))
                access = openaccessread;
            if (acceptword(kw::write))
                access |= openaccesswrite;
            if (access == 0)
                expectedsign("READ");
            return access;
        };
        if (acceptname("ACCESS"))
            s.slot |= readwrite() << 4;
        if (acceptword(kw::lock))
            readwrite();
        else
            acceptname("SHARED");
        needname("AS");
        s.exprs.push_back(std::move(first));
        s.exprs.push_back(numeric(expression()));
        if (isword(kw::function) && functions[static_cast<size_t>(peek().fn)].kind == op::fnlen) {
            take();
            needsymbol('=');
            s.exprs.push_back(numeric(expression()));
        }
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

// FIELD [#]n, width AS v$ [, width AS v$]...
void parser::fieldstatement() {
    acceptsymbol('#');
    statement s;
    s.exprs.push_back(numeric(expression()));
    bool texts = true;
    while (acceptsymbol(',')) {
        s.exprs.push_back(numeric(expression()));
        needname("AS");
        target t = variable();
        texts = texts && istexttarget(t);
        s.vars.push_back(std::move(t));
    }
    statement& out = emit(st::field);
    out.exprs = std::move(s.exprs);
    out.vars = std::move(s.vars);
    if (!texts) {
        out.kind = st::fail;
        out.slot = static_cast<int>(failure::typemismatch);
    }
}

void parser::recordstatement(st kind, const char* word) {
    if (issymbol('('))
        failload(failure::notbuilt, line_, std::string(word) + " (graphics)");
    acceptsymbol('#');
    statement& s = emit(kind);
    s.exprs.push_back(numeric(expression()));
    if (acceptsymbol(','))
        out_.statements.back().exprs.push_back(numeric(expression()));
}

void parser::lsetstatement(bool right) {
    target t = variable();
    needsymbol('=');
    node value = expression();
    statement& s = emit(st::lset);
    s.slot = right ? 1 : 0;
    if (!istexttarget(t) || !istext(value.kind)) {
        s.kind = st::fail;
        s.slot = static_cast<int>(failure::typemismatch);
    }
    s.vars.push_back(std::move(t));
    s.exprs.push_back(std::move(value));
}

// LOCK [#]n [, [first] [TO last]]
void parser::lockstatement(bool unlock) {
    acceptsymbol('#');
    statement s;
    s.exprs.push_back(numeric(expression()));
    if (acceptsymbol(',')) {
        s.exprs.push_back(isword(kw::to) ? leftout() : numeric(expression()));
        if (acceptword(kw::to))
            s.exprs.push_back(numeric(expression()));
    }
    statement& out = emit(st::lock);
    out.slot = unlock ? 1 : 0;
    out.exprs = std::move(s.exprs);
}

void parser::folderstatement(int which) {
    node name = textual(expression());
    statement& s = emit(st::folder);
    s.slot = which;
    s.exprs.push_back(std::move(name));
}

void parser::filesstatement() {
    statement s;
    if (!atstatementend())
        s.exprs.push_back(textual(expression()));
    emit(st::files).exprs = std::move(s.exprs);
}

} // namespace zov::basic::reading
