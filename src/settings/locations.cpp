/*
 * Turns the state of the process into three paths: the data folder, the settings file and ram.dat.
 * setlocations gathers the facts with currentlocationfacts, hands them to decidelocations and
 * copies the answer into globals. The decision reads no environment variables itself, so it can be
 * run on made-up facts. Until setlocations has run, datapath gives bare names and settingsfilename
 * is empty, so it must come before the first use of either.
 */
#include "settings/locations.h"

#include "runtime/ansi.h"
#include "runtime/memory.h"
#include "settings/profile.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zov {

std::string datafolder;

namespace {

namespace fs = std::filesystem;

// stat follows links, so a link to a folder counts as one; a path that cannot be looked up gives
// false.
bool isfolder(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool isfile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool holdsdatafiles(const std::string& folder) {
    return isfile(folder + "/czech.ebt") && isfile(folder + "/sounds.dat");
}

// The order matters: canwrite makes a real file by default, so it runs last, on a folder that
// exists and is not under /usr.
bool maywritein(const locationfacts& facts, const std::string& folder) {
    return !insystemfolder(folder) && isfolder(folder) && facts.canwrite(folder);
}

// The folder `base`/interpret can hold files: `base` is absolute, and the deepest part of the path
// that exists already is a folder that may be written in (the rest is made at the first write).
bool usablebase(const locationfacts& facts, const std::string& base) {
    if (base.empty() || base.front() != '/')
        return false;
    fs::path existing = fs::path(base).lexically_normal() / "interpret";
    std::error_code failure;
    // Climbs to the deepest part that exists. With only /home/u present, /home/u/.config/interpret
    // is tried first, then /home/u/.config, and the loop stops at /home/u.
    while (!fs::exists(existing, failure)) {
        // A path that is merely missing does not set `failure`; a folder that may not be searched
        // does. The root is its own parent, which ends the climb.
        if (failure || existing == existing.parent_path())
            return false;
        existing = existing.parent_path();
    }
    return maywritein(facts, existing.string());
}

// $VARIABLE/interpret/name when the variable is usable, else ~/fallback/interpret/name.
std::string xdgpath(const locationfacts& facts, const std::string& variable,
                    const std::string& fallback, const std::string& name) {
    if (usablebase(facts, variable))
        return (fs::path(variable).lexically_normal() / "interpret" / name).string();
    // With no home, there is nowhere to keep the file: reads give their defaults, writes fail.
    if (facts.home.empty())
        return "";
    // The default is not put through usablebase: nothing is left to fall back on, so a home that
    // cannot be written shows up at the first write.
    const std::string base = facts.home + "/" + fallback;
    return (fs::path(base).lexically_normal() / "interpret" / name).string();
}

std::string folderof(const std::string& path) {
    return fs::path(path).parent_path().string();
}

} // namespace

// /usr belongs to the package manager: even when root runs the program, nothing is written there.
bool insystemfolder(const std::string& path) {
    std::error_code failure;
    // Normalising first makes "/home/../usr/x" count as under /usr, while the slash in the prefix
    // test keeps "/usrdata" out.
    const std::string normal = fs::absolute(path, failure).lexically_normal().string();
    return normal == "/usr" || normal.starts_with("/usr/");
}

void refusesystemfolder(const std::string& path) {
    if (insystemfolder(path))
        throw error("Unable to write to " + path + " (the folder belongs to the system)");
}

std::string datapath(const std::string& name) {
    return datafolder.empty() ? name : datafolder + "/" + name;
}

bool canwritein(const std::string& folder) {
    std::string probe = folder + "/.interpret-XXXXXX";
    // mkstemp puts the name it chose into `probe`, so the string must be writable and unlink below
    // removes the right file.
    const int descriptor = ::mkstemp(probe.data());
    if (descriptor < 0)
        return false;
    ::close(descriptor);
    ::unlink(probe.c_str());
    return true;
}

locations decidelocations(const locationfacts& facts) {
    locations chosen;
    const std::string programfolder = folderof(facts.executablepath);
    const bool datahere = holdsdatafiles(facts.currentfolder);
    // An empty datafolder stands for the current folder. Otherwise /opt/app/bin/interpret gives
    // /opt/app/share/interpret.
    if (!datahere)
        chosen.datafolder =
            (fs::path(programfolder).parent_path() / "share" / "interpret").lexically_normal();

    // Only the executable's folder counts here; data files in the current folder affect datafolder
    // and ramfile, not the settings.
    if (holdsdatafiles(programfolder) && maywritein(facts, programfolder))
        chosen.settingsfile = settingspathfor(facts.executablepath);
    else
        chosen.settingsfile = xdgpath(facts, facts.xdgconfighome, ".config", "interpret.ini");

    if (datahere && maywritein(facts, facts.currentfolder))
        chosen.ramfile = "ram.dat";
    else
        chosen.ramfile = xdgpath(facts, facts.xdgdatahome, ".local/share", "ram.dat");
    return chosen;
}

locationfacts currentlocationfacts(const std::string& executablepath) {
    const auto variable = [](const char* name) {
        // getenv gives null for an unset variable, and a std::string must not be built from null.
        const char* value = std::getenv(name);
        return std::string(value ? value : "");
    };
    locationfacts facts;
    std::error_code failure;
    facts.currentfolder = fs::current_path(failure).string();
    facts.executablepath = executablepath;
    facts.home = variable("HOME");
    // A relative HOME is treated like a missing one, since paths built on it would depend on the
    // current folder.
    if (facts.home.empty() || facts.home.front() != '/') {
        std::vector<char> buffer(16384);
        passwd entry{};
        passwd* found = nullptr;
        // A user without an entry gives 0 with `found` null, so both are tested. pw_dir points
        // into `buffer` and is copied before that goes.
        if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
            found->pw_dir)
            facts.home = found->pw_dir;
    }
    facts.xdgconfighome = variable("XDG_CONFIG_HOME");
    facts.xdgdatahome = variable("XDG_DATA_HOME");
    return facts;
}

void setlocations(const std::string& executablepath) {
    const locations chosen = decidelocations(currentlocationfacts(executablepath));
    datafolder = chosen.datafolder;
    // A changed settingsfilename also ends the keeping of settings in memory, because holding() in
    // profile.cpp compares paths.
    settingsfilename = chosen.settingsfile;
    ramfilename = chosen.ramfile;
}

} // namespace zov
