#pragma once
// Reading the items of an INPUT answer, an INPUT # line and DATA, as GW-BASIC does.
#include "basic/numbers.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zov::basic {

// What a variable of the INPUT list wants.
enum class fieldwant : std::uint8_t { number, text };

using fieldvalue = std::variant<gwnumber, std::string>;

// An INPUT answer split over the variables. Items are separated by commas; blanks around an item
// are dropped; a text item may be in quotes (then it may hold commas and keeps its blanks, and
// only blanks may follow the closing quote); blanks inside a number are skipped ("1 2" is 12); an
// empty item is 0 or "". Returns nothing ("?Redo from start") when the answer has fewer or more
// items than `wants`, or a number item does not read as a whole number text (VAL's syntax with
// nothing left over). A number beyond the float range reads as the largest float (GW-BASIC
// writes "Overflow" first: `overflowed` says so).
struct inputanswer {
    std::vector<fieldvalue> values;
    bool overflowed = false;
};
std::optional<inputanswer> readinputanswer(std::string_view answer,
                                           const std::vector<fieldwant>& wants);

// One item of an INPUT # stream or of a DATA statement, read from `text` at `pos`.
struct dataitem {
    std::string text;     // the item without its quotes and surrounding blanks
    bool quoted = false;  // it was written in quotes
    std::size_t next = 0; // where the next item starts (past the comma), or text.size()
    bool last = false;    // no comma followed: this was the last item of the text
};
// Items end at a comma (outside quotes) or the end of the text; for a number also at a blank
// when `blankends` (INPUT # of a number: "1 2" is two items) and blanks are otherwise skipped.
dataitem readdataitem(std::string_view text, std::size_t pos, fieldwant want,
                      bool blankends = false);

// A DATA or INPUT # item as a number: VAL's reading of the whole item (leading and trailing
// blanks allowed, &H and &O included). For DATA, text that does not read wholly is gwerror 2
// (Syntax error); INPUT # reads what it can (as VAL). `whole` chooses between the two.
gwnumber dataitemnumber(std::string_view item, bool whole);

} // namespace zov::basic
