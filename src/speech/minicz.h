#pragma once
// Letter case of the Czech and Slovak accented letters in the 8-bit code pages they were written
// in.
#include <array>

namespace zov {

// Rows of the 22 accented letters of Czech and Slovak, as lower-case and upper-case pairs (lower
// first) in the order á ä č ď é ě í ĺ ľ ň ó ô ö ŕ ř š ť ú ů ü ý ž, followed by the section sign.
// Row 0 Kamenický, 1 IBM 852, 2 Windows-1250 (the terminal's own code page), 3 ISO 8859-2,
// 4 KOI8-ČS, 5 Mac OS Latin 2, 6 IBM 437 (plain letters where it has no accented form),
// 7 ASCII (accents dropped, a blank for the section sign).
constexpr int lettertablerowlength = 45;
extern const std::array<std::array<unsigned char, lettertablerowlength>, 8> lettertable;

// The row of Windows-1250, the one the terminal uses.
constexpr int cp1250row = 2;

// True when `character` is an upper-case letter in the code page of that row: below 128 the
// letters A to Z; above, a letter found first at an even position (counting from 1) of the row.
bool isupperletter(unsigned char character, int row);

} // namespace zov
