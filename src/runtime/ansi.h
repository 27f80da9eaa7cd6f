#pragma once
// Texts inside the terminal are single-byte strings in Windows-1250, as the built-in program, the
// key files and the braille table write them. Conversion for the window system is in
// runtime/cp1250.h.
#include <stdexcept>
#include <string>

namespace zov {

using ansistring = std::string;

// Every error that the terminal raises. Its message is UTF-8, ready for the standard error box.
class error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

} // namespace zov
