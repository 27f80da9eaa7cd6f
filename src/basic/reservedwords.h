#pragma once
// GW-BASIC's reserved words. In the classic dialect every one of them is a keyword wherever a
// word starts, never part of a name: "FORI=1TO9" reads FOR I = 1 TO 9, "TOTAL" reads TO TAL.
#include <string_view>

namespace zov::basic {

// The longest reserved word that `text` starts with (letters compared in any case), or an empty
// view. Words that end in "$" include it ("MID$", "INPUT$"); "TAB" and "SPC" are found without
// their "(".
std::string_view reservedwordat(std::string_view text);

} // namespace zov::basic
