// DEF FN and the calls of the functions it defines. A DEF FN defines its function when it runs,
// as in GW-BASIC; calls are checked against the definition when they run (runuserfunctions.cpp).
#include "basic/parser.h"

namespace zov::basic::reading {

int parser::userfunctionindex(const std::string& name) {
    const auto [found, added] =
        fnnames_.try_emplace(name, static_cast<int>(out_.functionnames.size()));
    if (added)
        out_.functionnames.push_back(name);
    return found->second;
}

node parser::usercall() {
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

void parser::deffn() {
    // DEF SEG and DEF USR set the memory segment and the machine code's addresses.
    if ((peek().type == token::tname && peek().text == "SEG") ||
        (isword(kw::none) && peek().text == "USR"))
        failload(failure::notbuilt, line_, "DEF " + peek().text);
    needword(kw::fn, "FN");
    if (peek().type != token::tname)
        expected(textid::expectedvariable);
    const std::string name = takename();
    userfunction definition;
    definition.name = userfunctionindex(name);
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
    out_.functions.push_back(std::move(definition));
    emit(st::deffn).slot = static_cast<int>(out_.functions.size()) - 1;
}

} // namespace zov::basic::reading
