#pragma once
// Reading a file the user named (a program, a data file) without ever blocking: the file is opened
// with O_NONBLOCK, so a pipe with no writer or a device does not stop the caller, and is read only
// when fstat on that same descriptor says it is a regular file (a file swapped for a pipe between a
// check and the read cannot slip through).
#include <cstddef>
#include <string>

namespace zov {

// Why a file could not be read; `none` when it was.
enum class filefault {
    none,
    missing,    // no such file, or a folder on the way is missing
    denied,     // the permissions refuse reading
    folder,     // a folder
    notregular, // a pipe, a device or a socket
    failed,     // any other failure of the system; `cause` says which
};

struct filereading {
    filefault fault = filefault::none;
    int cause = 0;     // errno of the failure, 0 when there was none
    std::string bytes; // the file's bytes when fault is none
};

// Reads the regular file at `path` (relative to the current folder), at most `limit` bytes: a
// longer file gives its first `limit` bytes. Never blocks on a pipe or a device and raises nothing.
filereading readregularfile(const std::string& path, std::size_t limit);

// True when `path` names a regular file this process may read; the same test, reading nothing.
bool isreadableregularfile(const std::string& path);

} // namespace zov
