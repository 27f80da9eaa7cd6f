#pragma once
// `interpret` itself is small: it answers the command line and runs console programs. The window
// and the engines of a console run with speech or sound are programs of their own, in the private
// folder lib/interpret beside the folder of `interpret` (/usr/lib/interpret for /usr/bin/interpret),
// which it becomes with exec, so that a console run loads neither the window system nor an engine
// it was not asked for.
#include <string>

namespace zov {

// The helper programs.
inline constexpr const char* windowprogram = "interpretwindow";
inline constexpr const char* enginesprogram = "interpretengines";

// The absolute path of `interpret` as the user started it, links resolved: in `interpret` itself
// its own; in a helper, the argv[0] that `interpret` handed it.
std::string interpretpath(const char* argv0);

// Replaces this process with the helper `name`, with the same arguments and with argv[0] the
// path of `interpret`. Returns only when the helper cannot be started, with the reason.
std::string becomehelper(const char* name, int argc, char* const* argv);

} // namespace zov
