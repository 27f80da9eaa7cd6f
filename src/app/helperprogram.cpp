#include "app/helperprogram.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace zov {

std::string interpretpath(const char* argv0) {
    std::error_code failed;
    if (argv0 && argv0[0] == '/') {
        const auto given = std::filesystem::canonical(argv0, failed);
        if (!failed)
            return given.string();
    }
    const auto self = std::filesystem::read_symlink("/proc/self/exe", failed);
    return failed ? std::string() : self.string();
}

std::string becomehelper(const char* name, int argc, char* const* argv) {
    std::error_code failed;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", failed);
    if (failed)
        return "cannot find its own program file: " + failed.message();
    const std::string helper =
        (self.parent_path().parent_path() / "lib" / "interpret" / name).string();
    std::vector<char*> arguments(argv, argv + argc);
    std::string me = self.string();
    arguments[0] = me.data();
    arguments.push_back(nullptr);
    ::execv(helper.c_str(), arguments.data());
    return "cannot start " + helper + ": " + std::strerror(errno);
}

} // namespace zov
