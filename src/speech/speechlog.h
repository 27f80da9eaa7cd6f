#pragma once
// The speech viewer's writer: a plain text file that people sitting beside the user (a teacher, a
// parent) can follow with any viewer, and that tests can read.
#include "runtime/ansi.h"

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace zov {

// One line of the file: milliseconds since the log started, the kind of event and its text in
// UTF-8, separated by blanks ("1520 speak zvol stupeň náročnosti."). Control characters in the
// text become blanks, so that every event stays on one line.
std::string speechlogline(long long milliseconds, std::string_view kind, const ansistring& text);

// Appends every event of the speech log (runtime/host.h) to the file at `path`, creating it when
// needed, from now on. Each line is flushed as it is written. Raises zov::error when the file
// cannot be opened. `clock` gives milliseconds; a steady clock when it is empty.
void startspeechlogfile(const std::string& path, std::function<long long()> clock = {});

} // namespace zov
