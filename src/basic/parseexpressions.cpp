// Expressions: the operators from the loosest (IMP) to the tightest (^), operands (numbers,
// texts, variables, array elements, parentheses) and the calls of the built-in functions with
// their arguments checked against the functions' table (tokens.h). Every expression is typed
// here: a number where a text is needed, or the other way round, becomes a node that raises Type
// mismatch when it is evaluated.
#include "basic/parser.h"

#include <cmath>

namespace zov::basic::reading {

node parser::binary(op kind, node left, node right) {
    if (istext(left.kind) || istext(right.kind))
        return failnode(failure::typemismatch, false);
    return make(kind, {std::move(left), std::move(right)});
}

node parser::expression() {
    depthguard guard(*this);
    node left = eqvexpr();
    while (acceptword(kw::imp))
        left = binary(op::opimp, std::move(left), eqvexpr());
    return left;
}

node parser::eqvexpr() {
    node left = xorexpr();
    while (acceptword(kw::eqv))
        left = binary(op::opeqv, std::move(left), xorexpr());
    return left;
}

node parser::xorexpr() {
    node left = orexpr();
    while (acceptword(kw::xor_))
        left = binary(op::opxor, std::move(left), orexpr());
    return left;
}

node parser::orexpr() {
    node left = andexpr();
    while (acceptword(kw::or_))
        left = binary(op::opor, std::move(left), andexpr());
    return left;
}

node parser::andexpr() {
    node left = notexpr();
    while (acceptword(kw::and_))
        left = binary(op::opand, std::move(left), notexpr());
    return left;
}

node parser::notexpr() {
    if (acceptword(kw::not_)) {
        depthguard guard(*this);
        return make(op::opnot, {numeric(notexpr())});
    }
    return comparison();
}

node parser::comparison() {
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

node parser::additive() {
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

node parser::modexpr() {
    node left = intdivexpr();
    while (acceptword(kw::mod))
        left = binary(op::mod, std::move(left), intdivexpr());
    return left;
}

node parser::intdivexpr() {
    node left = term();
    while (acceptsymbol('\\'))
        left = binary(op::idiv, std::move(left), term());
    return left;
}

node parser::term() {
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

node parser::unary() {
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

node parser::power() {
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

node parser::primary() {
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
        if (classic_ && t.word == kw::none && t.text == "SCREEN" &&
            tokens_[at_ + 1].type == token::tsymbol && tokens_[at_ + 1].symbol == '(') {
            // The function reads the text screen; the statement, which sets graphics modes, is
            // not built.
            take();
            return function(functioninfo{"SCREEN", op::fnscreen, "nn|n"});
        }
        if (classic_ && t.word == kw::play && tokens_[at_ + 1].type == token::tsymbol &&
            tokens_[at_ + 1].symbol == '(') {
            take();
            return function(functioninfo{"PLAY", op::fnplay, "n"});
        }
        if (t.word == kw::none)
            failload(failure::notbuilt, line_, t.text);
        break;
    default:
        break;
    }
    expected(textid::expectedexpression);
}

node parser::function(const functioninfo& info) {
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
    if ((info.kind == op::fnfre || info.kind == op::fnenviron) && args.size() == 1) {
        n.args = std::move(args);
        return n;
    }
    const size_t optional = signature.find('|');
    const std::string types = optional == std::string::npos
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

} // namespace zov::basic::reading
