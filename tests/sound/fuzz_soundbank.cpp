// Any bytes as a sound bank: reading must not crash, and what it accepts must be playable, within
// the limits and with one wave to each name.
#include "runtime/ansi.h"
#include "sound/soundbank.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

namespace {

std::string lowercase(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const auto waves = zov::parsesoundbank(
            std::string_view(reinterpret_cast<const char*>(data), size), "sounds.dat");
        std::set<std::string> names;
        std::size_t samples = 0;
        for (const zov::wavedata& wave : waves) {
            if (wave.name.empty() || wave.samples.empty() || wave.samplerate < zov::minwaverate ||
                wave.samplerate > zov::maxwaverate)
                std::abort();
            // A wave is found by its name alone, so no folder in it and no second of the same
            // name in another case.
            if (wave.name.find_first_of("/\\") != std::string::npos ||
                !names.insert(lowercase(wave.name)).second)
                std::abort();
            samples += wave.samples.size();
        }
        if (samples > zov::maxbanksamples)
            std::abort();
    } catch (const zov::error&) {
    }
    return 0;
}
