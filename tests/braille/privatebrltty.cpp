#include "privatebrltty.h"

#include <brlapi.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <pty.h>
#include <random>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace zovtest {
namespace {

const std::string socketfolder = "/var/lib/BrlAPI/";

// Whether the server at `host` gives its display: it accepts connections before its driver has
// started, and until then refuses the display or gives its size as 0.
bool givesdisplay(const std::string& host) {
    std::vector<char> memory(brlapi_getHandleSize());
    auto* handle = reinterpret_cast<brlapi_handle_t*>(memory.data());
    brlapi_connectionSettings_t settings = BRLAPI_SETTINGS_INITIALIZER;
    settings.host = const_cast<char*>(host.c_str());
    if (brlapi__openConnection(handle, &settings, nullptr) < 0)
        return false;
    unsigned int width = 0, height = 0;
    const bool intty = brlapi__enterTtyModeWithPath(handle, nullptr, 0, nullptr) >= 0;
    const bool ok = intty && brlapi__getDisplaySize(handle, &width, &height) >= 0 && width > 0;
    if (intty)
        brlapi__leaveTtyMode(handle);
    brlapi__closeConnection(handle);
    return ok;
}

} // namespace

int freebrlapinumber() {
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<int> numbers(100, 999);
    for (;;) {
        const int number = numbers(random);
        const std::string name = std::to_string(number);
        if (!std::filesystem::exists(socketfolder + name) &&
            !std::filesystem::exists(socketfolder + "." + name))
            return number;
    }
}

privatebrltty::privatebrltty(int number) : number_(number) {
    char folder[] = "/tmp/zovbrlttyXXXXXX";
    if (mkdtemp(folder))
        folder_ = folder;
}

privatebrltty::~privatebrltty() {
    resume();
    kill();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    // A killed server leaves its socket and lock file behind.
    std::filesystem::remove(socketfolder + std::to_string(number_), ignored);
    std::filesystem::remove(socketfolder + "." + std::to_string(number_), ignored);
}

bool privatebrltty::start() {
    int slave = -1;
    if (folder_.empty() || openpty(&master_, &slave, nullptr, nullptr, nullptr) != 0)
        return false;
    const std::string tty = ttyname(slave);
    const std::vector<std::string> arguments = {"brltty",
                                                "-n",
                                                "-q",
                                                "-A",
                                                "host=:" + std::to_string(number_) + ",auth=none",
                                                "-b",
                                                "tt",
                                                "-d",
                                                tty,
                                                "-B",
                                                "lines=1,columns=40",
                                                "-x",
                                                "no",
                                                "-s",
                                                "no",
                                                "-W",
                                                folder_,
                                                "-U",
                                                folder_,
                                                "-P",
                                                folder_ + "/pid",
                                                "-L",
                                                folder_ + "/log"};
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        execvp("brltty", argv.data());
        _exit(127);
    }
    ::close(slave);
    if (pid_ < 0)
        return false;
    // What the display shows is read and dropped, so the server never waits on a full terminal.
    drain_ = std::thread([fd = master_] {
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got == 0 || (got < 0 && errno != EINTR))
                break;
        }
    });
    for (int tries = 0; tries < 600; ++tries) {
        if (givesdisplay(host()))
            return true;
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        poll(nullptr, 0, 100);
    }
    return false;
}

void privatebrltty::kill() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    // The terminal's reader ends once no program holds its other side.
    if (drain_.joinable())
        drain_.join();
    if (master_ >= 0)
        ::close(master_);
    master_ = -1;
}

void privatebrltty::pause() {
    // Stopped once waitpid says so: the signal alone may take effect later.
    if (pid_ > 0 && ::kill(pid_, SIGSTOP) == 0)
        waitpid(pid_, nullptr, WUNTRACED);
}

void privatebrltty::resume() {
    if (pid_ > 0 && ::kill(pid_, SIGCONT) == 0)
        waitpid(pid_, nullptr, WCONTINUED | WNOHANG);
}

} // namespace zovtest
