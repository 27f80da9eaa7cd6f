#include "sound/soundbank.h"

#include "runtime/ansi.h"

#include <sndfile.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

namespace zov {

namespace {

std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return text;
}

bool endswithwav(const std::string& name) {
    return name.size() > 4 && lowercase(name.substr(name.size() - 4)) == ".wav";
}

// A file in memory that libsndfile reads or writes through its virtual I/O.
struct memoryfile {
    std::string bytes;
    sf_count_t position = 0;
};

sf_count_t memlength(void* user) {
    return static_cast<sf_count_t>(static_cast<memoryfile*>(user)->bytes.size());
}

sf_count_t memseek(sf_count_t offset, int whence, void* user) {
    auto* file = static_cast<memoryfile*>(user);
    sf_count_t base = 0;
    if (whence == SEEK_CUR)
        base = file->position;
    else if (whence == SEEK_END)
        base = static_cast<sf_count_t>(file->bytes.size());
    const sf_count_t target = base + offset;
    if (target < 0)
        return -1;
    file->position = target;
    return target;
}

sf_count_t memread(void* out, sf_count_t count, void* user) {
    auto* file = static_cast<memoryfile*>(user);
    const auto size = static_cast<sf_count_t>(file->bytes.size());
    if (count <= 0 || file->position >= size)
        return 0;
    const sf_count_t n = std::min(count, size - file->position);
    std::memcpy(out, file->bytes.data() + file->position, static_cast<std::size_t>(n));
    file->position += n;
    return n;
}

sf_count_t memwrite(const void* in, sf_count_t count, void* user) {
    auto* file = static_cast<memoryfile*>(user);
    if (count <= 0)
        return 0;
    const auto end = static_cast<std::size_t>(file->position + count);
    if (file->bytes.size() < end)
        file->bytes.resize(end);
    std::memcpy(file->bytes.data() + file->position, in, static_cast<std::size_t>(count));
    file->position += count;
    return count;
}

sf_count_t memtell(void* user) {
    return static_cast<memoryfile*>(user)->position;
}

SF_VIRTUAL_IO memoryio{memlength, memseek, memread, memwrite, memtell};

struct sndcloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using sndhandle = std::unique_ptr<SNDFILE, sndcloser>;

error membererror(const std::string& filename, const std::string& member, const std::string& why) {
    return error("The wave '" + member + "' in the sound bank '" + filename +
                 "' is damaged: " + why);
}

// The WAV with only the chunks that carry the sound, in one plain form: the RIFF (or RIFX)
// header, its format, the sample count of compressed formats and the first samples chunk, with
// every size worked out anew. libsndfile parses every metadata chunk it knows (LIST, cue, smpl,
// PEAK and more), a second samples chunk and RF64's 64-bit sizes, and damaged ones send it round
// an endless loop; the bank needs none of them, so they never reach it. An RF64 file becomes a
// RIFF one, its samples' length taken from its ds64 chunk (a bank's waves are far below 4 GiB). A
// metadata chunk that runs past the end ends the walk; a samples chunk cut short still plays
// what it holds.
std::string soundchunks(const std::string& bytes, const std::string& filename,
                        const std::string& member) {
    const bool bigendian = bytes.compare(0, 4, "RIFX") == 0;
    const bool rf64 = bytes.compare(0, 4, "RF64") == 0;
    const auto field = [&](std::size_t at, int width) {
        std::uint64_t value = 0;
        for (int i = 0; i < width; ++i) {
            const auto byte =
                static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(
                                                          bigendian ? i : width - 1 - i)]);
            value = (value << 8) | byte;
        }
        return value;
    };
    const auto sizefield = [&](std::uint64_t value) {
        const auto size = static_cast<std::uint32_t>(value);
        std::string text(4, '\0');
        for (int i = 0; i < 4; ++i)
            text[static_cast<std::size_t>(i)] =
                static_cast<char>((size >> (8 * (bigendian ? 3 - i : i))) & 0xFFu);
        return text;
    };
    std::string kept = (bigendian ? "RIFX" : "RIFF") + std::string(4, '\0') + "WAVE";
    std::size_t pos = 12;
    bool format = false;
    std::uint64_t rf64datalength = 0;
    while (pos + 8 <= bytes.size()) {
        const std::string id = bytes.substr(pos, 4);
        std::uint64_t length = field(pos + 4, 4);
        const std::size_t available = bytes.size() - pos - 8;
        if (id == "data") {
            if (rf64 && length == 0xFFFFFFFFu)
                length = rf64datalength;
            const auto taken = static_cast<std::size_t>(std::min<std::uint64_t>(length, available));
            kept += id + sizefield(taken);
            kept.append(bytes, pos + 8, taken);
            if (taken % 2 != 0)
                kept.push_back('\0');
            break;
        }
        if (id == "fmt " || id == "fact" || (id == "ds64" && rf64)) {
            if (length > available)
                throw membererror(filename, member, "its '" + id + "' chunk is cut short");
            if (id == "fmt ") {
                // A second format is a damaged file.
                if (format)
                    throw membererror(filename, member, "it has two 'fmt ' chunks");
                format = true;
            }
            if (id == "ds64") {
                // The 64-bit sizes of the whole file, of the samples, and the sample count.
                if (length < 24)
                    throw membererror(filename, member, "its 'ds64' chunk is too short");
                rf64datalength = field(pos + 16, 8);
            } else {
                kept += id + sizefield(length);
                kept.append(bytes, pos + 8, static_cast<std::size_t>(length));
                if (length % 2 != 0)
                    kept.push_back('\0');
            }
        } else if (length > available) {
            break;
        }
        pos += 8 + static_cast<std::size_t>(length + (length & 1));
    }
    kept.replace(4, 4, sizefield(kept.size() - 8));
    return kept;
}

// Decodes one WAV member to mono 16-bit samples; `budget` is how many samples the bank may still
// take.
wavedata decodewav(std::string bytes, const std::string& filename, const std::string& member,
                   std::size_t budget) {
    // Only RIFF WAVE and its 64-bit variant: libsndfile would read other containers too, but a
    // bank member named ".wav" that is something else is a mistake worth reporting.
    const bool riff = bytes.size() >= 12 &&
                      (bytes.compare(0, 4, "RIFF") == 0 || bytes.compare(0, 4, "RIFX") == 0 ||
                       bytes.compare(0, 4, "RF64") == 0) &&
                      bytes.compare(8, 4, "WAVE") == 0;
    if (!riff)
        throw membererror(filename, member, "it is not a WAV file");
    memoryfile file{soundchunks(bytes, filename, member), 0};
    SF_INFO info{};
    sndhandle sound(sf_open_virtual(&memoryio, SFM_READ, &info, &file));
    if (!sound)
        throw membererror(filename, member, sf_strerror(nullptr));
    if (info.channels < 1 || info.samplerate < minwaverate || info.samplerate > maxwaverate)
        throw membererror(filename, member,
                          "unusable format (" + std::to_string(info.channels) + " channels, " +
                              std::to_string(info.samplerate) + " Hz)");
    if (info.frames <= 0)
        throw membererror(filename, member, "it holds no samples");
    if (static_cast<std::size_t>(info.frames) > budget)
        throw membererror(filename, member, "it is too long");
    sf_command(sound.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);

    wavedata wave;
    wave.samplerate = info.samplerate;
    wave.samples.reserve(static_cast<std::size_t>(info.frames));
    const auto channels = static_cast<std::size_t>(info.channels);
    constexpr std::size_t blockframes = 4096;
    std::vector<short> block(blockframes * channels);
    while (wave.samples.size() < static_cast<std::size_t>(info.frames)) {
        const sf_count_t got =
            sf_readf_short(sound.get(), block.data(), static_cast<sf_count_t>(blockframes));
        if (got <= 0)
            break;
        for (sf_count_t i = 0; i < got; ++i)
            wave.samples.push_back(block[static_cast<std::size_t>(i) * channels]);
    }
    if (sf_error(sound.get()) != SF_ERR_NO_ERROR)
        throw membererror(filename, member, sf_strerror(sound.get()));
    if (wave.samples.size() != static_cast<std::size_t>(info.frames))
        throw membererror(filename, member, "its samples are cut short");
    return wave;
}

struct zipcloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ziphandle = std::unique_ptr<zip_t, zipcloser>;

struct zipfilecloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

std::string readmember(zip_t* archive, zip_uint64_t index, std::size_t size,
                       const std::string& filename, const std::string& member) {
    std::unique_ptr<zip_file_t, zipfilecloser> file(zip_fopen_index(archive, index, 0));
    if (!file)
        throw membererror(filename, member, zip_strerror(archive));
    std::string bytes(size, '\0');
    std::size_t done = 0;
    while (done < size) {
        const zip_int64_t got = zip_fread(file.get(), bytes.data() + done, size - done);
        if (got < 0)
            throw membererror(filename, member, zip_file_strerror(file.get()));
        if (got == 0)
            throw membererror(filename, member, "it is shorter than the archive says");
        done += static_cast<std::size_t>(got);
    }
    // Reading past the end makes libzip check the member's checksum.
    char extra;
    const zip_int64_t more = zip_fread(file.get(), &extra, 1);
    if (more < 0)
        throw membererror(filename, member, zip_file_strerror(file.get()));
    if (more > 0)
        throw membererror(filename, member, "it is longer than the archive says");
    return bytes;
}

std::string readwholefile(const std::string& path, std::size_t limit) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw error("The file '" + path + "' cannot be opened");
    std::string bytes;
    char block[65536];
    while (in.read(block, sizeof block) || in.gcount() > 0) {
        bytes.append(block, static_cast<std::size_t>(in.gcount()));
        if (bytes.size() > limit)
            throw error("The file '" + path + "' is too large");
    }
    if (in.bad())
        throw error("The file '" + path + "' cannot be read");
    return bytes;
}

} // namespace

std::vector<wavedata> parsesoundbank(std::string_view bytes, const std::string& filename) {
    const auto banklevel = [&](const std::string& why) {
        return error("The sound bank '" + filename + "' is damaged: " + why);
    };
    if (bytes.size() > maxbankbytes)
        throw banklevel("the file is too large");
    zip_error_t zerror;
    zip_error_init(&zerror);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &zerror);
    if (!source) {
        const std::string why = zip_error_strerror(&zerror);
        zip_error_fini(&zerror);
        throw banklevel(why);
    }
    ziphandle archive(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zerror));
    if (!archive) {
        zip_source_free(source);
        const std::string why = zip_error_strerror(&zerror);
        zip_error_fini(&zerror);
        throw banklevel(why);
    }
    zip_error_fini(&zerror);

    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count < 0 || static_cast<zip_uint64_t>(count) > maxbankmembers)
        throw banklevel("it holds too many members");
    std::vector<wavedata> waves;
    std::map<std::string, std::string> membersbyname;
    std::size_t budget = maxbanksamples;
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive.get(), i, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME) ||
            !(stat.valid & ZIP_STAT_SIZE))
            throw banklevel(zip_strerror(archive.get()));
        const std::string member = stat.name;
        if (!endswithwav(member) || member.back() == '/')
            continue;
        if (stat.size > maxmemberbytes)
            throw membererror(filename, member, "it is too large");
        std::string name = member.substr(0, member.size() - 4);
        if (const auto slash = name.find_last_of("/\\"); slash != std::string::npos)
            name.erase(0, slash + 1);
        if (name.empty())
            throw membererror(filename, member, "it has no name");
        const auto [previous, added] = membersbyname.emplace(lowercase(name), member);
        if (!added)
            throw membererror(filename, member,
                              "the wave '" + previous->second + "' has the same name");
        wavedata wave = decodewav(
            readmember(archive.get(), i, static_cast<std::size_t>(stat.size), filename, member),
            filename, member, budget);
        budget -= wave.samples.size();
        wave.name = std::move(name);
        waves.push_back(std::move(wave));
    }
    // An empty file opens as an empty archive; either way nothing could ever sound.
    if (waves.empty())
        throw banklevel("it holds no waves");
    return waves;
}

std::vector<wavedata> readsoundbank(const std::string& path) {
    return parsesoundbank(readwholefile(path, maxbankbytes), path);
}

std::string encodewav(const wavedata& wave) {
    memoryfile file;
    SF_INFO info{};
    info.samplerate = wave.samplerate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    {
        sndhandle sound(sf_open_virtual(&memoryio, SFM_WRITE, &info, &file));
        if (!sound)
            throw error("The wave '" + wave.name + "' cannot be encoded: " + sf_strerror(nullptr));
        const auto frames = static_cast<sf_count_t>(wave.samples.size());
        if (sf_writef_short(sound.get(), wave.samples.data(), frames) != frames)
            throw error("The wave '" + wave.name +
                        "' cannot be encoded: " + sf_strerror(sound.get()));
    }
    return std::move(file.bytes);
}

void writesoundbank(const std::string& path, const std::vector<bankmember>& members) {
    int code = 0;
    ziphandle archive(zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!archive) {
        zip_error_t zerror;
        zip_error_init_with_code(&zerror, code);
        const std::string why = zip_error_strerror(&zerror);
        zip_error_fini(&zerror);
        throw error("The sound bank '" + path + "' cannot be written: " + why);
    }
    const auto fail = [&](const std::string& why) {
        return error("The sound bank '" + path + "' cannot be written: " + why);
    };
    for (const bankmember& member : members) {
        zip_source_t* source =
            zip_source_buffer(archive.get(), member.bytes.data(), member.bytes.size(), 0);
        if (!source)
            throw fail(zip_strerror(archive.get()));
        const zip_int64_t index = zip_file_add(archive.get(), member.filename.c_str(), source,
                                               ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            throw fail(zip_strerror(archive.get()));
        }
        // A fixed date, so that the same waves always give the same file.
        constexpr time_t fixeddate = 946684800; // 2000-01-01
        zip_file_set_mtime(archive.get(), static_cast<zip_uint64_t>(index), fixeddate, 0);
    }
    if (zip_close(archive.get()) != 0)
        throw fail(zip_strerror(archive.get()));
    static_cast<void>(archive.release()); // zip_close has freed it
}

void packsoundbank(const std::string& folder, const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code code;
    fs::directory_iterator entries(folder, code);
    if (code)
        throw error("The folder '" + folder + "' cannot be read: " + code.message());
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : entries)
        if (entry.is_regular_file() && endswithwav(entry.path().filename().string()))
            files.push_back(entry.path());
    if (files.empty())
        throw error("The folder '" + folder + "' holds no WAV file");
    std::sort(files.begin(), files.end());
    std::vector<bankmember> members;
    for (const fs::path& file : files) {
        std::string bytes = readwholefile(file.string(), maxmemberbytes);
        decodewav(bytes, folder, file.filename().string(), maxbanksamples);
        members.push_back({file.filename().string(), std::move(bytes)});
    }
    writesoundbank(path, members);
    // Names that differ only in case are caught here, as the player would refuse them.
    try {
        readsoundbank(path);
    } catch (const error&) {
        fs::remove(path, code);
        throw;
    }
}

} // namespace zov
