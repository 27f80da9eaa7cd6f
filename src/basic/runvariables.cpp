// The statements that make and change variables beyond assignment: DIM, ERASE, SWAP and the MID$
// statement. Assignment itself, arrays' elements and their limits are in machine.h.
#include "basic/machine.h"

#include <algorithm>

namespace zov::basic::running {

template <bool classic> void machine<classic>::dim(const statement& s) {
    for (const target& t : s.vars) {
        std::vector<int> bounds;
        for (const node& n : t.subscripts) {
            const long bound = wholeof(number(n));
            if (bound < 0)
                raise(failure::illegalfunctioncall);
            if (bound >= static_cast<long>(maxarrayelements))
                raise(failure::arraytoolarge);
            bounds.push_back(static_cast<int>(bound));
        }
        if (t.kind == op::numarray) {
            numarray& a = numarrays_[static_cast<size_t>(t.slot)];
            if (a.made)
                raise(failure::duplicatedefinition);
            makearray(a, std::move(bounds), initialof(t.slot, false));
        } else {
            textarray& a = textarrays_[static_cast<size_t>(t.slot)];
            if (a.made)
                raise(failure::duplicatedefinition);
            makearray(a, std::move(bounds), zero());
        }
    }
}

template <bool classic> void machine<classic>::erase(const statement& s) {
    for (const target& t : s.vars) {
        if (t.kind == op::numarray) {
            numarray& a = numarrays_[static_cast<size_t>(t.slot)];
            if (!a.made)
                raise(failure::illegalfunctioncall);
            totalelements_ -= a.values.size();
            a = numarray{};
        } else {
            textarray& a = textarrays_[static_cast<size_t>(t.slot)];
            if (!a.made)
                raise(failure::illegalfunctioncall);
            totalelements_ -= a.values.size();
            for (const ansistring& value : a.values)
                textbytes_ -= value.size();
            a = textarray{};
        }
    }
}

template <bool classic> void machine<classic>::midassign(const statement& s) {
    ansistring& variable = textat(s.vars[0]);
    const long start = wholeof(number(s.exprs[0]));
    if (start < 1 || start > 255)
        raise(failure::illegalfunctioncall);
    size_t length = ansistring::npos;
    if (s.exprs.size() == 3)
        length = count(number(s.exprs[1]));
    const ansistring value = text(s.exprs.back());
    const size_t first = static_cast<size_t>(start) - 1;
    if (first >= variable.size())
        raise(failure::illegalfunctioncall);
    const size_t replaced = std::min({length, value.size(), variable.size() - first});
    variable.replace(first, replaced, value.substr(0, replaced));
    if (!fields_.empty())
        fieldwriteback(s.vars[0]);
}

template <bool classic> void machine<classic>::swap(const statement& s) {
    if (istexttarget(s.vars[0])) {
        ansistring first = textat(s.vars[0]);
        ansistring second = textat(s.vars[1]);
        assign(s.vars[0], std::move(second));
        assign(s.vars[1], std::move(first));
    } else {
        const num first = numberat(s.vars[0]);
        const num second = numberat(s.vars[1]);
        assign(s.vars[0], second);
        assign(s.vars[1], first);
    }
}

// The members of this file, made for both dialects.
#define ZOV_MEMBERS(classic)                                                                       \
    template void machine<classic>::dim(const statement&);                                         \
    template void machine<classic>::erase(const statement&);                                       \
    template void machine<classic>::midassign(const statement&);                                   \
    template void machine<classic>::swap(const statement&);
ZOV_MEMBERS(true)
ZOV_MEMBERS(false)

} // namespace zov::basic::running
