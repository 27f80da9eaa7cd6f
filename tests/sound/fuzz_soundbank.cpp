// Any bytes as a sound bank: reading must not crash, and what it accepts must be playable, within
// the limits and with one wave to each name. An input that is a WAV file is read as a bank of
// that one wave.
#include "runtime/ansi.h"
#include "sound/soundbank.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

namespace {

// A bare WAV file is packed as the one member of a stored ZIP, so that mutations of the WAV reach
// the wave decoder instead of failing at the archive.
std::uint32_t crc32(std::string_view bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void put(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
}

std::string storedzip(std::string_view wav) {
    const std::string name = "fuzz.wav";
    const auto size = static_cast<std::uint32_t>(wav.size());
    const std::uint32_t crc = crc32(wav);
    const auto common = [&](std::string& out) {
        put(out, 20, 2);   // version needed
        put(out, 0, 2);    // flags
        put(out, 0, 2);    // stored
        put(out, 0, 2);    // time
        put(out, 0x21, 2); // date: 1980-01-01
        put(out, crc, 4);
        put(out, size, 4); // compressed
        put(out, size, 4); // uncompressed
        put(out, static_cast<std::uint32_t>(name.size()), 2);
        put(out, 0, 2); // extra field
    };
    std::string zip;
    put(zip, 0x04034b50u, 4);
    common(zip);
    zip += name;
    zip.append(wav);
    const auto directory = static_cast<std::uint32_t>(zip.size());
    put(zip, 0x02014b50u, 4);
    put(zip, 20, 2); // version made by
    common(zip);
    put(zip, 0, 2); // comment
    put(zip, 0, 2); // disk
    put(zip, 0, 2); // internal attributes
    put(zip, 0, 4); // external attributes
    put(zip, 0, 4); // offset of the local header
    zip += name;
    const auto directorysize = static_cast<std::uint32_t>(zip.size()) - directory;
    put(zip, 0x06054b50u, 4);
    put(zip, 0, 2);
    put(zip, 0, 2);
    put(zip, 1, 2);
    put(zip, 1, 2);
    put(zip, directorysize, 4);
    put(zip, directory, 4);
    put(zip, 0, 2);
    return zip;
}

std::string lowercase(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string packed;
    if (bytes.starts_with("RIFF") || bytes.starts_with("RIFX") || bytes.starts_with("RF64")) {
        packed = storedzip(bytes);
        bytes = packed;
    }
    try {
        const auto waves = zov::parsesoundbank(bytes, "sounds.dat");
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
