#pragma once
// Whether the window can be shown: the display the window system would use is looked for before
// anything else starts, so that a start without one ends with a hint instead of an abort.
#include <string>
#include <vector>

namespace zov {

// "" when the window system can reach its display; else what is missing, for a message. Follows
// the window system's choice: -platform (in `windowoptions`) or QT_QPA_PLATFORM, else X11 through
// -display or DISPLAY, then Wayland through WAYLAND_DISPLAY. A platform that needs no display
// server (offscreen, minimal, vnc, eglfs, linuxfb) always passes. An X display counts when its
// socket accepts a connection; nothing is sent to it.
std::string displayproblem(const std::vector<std::string>& windowoptions);

} // namespace zov
