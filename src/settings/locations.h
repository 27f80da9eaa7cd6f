#pragma once
// Where the program's files are. Decided once at start-up, from the current folder, the
// executable's path and the environment, then kept in the globals that the readers and writers
// use (datafolder here, settingsfilename in profile.h, ramfilename in memory.h).
//
// - Data files (braille table, key files, sound bank, data.dta): the current folder when it holds
//   the braille table and the sound bank; else the share folder of the prefix the program is
//   installed in (/usr/bin/interpret reads /usr/share/interpret).
// - Settings file: beside the executable (its name with ".ini") when the executable's folder holds
//   the data files and files can be written there, so a folder holding the program and its files
//   stays portable; else $XDG_CONFIG_HOME/interpret/interpret.ini (default ~/.config).
// - ram.dat: the current folder when it holds the data files and files can be written there; else
//   $XDG_DATA_HOME/interpret/ram.dat (default ~/.local/share).
// A folder under /usr never counts as one to write in, whoever runs the program. An XDG variable
// that is empty, relative, names something that is not a folder, or a folder that cannot be
// written (nor made) is ignored for its default. Folders that are missing are made when a file is
// first written into them.
#include <functional>
#include <string>

namespace zov {

// The folder of the data files; "" for the current folder, so their names stay as they are.
extern std::string datafolder;

// A data file's path: `name` inside datafolder.
std::string datapath(const std::string& name);

// True when a file can be created in the existing folder `folder` (tried for real: a file is made
// and removed again).
bool canwritein(const std::string& folder);

// What the decision depends on.
struct locationfacts {
    std::string currentfolder;  // absolute
    std::string executablepath; // absolute, links resolved
    std::string home;           // "" when unknown
    std::string xdgconfighome;  // the variables as set; "" when unset
    std::string xdgdatahome;
    // Whether a file can be created in an existing folder; a test may stand in for it.
    std::function<bool(const std::string&)> canwrite = canwritein;
};

struct locations {
    std::string datafolder; // "" for the current folder
    std::string settingsfile;
    std::string ramfile; // "ram.dat" in the current folder, else an absolute path
};

// The rules above; touches the file system only to look (and through facts.canwrite).
locations decidelocations(const locationfacts& facts);

// The facts of this process: its current folder, $HOME (or the user's home from the password
// database), the XDG variables.
locationfacts currentlocationfacts(const std::string& executablepath);

// True when `path` (relative ones from the current folder) lies under /usr.
bool insystemfolder(const std::string& path);

// Raises zov::error when the user names a file under /usr for the program to write.
void refusesystemfolder(const std::string& path);

// Decides and sets datafolder, settingsfilename and ramfilename.
void setlocations(const std::string& executablepath);

} // namespace zov
