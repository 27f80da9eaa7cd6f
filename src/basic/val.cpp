#include "basic/val.h"

#include "basic/floatcore.h"
#include "basic/textcase.h"

#include <cctype>

namespace zov::basic {

namespace {

using floatcore::wide;

bool isblank(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}
bool isseparator(char c) {
    return c == '\x1c' || c == '\x1d' || c == '\x1f';
}
// The integer of &H or &O digits (65535 at most), two's complement above 32767.
gwnumber fromradix(unsigned long value) {
    if (value > 0xFFFF)
        throw gwerror(gwerrornumber::overflow);
    return gwnumber::integer(static_cast<std::int16_t>(static_cast<std::uint16_t>(value)));
}

// &H digits (no blanks between them) or octal digits (blanks skipped) from `pos`, which is just
// past "&H", "&O" or "&". Returns the end.
std::size_t readradix(std::string_view text, std::size_t pos, bool hex, unsigned long& value) {
    value = 0;
    for (; pos < text.size(); ++pos) {
        const char c = asciiupper(text[pos]);
        int digit = -1;
        if (hex && std::isxdigit(static_cast<unsigned char>(c)))
            digit = c <= '9' ? c - '0' : c - 'A' + 10;
        else if (!hex && c >= '0' && c <= '7')
            digit = c - '0';
        else if (!hex && isblank(c))
            continue;
        if (digit < 0)
            break;
        value = value * (hex ? 16 : 8) + static_cast<unsigned long>(digit);
        if (value > 0xFFFFF)
            value = 0xFFFFF; // beyond 16 bits already: keep it there
    }
    return pos;
}

// A decimal number's parts, read as GW-BASIC reads them.
struct decimalparts {
    bool negative = false;
    wide mantissa = 0;
    int exp10 = 0;
    bool dbl = false;    // D exponent, # suffix, or more than 7 significant digits
    bool single = false; // ! suffix
    bool separator = false;
    bool leftover = false; // stopped at a character that is not part of a number
};

// Reads sign, digits, point, exponent and suffix, skipping blanks; stops at anything else.
decimalparts readdecimal(std::string_view text) {
    decimalparts p;
    bool signseen = false, point = false, exponentseen = false, exponentsignseen = false;
    bool exponentnegative = false;
    long exponent = 0;
    int digits = 0, trailingzeros = 0;
    for (const char raw : text) {
        const char c = asciiupper(raw);
        if (isblank(c))
            continue;
        if (isseparator(c)) {
            p.separator = true;
            return p;
        }
        if (!signseen) {
            signseen = true;
            if (c == '+' || c == '-') {
                p.negative = c == '-';
                continue;
            }
        }
        if (!exponentseen) {
            if (c >= '0' && c <= '9') {
                // Beyond what the mantissa can hold the digits no longer matter but their place.
                if (p.mantissa < wide(1) << 120) {
                    p.mantissa = p.mantissa * 10 + static_cast<unsigned>(c - '0');
                    if (point)
                        --p.exp10;
                } else if (!point) {
                    ++p.exp10;
                }
                if (p.mantissa != 0) {
                    ++digits;
                    trailingzeros = (point && c == '0') ? trailingzeros + 1 : 0;
                }
                continue;
            }
            if (c == '.') {
                point = true;
                continue;
            }
            if (c == 'E' || c == 'D') {
                exponentseen = true;
                p.dbl = c == 'D';
                continue;
            }
            if (c == '!')
                p.single = true;
            else if (c == '#')
                p.dbl = true;
            else
                p.leftover = true;
            break;
        }
        if (!exponentsignseen) {
            exponentsignseen = true;
            if (c == '+' || c == '-') {
                exponentnegative = c == '-';
                continue;
            }
        }
        if (c >= '0' && c <= '9') {
            if (exponent < 100000)
                exponent = exponent * 10 + (c - '0');
            continue;
        }
        p.leftover = true;
        break;
    }
    p.exp10 += static_cast<int>(exponentnegative ? -exponent : exponent);
    if (digits - trailingzeros > 7 && !p.single)
        p.dbl = true;
    return p;
}

// Digits only (blanks around them allowed), within the integer range: the number as an integer.
bool readsasinteger(std::string_view text, gwnumber& out) {
    std::size_t first = 0, last = text.size();
    while (first < last && isblank(text[first]))
        ++first;
    while (last > first && isblank(text[last - 1]))
        --last;
    if (first == last)
        return false;
    long value = 0;
    for (std::size_t i = first; i < last; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
        if (value > 32767)
            return false;
    }
    out = gwnumber::integer(value);
    return true;
}

gwnumber fromdecimaltext(std::string_view text, bool strict = false) {
    gwnumber whole;
    if (readsasinteger(text, whole))
        return whole;
    const decimalparts p = readdecimal(text);
    if (strict && p.leftover)
        throw gwerror(gwerrornumber::syntaxerror);
    if (p.separator)
        return gwnumber::single(0.0);
    int exp10 = p.exp10;
    if (exp10 > 2000)
        exp10 = 2000;
    if (exp10 < -2000)
        exp10 = -2000;
    return floatcore::fromdecimal(p.dbl ? numberkind::dbl : numberkind::single, p.mantissa,
                                  p.negative, exp10);
}

} // namespace

gwnumber readnumbertext(std::string_view text, bool strict) {
    std::size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\n'))
        ++start;
    text.remove_prefix(start);
    if (text.empty())
        return gwnumber::integer(0);
    if (text[0] == '&') {
        unsigned long value = 0;
        std::size_t end = 0;
        if (text.size() > 1 && asciiupper(text[1]) == 'H')
            end = readradix(text, 2, true, value);
        else
            end = readradix(text, text.size() > 1 && asciiupper(text[1]) == 'O' ? 2 : 1, false, value);
        while (strict && end < text.size() && isblank(text[end]))
            ++end;
        if (strict && end < text.size())
            throw gwerror(gwerrornumber::syntaxerror);
        return fromradix(value);
    }
    return fromdecimaltext(text, strict);
}

gwnumber val(std::string_view text) {
    return readnumbertext(text, false);
}

numberliteral readnumberliteral(std::string_view text, std::size_t pos) {
    numberliteral out;
    if (pos >= text.size())
        return out;
    if (text[pos] == '&') {
        const bool hex = pos + 1 < text.size() && asciiupper(text[pos + 1]) == 'H';
        std::size_t from = pos + 1;
        if (hex || (from < text.size() && asciiupper(text[from]) == 'O'))
            ++from;
        unsigned long value = 0;
        std::size_t end = readradix(text, from, hex, value);
        while (end > from && isblank(text[end - 1]))
            --end; // blanks after an octal literal are not part of it
        out.value = fromradix(value);
        out.length = end - pos;
        return out;
    }
    // The literal's extent: digits, blanks, one point, one exponent with its sign, a suffix.
    std::size_t i = pos, end = pos;
    bool point = false, exponent = false;
    bool percent = false;
    std::string word;
    while (i < text.size()) {
        const char c = asciiupper(text[i]);
        if (c == '.' && !point && !exponent) {
            point = true;
        } else if ((c == 'E' || c == 'D') && !exponent) {
            if (c == 'E' && i + 1 < text.size() &&
                (asciiupper(text[i + 1]) == 'L' || asciiupper(text[i + 1]) == 'Q'))
                break;
            exponent = true;
        } else if ((c == '+' || c == '-') && !word.empty() &&
                   (word.back() == 'E' || word.back() == 'D')) {
        } else if ((c >= '0' && c <= '9') || isblank(c) || isseparator(c)) {
        } else if ((c == '!' || c == '#') && !exponent) {
            word += c;
            end = ++i;
            break;
        } else if (c == '%') {
            percent = true;
            ++i;
            break;
        } else {
            break;
        }
        word += c;
        ++i;
        if (!isblank(c))
            end = i;
    }
    if (percent)
        end = i;
    // Blanks after the literal are not part of it.
    while (!word.empty() && isblank(word.back()))
        word.pop_back();
    out.length = end - pos;
    try {
        out.value = fromdecimaltext(word);
    } catch (const gwerror& e) {
        if (!e.soft())
            throw;
        out.value = e.result();
        out.overflowed = true;
    }
    return out;
}

} // namespace zov::basic
