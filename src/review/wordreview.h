#pragma once
// Reviewing a text by line, character and word: the arithmetic behind the virtual screen window
// and the input dialog. Positions count characters from 0; a CR LF line break counts as two.
#include "runtime/ansi.h"

#include <cstddef>

namespace zov {

// The characters that end a word: carriage return, blank and comma.
extern ansistring wordseparators;

// The word that begins at `position`: the characters from there up to, not including, the next
// character of `wordseparators` or the end of the text. Empty when a separator stands there or the
// position is at or past the end.
ansistring wordat(const ansistring& text, std::size_t position);

// The lines of a text with CR LF breaks are counted as a list of lines counts them: a final break
// ends the last line and starts none, so 24 lines that each end with a break are 24 lines.
int linecount(const ansistring& text);
// The line that holds `position`: the number of line breaks that end at or before it. A position
// at the very end of a text that ends with a break is on the empty line after it (line
// linecount()).
int lineof(const ansistring& text, std::size_t position);
// The text of line `line` without its break; empty for a line past the last.
ansistring linetext(const ansistring& text, int line);
// The 1-based column of `position`: its distance from the start of its line, plus 1.
int columnof(const ansistring& text, std::size_t position);
// The position in `text` of the place that a view shows at `viewposition`, when the view shows
// every CR LF as a single line break character (as a text widget does). Clamped to the text.
std::size_t positionfromview(const ansistring& text, std::size_t viewposition);
// The view's position of `position`: the inverse of positionfromview. A position between CR and
// LF maps to the break.
std::size_t viewfromposition(const ansistring& text, std::size_t position);

// One flag serves a run of review moves: a move that reaches an edge only marks the flag, a move
// that stays at an edge after that is due the edge signal, a move away from the edges clears it.
// Returns true when the signal is due.
bool edgesignal(bool atedge, bool& edgeflag);

} // namespace zov
