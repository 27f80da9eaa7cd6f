#pragma once
// The braille table: which text each six-dot chord produces in plain writing and after each
// prefix sign. Read once at start-up from the current directory; the chord translation reads it.
//
// A chord is written as the digits of its dots in ascending order ("1" to "123456"); a table's
// `dots` text matches only when written the same way.
#include "runtime/ansi.h"

#include <array>
#include <cstdint>
#include <string>

namespace zov {

// A prefix sign: its name (beginning with "#"; "#cap" is the capital sign, which lasts for one
// character) and the chord that types it.
struct brlpreftype {
    ansistring name;
    ansistring dots;
};

// A character entry: the prefix after which it applies (empty for plain writing), the text the
// chord produces (usually one character) and the chord.
struct brlchartype {
    ansistring prefix;
    ansistring text;
    ansistring dots;
};

// The first `brlprefixcount` entries of brlprefixes and the first `brlcharcount` entries of
// brlchars are in use, in the order of the file. At most 10 prefixes and 254 characters are kept,
// so the 8-bit counts and any 8-bit search over them never wrap.
constexpr std::uint8_t maxbrlprefixes = 10;
constexpr std::uint8_t maxbrlchars = 254;
extern std::array<brlpreftype, 10> brlprefixes;
extern std::uint8_t brlprefixcount;
extern std::array<brlchartype, 256> brlchars;
extern std::uint8_t brlcharcount;

// The braille table file; "czech.ebt" in every interface language.
extern ansistring brailletablename;

// Set by loadbrailletable: empty when every line fitted, otherwise one UTF-8 sentence saying how
// many prefix and character lines were ignored, for the application to show once.
extern std::string brailletablewarning;

// Reads `brailletablename` (a path; the start-up puts it in the data folder). Lines before the
// first header ("[name]") are ignored. In section "prefixes" (which restarts the prefix count)
// every line beginning with
// "#" is a prefix "name=dots"; in section "characters" every non-empty line is a plain entry
// "text=dots"; in a section whose name begins with "#" every non-empty line is an entry for that
// prefix; other sections are skipped. A line is split at its first "="; a line without one is
// both text and dots. Lines that do not fit the tables are ignored (see brailletablewarning).
// brlcharcount is set to 0 first. Throws zov::error naming the file when it cannot be read.
void loadbrailletable();

} // namespace zov
