#include "input/keyfile.h"

#include "input/textfile.h"

#include <cstdint>
#include <limits>

namespace zov {

ansistring keyfilename;

namespace {

bool isblank(char c) {
    return c == ' ' || c == '\t';
}

// A decimal integer of 32 bits: leading blanks, an optional sign, at least one digit and nothing
// after the digits. A number too big for it is as bad as one with letters in it, since nobody
// writes a character code that way on purpose.
bool parseinteger(const ansistring& text, std::int32_t& value) {
    std::size_t pos = 0;
    while (pos < text.size() && isblank(text[pos]))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    if (pos == text.size())
        return false;
    std::int64_t magnitude = 0;
    const std::int64_t limit = negative ? -std::int64_t{std::numeric_limits<std::int32_t>::min()}
                                        : std::int64_t{std::numeric_limits<std::int32_t>::max()};
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c < '0' || c > '9')
            return false;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > limit)
            return false;
    }
    value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    return true;
}

} // namespace

void loadkeyfile() {
    const auto lines = readtextlines(keyfilename);
    std::size_t entry = 0;
    std::size_t linenumber = 0;
    for (const auto& line : lines) {
        ++linenumber;
        if (line.empty())
            continue;
        const auto separator = line.find('=');
        // A line without "=" fails like a bad number, even when it is a valid number: it has no
        // echo to store.
        const ansistring number = line.substr(0, separator);
        std::int32_t value = 0;
        if (separator == ansistring::npos || !parseinteger(number, value))
            throw error(keyfilename + ", line " + std::to_string(linenumber) + ": \"" +
                        printable(number) + "\" is not a valid integer value");
        echokeytype& slot = echotable[entry];
        slot.key = static_cast<unsigned char>(static_cast<std::uint32_t>(value) & 0xFFu);
        slot.echo = line.substr(separator + 1);
        entry = (entry + 1) % echotable.size();
    }
}

} // namespace zov
