#pragma once
// The sound bank file: a ZIP archive of WAV files, one per wave, named after the wave
// ("snd18.wav", "beep.wav", "click6.wav"). Reading it needs libzip and libsndfile, no sound device.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zov {

// One wave of the bank: 16-bit mono samples at their own rate.
struct wavedata {
    std::string name; // as the member is named, without folder and ".wav"
    int samplerate = 0;
    std::vector<std::int16_t> samples;
};

// Limits that keep a damaged or hostile file from exhausting memory. A bank above them is refused.
constexpr std::size_t maxbankbytes = 64u << 20;   // the archive itself
constexpr std::size_t maxmemberbytes = 32u << 20; // one member, uncompressed
constexpr std::size_t maxbanksamples = 32u << 20; // all waves together
constexpr std::size_t maxbankmembers = 4096;
constexpr int minwaverate = 1000;
constexpr int maxwaverate = 384000;

// Decodes a bank held in memory. Members whose name does not end in ".wav" (any case) and folders
// are skipped; a wave in a folder is named by its file name alone. A WAV of any sample format that
// libsndfile reads is taken as mono, or its first channel. Raises zov::error naming `filename` (and
// the member, when one is at fault) for an archive that is not a ZIP, a damaged member, a WAV that
// cannot be decoded or holds no samples, a bank without waves, two members of one name (compared
// without regard to case), or anything above the limits.
std::vector<wavedata> parsesoundbank(std::string_view bytes, const std::string& filename);

// Reads the file at `path` and decodes it as above; a file that cannot be read raises zov::error.
std::vector<wavedata> readsoundbank(const std::string& path);

// One WAV file, 16-bit PCM mono, as the bank stores synthesised waves.
std::string encodewav(const wavedata& wave);

// Writes a bank of the given members (file name and bytes) to `path`, replacing it. Raises
// zov::error when it cannot be written.
struct bankmember {
    std::string filename; // "beep.wav"
    std::string bytes;
};
void writesoundbank(const std::string& path, const std::vector<bankmember>& members);

// Packs every "*.wav" file of `folder` (not its sub-folders) into a bank at `path`, each as it
// stands, after checking that the bank reader accepts it. Raises zov::error naming the first file
// that does not decode, or when the folder holds no WAV file.
void packsoundbank(const std::string& folder, const std::string& path);

} // namespace zov
