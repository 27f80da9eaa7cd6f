// Run errors of the classic dialect: ON ERROR GOTO and its handler, RESUME, ERROR n, and the
// message a run error ends the run with. The numbers and texts are in errors.h.
#include "basic/machine.h"

namespace zov::basic::running {

template <bool classic> std::string machine<classic>::message(const runfailure& f, int line) const {
    if constexpr (classic) {
        // The direct line's errors name no line.
        const std::string where = line == directline ? "" : " in " + std::to_string(line);
        if (f.number > 0)
            return errormessage(f.number) + where;
        if (f.kind == failure::breakin)
            return "Break" + where;
    }
    // GW-BASIC's errors that the terminal's dialect has no text for (ERROR 2 for a line that
    // cannot be read) say GW-BASIC's message.
    if (f.kind == failure::classicerror)
        return failuremessage(f.kind, line, errormessage(f.number));
    return failuremessage(f.kind, line);
}

template <bool classic> bool machine<classic>::trap(const runfailure& f) {
    if (!classic || handler_ < 0 || inhandler_ || f.number == 0)
        return false;
    // Neither a RESUME without an error nor an error of the direct line is the program's
    // handler's to take.
    const statement& failing = (*statements_)[static_cast<size_t>(current_)];
    if (failing.kind == st::resume || failing.line == directline)
        return false;
    errornumber_ = f.number;
    errorstatement_ = current_;
    errorline_ = (*statements_)[static_cast<size_t>(current_)].line;
    inhandler_ = true;
    pc_ = handler_;
    return true;
}

template <bool classic> void machine<classic>::resume(const statement& s) {
    if (!inhandler_)
        raisenumber(20); // RESUME without error
    inhandler_ = false;
    errornumber_ = 0;
    if (s.slot == 0)
        pc_ = errorstatement_;
    else if (s.slot == 1)
        pc_ = errorstatement_ + 1;
    else
        jump(s.jumpto);
    jumpedinto_ = s.slot != 2;
}

template <bool classic> void machine<classic>::onerror(const statement& s) {
    if (s.targetline == 0) {
        handler_ = -1;
        // Switched off inside the handler, the error it handles stops the run.
        if (inhandler_) {
            inhandler_ = false;
            current_ = errorstatement_;
            raisenumber(errornumber_);
        }
        return;
    }
    if (s.jumpto < 0)
        raise(failure::undefinedline);
    handler_ = s.jumpto;
}

template <bool classic> void machine<classic>::errorstatement(const statement& s) {
    const long number = wholeof(this->number(s.exprs[0]));
    if (number < 1 || number > 255)
        raise(failure::illegalfunctioncall);
    raisenumber(static_cast<int>(number));
}

// The members of this file, made for both dialects.
#define ZOV_MEMBERS(classic)                                                                       \
    template std::string machine<classic>::message(const runfailure&, int) const;                  \
    template bool machine<classic>::trap(const runfailure&);                                       \
    template void machine<classic>::resume(const statement&);                                      \
    template void machine<classic>::onerror(const statement&);                                     \
    template void machine<classic>::errorstatement(const statement&);
ZOV_MEMBERS(true)
ZOV_MEMBERS(false)

} // namespace zov::basic::running
