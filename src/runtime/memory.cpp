#include "runtime/memory.h"

#include "runtime/ansi.h"
#include "runtime/atomicfile.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace zov {

std::array<std::uint8_t, ramsize> ramimage{};
std::string ramfilename = "ram.dat";

void loadramimage() {
    struct stat status {};
    if (::stat(ramfilename.c_str(), &status) != 0 && errno == ENOENT)
        return;
    std::ifstream file(ramfilename, std::ios::binary);
    if (!file)
        throw error("Cannot read " + ramfilename + ": " + std::strerror(errno));
    file.read(reinterpret_cast<char*>(ramimage.data()), static_cast<std::streamsize>(ramsize));
    if (file.bad())
        throw error("Cannot read " + ramfilename + ": " + std::strerror(errno));
}

void saveramimage() {
    makefoldersfor(ramfilename);
    writefileatomically(ramfilename, std::string_view(reinterpret_cast<const char*>(ramimage.data()),
                                                      ramimage.size()));
}

std::uint8_t peek(double address) {
    if (!(address > -1 && address < static_cast<double>(ramsize)))
        return 0;
    return ramimage[static_cast<size_t>(std::trunc(address)) % ramsize];
}

} // namespace zov
