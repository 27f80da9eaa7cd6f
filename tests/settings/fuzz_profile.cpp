// Any bytes as a settings file: reading must not crash, a key written into the file must read back
// as written, and another key must read the same after the write as before it.
#include "settings/profile.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (const auto value = zov::findprofilevalue(bytes, "sounds", "sndvolume"))
        (void)zov::parseprofileinteger(*value);
    (void)zov::parseprofileinteger(bytes);

    const auto written = zov::setprofilevalue(bytes, "Voice", "SAPI5", "-2500");
    if (written && zov::findprofilevalue(*written, "voice", "sapi5") != "-2500")
        std::abort();
    // A write keeps every other key as it was.
    if (written && zov::findprofilevalue(*written, "sounds", "sndvolume") !=
                       zov::findprofilevalue(bytes, "sounds", "sndvolume"))
        std::abort();
    return 0;
}
