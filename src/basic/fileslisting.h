#pragma once
// FILES, in the direct mode and in a program line: a folder's entries in GW-BASIC's columns.
#include "runtime/ansi.h"

#include <string>
#include <vector>

namespace zov::basic {

// The lines FILES writes for `folder` (UTF-8, empty for the current folder), for every entry or,
// when `pattern` is given, for the files it matches (as KILL's wildcards do, filenames.h): first
// the folder's real path, then the entries four to a line in 18-column cells ("PROG    .BAS",
// a folder marked "<DIR>", "." and ".." first, a name longer than DOS's taking more than one
// cell), then " N Bytes free". When nothing matches, only the folder's line: the caller writes it
// and then says File not found, as GW-BASIC does. A folder that cannot be read raises gwerror 76
// or 75 before anything is written.
std::vector<ansistring> fileslisting(const std::string& folder, const ansistring* pattern);

} // namespace zov::basic
