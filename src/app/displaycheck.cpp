#include "app/displaycheck.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace zov {
namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string optionvalue(const std::vector<std::string>& options, std::string_view name) {
    std::string found;
    for (size_t at = 0; at + 1 < options.size(); at += 2)
        if (options[at] == name)
            found = options[at + 1];
    return found;
}

// Connects `descriptor` to `address`, waiting at most two seconds; closes it.
bool connects(int descriptor, const sockaddr* address, socklen_t length) {
    if (descriptor < 0)
        return false;
    bool connected = ::connect(descriptor, address, length) == 0;
    if (!connected && errno == EINPROGRESS) {
        pollfd waiting{descriptor, POLLOUT, 0};
        int error = 0;
        socklen_t size = sizeof error;
        connected = ::poll(&waiting, 1, 2000) == 1 &&
                    ::getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &size) == 0 &&
                    error == 0;
    }
    ::close(descriptor);
    return connected;
}

bool unixsocketaccepts(const std::string& path, bool abstract) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const size_t offset = abstract ? 1 : 0;
    if (path.size() + offset >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    const auto length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() + 1 - offset);
    return connects(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0),
                    reinterpret_cast<const sockaddr*>(&address), length);
}

bool tcpaccepts(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return false;
    bool accepted = false;
    for (const addrinfo* one = found; one && !accepted; one = one->ai_next)
        accepted = connects(
            ::socket(one->ai_family, one->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, 0),
            one->ai_addr, one->ai_addrlen);
    ::freeaddrinfo(found);
    return accepted;
}

// An X display name is [HOST]:NUMBER[.SCREEN]; no host (or "unix") is this machine's socket.
std::string xproblem(const std::string& display) {
    if (display.empty())
        return "DISPLAY is not set";
    const size_t colon = display.rfind(':');
    const std::string unreachable = "the X display " + display + " cannot be reached";
    if (colon == std::string::npos)
        return unreachable;
    const std::string host = display.substr(0, colon);
    const int number = std::atoi(display.c_str() + colon + 1);
    if (host.empty() || host == "unix") {
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
        return unixsocketaccepts(path, true) || unixsocketaccepts(path, false) ? "" : unreachable;
    }
    if (host.front() == '/')
        return unixsocketaccepts(host, false) ? "" : unreachable;
    return tcpaccepts(host, 6000 + number) ? "" : unreachable;
}

std::string waylandproblem() {
    std::string name = environment("WAYLAND_DISPLAY");
    if (name.empty())
        return "WAYLAND_DISPLAY is not set";
    if (name.front() != '/')
        name = environment("XDG_RUNTIME_DIR") + "/" + name;
    return unixsocketaccepts(name, false) ? "" : "the Wayland display " + name + " cannot be reached";
}

} // namespace

std::string displayproblem(const std::vector<std::string>& windowoptions) {
    std::string platforms = optionvalue(windowoptions, "-platform");
    if (platforms.empty())
        platforms = environment("QT_QPA_PLATFORM");
    std::string display = optionvalue(windowoptions, "-display");
    if (display.empty())
        display = environment("DISPLAY");
    if (platforms.empty()) {
        const std::string x = xproblem(display);
        if (x.empty() || waylandproblem().empty())
            return "";
        return x;
    }
    // A list such as "wayland;xcb" is tried in order; a name may carry ":arguments".
    std::string problem;
    size_t start = 0;
    while (start < platforms.size()) {
        size_t end = platforms.find(';', start);
        if (end == std::string::npos)
            end = platforms.size();
        std::string name = platforms.substr(start, end - start);
        name.erase(std::min(name.find(':'), name.size()));
        start = end + 1;
        if (name.empty())
            continue;
        std::string thisproblem;
        if (name == "xcb")
            thisproblem = xproblem(display);
        else if (name.starts_with("wayland"))
            thisproblem = waylandproblem();
        if (thisproblem.empty())
            return "";
        if (problem.empty())
            problem = thisproblem;
    }
    return problem;
}

} // namespace zov
