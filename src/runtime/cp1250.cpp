#include "runtime/cp1250.h"

#include <algorithm>
#include <array>
#include <utility>

namespace zov {
namespace {

// Bytes 0x80 to 0xFF; below 0x80 the code page is ASCII.
constexpr std::array<char16_t, 128> uppertable = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179, // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, // 0x98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, // 0xA0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, // 0xA8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, // 0xB0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, // 0xB8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, // 0xC0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, // 0xC8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, // 0xD0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, // 0xD8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, // 0xE0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, // 0xE8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, // 0xF0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9, // 0xF8
};

struct reverseentry {
    char16_t codepoint;
    unsigned char byte;
};

// The upper half sorted by character, for a binary search.
constexpr std::array<reverseentry, 128> reversetable = [] {
    std::array<reverseentry, 128> entries{};
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i] = {uppertable[i], static_cast<unsigned char>(0x80 + i)};
    std::sort(entries.begin(), entries.end(), [](const reverseentry& a, const reverseentry& b) {
        return a.codepoint < b.codepoint;
    });
    return entries;
}();

void appendutf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // Every character of the table lies in the Basic Multilingual Plane.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool iscontinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Decodes the UTF-8 sequence at `at` and moves past it. A malformed sequence (bad lead byte,
// missing continuation, overlong form, surrogate, beyond U+10FFFF) gives -1 and is skipped as
// one unit, up to the first byte that cannot continue it.
long nextcodepoint(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at++]);
    if (lead < 0x80)
        return lead;
    int length;
    char32_t c;
    char32_t smallest;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 1, c = lead & 0x1F, smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 2, c = lead & 0x0F, smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 3, c = lead & 0x07, smallest = 0x10000;
    } else {
        return -1;
    }
    for (int i = 0; i < length; ++i) {
        if (at >= text.size() || !iscontinuation(static_cast<unsigned char>(text[at])))
            return -1;
        c = (c << 6) | (static_cast<unsigned char>(text[at++]) & 0x3F);
    }
    if (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return -1;
    return static_cast<long>(c);
}

} // namespace

char16_t unicodefromansi(unsigned char byte) {
    return byte < 0x80 ? char16_t{byte} : uppertable[byte - 0x80];
}

int ansifromunicode(char32_t codepoint) {
    if (codepoint < 0x80)
        return static_cast<int>(codepoint);
    const auto found =
        std::lower_bound(reversetable.begin(), reversetable.end(), codepoint,
                         [](const reverseentry& entry, char32_t c) { return entry.codepoint < c; });
    if (found == reversetable.end() || found->codepoint != codepoint)
        return -1;
    return found->byte;
}

std::string ansitoutf8(const ansistring& text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (const char byte : text)
        appendutf8(out, unicodefromansi(static_cast<unsigned char>(byte)));
    return out;
}

ansistring utf8toansi(std::string_view text) {
    ansistring out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const long c = nextcodepoint(text, at);
        const int byte = c < 0 ? -1 : ansifromunicode(static_cast<char32_t>(c));
        out += byte < 0 ? '?' : static_cast<char>(byte);
    }
    return out;
}

} // namespace zov
