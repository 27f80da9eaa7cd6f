#pragma once
// From a file name as a program writes it to a path of the file system, and the file system's
// failures as GW-BASIC's error numbers. Used by the file table (files.h).
#include "runtime/ansi.h"

#include <string>
#include <sys/stat.h>
#include <vector>

namespace zov::basic {

// The UTF-8 path of `name` (Windows-1250). `\` is a folder separator like `/`; a drive letter
// in front ("A:DATA.TXT") is dropped; a relative name starts from `basefolder` (empty: the
// current folder). When the path does not exist as written, each folder and the file are looked
// up without regard to the case of ASCII letters, so "DATA\SCORE.TXT" finds "data/score.txt";
// what is not found keeps the spelling of `name`.
// Raises gwerror 52 for an empty name (as GW-BASIC does), 64 for a control character or a
// wildcard (* ?) in it, 68 for a device name ("LPT1:", "SCRN:"; devices are not built).
std::string resolvefilename(const std::string& basefolder, const ansistring& name);

// Confines names to the current folder and the folders below it: with it on, resolvefilename
// refuses an absolute name, a drive's root and any ".." with 64 Bad file name. For the fuzz target,
// whose programs would otherwise reach files they did not make (KILL "..\*.*"); off by default.
void confinefilenames(bool on);

// KILL's wildcards: the paths of the regular files that `pattern` names, where its last part
// may hold `*` (any run of characters) and `?` (any one), matched without regard to case against
// the name before its last dot and the extension separately, as DOS does ("*" alone names only
// files without an extension, "*.*" every file). Names starting with a dot are never matched.
// The folder part is resolved as by resolvefilename and may hold no wildcard (64).
std::vector<std::string> matchingfiles(const std::string& basefolder, const ansistring& pattern);

// Whether a name holds a wildcard in its last part.
bool haswildcard(const ansistring& name);

// Whether the folder that would hold `path` exists.
bool parentfolderexists(const std::string& path);

// A file nobody may write to, by its permission bits: GW-BASIC's read-only attribute. Checked
// by the bits, not by access(), so that it holds for the superuser too.
bool isreadonly(const struct stat& info);

// The GW-BASIC error number of a failed open, unlink or rename: 76 Path not found for a missing
// folder, 64 for a name too long, 61 for no space, 67 for too many open files, 75 for the rest.
int openerror(int errnumber);

} // namespace zov::basic
