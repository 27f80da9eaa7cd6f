// libFuzzer target: any bytes as ram.dat. The loader copies the first 65536 of them to the start
// of the image and leaves the rest of the image as it was; PEEK then reads back exactly those
// bytes.
#include "runtime/memory.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// The loader reads a file, so each input goes through one in the working folder; the process id
// keeps parallel fuzzing jobs in one folder apart.
std::string inputfile() {
    return "fuzz_ramdat." + std::to_string(::getpid()) + ".dat";
}

// A pattern that no short input matches by chance, so that an overwrite past the input shows.
std::uint8_t filler(std::size_t address) {
    return static_cast<std::uint8_t>(address * 131 + 7);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zov::ramfilename = inputfile();
    std::FILE* file = std::fopen(zov::ramfilename.c_str(), "wb");
    if (file == nullptr)
        std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size)
        std::abort();
    if (std::fclose(file) != 0)
        std::abort();

    for (std::size_t address = 0; address < zov::ramsize; ++address)
        zov::ramimage[address] = filler(address);
    zov::loadramimage();

    const std::size_t loaded = std::min(size, zov::ramsize);
    if (loaded > 0 && std::memcmp(zov::ramimage.data(), data, loaded) != 0)
        std::abort();
    for (std::size_t address = loaded; address < zov::ramsize; ++address)
        if (zov::ramimage[address] != filler(address))
            std::abort();

    // The input's first bytes as an address, whatever double they make (NaN, infinities,
    // negatives, fractions): PEEK answers the truncated address's byte, or 0 outside the image.
    if (size >= sizeof(double)) {
        double address = 0;
        std::memcpy(&address, data, sizeof address);
        const bool inside = address > -1 && address < static_cast<double>(zov::ramsize);
        const std::uint8_t expected =
            inside ? zov::ramimage[static_cast<std::size_t>(address)] : std::uint8_t{0};
        if (zov::peek(address) != expected)
            std::abort();
    }
    return 0;
}
