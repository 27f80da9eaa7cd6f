#pragma once
// The options that only print something: --help and --version, answered before the window system
// is started, so that they work in a terminal with no display.
#include <optional>
#include <ostream>

namespace zov {

// When the arguments hold -h/--help or -V/--version (before a "--"), prints the help or the
// version to `out` and gives the exit status (0); otherwise gives nothing and prints nothing.
std::optional<int> answerhelporversion(int argc, const char* const* argv, std::ostream& out);

} // namespace zov
