#pragma once
// The text of a number as GW-BASIC writes it.
//
// An integer in decimal; a single to 7 significant digits and a double to 16, trailing zeros
// dropped, no leading zero before the point (".5", "-.25"); a single beyond 7 digits of whole
// part or with more than 7 places after the point in E form ("1E+07", "1.234568E-08"), a double
// in D form ("1.234567890123457D+17").
#include "basic/numbers.h"

#include <string>

namespace zov::basic {

// The number alone: "-5", "5", ".5", "1E+07". With `typesign` (as a listing writes a literal): a
// whole single gets "!" ("1!"), a double in plain form gets "#" ("1#", "1.5#"); E and D forms and
// integers get none.
std::string numbertext(const gwnumber& x, bool typesign = false);
// STR$: a blank before a number that is not negative (" 5", "-5").
std::string strtext(const gwnumber& x);
// PRINT: STR$'s text followed by one blank (" 5 ", "-5 ").
std::string printtext(const gwnumber& x);
// HEX$ and OCT$: the number rounded as CINT, negative values as their 16-bit two's complement
// ("FFFF" for -1); gwerror 6 outside -32768..65535.
std::string hextext(const gwnumber& x);
std::string octtext(const gwnumber& x);

// The digits of a float in PRINT USING's fields, without sign or filler: fixed form with
// `decimals` places after the point ("3.14", ".50" or "0"-less ".5" as GW-BASIC writes them),
// or exponent form with `before` digits before the point and `decimals` after ("1.23E+05").
// `forcedot` writes the point even with no places after it; `groupdigits` puts a comma between
// groups of three digits before the point. An integer is taken as a single.
std::string fixedtext(const gwnumber& x, int decimals, bool forcedot, bool groupdigits);
std::string scientifictext(const gwnumber& x, int before, int decimals, bool forcedot,
                           bool groupdigits);

} // namespace zov::basic
