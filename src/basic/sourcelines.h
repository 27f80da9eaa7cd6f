#pragma once
// Program text to numbered lines: UTF-8 or Windows-1250 text, each line starting with its number.
#include "basic/basic.h"
#include "runtime/ansi.h"

#include <string>
#include <string_view>
#include <vector>

namespace zov::basic {

struct sourceline {
    int fileline;    // 1-based
    int number;      // the program's line number
    ansistring text; // Windows-1250, after the number
};

// Raises the loader's basicerror: `kind` in `line`, its message in the interface language.
[[noreturn]] void failload(failure kind, int line, const std::string& detail = {});

// The numbered lines of the source in the file's order; blank lines are skipped. Raises for a
// source too long, a line without a number, a line too long and a character Windows-1250 lacks.
std::vector<sourceline> readunsortedlines(std::string_view source);
// The same sorted by number; a number that comes twice raises duplicateline.
std::vector<sourceline> readlines(std::string_view source);

} // namespace zov::basic
