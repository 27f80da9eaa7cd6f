// The built-in functions of both dialects: arithmetic (INT, SQR, RND ...), conversions (CINT,
// VAL, STR$, HEX$ ...), texts (LEFT$, MID$, INSTR, STRING$ ...), the screen (POS, CSRLIN), keys
// (INKEY$, INPUT$), files (EOF, LOF), errors (ERR, ERL), the clock and the memory image.
#include "basic/machine.h"
#include "basic/textcase.h"
#include "basic/val.h"
#include "runtime/host.h"
#include "runtime/memory.h"
#include "runtime/screen.h"
#include "runtime/services.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zov::basic::running {

template <bool classic>
typename machine<classic>::num machine<classic>::numericfunction(const node& n) {
    if constexpr (classic) {
        switch (n.kind) {
        case op::fnint:
            return floorwhole(number(n.args[0]));
        case op::fnfix:
            return truncatewhole(number(n.args[0]));
        case op::fnabs:
            return absolute(number(n.args[0]));
        case op::fnsgn:
            return sgn(number(n.args[0]));
        case op::fnsqr:
            return floatfunction(floatfunction::sqr, n);
        case op::fnsin:
            return floatfunction(floatfunction::sin, n);
        case op::fncos:
            return floatfunction(floatfunction::cos, n);
        case op::fntan:
            return floatfunction(floatfunction::tan, n);
        case op::fnatn:
            return floatfunction(floatfunction::atn, n);
        case op::fnexp:
            return floatfunction(floatfunction::exp, n);
        case op::fnlog:
            return floatfunction(floatfunction::log, n);
        case op::fnrnd:
            return n.args.empty() ? random_.rnd() : random_.rnd(number(n.args[0]));
        case op::fnval: {
            const ansistring value = text(n.args[0]);
            return soft([&] { return val(value); });
        }
        case op::fncint:
            return tointeger(number(n.args[0]));
        case op::fncsng: {
            const gwnumber value = number(n.args[0]);
            return soft([&] { return tosingle(value); });
        }
        case op::fncdbl:
            return todouble(number(n.args[0]));
        case op::fnerr:
            return gwnumber::integer(errornumber_);
        case op::fnerl:
            return gwnumber::fromwhole(numberkind::single, errorline_);
        default:
            return sharedfunction(n);
        }
    } else {
        switch (n.kind) {
        case op::fnint:
            return std::floor(doubleof(number(n.args[0])));
        case op::fnfix:
            return std::trunc(doubleof(number(n.args[0])));
        case op::fnabs:
            return std::fabs(doubleof(number(n.args[0])));
        case op::fnsgn: {
            const double value = doubleof(number(n.args[0]));
            return value > 0 ? 1 : value < 0 ? -1 : 0;
        }
        case op::fnsqr: {
            const double value = doubleof(number(n.args[0]));
            if (value < 0)
                raise(failure::illegalfunctioncall);
            return std::sqrt(value);
        }
        case op::fnsin:
            return std::sin(doubleof(number(n.args[0])));
        case op::fncos:
            return std::cos(doubleof(number(n.args[0])));
        case op::fntan:
            return finite(std::tan(doubleof(number(n.args[0]))));
        case op::fnatn:
            return std::atan(doubleof(number(n.args[0])));
        case op::fnexp:
            return finite(std::exp(doubleof(number(n.args[0]))));
        case op::fnlog: {
            const double value = doubleof(number(n.args[0]));
            if (value <= 0)
                raise(failure::illegalfunctioncall);
            return std::log(value);
        }
        case op::fnrnd:
            return rnd(n.args.empty() ? 1.0 : doubleof(number(n.args[0])));
        case op::fnval: {
            const ansistring value = text(n.args[0]);
            if (!value.empty() && value[0] == '%') {
                try {
                    return valstring(value);
                } catch (const zov::error&) {
                    raise(failure::illegalfunctioncall);
                }
            }
            return val(value).value();
        }
        default:
            return sharedfunction(n);
        }
    }
}

template <bool classic>
gwnumber machine<classic>::floatfunction(basic::floatfunction function, const node& n) {
    const gwnumber value = number(n.args[0]);
    return soft([&] { return applyfloatfunction(function, value); });
}

// The functions that read the same in both dialects.
template <bool classic>
typename machine<classic>::num machine<classic>::sharedfunction(const node& n) {
    switch (n.kind) {
    case op::fntimer: {
        const std::tm now = clock().localnow();
        return fromsingle(now.tm_hour * 3600.0 + now.tm_min * 60.0 + now.tm_sec);
    }
    case op::fnpeek:
        return fromwhole(peek(static_cast<double>(wholeof(number(n.args[0])))));
    case op::fnlen:
        return fromwhole(static_cast<long>(text(n.args[0]).size()));
    case op::fninstr: {
        size_t first = 0;
        size_t at = 0;
        if (n.args.size() == 3) {
            const long start = wholeof(number(n.args[0]));
            if (!(start >= 1 && start <= 255))
                raise(failure::illegalfunctioncall);
            first = static_cast<size_t>(start) - 1;
            at = 1;
        }
        const ansistring within = text(n.args[at]);
        const ansistring sought = text(n.args[at + 1]);
        if (first >= within.size())
            return fromwhole(0);
        if (sought.empty())
            return fromwhole(static_cast<long>(first + 1));
        const size_t found = within.find(sought, first);
        return fromwhole(found == ansistring::npos ? 0 : static_cast<long>(found + 1));
    }
    case op::fnasc: {
        const ansistring value = text(n.args[0]);
        if (value.empty())
            raise(failure::illegalfunctioncall);
        return fromwhole(static_cast<unsigned char>(value[0]));
    }
    case op::fnpos:
        return fromwhole(screencursor.column() >= screencolumns
                             ? 1
                             : static_cast<long>(screencursor.column()) + 1);
    case op::fncsrlin:
        return fromwhole(static_cast<long>(screencursor.row()) + 1);
    case op::fnfre:
        return fromwhole(static_cast<long>(std::min<size_t>(60000, maxtextbytes - textbytes_)));
    case op::fneof:
        return truthof(files_.endoffile(static_cast<int>(wholeof(number(n.args[0])))));
    case op::fnlof:
        return fromsingle(
            static_cast<double>(files_.length(static_cast<int>(wholeof(number(n.args[0]))))));
    default:
        raise(failure::typemismatch);
    }
}

template <bool classic> ansistring machine<classic>::textfunction(const node& n) {
    switch (n.kind) {
    case op::fnleft: {
        const ansistring value = text(n.args[0]);
        const size_t length = count(number(n.args[1]));
        return value.substr(0, length);
    }
    case op::fnright: {
        const ansistring value = text(n.args[0]);
        const size_t length = count(number(n.args[1]));
        return length >= value.size() ? value : value.substr(value.size() - length);
    }
    case op::fnmid: {
        const ansistring value = text(n.args[0]);
        const long start = wholeof(number(n.args[1]));
        if (!(start >= 1 && start <= (classic ? 255 : 2147483647L)))
            raise(failure::illegalfunctioncall);
        const size_t length = n.args.size() == 3 ? count(number(n.args[2])) : value.size();
        const size_t first = static_cast<size_t>(start) - 1;
        return first >= value.size() ? ansistring() : value.substr(first, length);
    }
    case op::fnstr:
        return numbertextof(number(n.args[0]));
    case op::fnchr: {
        const long code = wholeof(number(n.args[0]));
        if (!(code >= 0 && code < 256))
            raise(failure::illegalfunctioncall);
        return ansistring(1, static_cast<char>(code));
    }
    case op::fnucase: {
        ansistring value = text(n.args[0]);
        for (char& c : value)
            c = static_cast<char>(uppercase(static_cast<unsigned char>(c)));
        return value;
    }
    case op::fnlcase: {
        ansistring value = text(n.args[0]);
        for (char& c : value)
            c = static_cast<char>(lowercase(static_cast<unsigned char>(c)));
        return value;
    }
    case op::fninkey:
        return getkey();
    case op::fntime:
        if constexpr (classic) {
            const std::tm now = clock().localnow();
            char time[32];
            std::snprintf(time, sizeof time, "%02d:%02d:%02d", now.tm_hour % 100, now.tm_min % 100,
                          now.tm_sec % 100);
            return time;
        }
        return timestring();
    case op::fndate: {
        const std::tm now = clock().localnow();
        char date[32];
        std::snprintf(date, sizeof date, "%02d-%02d-%04d", (now.tm_mon + 1) % 100,
                      now.tm_mday % 100, (now.tm_year + 1900) % 10000);
        return date;
    }
    case op::fnhex:
        if constexpr (classic)
            return hextext(number(n.args[0]));
        break;
    case op::fnoct:
        if constexpr (classic)
            return octtext(number(n.args[0]));
        break;
    case op::fnspace:
        return ansistring(count(number(n.args[0])), ' ');
    case op::fnstring: {
        const size_t length = count(number(n.args[0]));
        char fill;
        if (istext(n.args[1].kind)) {
            const ansistring value = text(n.args[1]);
            if (value.empty())
                raise(failure::illegalfunctioncall);
            fill = value[0];
        } else {
            const long code = wholeof(number(n.args[1]));
            if (!(code >= 0 && code < 256))
                raise(failure::illegalfunctioncall);
            fill = static_cast<char>(code);
        }
        return ansistring(length, fill);
    }
    case op::fninputs: {
        const size_t length = count(number(n.args[0]));
        if (length == 0)
            raise(failure::illegalfunctioncall);
        if (n.args.size() == 2)
            return files_.inputchars(static_cast<int>(wholeof(number(n.args[1]))),
                                     static_cast<int>(length));
        return readkeys(length);
    }
    default:
        break;
    }
    sharedfunction(n); // a failure
    return {};
}

template <bool classic> ansistring machine<classic>::readkeys(size_t length) {
    ansistring keys;
    while (keys.size() < length) {
        if (breakrequested.load(std::memory_order_relaxed))
            raise(failure::breakin);
        const ansistring key = getkey();
        if (key.empty()) {
            if (options_->keysended && options_->keysended())
                raise(failure::inputpastend);
            continue;
        }
        keys += key;
    }
    return keys;
}

// The members of this file, made for both dialects.
#define ZOV_MEMBERS(classic)                                                                       \
    template machine<classic>::num machine<classic>::numericfunction(const node&);                 \
    template ansistring machine<classic>::textfunction(const node&);                               \
    template machine<classic>::num machine<classic>::sharedfunction(const node&);                  \
    template ansistring machine<classic>::readkeys(size_t);
ZOV_MEMBERS(true)
ZOV_MEMBERS(false)
// GW-BASIC's numbers alone.
template gwnumber machine<true>::floatfunction(basic::floatfunction, const node&);

} // namespace zov::basic::running
