#pragma once
// A file's path as a value of the settings file, whose texts are Windows-1250. A path whose
// characters all have a Windows-1250 byte is stored as those bytes, as it always was, so older
// readers find what they wrote. Any other path (characters outside the code page, bytes that are
// not UTF-8, control characters, blanks at either end, a leading quote) is stored as a file URI
// of RFC 8089, "file://" and the path with every byte outside printable ASCII and every "%"
// percent-encoded ("file:///home/a/%D0%94.bas"): plain ASCII, so it reads back byte for byte.
#include "runtime/ansi.h"

#include <string>

namespace zov {

// The value for `path`, the file system's bytes of the path (UTF-8 in a UTF-8 locale).
ansistring pathvalue(const std::string& path);

// The path a value names: a file URI decoded, anything else taken as Windows-1250 and given as
// UTF-8. A malformed escape is kept as it stands.
std::string pathfromvalue(const ansistring& value);

} // namespace zov
