#include "runtime/regularfile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zov {
namespace {

filefault faultoferrno(int cause) {
    switch (cause) {
    case ENOENT:
    case ENOTDIR:
        return filefault::missing;
    case EACCES:
    case EPERM:
        return filefault::denied;
    case EISDIR:
        return filefault::folder;
    case ENXIO: // a socket, or a device with nothing behind it
    case ENODEV:
        return filefault::notregular;
    default:
        return filefault::failed;
    }
}

class descriptor {
  public:
    explicit descriptor(int value) : value_(value) {}
    ~descriptor() {
        if (value_ >= 0)
            ::close(value_);
    }
    descriptor(const descriptor&) = delete;
    descriptor& operator=(const descriptor&) = delete;
    int get() const { return value_; }

  private:
    int value_;
};

// Opens `path` and checks the kind of what was opened; `opened` receives the descriptor (or -1).
filereading openregular(const std::string& path, int& opened) {
    filereading result;
    opened = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (opened < 0) {
        result.cause = errno;
        result.fault = faultoferrno(result.cause);
        return result;
    }
    struct stat status {};
    if (::fstat(opened, &status) != 0) {
        result.cause = errno;
        result.fault = filefault::failed;
    } else if (S_ISDIR(status.st_mode)) {
        result.fault = filefault::folder;
    } else if (!S_ISREG(status.st_mode)) {
        result.fault = filefault::notregular;
    }
    return result;
}

} // namespace

filereading readregularfile(const std::string& path, std::size_t limit) {
    int opened = -1;
    filereading result = openregular(path, opened);
    const descriptor file(opened);
    if (result.fault != filefault::none)
        return result;
    char buffer[65536];
    while (result.bytes.size() < limit) {
        const std::size_t wanted = std::min(sizeof buffer, limit - result.bytes.size());
        const ssize_t count = ::read(file.get(), buffer, wanted);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            result.cause = errno;
            result.fault = faultoferrno(result.cause);
            if (result.fault == filefault::missing)
                result.fault = filefault::failed;
            result.bytes.clear();
            return result;
        }
        if (count == 0)
            break;
        result.bytes.append(buffer, static_cast<std::size_t>(count));
    }
    return result;
}

bool isreadableregularfile(const std::string& path) {
    int opened = -1;
    const filereading result = openregular(path, opened);
    const descriptor file(opened);
    return result.fault == filefault::none;
}

} // namespace zov
