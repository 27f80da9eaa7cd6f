// libFuzzer target: the key file loader takes any bytes and either fills echotable or raises a
// zov::error; it never crashes or writes outside the table.
#include "input/keyfile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zov::keyfilename = "fuzz_input.eky";
    std::FILE* file = std::fopen(zov::keyfilename.c_str(), "wb");
    if (file == nullptr)
        std::abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    try {
        zov::loadkeyfile();
    } catch (const zov::error&) {
        // a line with a bad number: the expected answer to bad input
    }
    return 0;
}
