#pragma once
// The key file: which text is spoken as the echo of each typed character. Read once at start-up
// from the current directory; the speaking routines look up echoes in `echotable`
// (speech/echotable.h).
#include "runtime/ansi.h"
#include "speech/echotable.h"

namespace zov {

// The key file to read: the interface language's name followed by ".eky" ("czech.eky").
extern ansistring keyfilename;

// Reads `keyfilename` (a path in the data folder) into `echotable`. Empty lines are skipped; every
// other line is a decimal number (leading blanks and a sign allowed), "=" and the echo. The
// number's low 8 bits are the key. After entry 255 the next line wraps round to entry 0.
// Throws zov::error when the file cannot be opened (naming it) or when a line's number is not a
// number; the entries stored before that line stay.
void loadkeyfile();

} // namespace zov
