#pragma once
// Program files as RUN, LOAD, MERGE, CHAIN and SAVE name them, typed in the direct mode or run in
// a program line: names as GW-BASIC takes them, the lines read without ever blocking on a pipe or
// a device, and the listing written whole or not at all.
#include "runtime/ansi.h"

#include <string>
#include <utility>
#include <vector>

namespace zov::basic {

// The path of program file `name` (Windows-1250) from `folder` (UTF-8, empty for the current
// one): ".BAS" added when the name's last part has no extension. Raises gwerror as
// resolvefilename does (52 an empty name, 64 a bad one, 68 a device).
std::string programpath(const std::string& folder, const ansistring& name);

// The numbered lines of the program file at `path` in the file's order (the number, the text
// after it; a number with no text is there too, for MERGE to delete its line). Raises gwerror 53
// File not found for a missing file, a folder or anything but a regular file, 66 Direct
// statement in file for a line without a number, another number for a failure of the system
// (openerror); the loader's basicerror for a file too long, a line too long or a character
// Windows-1250 lacks.
std::vector<std::pair<int, ansistring>> readprogramfile(const std::string& path);

// SAVE: the lines as LIST writes them ("10 PRINT A"), in UTF-8 with LF after each, written whole
// or not at all. Raises gwerror: 61 a full disk, 75 a read-only file or folder, 76 a missing
// folder (openerror of the cause).
void writeprogramfile(const std::string& path, const std::vector<ansistring>& listing);

} // namespace zov::basic
