#pragma once
// Reading the plain text files of the input subsystem (braille table, key files).
#include "runtime/ansi.h"

#include <vector>

namespace zov {

// The lines of `filename` in the current directory, without their ends. A line ends at LF; a CR
// right before the LF is dropped too, so files written with either convention read the same. A
// last line without an end is a line. Throws zov::error naming the file when it cannot be read.
std::vector<ansistring> readtextlines(const ansistring& filename);

// `text` made safe for an error message: bytes outside printable ASCII become "?", and a long text
// is cut, so that a message stays valid UTF-8 and readable whatever the file held.
std::string printable(const ansistring& text);

} // namespace zov
