// libFuzzer target: the braille table loader takes any bytes, ends, and writes only inside its
// tables (the sanitizers catch a write outside them).
#include "input/brailletable.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zov::brailletablename = "fuzz_input.ebt";
    std::FILE* file = std::fopen(zov::brailletablename.c_str(), "wb");
    if (file == nullptr)
        std::abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    zov::loadbrailletable();
    if (zov::brlprefixcount > zov::maxbrlprefixes || zov::brlcharcount > zov::maxbrlchars)
        std::abort();
    return 0;
}
