#include "basic/sourcelines.h"

#include "basic/basictexts.h"
#include "runtime/cp1250.h"

#include <algorithm>

namespace zov::basic {
namespace {

// The program line number a file line starts with, or -1.
int leadingnumber(std::string_view text) {
    size_t p = 0;
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t'))
        ++p;
    // Every digit counts, leading zeros too; a number past 2^30 stays there (too large either way).
    constexpr long long cap = 1LL << 30;
    long long number = 0;
    size_t digits = 0;
    for (; p < text.size() && text[p] >= '0' && text[p] <= '9'; ++p, ++digits)
        number = std::min(number * 10 + (text[p] - '0'), cap);
    return digits == 0 ? -1 : static_cast<int>(number);
}

// The length of the UTF-8 sequence at `p` and its code point, or 0 when it is malformed.
size_t utf8sequence(std::string_view text, size_t p, char32_t& codepoint) {
    const auto lead = static_cast<unsigned char>(text[p]);
    size_t length;
    char32_t minimum;
    if (lead < 0x80) {
        codepoint = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, codepoint = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, codepoint = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, codepoint = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    if (p + length > text.size())
        return 0;
    for (size_t i = 1; i < length; ++i) {
        const auto trail = static_cast<unsigned char>(text[p + i]);
        if ((trail & 0xC0) != 0x80)
            return 0;
        codepoint = (codepoint << 6) | (trail & 0x3F);
    }
    if (codepoint < minimum || codepoint > 0x10FFFF || (codepoint >= 0xD800 && codepoint <= 0xDFFF))
        return 0;
    return length;
}

bool isutf8(std::string_view text) {
    char32_t codepoint;
    for (size_t p = 0; p < text.size();) {
        const size_t length = utf8sequence(text, p, codepoint);
        if (length == 0)
            return false;
        p += length;
    }
    return true;
}

std::vector<std::string_view> splitlines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t p = 0; p < text.size(); ++p) {
        if (text[p] == '\n' || text[p] == '\r') {
            lines.push_back(text.substr(start, p - start));
            if (text[p] == '\r' && p + 1 < text.size() && text[p + 1] == '\n')
                ++p;
            start = p + 1;
        }
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

} // namespace

[[noreturn]] void failload(failure kind, int line, const std::string& detail) {
    throw basicerror(kind, line, failuremessage(kind, line, detail));
}

// The numbered lines of the source in its order.
std::vector<sourceline> readunsortedlines(std::string_view source) {
    if (source.size() > maxsourcebytes)
        failload(failure::toolong, 0);
    if (source.substr(0, 3) == "\xEF\xBB\xBF")
        source.remove_prefix(3);
    const bool utf8 = isutf8(source);
    std::vector<sourceline> lines;
    int fileline = 0;
    for (const std::string_view raw : splitlines(source)) {
        ++fileline;
        const int number = leadingnumber(raw);
        ansistring text;
        if (utf8) {
            char32_t codepoint;
            for (size_t p = 0; p < raw.size();) {
                const size_t length = utf8sequence(raw, p, codepoint);
                const int byte = ansifromunicode(codepoint);
                if (byte < 0)
                    failload(failure::encoding, number >= 0 ? number : fileline);
                text += static_cast<char>(byte);
                p += length;
            }
        } else {
            text = raw;
        }
        if (text.find_first_not_of(" \t") == ansistring::npos)
            continue;
        // Expressions nest by their operators too, and the runner evaluates them recursively.
        if (text.size() > maxlinelength)
            failload(failure::linetoolong, number >= 0 ? number : fileline);
        if (number < 0)
            failload(failure::nolinenumber, fileline);
        if (number > maxlinenumber)
            failload(failure::syntax, fileline, expectedphrase(textid::expectedlinenumber));
        size_t p = text.find_first_not_of(" \t");
        while (p < text.size() && text[p] >= '0' && text[p] <= '9')
            ++p;
        lines.push_back({fileline, number, text.substr(p)});
    }
    return lines;
}

std::vector<sourceline> readlines(std::string_view source) {
    std::vector<sourceline> lines = readunsortedlines(source);
    std::stable_sort(lines.begin(), lines.end(),
                     [](const sourceline& a, const sourceline& b) { return a.number < b.number; });
    for (size_t i = 1; i < lines.size(); ++i)
        if (lines[i].number == lines[i - 1].number)
            failload(failure::duplicateline, lines[i].number);
    return lines;
}

} // namespace zov::basic
