// The flow of control: GOSUB and RETURN on the runtime's return-line stack, ON ... GOTO/GOSUB,
// FOR and NEXT. GOTO, IF, WHILE and WEND are jumps the loader resolved (runner.cpp).
#include "basic/machine.h"
#include "runtime/stack.h"

#include <algorithm>

namespace zov::basic::running {

template <bool classic> void machine<classic>::gosub(int to) {
    if (to < 0)
        raise(failure::undefinedline);
    if (gosubs_.size() >= static_cast<size_t>(maxgosubdepth))
        raise(failure::gosubtoodeep);
    // The return-line stack holds the line RETURN goes back to; the statement within it is
    // kept here beside it.
    const int returnline = pc_ < static_cast<int>(statements_->size())
                               ? (*statements_)[static_cast<size_t>(pc_)].line
                               : statements_->back().line;
    pushline(returnline);
    gosubs_.push_back({pc_, fors_.size()});
    pc_ = to;
}

template <bool classic>
bool machine<classic>::past(const num& value, const num& limit, const num& step) {
    if constexpr (classic) {
        return step.isnegative() ? compare(value, limit) < 0 : compare(value, limit) > 0;
    } else {
        return step >= 0 ? value > limit : value < limit;
    }
}

template <bool classic> void machine<classic>::forloop(const statement& s) {
    const numberkind kind = kindofvar(s.slot);
    const num first = stored(kind, number(s.exprs[0]));
    const num limit = stored(kind, number(s.exprs[1]));
    const num step = s.exprs.size() > 2 ? stored(kind, number(s.exprs[2])) : fromwhole(1);
    numvars_[static_cast<size_t>(s.slot)] = first;
    // A FOR of a variable whose loop is open starts that loop again, and closes those
    // inside it.
    for (size_t i = fors_.size(); i-- > 0;) {
        if (fors_[i].slot == s.slot) {
            fors_.resize(i);
            break;
        }
    }
    if (past(first, limit, step)) {
        if (s.jumpto < 0)
            raise(failure::forwithoutnext);
        pc_ = s.jumpto;
        return;
    }
    if (fors_.size() >= static_cast<size_t>(maxfordepth))
        raise(failure::fortoodeep);
    fors_.push_back({s.slot, limit, step, pc_});
}

template <bool classic> void machine<classic>::next(const statement& s) {
    size_t i = fors_.size();
    if (s.slot >= 0) {
        while (i > 0 && fors_[i - 1].slot != s.slot)
            --i;
    }
    if (i == 0)
        raise(failure::nextwithoutfor);
    fors_.resize(i);
    forframe& frame = fors_.back();
    num& variable = numvars_[static_cast<size_t>(frame.slot)];
    if constexpr (classic) {
        const gwnumber sum = soft([&] { return add(variable, frame.step); });
        variable = stored(kindofvar(frame.slot), sum);
    } else {
        variable = finite(variable + frame.step);
    }
    if (past(variable, frame.limit, frame.step)) {
        fors_.pop_back();
        return;
    }
    pc_ = frame.body;
}

template <bool classic> void machine<classic>::returnstatement() {
    if (gosubs_.empty() || stackempty())
        raise(failure::returnwithoutgosub);
    popline();
    const gosubframe frame = gosubs_.back();
    gosubs_.pop_back();
    fors_.resize(std::min(fors_.size(), frame.fordepth));
    pc_ = frame.returnto;
}

template <bool classic> void machine<classic>::ongo(const statement& s) {
    const long choice = wholeof(number(s.exprs[0]));
    if (!(choice >= 0 && choice <= 255))
        raise(failure::illegalfunctioncall);
    const size_t index = static_cast<size_t>(choice);
    if (index == 0 || index > s.targets.size())
        return;
    if (s.kind == st::ongoto)
        jump(s.targets[index - 1]);
    else
        gosub(s.targets[index - 1]);
}

// The members of this file, made for both dialects.
#define ZOV_MEMBERS(classic)                                                                       \
    template void machine<classic>::gosub(int);                                                    \
    template bool machine<classic>::past(const num&, const num&, const num&);                      \
    template void machine<classic>::forloop(const statement&);                                     \
    template void machine<classic>::next(const statement&);                                        \
    template void machine<classic>::returnstatement();                                             \
    template void machine<classic>::ongo(const statement&);
ZOV_MEMBERS(true)
ZOV_MEMBERS(false)

} // namespace zov::basic::running
