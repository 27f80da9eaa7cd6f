#include "runtime/atomicfile.h"

#include "runtime/ansi.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace zov {
namespace {

std::string foldername(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool writeall(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

struct writefailure {
    std::string why;
    writefault fault;
    int cause;
};

writefault faultoferrno(int cause) {
    switch (cause) {
    case EACCES:
    case EPERM:
        return writefault::denied;
    case EROFS:
        return writefault::readonlydisk;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return writefault::diskfull;
    case ENOTDIR:
    case EEXIST:
        return writefault::fileinway;
    case ENOENT:
        return writefault::missingfolder;
    case EISDIR:
        return writefault::notregular;
    default:
        return writefault::other;
    }
}

[[noreturn]] void failwith(const std::string& why, writefault fault) {
    throw writefailure{why, fault, 0};
}
[[noreturn]] void failwitherrno() {
    const int cause = errno;
    throw writefailure{std::strerror(cause), faultoferrno(cause), cause};
}

// The file that writing `path` reaches: the path itself, or the end of its chain of symbolic
// links (a link's relative target counts from the link's folder). The end need not exist.
std::string followlinks(const std::string& path) {
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat status {};
        if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return current;
        char target[PATH_MAX];
        const ssize_t length = ::readlink(current.c_str(), target, sizeof target - 1);
        if (length < 0)
            failwitherrno();
        const std::string link(target, static_cast<size_t>(length));
        current = !link.empty() && link.front() == '/' ? link : foldername(current) + "/" + link;
    }
    errno = ELOOP;
    failwitherrno();
}

// The process's umask, read without changing it (umask() would change it for every thread).
mode_t currentumask() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::strtol(line.c_str() + 6, nullptr, 8));
    return 022;
}

// Copies the bytes of `from` past `offset` to the end of `to`.
void copytail(const std::string& from, off_t offset, int to) {
    const int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0)
        failwitherrno();
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::pread(source, buffer, sizeof buffer, offset);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 ||
            (count > 0 && !writeall(to, std::string_view(buffer, static_cast<size_t>(count))))) {
            const int cause = errno;
            ::close(source);
            errno = cause;
            failwitherrno();
        }
        if (count == 0)
            break;
        offset += count;
    }
    ::close(source);
}

void replace(const std::string& path, std::string_view bytes, bool keeptail) {
    const std::string target = followlinks(path);
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT)
        failwitherrno();
    mode_t mode = 0666 & ~currentumask();
    if (exists) {
        if (!S_ISREG(old.st_mode))
            failwith("not a regular file", writefault::notregular);
        if ((old.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0)
            failwith("the file is read-only", writefault::readonlyfile);
        mode = old.st_mode & 07777;
    }

    std::string temporary = target + ".XXXXXX";
    const int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0)
        failwitherrno();
    try {
        // Owner first: a change of owner clears the set-id bits that the mode then restores.
        if (exists && (old.st_uid != ::geteuid() || old.st_gid != ::getegid()))
            (void)::fchown(descriptor, old.st_uid, old.st_gid);
        if (::fchmod(descriptor, mode) != 0 || !writeall(descriptor, bytes))
            failwitherrno();
        if (keeptail && exists && old.st_size > static_cast<off_t>(bytes.size()))
            copytail(target, static_cast<off_t>(bytes.size()), descriptor);
        if (::fsync(descriptor) != 0)
            failwitherrno();
    } catch (...) {
        ::close(descriptor);
        ::unlink(temporary.c_str());
        throw;
    }
    if (::close(descriptor) != 0 || ::rename(temporary.c_str(), target.c_str()) != 0) {
        const int cause = errno;
        ::unlink(temporary.c_str());
        errno = cause;
        failwitherrno();
    }
    // The rename reaches the disk with the folder's entry.
    const int folder = ::open(foldername(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

void write(const std::string& path, std::string_view bytes, bool keeptail) {
    try {
        replace(path, bytes, keeptail);
    } catch (const writefailure& failure) {
        throw writeerror("Unable to write to " + path + " (" + failure.why + ")", path, false,
                         failure.fault, failure.cause);
    }
}

} // namespace

void makefoldersfor(const std::string& path) {
    const std::string folder = foldername(path);
    if (folder == "." || folder == "/")
        return;
    struct stat status {};
    if (::stat(folder.c_str(), &status) == 0)
        return;
    makefoldersfor(folder);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        const int cause = errno;
        throw writeerror("Unable to make the folder " + folder + " (" + std::strerror(cause) + ")",
                         folder, true, faultoferrno(cause), cause);
    }
}

void writefileatomically(const std::string& path, std::string_view bytes) {
    write(path, bytes, false);
}

void writefileheadatomically(const std::string& path, std::string_view bytes) {
    write(path, bytes, true);
}

} // namespace zov
