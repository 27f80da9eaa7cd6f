#include "runtime/memory.h"

#include "runtime/ansi.h"
#include "runtime/atomicfile.h"
#include "settings/filemessages.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zov {

std::array<std::uint8_t, ramsize> ramimage{};
std::string ramfilename = "ram.dat";

namespace {

bool loaded = false;

[[noreturn]] void cannotread(const std::string& why) {
    throw error("Cannot read " + ramfilename + ": " + why);
}

} // namespace

void clearramimage() {
    ramimage.fill(0);
    loaded = false;
}

bool ramimageloaded() {
    return loaded;
}

void loadramimage() {
    // Without O_NONBLOCK a pipe of that name would stop the start-up until something wrote to it.
    const int descriptor = ::open(ramfilename.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        if (errno != ENOENT)
            cannotread(std::strerror(errno));
        loaded = true;
        return;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        const int cause = errno;
        ::close(descriptor);
        cannotread(std::strerror(cause));
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(descriptor);
        cannotread("not a regular file");
    }
    size_t filled = 0;
    while (filled < ramsize) {
        const ssize_t count = ::read(descriptor, ramimage.data() + filled, ramsize - filled);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            const int cause = errno;
            ::close(descriptor);
            cannotread(std::strerror(cause));
        }
        if (count == 0)
            break;
        filled += static_cast<size_t>(count);
    }
    ::close(descriptor);
    loaded = true;
}

void saveramimage() {
    if (!loaded)
        return;
    writeinlanguage([] {
        makefoldersfor(ramfilename);
        writefileheadatomically(
            ramfilename,
            std::string_view(reinterpret_cast<const char*>(ramimage.data()), ramimage.size()));
    });
}

std::uint8_t peek(double address) {
    if (!(address > -1 && address < static_cast<double>(ramsize)))
        return 0;
    return ramimage[static_cast<size_t>(std::trunc(address)) % ramsize];
}

} // namespace zov
