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
        case op::fncvi:
        case op::fncvs:
        case op::fncvd: {
            // The number whose memory bytes the text starts with.
            const numberkind kind = n.kind == op::fncvi   ? numberkind::integer
                                    : n.kind == op::fncvs ? numberkind::single
                                                          : numberkind::dbl;
            const size_t size = kind == numberkind::integer  ? 2
                                : kind == numberkind::single ? 4
                                                             : 8;
            const ansistring bytes = text(n.args[0]);
            if (bytes.size() < size)
                raise(failure::illegalfunctioncall);
            return gwnumber::frombytes(kind, bytes.substr(0, size));
        }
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
        const std::tm now = this->now();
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
    case op::fnloc:
        return fromsingle(
            static_cast<double>(files_.location(static_cast<int>(wholeof(number(n.args[0]))))));
    case op::fnerdev:
        return fromwhole(0); // no device reports errors here
    case op::fnexterr: {
        // DOS's extended error of the last failure: the file table gives GW-BASIC's own.
        const long which = wholeof(number(n.args[0]));
        if (which < 0 || which > 3)
            raise(failure::illegalfunctioncall);
        return fromwhole(0);
    }
    case op::fnplay: {
        // Music is played before the program goes on: nothing waits in the background.
        const long voice = wholeof(number(n.args[0]));
        if (voice < 0 || voice > 255)
            raise(failure::illegalfunctioncall);
        return fromwhole(0);
    }
    case op::fnscreen: {
        // Row 25 is GW-BASIC's line of the function keys, blank here; a row or a column of 0
        // is the first, but not both.
        long row = wholeof(number(n.args[0]));
        long column = wholeof(number(n.args[1]));
        bool colour = false;
        if (n.args.size() > 2) {
            const long z = wholeof(number(n.args[2]));
            if (z < 0 || z > 255)
                raise(failure::illegalfunctioncall);
            colour = z != 0;
        }
        if (row < 0 || row > screenrows + 1 || column < 0 || column > screencolumns ||
            (row == 0 && column == 0))
            raise(failure::illegalfunctioncall);
        row = std::max(row, 1L);
        column = std::max(column, 1L);
        if (colour)
            return fromwhole(7); // white on black, the only colours here
        if (row > screenrows)
            return fromwhole(' ');
        const ansistring& line = screenlines()[static_cast<size_t>(row - 1)];
        const size_t at = static_cast<size_t>(column - 1);
        return fromwhole(at < line.size() ? static_cast<unsigned char>(line[at]) : ' ');
    }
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
            const std::tm now = this->now();
            char time[32];
            std::snprintf(time, sizeof time, "%02d:%02d:%02d", now.tm_hour % 100, now.tm_min % 100,
                          now.tm_sec % 100);
            return time;
        }
        return timestring();
    case op::fndate: {
        const std::tm now = this->now();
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
    case op::fnmki:
        if constexpr (classic)
            return tointeger(number(n.args[0])).bytes();
        break;
    case op::fnmks:
        if constexpr (classic) {
            const gwnumber value = number(n.args[0]);
            return soft([&] { return tosingle(value); }).bytes();
        }
        break;
    case op::fnmkd:
        if constexpr (classic)
            return todouble(number(n.args[0])).bytes();
        break;
    case op::fnenviron:
        if (istext(n.args[0].kind))
            return environment().value(text(n.args[0]));
        return environment().entry(wholeof(number(n.args[0])));
    case op::fnerdevs:
        return {};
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

template <bool classic> std::tm machine<classic>::now() {
    std::tm local = clock().localnow();
    if (clockoffset_ == 0)
        return local;
    std::time_t moved = std::mktime(&local) + static_cast<std::time_t>(clockoffset_);
    std::tm result{};
    localtime_r(&moved, &result);
    return result;
}

namespace {

// The whole numbers of `text` between `separators`, each digits alone with blanks around; empty
// for anything else.
std::vector<long> clockparts(const ansistring& text, const char* separators) {
    std::vector<long> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find_first_of(separators, start);
        ansistring part =
            text.substr(start, end == ansistring::npos ? ansistring::npos : end - start);
        const size_t first = part.find_first_not_of(' ');
        const size_t last = part.find_last_not_of(' ');
        if (first == ansistring::npos)
            return {};
        part = part.substr(first, last - first + 1);
        if (part.size() > 4 || part.find_first_not_of("0123456789") != ansistring::npos)
            return {};
        parts.push_back(std::stol(part));
        if (end == ansistring::npos)
            return parts;
        start = end + 1;
    }
}

} // namespace

template <bool classic> void machine<classic>::setclock(const statement& s) {
    const ansistring value = text(s.exprs[0]);
    std::tm moved = now();
    const std::time_t before = std::mktime(&moved);
    if (s.slot == 0) {
        std::vector<long> parts = clockparts(value, ":.");
        if (parts.empty() || parts.size() > 3)
            raise(failure::illegalfunctioncall);
        parts.resize(3, 0);
        if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59)
            raise(failure::illegalfunctioncall);
        moved.tm_hour = static_cast<int>(parts[0]);
        moved.tm_min = static_cast<int>(parts[1]);
        moved.tm_sec = static_cast<int>(parts[2]);
    } else {
        const std::vector<long> parts = clockparts(value, "-/");
        if (parts.size() != 3)
            raise(failure::illegalfunctioncall);
        long year = parts[2];
        // Two digits are 1980 to 2077; four, 1980 to 2099.
        if (year <= 77)
            year += 2000;
        else if (year >= 80 && year <= 99)
            year += 1900;
        else if (year < 1980 || year > 2099)
            raise(failure::illegalfunctioncall);
        const long month = parts[0], day = parts[1];
        static const int lengths[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        if (month < 1 || month > 12 || day < 1 || day > lengths[month - 1] ||
            (month == 2 && day == 29 && !leap))
            raise(failure::illegalfunctioncall);
        moved.tm_year = static_cast<int>(year - 1900);
        moved.tm_mon = static_cast<int>(month - 1);
        moved.tm_mday = static_cast<int>(day);
    }
    moved.tm_isdst = -1;
    clockoffset_ += static_cast<long long>(std::mktime(&moved) - before);
}

// The members of this file, made for both dialects.
#define ZOV_MEMBERS(classic)                                                                       \
    template machine<classic>::num machine<classic>::numericfunction(const node&);                 \
    template ansistring machine<classic>::textfunction(const node&);                               \
    template machine<classic>::num machine<classic>::sharedfunction(const node&);                  \
    template ansistring machine<classic>::readkeys(size_t);                                        \
    template std::tm machine<classic>::now();                                                      \
    template void machine<classic>::setclock(const statement&);
ZOV_MEMBERS(true)
ZOV_MEMBERS(false)
// GW-BASIC's numbers alone.
template gwnumber machine<true>::floatfunction(basic::floatfunction, const node&);

} // namespace zov::basic::running
