#pragma once
// Small helpers for tests of the input subsystem's files.
#include "runtime/ansi.h"

#include <string>
#include <vector>

namespace zovtest {

// Writes `content` byte for byte to `name` in the current directory.
void writefile(const std::string& name, const std::string& content);
// The lines joined with LF after each.
std::string joinlines(const std::vector<std::string>& lines);
// A file name unique to the running test, so tests sharing a folder never meet.
std::string testfilename(const std::string& extension);
// Windows-1250 to UTF-8; throws when a byte is undefined in Windows-1250.
std::string utf8fromansi(const zov::ansistring& text);
// Resets the braille table, the prefix state and the echo table to their start-up state.
void cleartables();

} // namespace zovtest
