#pragma once
// Reading numbers from text: VAL, and the numeric literals of program text.
#include "basic/numbers.h"

#include <cstddef>
#include <string_view>

namespace zov::basic {

// VAL: the number at the start of `text`. Leading blanks, tabs and line feeds are skipped, and so
// are blanks anywhere inside the number (" - 1 2" is -12); reading stops at the first character
// that cannot continue it ("12ABC" is 12); nothing readable is 0. Accepts a sign, digits, one
// point, an exponent with E (single) or D (double), &H hex and &O or & octal (an integer, two's
// complement above 32767); more than 7 significant digits or D makes a double, a suffix ! or #
// forces the kind. A whole number from -32768 to 32767 written without point or exponent is an
// integer. A value beyond the float range is a soft gwerror 6 (result: the largest float of its
// sign); a hex or octal value above 65535 is gwerror 6.
gwnumber val(std::string_view text);
// As VAL, but with `strict` a character after the number that cannot belong to it is gwerror 2
// (as for a DATA item or an INPUT answer); "!" and "#" end a number without being an error.
gwnumber readnumbertext(std::string_view text, bool strict);

// A numeric literal read from program text at `pos`, where the text holds a digit, a point or
// "&". `length` is the number of characters it spans (blanks after it not included).
struct numberliteral {
    gwnumber value;
    std::size_t length = 0;
    bool overflowed = false; // beyond the float range: value is the largest of its sign
};
// Rules of program text: blanks between digits are part of the literal ("1 2" is 12); an E
// followed by L or Q is not an exponent (so "1ELSE" reads 1); a % ends it and belongs to it, the
// value read as if it were absent; ! or # ends it and sets the kind; &H digits may not be
// separated by blanks, octal digits may. Throws gwerror 6 for a hex or octal literal above 65535;
// a decimal literal beyond the float range sets `overflowed`, with its length kept.
numberliteral readnumberliteral(std::string_view text, std::size_t pos);

} // namespace zov::basic
