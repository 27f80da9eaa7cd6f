#pragma once
// The settings file: an ini file (where settings/locations.h puts it), read and written one key at
// a time with the rules of the Windows profile functions. Section and key names match without
// regard to case; values are Windows-1250 bytes and are never converted. No settings object lives
// between calls: every operation opens the file by its path, reads or writes, and closes it again,
// so each write reaches the disk at once and each read sees what the file holds now.
#include "runtime/ansi.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zov {

// The path of the settings file; the application sets it at start (setlocations). Empty by default,
// in which case every read gives its default and a write fails.
extern std::string settingsfilename;

// The executable's path with the extension of its file name changed to ".ini" (appended when the
// file name has none; a dot in a folder name is not an extension).
std::string settingspathfor(const std::string& executablepath);

// A regular file exists at settingsfilename. False on the first start.
bool settingsfileexists();

// The largest settings file that is read. A larger one (nobody's settings are that long; reading
// and rewriting it at every change would stall the program) is left alone for the rest of the
// session: reads give their defaults, writes are kept in memory, where later reads find them, and
// the file is never written. The session ends with the program, or when settingsfilename changes.
constexpr std::size_t maxsettingsbytes = std::size_t{1} << 20;
// Called once per session, the first time the settings file is found too large, so that the
// application can say so. Nothing by default.
void setsettingstoolargenotice(std::function<void()> notice);
// True while the settings are kept in memory because the file was too large.
bool settingsheldinmemory();

// Reads. A missing, unreadable or garbled file, a missing section or key, and a value that is not
// a whole number all give `defaultvalue`; a read never raises.
// Integers: decimal with an optional sign, or "0x" and hexadecimal digits (taken as a 32-bit
// pattern, so 0xFFFFFFFF is -1); the value must fit in an int.
int readinteger(const std::string& section, const std::string& key, int defaultvalue);
// True for any whole number but 0.
bool readbool(const std::string& section, const std::string& key, bool defaultvalue);
// The value as stored, without the blanks around it and without one pair of matching quotes
// around it; at most maxprofilestring bytes. A key that is present but empty gives "".
ansistring readstring(const std::string& section, const std::string& key,
                      const ansistring& defaultvalue);

// The longest string a read gives; longer values are cut.
constexpr std::size_t maxprofilestring = 2047;

// Writes. Each write replaces the whole file atomically and keeps every other section, key and
// comment. A new section's heading is spelt as this write spells it; an existing section or key
// keeps the spelling it has in the file. A line break in a value would end the line, so each one is
// written as a blank. A file that exists but cannot be read is never overwritten.
// Raises zov::error when the file cannot be written, its message in the interface language
// naming the cause (settings/filemessages.h); the old file then stays whole.
void writeinteger(const std::string& section, const std::string& key, int value);
// Written as "1" or "0".
void writebool(const std::string& section, const std::string& key, bool value);
void writestring(const std::string& section, const std::string& key, const ansistring& value);

// The rules above on the file's bytes, without the file: the stored value of a key (before quote
// removal and cutting), the file's bytes with one key set, and the reading of an integer.
std::optional<ansistring> findprofilevalue(std::string_view filebytes, const std::string& section,
                                           const std::string& key);
// nullopt when the bytes do not parse (only when memory runs out).
std::optional<std::string> setprofilevalue(std::string_view filebytes, const std::string& section,
                                           const std::string& key, const ansistring& value);
std::optional<int> parseprofileinteger(std::string_view value);

} // namespace zov
