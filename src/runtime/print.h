#pragma once
// PRINT: every item is written on the screen and then spoken before the program goes on.
#include "runtime/ansi.h"

#include <cstdint>

namespace zov {

// The milliseconds waited, without delivering messages, for each ".", ",", ";" or "?" that a
// printed text begins with.
constexpr int pausemarkms = 300;

// The decimal separator of numbers: the user's regional setting, "." until the host says.
extern char decimalseparator;

void printstring(const ansistring& text, std::uint8_t mode);

// How a printed text is said. After the blanks and control characters it begins with, the pause
// marks that follow them are pauses of pausemarkms each, and the rest is spoken; a text that does
// not begin with a pause mark is spoken whole.
struct printspeech {
    int pausemarks = 0;
    ansistring spoken;
};
printspeech speechofprint(const ansistring& text);
void printnumber(std::uint8_t mode, double value);

// The shortest text of `value` with at most 15 significant digits: 21, -3, 0.5 (with
// decimalseparator), exponent notation such as 1E15 or 1E-5 outside fixed notation's reach.
ansistring formatnumber(double value);

} // namespace zov
