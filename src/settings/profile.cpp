#include "settings/profile.h"

#include "runtime/atomicfile.h"
#include "settings/filemessages.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace zov {

std::string settingsfilename;

namespace {

// missing and unreadable are kept apart because a write may create a missing file but must not
// replace an unreadable one. currentsettings turns toolarge into holding, so its callers do not
// meet that state.
enum class filestate { missing, readable, unreadable, toolarge };

// `bytes` is filled only when the state is readable.
struct settingsfile {
    filestate state = filestate::missing;
    std::string bytes;
};

settingsfile readsettingsfile() {
    settingsfile file;
    // Without O_NONBLOCK a pipe of that name would stop the program until something wrote to it.
    const int descriptor = ::open(settingsfilename.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) {
        // A file standing where a folder of the path should be hides no settings either.
        file.state = errno == ENOENT || errno == ENOTDIR ? filestate::missing : filestate::unreadable;
        return file;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        file.state = filestate::unreadable;
        return file;
    }
    if (static_cast<std::uintmax_t>(status.st_size) > maxsettingsbytes) {
        ::close(descriptor);
        file.state = filestate::toolarge;
        return file;
    }
    char buffer[8192];
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            ::close(descriptor);
            file.state = filestate::unreadable;
            file.bytes.clear();
            return file;
        }
        if (count == 0)
            break;
        file.bytes.append(buffer, static_cast<std::size_t>(count));
        // A file that grew while it was being read.
        if (file.bytes.size() > maxsettingsbytes) {
            ::close(descriptor);
            file.bytes.clear();
            file.state = filestate::toolarge;
            return file;
        }
    }
    ::close(descriptor);
    file.state = filestate::readable;
    return file;
}

// The settings of a session whose file was too large: the path they stand for and the bytes of
// an ini file that holds what was written since.
struct heldsettings {
    std::string path;
    std::string bytes;
};
heldsettings held;
std::function<void()> toolargenotice;
bool noticegiven = false;

// The path comparison ends the holding when settingsfilename changes. The held bytes stay, so
// returning to the old path takes them up again unless another file has replaced them.
bool holding() {
    return !held.path.empty() && held.path == settingsfilename;
}

// The file's bytes, or the held ones; a file found too large starts the holding.
settingsfile currentsettings() {
    // Checked before the file is touched: while holding lasts, the file is not opened again, even
    // if it has shrunk.
    if (holding())
        return {filestate::readable, held.bytes};
    settingsfile file = readsettingsfile();
    if (file.state != filestate::toolarge)
        return file;
    // Set before the notice runs, so that a notice which itself reads or writes settings finds the
    // holding in force.
    held = {settingsfilename, {}};
    if (!noticegiven) {
        noticegiven = true;
        if (toolargenotice)
            toolargenotice();
    }
    return {filestate::readable, {}};
}

// The stored value of a key without one pair of matching quotes around it, as the profile
// functions give it: a value can keep its leading and trailing blanks by being quoted.
std::optional<ansistring> readvalue(const std::string& section, const std::string& key) {
    const settingsfile file = currentsettings();
    if (file.state != filestate::readable)
        return std::nullopt;
    auto value = findprofilevalue(file.bytes, section, key);
    // The size test keeps a lone quote from serving as both ends. `" a "` gives the a with its
    // blanks, while `'a"` stays as it is.
    if (value && value->size() >= 2 && (value->front() == '"' || value->front() == '\'') &&
        value->back() == value->front())
        *value = value->substr(1, value->size() - 2);
    return value;
}

void writevalue(const std::string& section, const std::string& key, const ansistring& value) {
    const settingsfile file = currentsettings();
    // Rewriting a file that could not be read would throw its contents away.
    if (file.state == filestate::unreadable) {
        struct stat status {};
        const bool regular = ::stat(settingsfilename.c_str(), &status) == 0 && S_ISREG(status.st_mode);
        throw error(writefailuremessage(
            writeerror("Unable to write to " + settingsfilename + " (the file cannot be read)",
                       settingsfilename, false,
                       regular ? writefault::denied : writefault::notregular, 0)));
    }
    const auto bytes = setprofilevalue(file.bytes, section, key, value);
    if (!bytes)
        throw error("Unable to write to " + settingsfilename + " (out of memory)");
    if (holding()) {
        held.bytes = *bytes;
        return;
    }
    writeinlanguage([&] {
        makefoldersfor(settingsfilename);
        writefileatomically(settingsfilename, *bytes);
    });
}

} // namespace

std::string settingspathfor(const std::string& executablepath) {
    const auto slash = executablepath.rfind('/');
    const std::size_t namestart = slash == std::string::npos ? 0 : slash + 1;
    // The last dot may lie in a folder name: /opt/app.d/interpret becomes
    // /opt/app.d/interpret.ini, and /opt/interpret.bin becomes /opt/interpret.ini.
    const auto dot = executablepath.rfind('.');
    if (dot == std::string::npos || dot < namestart)
        return executablepath + ".ini";
    return executablepath.substr(0, dot) + ".ini";
}

// Set the notice before the first read or write: a file already held does not trigger it again.
void setsettingstoolargenotice(std::function<void()> notice) {
    toolargenotice = std::move(notice);
    noticegiven = false;
}

bool settingsheldinmemory() {
    return holding();
}

bool settingsfileexists() {
    struct stat status {};
    return !settingsfilename.empty() && ::stat(settingsfilename.c_str(), &status) == 0 &&
           S_ISREG(status.st_mode);
}

int readinteger(const std::string& section, const std::string& key, int defaultvalue) {
    const auto value = readvalue(section, key);
    if (!value)
        return defaultvalue;
    // The default also covers text that does not parse as a whole, such as "12abc".
    return parseprofileinteger(*value).value_or(defaultvalue);
}

// Words are not understood: "true" gives the default, while -1 counts as true.
bool readbool(const std::string& section, const std::string& key, bool defaultvalue) {
    return readinteger(section, key, defaultvalue ? 1 : 0) != 0;
}

ansistring readstring(const std::string& section, const std::string& key,
                      const ansistring& defaultvalue) {
    ansistring value = readvalue(section, key).value_or(defaultvalue);
    // The cut comes after the quotes are removed, and it applies to the default as well.
    if (value.size() > maxprofilestring)
        value.resize(maxprofilestring);
    return value;
}

void writeinteger(const std::string& section, const std::string& key, int value) {
    writevalue(section, key, std::to_string(value));
}

void writebool(const std::string& section, const std::string& key, bool value) {
    writevalue(section, key, value ? "1" : "0");
}

// No quotes are added, so a caller that needs outer blanks kept must put them in the value.
void writestring(const std::string& section, const std::string& key, const ansistring& value) {
    writevalue(section, key, value);
}

} // namespace zov
