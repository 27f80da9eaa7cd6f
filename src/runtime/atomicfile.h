#pragma once
// Whole-file writes that a crash or a full disk cannot leave half-done: the bytes go to a
// temporary file in the same folder, are flushed to the disk, and the temporary file is renamed
// over the old one. On any failure the old file stays as it was and an error is raised.
//
// What is replaced stays what it was: a symbolic link is followed (through any chain of links) and
// its target is written, so the link stays a link; a file that exists keeps its permission bits
// and, where the system allows, its owner and group; a new file gets the permissions an ordinary
// create would give it (0666 less the umask).
//
// A file the user may not write is refused, never replaced: one that the system's access check
// refuses for writing, and one that has no write permission bit for anybody. The second rule
// matters for the superuser, whom the access check lets write anything: a file marked read-only is
// left alone by every user. (Renaming over a file needs only the folder's write permission, so
// without these checks a read-only file would be silently replaced.) Anything but a regular file
// (a folder, a device, a pipe) is refused as well.
#include "runtime/ansi.h"

#include <string>
#include <string_view>

namespace zov {

// Why a write failed, for a message that names the real cause.
enum class writefault {
    denied,        // the permissions refuse it
    readonlyfile,  // the file exists and is marked read-only
    notregular,    // the file is a folder, a device or a pipe
    readonlydisk,  // the file system is mounted read-only
    diskfull,      // no room left, or the quota is used up
    fileinway,     // a file stands where a folder of the path should be
    missingfolder, // a folder of the path does not exist
    other,         // any other failure of the system (`cause` says which)
};

// The error of a failed write. what() is the English message named below; the fields let a caller
// say the same in the interface language.
class writeerror : public error {
  public:
    writeerror(const std::string& message, std::string path, bool folder, writefault fault,
               int cause)
        : error(message), path(std::move(path)), folder(folder), fault(fault), cause(cause) {}
    std::string path; // the file, or the folder that could not be made
    bool folder;      // a folder could not be made
    writefault fault;
    int cause; // errno of the failure, 0 for a reason of this module's own
};

// Replaces the file at `path` with `bytes`. Raises writeerror "Unable to write to <path> (<why>)"
// when the file cannot be written.
void writefileatomically(const std::string& path, std::string_view bytes);

// As writefileatomically, but the file's bytes past the first bytes.size() are kept: the result is
// `bytes` followed by what the old file held after that length (nothing when it was shorter or
// missing). The old tail is copied as it stands at the time of the write.
void writefileheadatomically(const std::string& path, std::string_view bytes);

// Makes the folders of `path` that are missing, each readable by its owner only. Raises writeerror
// "Unable to make the folder <folder> (<why>)", its `folder` set, when one cannot be made.
void makefoldersfor(const std::string& path);

} // namespace zov
