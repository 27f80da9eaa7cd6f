#include "speech/espeak/espeakengine.h"

#include "support/fakestream.h"
#include "support/speechloop.h"

#include "runtime/host.h"
#include "speech/speaking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>

namespace {

using zovtest::fakestream;
using zovtest::recordingsink;

struct espeakfixture : ::testing::Test {
    zovtest::blockingloop loop;
    fakestream stream;
    std::unique_ptr<zov::ttsenum> voices = zov::makeespeakenum();
    std::shared_ptr<recordingsink> sink = std::make_shared<recordingsink>();

    std::unique_ptr<zov::ttscentral> select(const std::string& id) {
        auto engine = voices->Select(id, stream);
        engine->Register(sink);
        return engine;
    }
    // Speaks and waits for the stop; returns what was played.
    std::vector<std::int16_t> speak(zov::ttscentral& engine, const zov::ansistring& text) {
        stream.clear();
        const int stops = sink->count("stop");
        engine.TextData(text);
        EXPECT_TRUE(loop.rununtil([&] { return sink->count("stop") > stops; }));
        return stream.output();
    }
};

const zov::ansistring sentence = "Dobr\xFD de\xF2, toto je sk\xFA\x9Aka hlasu.";

TEST_F(espeakfixture, listsSlovakThenCzechThenTheOthersByName) {
    std::vector<zov::ttsmodeinfo> modes;
    zov::ttsmodeinfo mode;
    voices->Reset();
    while (voices->Next(mode))
        modes.push_back(mode);
    ASSERT_GT(modes.size(), 10u);
    EXPECT_EQ(modes[0].modeid.substr(modes[0].modeid.size() - 2), "sk");
    EXPECT_EQ(modes[1].modeid.substr(modes[1].modeid.size() - 2), "cs");
    auto lower = [](std::string s) {
        for (char& c : s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    // Names that Windows-1250 cannot write come as "?", so the order is checked on the others.
    std::vector<std::string> names;
    for (std::size_t i = 2; i < modes.size(); ++i)
        if (modes[i].modename.find('?') == std::string::npos)
            names.push_back(lower(modes[i].modename));
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    voices->Reset();
    ASSERT_TRUE(voices->Next(mode));
    EXPECT_EQ(mode.modeid, modes[0].modeid) << "the same order after every Reset";
    EXPECT_THROW(voices->Select("no/such-voice", stream), zov::error);
}

TEST_F(espeakfixture, speaksWithStartBeforeStopOnTheMainThread) {
    auto engine = select("zlw/sk");
    const auto played = speak(*engine, sentence);
    EXPECT_EQ(sink->events, (std::vector<std::string>{"start", "stop"}));
    EXPECT_FALSE(sink->offmainthread);
    EXPECT_GT(zovtest::nonzero(played), static_cast<std::size_t>(zov::espeaksamplerate / 2));
    EXPECT_EQ(played.size(), stream.written()) << "everything written was played";
}

TEST_F(espeakfixture, aTextWithoutSoundStillReportsItsEnd) {
    auto engine = select("zlw/sk");
    speak(*engine, "   ");
    EXPECT_EQ(sink->count("stop"), 1);
}

TEST_F(espeakfixture, markupIsReadAsPlainText) {
    auto engine = select("gmw/en");
    // As markup this would be an empty element and say nothing.
    const auto played = speak(*engine, "<b></b>");
    EXPECT_GT(zovtest::nonzero(played), 1000u);
}

TEST_F(espeakfixture, audioResetSilencesAtOnceAndReportsTheStopOfEveryText) {
    auto engine = select("zlw/sk");
    zov::ansistring longtext;
    for (int i = 0; i < 20; ++i)
        longtext += sentence + " ";
    engine->TextData(longtext);
    ASSERT_TRUE(loop.rununtil([&] { return sink->count("start") == 1; }));
    engine->TextData(sentence); // queued behind it: dropped with it
    engine->AudioReset();
    ASSERT_TRUE(loop.rununtil([&] { return sink->count("stop") == 2; }, 1000));
    const std::size_t written = stream.written();
    loop.rununtil([] { return false; }, 200);
    EXPECT_EQ(zovtest::nonzero(stream.outputafterreset()), 0u);
    EXPECT_EQ(stream.written(), written) << "nothing of the silenced texts is written later";
    EXPECT_EQ(sink->events, (std::vector<std::string>{"start", "stop", "stop"}));

    // The engine speaks again after a reset.
    EXPECT_GT(zovtest::nonzero(speak(*engine, "ahoj")), 1000u);
}

// Every text is a stretch of audio of its own, also when it is queued while the one before still
// plays: its start comes when its first sample is played, after the stop of the one before.
TEST_F(espeakfixture, aTextQueuedBehindSoundStillPlayingHasItsOwnStartAndStop) {
    auto engine = select("zlw/sk");
    const std::size_t first = speak(*engine, "Obrazovka").size();
    const std::size_t second = speak(*engine, sentence).size();
    sink->events.clear();
    stream.clear();

    // What each text had played when each report came.
    std::vector<std::pair<std::string, std::size_t>> reports;
    struct listener final : zov::ttsnotifysink {
        std::vector<std::pair<std::string, std::size_t>>& reports;
        fakestream& stream;
        listener(std::vector<std::pair<std::string, std::size_t>>& r, fakestream& s)
            : reports(r), stream(s) {}
        void AttribChanged(std::uint32_t) override {}
        void AudioStart(std::uint64_t) override { reports.push_back({"start", played()}); }
        void AudioStop(std::uint64_t) override { reports.push_back({"stop", played()}); }
        void Visual(std::uint64_t, char, char, std::uint32_t) override {}
        std::size_t played() const { return stream.output().size(); }
    };
    engine->Register(std::make_shared<listener>(reports, stream));
    engine->TextData("Obrazovka");
    ASSERT_TRUE(loop.rununtil([&] { return !reports.empty(); }));
    engine->TextData(sentence);
    engine->TextData("   "); // no sound at all: a stop of its own, after the sentence's
    ASSERT_TRUE(loop.rununtil([&] { return reports.size() == 5; }));
    loop.rununtil([] { return false; }, 100);
    ASSERT_EQ(reports.size(), 5u);
    const char* expected[] = {"start", "stop", "start", "stop", "stop"};
    for (std::size_t i = 0; i < reports.size(); ++i)
        EXPECT_EQ(reports[i].first, expected[i]) << i;
    // The first text's stop comes once it has been played whole, and the second one starts
    // only after it, when its first block is played; all is played. (eSpeak NG's output varies
    // by a few samples from one utterance to the next.)
    // (Reports reach the main thread a little after they were posted, so the counts may have
    // grown meanwhile.)
    EXPECT_GE(reports[1].second + 100, first);
    EXPECT_GE(reports[2].second + 100, first);
    EXPECT_GE(reports[3].second + 200, first + second);
    EXPECT_EQ(reports[3].second, stream.written());
    EXPECT_EQ(reports[4].second, stream.written());
}

// The routines on the real layer: a text said without waiting, and a long one queued behind it
// while it is still heard, which the wait must not cut at the start limit.
TEST_F(espeakfixture, aLongTextAfterASpeaknowaitIsHeardWhole) {
    zov::ansistring longtext;
    for (int i = 0; i < 4; ++i)
        longtext += sentence + " ";
    std::size_t first = 0, second = 0;
    {
        auto engine = select("zlw/sk");
        first = speak(*engine, "Obrazovka").size();
        second = speak(*engine, longtext).size();
    }
    ASSERT_GT(second, static_cast<std::size_t>(zov::espeaksamplerate) * 4)
        << "longer than the start limit";

    // The stream plays about 11.6 times faster than real time: so does the routines' clock.
    struct fastclock final : zov::clocksource {
        const std::chrono::steady_clock::time_point begin = std::chrono::steady_clock::now();
        std::tm localnow() override { return {}; }
        std::uint64_t seed() override { return 0; }
        long long steadyms() override {
            const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                                std::chrono::steady_clock::now() - begin)
                                .count();
            return static_cast<long long>(us * fakestream::block * 1000 / zov::espeaksamplerate /
                                          1000);
        }
    } fast;
    zov::setclock(&fast);
    std::vector<std::string> problems;
    zov::setspeechproblem([&](const std::string& m) { problems.push_back(m); });
    fakestream* heard = nullptr;
    zov::setsapi4factory({[&heard]() -> std::unique_ptr<zov::pcmstream> {
                              auto made = std::make_unique<fakestream>();
                              heard = made.get();
                              return made;
                          },
                          zov::makeespeakenum});
    zov::resetsapi4();
    zov::chosenmode = zov::ttsmodeinfo{"zlw/sk", "Slovak"};
    zov::voiceallowed = true;
    zov::startsapi4();

    zov::speaknowait("Obrazovka");
    ASSERT_TRUE(loop.rununtil([] { return zov::sapi4speaking; }));
    zov::speaktext(longtext);
    const std::size_t played = heard->output().size();
    const std::size_t written = heard->written();
    zov::releasespeech();
    zov::setsapi4factory({});
    zov::setspeechproblem({});
    zov::setclock(nullptr);
    zov::voiceallowed = false;

    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_EQ(played, written) << "the wait ended when both had been played whole";
    EXPECT_GT(played + 200, first + second);
}

// eSpeak NG's leading silence is dropped, and nothing of the first sound with it: the trimmed
// output starts at most 1 ms before its first sample above the noise floor, and from there it is
// what the untrimmed output has from its first such sample on. (eSpeak NG carries some state from
// one utterance to the next: both are measured after the same text, which makes their first
// milliseconds equal.)
TEST_F(espeakfixture, theLeadingSilenceIsDroppedWithoutClippingTheFirstSound) {
    auto untrimmedvoices = zov::makeuntrimmedespeakenum();
    const struct {
        const char* voice;
        zov::ansistring text;
    } cases[] = {
        {"zlw/sk", sentence}, // a sentence, about 12 ms of silence first
        {"zlw/sk", "k"},      // the echo of a key: a plosive after 49 ms of silence
        {"zlw/sk", "a"},      // an echo that starts at once
        {"zlw/sk", "\x9D"
                   "ava"},   // a text starting with a stop consonant
        {"gmw/en", "hello"}, // another voice
        {"zlw/sk", " . "},   // silence only: no sound at all, and still its stop
    };
    const auto loud = [](std::int16_t s) { return std::abs(s) > zov::espeaknoisefloor; };
    constexpr std::size_t compared = 48;
    for (const auto& c : cases) {
        std::vector<std::int16_t> untrimmed, trimmed;
        {
            auto engine = untrimmedvoices->Select(c.voice, stream);
            engine->Register(sink);
            speak(*engine, c.text);
            untrimmed = speak(*engine, c.text);
        }
        {
            auto engine = select(c.voice);
            speak(*engine, c.text);
            trimmed = speak(*engine, c.text);
        }
        const auto sound = std::find_if(untrimmed.begin(), untrimmed.end(), loud);
        if (sound == untrimmed.end()) {
            EXPECT_TRUE(trimmed.empty()) << c.text;
            continue;
        }
        const auto kept = std::find_if(trimmed.begin(), trimmed.end(), loud);
        ASSERT_NE(kept, trimmed.end()) << c.text;
        EXPECT_LE(kept - trimmed.begin(), zov::espeaksamplerate / 1000)
            << c.text << ": at most 1 ms kept before the first sound";
        ASSERT_GE(trimmed.end() - kept, static_cast<std::ptrdiff_t>(compared)) << c.text;
        ASSERT_GE(untrimmed.end() - sound, static_cast<std::ptrdiff_t>(compared)) << c.text;
        EXPECT_TRUE(std::equal(kept, kept + compared, sound))
            << c.text << ": the first sound whole";
        EXPECT_LE(kept - trimmed.begin(), sound - untrimmed.begin()) << c.text << ": none added";
    }
}

TEST_F(espeakfixture, aHigherSpeedShortensTheSameText) {
    auto engine = select("zlw/sk");
    engine->Inject("\\Spd=120\\");
    const std::size_t slow = speak(*engine, sentence).size();
    engine->Inject("\\Spd=400\\");
    const std::size_t fast = speak(*engine, sentence).size();
    EXPECT_LT(fast * 10, slow * 6) << slow << " vs " << fast;
}

TEST_F(espeakfixture, aLowerVolumeLowersTheLevel) {
    auto engine = select("zlw/sk");
    engine->Inject("\\Vol=65535\\");
    const double loud = zovtest::rms(speak(*engine, sentence));
    engine->Inject("\\Vol=16384\\");
    const double quiet = zovtest::rms(speak(*engine, sentence));
    EXPECT_NEAR(quiet / loud, 0.25, 0.08) << loud << " vs " << quiet;
}

TEST_F(espeakfixture, selectPlaysTheChosenVoice) {
    auto slovak = select("zlw/sk");
    const auto inslovak = speak(*slovak, "jeden dva tri");
    slovak.reset();
    auto english = select("gmw/en");
    const auto inenglish = speak(*english, "jeden dva tri");
    EXPECT_NE(inslovak, inenglish);
    EXPECT_GT(zovtest::nonzero(inenglish), 1000u);
}

TEST_F(espeakfixture, attributesAndTagsClampToTheLayersRanges) {
    auto engine = select("zlw/sk");
    zov::ttsattributes& a = engine->attributes();
    std::uint32_t speed = 0;
    std::uint16_t pitch = 0;
    std::uint32_t volume = 0;
    const struct {
        std::uint32_t set;
        std::uint32_t get;
    } speeds[] = {{0, zov::espeakspeedlowest}, {0xFFFFFFFF, zov::espeakspeedhighest}, {200, 200}};
    for (const auto& c : speeds) {
        ASSERT_EQ(a.SpeedSet(c.set), zov::ttsresult::ok);
        a.SpeedGet(speed);
        EXPECT_EQ(speed, c.get) << c.set;
    }
    a.PitchSet(0xFFFF);
    a.PitchGet(pitch);
    EXPECT_EQ(pitch, zov::espeakpitchhighest);
    a.VolumeSet(0xFFFFFFFF);
    a.VolumeGet(volume);
    EXPECT_EQ(volume, 0xFFFFFFFFu);

    // Tags go through the same ranges; a value too large for a level is taken as the pair.
    engine->Inject("\\Spd=5\\\\Pit=70\\\\Vol=32768\\");
    a.SpeedGet(speed);
    a.PitchGet(pitch);
    a.VolumeGet(volume);
    EXPECT_EQ(speed, zov::espeakspeedlowest);
    EXPECT_EQ(pitch, 70);
    EXPECT_EQ(volume, 0x80008000u);
    engine->Inject("\\Pit=\\ \\Xyz=3\\ \\Spd=300");
    a.PitchGet(pitch);
    a.SpeedGet(speed);
    EXPECT_EQ(pitch, 70) << "a tag without a value changes nothing";
    EXPECT_EQ(speed, zov::espeakspeedlowest) << "an unfinished tag changes nothing";
}

TEST_F(espeakfixture, anUnregisteredSinkHearsNothingMore) {
    auto engine = voices->Select("zlw/sk", stream);
    const std::uint32_t key = engine->Register(sink);
    engine->UnRegister(key);
    engine->TextData("ahoj");
    loop.rununtil([] { return false; }, 300);
    EXPECT_TRUE(sink->events.empty());
    EXPECT_THROW(engine->UnRegister(key + 1), zov::error);
}

} // namespace
