// The value of an expression: literals, variables, array elements, the operators of both dialects
// and the comparisons of texts. Functions are in runfunctions.cpp, DEF FN in runuserfunctions.cpp.
#include "basic/machine.h"

#include <algorithm>
#include <cstring>

namespace zov::basic::running {

template <bool classic> double machine<classic>::terminalnumber(const node& n) {
    switch (n.kind) {
    case op::number:
        return n.number;
    case op::numvar:
        return numvars_[static_cast<size_t>(n.slot)];
    case op::numarray: {
        numarray& a = numarrays_[static_cast<size_t>(n.slot)];
        return a.values[element(a, n.slot, n.args)];
    }
    case op::neg:
        return -doubleof(number(n.args[0]));
    case op::add:
        return finite(doubleof(number(n.args[0])) + doubleof(number(n.args[1])));
    case op::sub:
        return finite(doubleof(number(n.args[0])) - doubleof(number(n.args[1])));
    case op::mul:
        return finite(doubleof(number(n.args[0])) * doubleof(number(n.args[1])));
    case op::div: {
        const double left = doubleof(number(n.args[0]));
        const double right = doubleof(number(n.args[1]));
        if (right == 0)
            raise(failure::divisionbyzero);
        return finite(left / right);
    }
    case op::idiv: {
        const std::int32_t left = whole(doubleof(number(n.args[0])));
        const std::int32_t right = whole(doubleof(number(n.args[1])));
        if (right == 0)
            raise(failure::divisionbyzero);
        return static_cast<double>(static_cast<std::int64_t>(left) / right);
    }
    case op::mod: {
        const std::int32_t left = whole(doubleof(number(n.args[0])));
        const std::int32_t right = whole(doubleof(number(n.args[1])));
        if (right == 0)
            raise(failure::divisionbyzero);
        return static_cast<double>(static_cast<std::int64_t>(left) % right);
    }
    case op::power: {
        const double base = doubleof(number(n.args[0]));
        const double exponent = doubleof(number(n.args[1]));
        if (base == 0 && exponent < 0)
            raise(failure::divisionbyzero);
        return finite(std::pow(base, exponent));
    }
    case op::eq:
        return truth(doubleof(number(n.args[0])) == doubleof(number(n.args[1])));
    case op::ne:
        return truth(doubleof(number(n.args[0])) != doubleof(number(n.args[1])));
    case op::lt:
        return truth(doubleof(number(n.args[0])) < doubleof(number(n.args[1])));
    case op::gt:
        return truth(doubleof(number(n.args[0])) > doubleof(number(n.args[1])));
    case op::le:
        return truth(doubleof(number(n.args[0])) <= doubleof(number(n.args[1])));
    case op::ge:
        return truth(doubleof(number(n.args[0])) >= doubleof(number(n.args[1])));
    case op::opnot:
        return static_cast<double>(~whole(doubleof(number(n.args[0]))));
    case op::opand:
        return static_cast<double>(whole(doubleof(number(n.args[0]))) &
                                   whole(doubleof(number(n.args[1]))));
    case op::opor:
        return static_cast<double>(whole(doubleof(number(n.args[0]))) |
                                   whole(doubleof(number(n.args[1]))));
    case op::opxor:
        return static_cast<double>(whole(doubleof(number(n.args[0]))) ^
                                   whole(doubleof(number(n.args[1]))));
    case op::opeqv:
        return static_cast<double>(
            ~(whole(doubleof(number(n.args[0]))) ^ whole(doubleof(number(n.args[1])))));
    case op::opimp:
        return static_cast<double>(~whole(doubleof(number(n.args[0]))) |
                                   whole(doubleof(number(n.args[1]))));
    case op::streq:
    case op::strne:
    case op::strlt:
    case op::strgt:
    case op::strle:
    case op::strge:
        return comparetexts(n);
    case op::fnuser:
        return callnumber(n);
    case op::fail:
    case op::strfail:
        raise(static_cast<failure>(n.slot));
    default:
        return numericfunction(n);
    }
}

template <bool classic> gwnumber machine<classic>::classicnumber(const node& n) {
    if constexpr (classic) {
        switch (n.kind) {
        case op::number:
            return n.constant;
        case op::numvar:
            return numvars_[static_cast<size_t>(n.slot)];
        case op::numarray: {
            numarray& a = numarrays_[static_cast<size_t>(n.slot)];
            return a.values[element(a, n.slot, n.args)];
        }
        case op::neg:
            return negate(number(n.args[0]));
        case op::add: {
            const gwnumber left = number(n.args[0]);
            const gwnumber right = number(n.args[1]);
            return soft([&] { return add(left, right); });
        }
        case op::sub: {
            const gwnumber left = number(n.args[0]);
            const gwnumber right = number(n.args[1]);
            return soft([&] { return subtract(left, right); });
        }
        case op::mul: {
            const gwnumber left = number(n.args[0]);
            const gwnumber right = number(n.args[1]);
            return soft([&] { return multiply(left, right); });
        }
        case op::div: {
            const gwnumber left = number(n.args[0]);
            const gwnumber right = number(n.args[1]);
            return soft([&] { return divide(left, right); });
        }
        case op::idiv: {
            const gwnumber left = number(n.args[0]);
            const gwnumber right = number(n.args[1]);
            return soft([&] { return intdivide(left, right); });
        }
        case op::mod: {
            const gwnumber left = number(n.args[0]);
            const gwnumber right = number(n.args[1]);
            return soft([&] { return modulo(left, right); });
        }
        case op::power: {
            const gwnumber left = number(n.args[0]);
            const gwnumber right = number(n.args[1]);
            return soft([&] { return power(left, right); });
        }
        case op::eq:
            return gwnumber::truth(compare(number(n.args[0]), number(n.args[1])) == 0);
        case op::ne:
            return gwnumber::truth(compare(number(n.args[0]), number(n.args[1])) != 0);
        case op::lt:
            return gwnumber::truth(compare(number(n.args[0]), number(n.args[1])) < 0);
        case op::gt:
            return gwnumber::truth(compare(number(n.args[0]), number(n.args[1])) > 0);
        case op::le:
            return gwnumber::truth(compare(number(n.args[0]), number(n.args[1])) <= 0);
        case op::ge:
            return gwnumber::truth(compare(number(n.args[0]), number(n.args[1])) >= 0);
        case op::opnot:
            return logicalnot(number(n.args[0]));
        case op::opand: {
            const gwnumber left = number(n.args[0]);
            return logicaland(left, number(n.args[1]));
        }
        case op::opor: {
            const gwnumber left = number(n.args[0]);
            return logicalor(left, number(n.args[1]));
        }
        case op::opxor: {
            const gwnumber left = number(n.args[0]);
            return logicalxor(left, number(n.args[1]));
        }
        case op::opeqv: {
            const gwnumber left = number(n.args[0]);
            return logicaleqv(left, number(n.args[1]));
        }
        case op::opimp: {
            const gwnumber left = number(n.args[0]);
            return logicalimp(left, number(n.args[1]));
        }
        case op::streq:
        case op::strne:
        case op::strlt:
        case op::strgt:
        case op::strle:
        case op::strge:
            return comparetexts(n);
        case op::fnuser:
            return callnumber(n);
        case op::fail:
        case op::strfail:
            raise(static_cast<failure>(n.slot));
        default:
            return numericfunction(n);
        }
    } else {
        (void)n;
        return {};
    }
}

template <bool classic>
typename machine<classic>::num machine<classic>::comparetexts(const node& n) {
    const ansistring left = text(n.args[0]);
    const ansistring right = text(n.args[1]);
    // Bytes compare as unsigned: letters of the code page sort after ASCII.
    const int order = std::memcmp(left.data(), right.data(), std::min(left.size(), right.size()));
    const int sign = order != 0 ? order
                                : (left.size() < right.size()   ? -1
                                   : left.size() > right.size() ? 1
                                                                : 0);
    switch (n.kind) {
    case op::streq:
        return truthof(sign == 0);
    case op::strne:
        return truthof(sign != 0);
    case op::strlt:
        return truthof(sign < 0);
    case op::strgt:
        return truthof(sign > 0);
    case op::strle:
        return truthof(sign <= 0);
    default:
        return truthof(sign >= 0);
    }
}

template <bool classic> ansistring machine<classic>::text(const node& n) {
    switch (n.kind) {
    case op::text:
        return n.text;
    case op::strvar:
        return textvars_[static_cast<size_t>(n.slot)];
    case op::strarray: {
        textarray& a = textarrays_[static_cast<size_t>(n.slot)];
        return a.values[element(a, n.slot, n.args)];
    }
    case op::concat: {
        ansistring joined = text(n.args[0]);
        const ansistring right = text(n.args[1]);
        if (joined.size() + right.size() > maxtextlength)
            raise(failure::texttoolong);
        joined += right;
        return joined;
    }
    case op::fnuserstr:
        return calltext(n);
    case op::fail:
    case op::strfail:
        raise(static_cast<failure>(n.slot));
    default:
        return textfunction(n);
    }
}
// The members of this file, made for both dialects.
#define ZOV_MEMBERS(classic)                                                                       \
    template gwnumber machine<classic>::classicnumber(const node&);                                \
    template machine<classic>::num machine<classic>::comparetexts(const node&);                    \
    template ansistring machine<classic>::text(const node&);
ZOV_MEMBERS(true)
ZOV_MEMBERS(false)
// Each dialect's numbers alone.
template double machine<false>::terminalnumber(const node&);

} // namespace zov::basic::running
