// Any bytes as a sound bank: reading must not crash, and what it accepts must be playable.
#include "runtime/ansi.h"
#include "sound/soundbank.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const auto waves = zov::parsesoundbank(
            std::string_view(reinterpret_cast<const char*>(data), size), "sounds.dat");
        for (const zov::wavedata& wave : waves)
            if (wave.name.empty() || wave.samples.empty() || wave.samplerate < zov::minwaverate ||
                wave.samplerate > zov::maxwaverate)
                std::abort();
    } catch (const zov::error&) {
    }
    return 0;
}
