// The sound bank file: the default bank, what the reader accepts, and bad input of every kind.
#include "runtime/ansi.h"
#include "sound/defaultbank.h"
#include "sound/signal.h"
#include "sound/soundbank.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <complex>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace {

std::string readfile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writefile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::map<std::string, zov::wavedata> byname(const std::vector<zov::wavedata>& waves) {
    std::map<std::string, zov::wavedata> map;
    for (const auto& w : waves)
        map[w.name] = w;
    return map;
}

// The cases of this file share a folder and may run side by side: a file of the case's own.
std::string casefile(const std::string& extension) {
    return std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + extension;
}

std::string bankof(const std::vector<zov::bankmember>& members) {
    const std::string path = casefile(".dat");
    zov::writesoundbank(path, members);
    return readfile(path);
}

std::string wavof(std::vector<std::int16_t> samples, int rate = 22050) {
    return zov::encodewav({"w", rate, std::move(samples)});
}

// Harmonic amplitudes of one 64-sample period, as a unit vector.
std::vector<double> spectrum(const std::vector<std::int16_t>& period) {
    std::vector<double> a;
    for (int k = 1; k <= 16; ++k) {
        std::complex<double> sum;
        for (std::size_t i = 0; i < period.size(); ++i)
            sum += std::polar(static_cast<double>(period[i]),
                              -2 * std::numbers::pi * k * static_cast<double>(i) / period.size());
        a.push_back(std::abs(sum));
    }
    return soundtest::unitvector(a, a.size());
}

TEST(defaultbank, HoldsEveryWaveTheTerminalPlaysInItsShape) {
    const auto bank = byname(zov::defaultsoundbank());
    std::vector<std::vector<double>> timbres;
    for (int set = 0; set <= 9; ++set) {
        for (int note = 1; note <= 4; ++note) {
            const std::string name = "snd" + std::to_string(note) + std::to_string(set);
            ASSERT_TRUE(bank.count(name)) << name;
            EXPECT_EQ(bank.at(name).samples.size(), 64u) << name;
        }
        const auto& period = bank.at("snd1" + std::to_string(set)).samples;
        timbres.push_back(spectrum(period));
        EXPECT_NEAR(spectrum(period)[0], soundtest::unitvector(zov::wavesetharmonics(set), 16)[0],
                    0.01)
            << "set " << set << " is the timbre it claims";
    }
    for (std::size_t a = 0; a < timbres.size(); ++a)
        for (std::size_t b = a + 1; b < timbres.size(); ++b)
            EXPECT_GT(soundtest::distance(timbres[a], timbres[b]), 0.1)
                << "sets " << a << " and " << b << " sound alike";

    const auto& beep = bank.at("beep");
    const double beepms = 1000.0 * beep.samples.size() / beep.samplerate;
    EXPECT_GE(beepms, 150);
    EXPECT_LE(beepms, 250);

    std::set<std::vector<std::int16_t>> clicks;
    for (int n = 1; n <= 20; ++n) {
        const auto& click = bank.at("click" + std::to_string(n));
        EXPECT_TRUE(click.samplerate == 22050 || click.samplerate == 44100);
        EXPECT_FALSE(click.samples.empty());
        EXPECT_LE(1000.0 * click.samples.size() / click.samplerate, 100) << n;
        clicks.insert(click.samples);
    }
    EXPECT_EQ(clicks.size(), 20u) << "every click is a tick of its own";
    EXPECT_EQ(bank.size(), 61u);
}

TEST(defaultbank, TheBuiltFileHoldsItExactly) {
    const auto built = byname(zov::readsoundbank(ZOV_BUILT_SOUNDBANK));
    const auto made = byname(zov::defaultsoundbank());
    ASSERT_EQ(built.size(), made.size());
    for (const auto& [name, wave] : made) {
        ASSERT_TRUE(built.count(name)) << name;
        EXPECT_EQ(built.at(name).samplerate, wave.samplerate);
        EXPECT_EQ(built.at(name).samples, wave.samples) << name;
    }
}

// A WAV written by libsndfile in `format`: the first channel a ramp, the others a constant.
std::string foreignwav(int format, int channels, int rate, const std::vector<std::int16_t>& ramp) {
    const std::string path = casefile(".wav");
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
    std::vector<short> frames;
    for (std::int16_t v : ramp) {
        frames.push_back(v);
        for (int c = 1; c < channels; ++c)
            frames.push_back(12345);
    }
    sf_writef_short(file, frames.data(), static_cast<sf_count_t>(ramp.size()));
    sf_close(file);
    return readfile(path);
}

TEST(soundbankreader, TakesAnyPcmFormatAsMonoOrItsFirstChannel) {
    std::vector<std::int16_t> ramp;
    for (int i = 0; i < 300; ++i)
        ramp.push_back(static_cast<std::int16_t>((i % 64 - 32) * 256));
    struct row {
        const char* what;
        int format, channels, rate;
    };
    for (const row r :
         {row{"8-bit stereo", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 2, 11025},
          row{"16-bit three channels", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 3, 8000},
          row{"24-bit mono", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, 48000},
          row{"32-bit float", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 22050},
          row{"extensible", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 2, 44100},
          row{"big-endian", SF_FORMAT_WAV | SF_FORMAT_PCM_16 | SF_ENDIAN_BIG, 2, 8000},
          row{"64-bit sizes", SF_FORMAT_RF64 | SF_FORMAT_PCM_16, 1, 16000}}) {
        SCOPED_TRACE(r.what);
        const auto waves = zov::parsesoundbank(
            bankof({{"Beep.wav", foreignwav(r.format, r.channels, r.rate, ramp)}}), "sounds.dat");
        ASSERT_EQ(waves.size(), 1u);
        EXPECT_EQ(waves[0].name, "Beep");
        EXPECT_EQ(waves[0].samplerate, r.rate);
        EXPECT_EQ(waves[0].samples, ramp);
    }
}

// A chunk of a little-endian RIFF file, padded to an even length.
std::string chunk(const std::string& id, const std::string& body) {
    std::string bytes = id;
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<char>((body.size() >> (8 * i)) & 0xFF));
    return bytes + body + std::string(body.size() % 2, '\0');
}

std::string riffwave(const std::string& chunks) {
    return chunk("RIFF", "WAVE" + chunks);
}

// 16-bit mono at 8000 Hz.
const std::string pcmformat =
    chunk("fmt ", std::string("\1\0\1\0\x40\x1f\0\0\x80\x3e\0\0\2\0\x10\0", 16));

TEST(soundbankreader, SkipsMetadataChunksEvenDamagedOnes) {
    // A LIST chunk whose inner length wraps round sends libsndfile into an endless loop; the
    // others are a chunk of odd length before the samples and one after them.
    const std::string brokenlist =
        chunk("LIST", std::string("\xff\xff\xff\xff\xf8\xff\xff\xff\0\0\0\0", 12));
    const std::string samples("\x64\0\x9c\xff\7\0", 6); // 100, -100, 7
    const auto waves = zov::parsesoundbank(
        bankof({{"beep.wav", riffwave(pcmformat + brokenlist + chunk("junk", "odd") +
                                      chunk("data", samples) + chunk("cue ", "garbage"))}}),
        "sounds.dat");
    ASSERT_EQ(waves.size(), 1u);
    EXPECT_EQ(waves[0].samplerate, 8000);
    EXPECT_EQ(waves[0].samples, (std::vector<std::int16_t>{100, -100, 7}));
}

TEST(soundbankreader, SkipsOtherMembersAndNamesWavesByTheirFileName) {
    const auto waves = byname(zov::parsesoundbank(bankof({{"README.txt", "unzip, edit, zip again"},
                                                          {"sounds/click6.WAV", wavof({1, 2, 3})},
                                                          {"folder/", ""},
                                                          {"beep.wav", wavof({4, 5})}}),
                                                  "sounds.dat"));
    ASSERT_EQ(waves.size(), 2u);
    EXPECT_EQ(waves.at("click6").samples, (std::vector<std::int16_t>{1, 2, 3}));
    EXPECT_EQ(waves.at("beep").samples, (std::vector<std::int16_t>{4, 5}));
}

TEST(soundbankreader, RefusesBadInputNamingTheFileAndTheMember) {
    const std::string good = bankof({{"beep.wav", wavof(std::vector<std::int16_t>(4000, 100))}});
    const std::string wav = wavof(std::vector<std::int16_t>(4000, 100));
    std::string noise(20000, '\0');
    std::uint32_t state = 7;
    for (char& c : noise)
        c = static_cast<char>((state = state * 1664525u + 1013904223u) >> 24);
    std::string corrupted =
        bankof({{"beep.wav", wavof(std::vector<std::int16_t>(
                                 reinterpret_cast<const std::int16_t*>(noise.data()),
                                 reinterpret_cast<const std::int16_t*>(noise.data()) + 10000))}});
    corrupted[corrupted.size() / 2] ^= 0x55;

    struct row {
        const char* what;
        std::function<std::string()> bytes;
        const char* member; // named in the message, or empty
    };
    const row rows[] = {
        {"an empty file", [] { return std::string(); }, ""},
        {"garbage", [&] { return noise; }, ""},
        {"the first half of a bank", [&] { return good.substr(0, good.size() / 2); }, ""},
        {"a bank without its last bytes", [&] { return good.substr(0, good.size() - 10); }, ""},
        {"a damaged member", [&] { return corrupted; }, "beep.wav"},
        {"a member that is no WAV",
         [] {
             return bankof({{"beep.wav", "hello"}});
         },
         "beep.wav"},
        {"a WAV cut inside its header",
         [&] {
             return bankof({{"beep.wav", wav.substr(0, 30)}});
         },
         "beep.wav"},
        {"a WAV of one metadata chunk longer than the file",
         [] {
             // It once held the decoder in an endless loop.
             return bankof(
                 {{"snd1.wav", std::string("RIFF6\0\0\0WAVELIST\x04\0\0\xff\xff\xff\xff\xff"
                                           "\xf8\xff\xff\xff",
                                           28)}});
         },
         "snd1.wav"},
        {"a WAV of two formats",
         [] {
             // The second, damaged, once held the decoder in an endless loop.
             const std::string damaged =
                 chunk("fmt ", std::string("INFOda\0\0\0\0\0\xff\xf8\xff\xff\xff", 16));
             return bankof({{"snd2.wav", riffwave(pcmformat + damaged + chunk("data", "ab"))}});
         },
         "snd2.wav"},
        {"an RF64 WAV whose samples chunk comes twice, between metadata",
         [] {
             // Found by fuzzing: it held the decoder in an endless loop.
             const std::string member(
                 "\x52\x46\x36\x34\x36\x00\x00\x00\x57\x41\x56\x45\x64\x73\x36\x34\x10\x00"
                 "\x00\x00\x01\x00\x01\x00\x40\x3e\x00\xff\x11\x74\x61\x64\x73\x24\x18\xfc"
                 "\x64\x61\x74\x61\x04\x00\x10\x31\x10\x00\x00\x00\x01\x00\x00\xfe\xff\xbf"
                 "\xe0\xff\xff\x7f\x7e\xc1\x00\xb3\xb3\x00\x64\x61\x74\x61\x02\x00\x08\x00"
                 "\x4c\x49\x53\x54\x04\x00\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff"
                 "\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff"
                 "\xf7\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff"
                 "\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff"
                 "\xff\xff\xff\xff\xff\xff\xff\xff\x00\x00\x49\x4e\x46\x4f\x64\x61\x74\x61"
                 "\x06\x24\x18\xfc\x64\x61\x74\x61\x04\x00\x10\x31\x10\x00\x00\x00\xff\xff"
                 "\xff\xff",
                 182);
             return bankof({{"snd3.wav", member}});
         },
         "snd3.wav"},
        {"a WAV without samples",
         [] {
             return bankof({{"click1.wav", wavof({})}});
         },
         "click1.wav"},
        {"a WAV at an unusable rate",
         [] {
             return bankof({{"snd10.wav", wavof({1, 2}, 400)}});
         },
         "snd10.wav"},
        {"two waves of one name",
         [&] {
             return bankof({{"beep.wav", wav}, {"x/BEEP.wav", wav}});
         },
         "x/BEEP.wav"},
        {"a huge member",
         [] {
             return bankof({{"beep.wav", std::string(zov::maxmemberbytes + 1, '\0')}});
         },
         "beep.wav"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        try {
            zov::parsesoundbank(r.bytes(), "sounds.dat");
            ADD_FAILURE() << "accepted";
        } catch (const zov::error& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("'sounds.dat'"), std::string::npos) << message;
            EXPECT_NE(message.find(r.member), std::string::npos) << message;
        }
    }
}

TEST(soundbankreader, AWavCutShortLoadsWhatItHolds) {
    // libsndfile trusts the file's real length over the header's claim, so a WAV that lost its
    // end plays what is left of it.
    const std::string wav = wavof(std::vector<std::int16_t>(4000, 100));
    const auto waves =
        zov::parsesoundbank(bankof({{"beep.wav", wav.substr(0, wav.size() - 2000)}}), "sounds.dat");
    ASSERT_EQ(waves.size(), 1u);
    EXPECT_EQ(waves[0].samples, std::vector<std::int16_t>(3000, 100));
}

TEST(soundbankreader, AMissingFileIsNamed) {
    try {
        zov::readsoundbank("nothere/sounds.dat");
        ADD_FAILURE();
    } catch (const zov::error& e) {
        EXPECT_NE(std::string(e.what()).find("nothere/sounds.dat"), std::string::npos);
    }
}

TEST(soundbankpacker, PacksTheWavFilesOfAFolderAsTheyStand) {
    fs::create_directories("mine/sub");
    const std::string beep = foreignwav(SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 2, 11025, {256, -512});
    writefile("mine/Beep.WAV", beep);
    writefile("mine/click6.wav", wavof({7, 8, 9}));
    writefile("mine/notes.txt", "not a wave");
    writefile("mine/sub/click1.wav", wavof({1}));
    zov::packsoundbank("mine", "packed.dat");
    const auto waves = byname(zov::readsoundbank("packed.dat"));
    ASSERT_EQ(waves.size(), 2u);
    EXPECT_EQ(waves.at("Beep").samples, (std::vector<std::int16_t>{256, -512}));
    EXPECT_EQ(waves.at("Beep").samplerate, 11025);
    EXPECT_EQ(waves.at("click6").samples, (std::vector<std::int16_t>{7, 8, 9}));
}

TEST(soundbankpacker, RefusesWhatThePlayerWouldRefuse) {
    struct row {
        const char* what;
        std::map<std::string, std::string> files;
        const char* named;
    };
    const std::string wav = wavof({1, 2});
    for (const row& r :
         {row{"no wave at all", {{"a.txt", "x"}}, "holds no WAV"},
          row{"a broken wave", {{"beep.wav", wav}, {"click1.wav", "junk"}}, "click1.wav"},
          row{"names that differ in case", {{"beep.wav", wav}, {"BEEP.wav", wav}}, "same name"}}) {
        SCOPED_TRACE(r.what);
        fs::remove_all("folder");
        fs::remove("out.dat");
        fs::create_directories("folder");
        for (const auto& [name, bytes] : r.files)
            writefile("folder/" + name, bytes);
        try {
            zov::packsoundbank("folder", "out.dat");
            ADD_FAILURE() << "packed";
        } catch (const zov::error& e) {
            EXPECT_NE(std::string(e.what()).find(r.named), std::string::npos) << e.what();
        }
        EXPECT_FALSE(fs::exists("out.dat")) << "no bank is left behind";
    }
}

} // namespace
