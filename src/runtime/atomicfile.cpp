#include "runtime/atomicfile.h"

#include "runtime/ansi.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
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

} // namespace

void makefoldersfor(const std::string& path) {
    const std::string folder = foldername(path);
    if (folder == "." || folder == "/")
        return;
    struct stat status {};
    if (::stat(folder.c_str(), &status) == 0)
        return;
    makefoldersfor(folder);
    ::mkdir(folder.c_str(), 0700);
}

void writefileatomically(const std::string& path, std::string_view bytes) {
    const auto fail = [&path](const char* why) {
        throw error("Unable to write to " + path + " (" + why + ")");
    };
    std::string temporary = path + ".XXXXXX";
    const int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0)
        fail(std::strerror(errno));
    // mkstemp makes the file readable by its owner only; a settings file is an ordinary file.
    ::fchmod(descriptor, 0644);
    if (!writeall(descriptor, bytes) || ::fsync(descriptor) != 0) {
        const int cause = errno;
        ::close(descriptor);
        ::unlink(temporary.c_str());
        fail(std::strerror(cause));
    }
    if (::close(descriptor) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
        const int cause = errno;
        ::unlink(temporary.c_str());
        fail(std::strerror(cause));
    }
    // The rename reaches the disk with the folder's entry.
    const int folder = ::open(foldername(path).c_str(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

} // namespace zov
