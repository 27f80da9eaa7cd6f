// DEF FN: calls of the functions a program defines. The definitions are read by the loader
// (parseuserfunctions.cpp); a call gives the parameters the arguments for its time and their
// values back after.
#include "basic/machine.h"

namespace zov::basic::running {

template <bool classic>
template <typename result, typename evaluate>
result machine<classic>::call(const node& n, evaluate&& body) {
    const int defined = activefunctions_[static_cast<size_t>(n.slot)];
    if (defined < 0)
        raisenumber(18); // Undefined user function
    const userfunction& f = program_->functions[static_cast<size_t>(defined)];
    if (f.parameters.size() != n.args.size())
        raise(failure::typemismatch);
    if (functiondepth_ >= maxfunctiondepth)
        raise(failure::outofmemory);
    std::vector<num> numbers;
    std::vector<ansistring> texts;
    for (size_t i = 0; i < n.args.size(); ++i) {
        if (istexttarget(f.parameters[i]) != istext(n.args[i].kind))
            raise(failure::typemismatch);
        if (istexttarget(f.parameters[i]))
            texts.push_back(text(n.args[i]));
        else
            numbers.push_back(stored(kindofvar(f.parameters[i].slot), number(n.args[i])));
    }
    std::vector<num> savednumbers;
    std::vector<ansistring> savedtexts;
    size_t nextnumber = 0, nexttext = 0;
    for (const target& p : f.parameters) {
        if (istexttarget(p)) {
            savedtexts.push_back(textvars_[static_cast<size_t>(p.slot)]);
            textvars_[static_cast<size_t>(p.slot)] = texts[nexttext++];
        } else {
            savednumbers.push_back(numvars_[static_cast<size_t>(p.slot)]);
            numvars_[static_cast<size_t>(p.slot)] = numbers[nextnumber++];
        }
    }
    const auto restore = [&] {
        size_t n1 = 0, t1 = 0;
        for (const target& p : f.parameters) {
            if (istexttarget(p))
                textvars_[static_cast<size_t>(p.slot)] = std::move(savedtexts[t1++]);
            else
                numvars_[static_cast<size_t>(p.slot)] = savednumbers[n1++];
        }
        --functiondepth_;
    };
    ++functiondepth_;
    try {
        result value = body(f.body);
        restore();
        return value;
    } catch (...) {
        restore();
        throw;
    }
}

template <bool classic> typename machine<classic>::num machine<classic>::callnumber(const node& n) {
    const num value = call<num>(n, [this](const node& body) { return number(body); });
    return stored(n.nk, value);
}

template <bool classic> ansistring machine<classic>::calltext(const node& n) {
    return call<ansistring>(n, [this](const node& body) { return text(body); });
}

// The members of this file, made for both dialects.
#define ZOV_MEMBERS(classic)                                                                       \
    template machine<classic>::num machine<classic>::callnumber(const node&);                      \
    template ansistring machine<classic>::calltext(const node&);
ZOV_MEMBERS(true)
ZOV_MEMBERS(false)

} // namespace zov::basic::running
