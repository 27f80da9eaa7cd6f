#include "basic/numberformat.h"

#include "basic/floatcore.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <tuple>

namespace zov::basic {

using floatcore::digitsof;
using floatcore::todecimal;

namespace {

char exponentletter(numberkind kind) {
    return kind == numberkind::dbl ? 'D' : 'E';
}

std::string digitsofmantissa(long long mantissa, int width, bool droptrailingzeros) {
    std::string digits = std::to_string(std::llabs(mantissa));
    if (static_cast<int>(digits.size()) < width)
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    if (droptrailingzeros) {
        const auto last = digits.find_last_not_of('0');
        digits.erase(last == std::string::npos ? 0 : last + 1);
    }
    return digits;
}

std::string grouped(const std::string& digits) {
    std::string out;
    const std::size_t first = digits.size() % 3;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i != 0 && (i >= first) && (i - first) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

void padright(std::string& s, int width, char fill) {
    if (static_cast<int>(s.size()) < width)
        s.append(static_cast<std::size_t>(width) - s.size(), fill);
}

// The E or D form: `beforepoint` digits, the point and the rest, and the exponent; `exp10` is
// the power of ten of the last digit of `digits` counted from the point's right.
std::string scientificlayout(numberkind kind, const std::string& digits, int exp10, int beforepoint,
                             bool forcedot, bool groupdigits) {
    std::string out = digits.substr(0, static_cast<std::size_t>(beforepoint));
    if (groupdigits)
        out = grouped(out);
    if (static_cast<int>(digits.size()) > beforepoint)
        out += '.' + digits.substr(static_cast<std::size_t>(beforepoint));
    else if (static_cast<int>(digits.size()) == beforepoint && forcedot)
        out += '.';
    const int exponent = exp10 - beforepoint + 1;
    out += exponentletter(kind);
    out += exponent < 0 ? '-' : '+';
    std::string e = std::to_string(std::abs(exponent));
    if (e.size() < 2)
        e.insert(0, 1, '0');
    return out + e;
}

// The digits with the point placed after digit number exp10 + 1 (counting from 1).
std::string decimallayout(const std::string& digits, int exp10, bool forcedot, bool groupdigits) {
    const int topoint = exp10 + 1;
    const int count = static_cast<int>(digits.size());
    std::string out;
    if (topoint >= count) {
        out = digits + std::string(static_cast<std::size_t>(topoint - count), '0');
        if (groupdigits)
            out = grouped(out);
        if (forcedot)
            out += '.';
    } else if (topoint > 0) {
        out = digits.substr(0, static_cast<std::size_t>(topoint));
        if (groupdigits)
            out = grouped(out);
        out += '.' + digits.substr(static_cast<std::size_t>(topoint));
    } else {
        out = '.' + std::string(static_cast<std::size_t>(-topoint), '0') + digits;
    }
    return out;
}

gwnumber asfloat(const gwnumber& x) {
    return x.isinteger() ? tosingle(x) : x;
}

} // namespace

std::string numbertext(const gwnumber& x, bool typesign) {
    if (x.isinteger())
        return std::to_string(x.intvalue());
    const char suffix = x.kind() == numberkind::dbl ? '#' : '!';
    if (x.iszero())
        return typesign ? std::string("0") + suffix : std::string("0");
    const int digits = digitsof(x.kind());
    auto [mantissa, exp10] = todecimal(x, digits);
    const std::string digitstext = digitsofmantissa(mantissa, digits, true);
    exp10 += digits - 1;
    std::string out = x.isnegative() ? "-" : "";
    if (exp10 > digits - 1 || static_cast<int>(digitstext.size()) - exp10 > digits + 1) {
        out += scientificlayout(x.kind(), digitstext, exp10, 1, false, false);
    } else {
        std::string plain = decimallayout(digitstext, exp10, false, false);
        if (typesign && (plain.find('.') == std::string::npos || suffix == '#'))
            plain += suffix;
        out += plain;
    }
    return out;
}

std::string strtext(const gwnumber& x) {
    std::string text = numbertext(x);
    if (!x.isnegative() || x.iszero())
        text.insert(0, 1, ' ');
    return text;
}

std::string printtext(const gwnumber& x) {
    return strtext(x) + ' ';
}

std::string hextext(const gwnumber& x) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%X", static_cast<unsigned>(cintunsigned(x)));
    return buffer;
}

std::string octtext(const gwnumber& x) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%o", static_cast<unsigned>(cintunsigned(x)));
    return buffer;
}

std::string fixedtext(const gwnumber& number, int decimals, bool forcedot, bool groupdigits) {
    const gwnumber x = asfloat(number);
    if (x.iszero()) {
        if (forcedot)
            return '.' + std::string(static_cast<std::size_t>(decimals), '0');
        return decimals > 0 ? std::string(static_cast<std::size_t>(decimals), '0') : "0";
    }
    const int digits = digitsof(x.kind());
    auto [mantissa, exp10] = todecimal(x, digits);
    int after = -exp10;
    if (after > decimals) {
        const int work = digits - (after - decimals);
        std::tie(mantissa, exp10) = todecimal(x, work);
        after = -exp10;
    }
    std::string digitstext = std::to_string(std::llabs(mantissa));
    const int before = static_cast<int>(digitstext.size()) - after;
    padright(digitstext, decimals + before, '0');
    return decimallayout(digitstext, before - 1, forcedot, groupdigits);
}

std::string scientifictext(const gwnumber& number, int before, int decimals, bool forcedot,
                           bool groupdigits) {
    const gwnumber x = asfloat(number);
    if (x.iszero()) {
        if (forcedot)
            return '.' + std::string(static_cast<std::size_t>(decimals), '0') +
                   exponentletter(x.kind()) + "+00";
        return x.kind() == numberkind::single ? "E+00" : "0D+00";
    }
    const int work = std::min(digitsof(x.kind()), before + decimals);
    auto [mantissa, exp10] = todecimal(x, work == 0 ? 1 : work);
    std::string digitstext = digitsofmantissa(mantissa, work, true);
    padright(digitstext, decimals + before, '0');
    if (work == 0)
        exp10 += 1;
    exp10 += before + decimals - 1;
    return scientificlayout(x.kind(), digitstext, exp10, before, forcedot, groupdigits);
}

} // namespace zov::basic
