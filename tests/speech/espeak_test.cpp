#include "speech/espeak/espeakengine.h"

#include "support/fakestream.h"
#include "support/speechloop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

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

TEST_F(espeakfixture, audioResetSilencesAtOnceAndReportsTheStop) {
    auto engine = select("zlw/sk");
    zov::ansistring longtext;
    for (int i = 0; i < 20; ++i)
        longtext += sentence + " ";
    engine->TextData(longtext);
    ASSERT_TRUE(loop.rununtil([&] { return sink->count("start") == 1; }));
    engine->AudioReset();
    ASSERT_TRUE(loop.rununtil([&] { return sink->count("stop") == 1; }, 1000));
    const std::size_t written = stream.written();
    loop.rununtil([] { return false; }, 200);
    EXPECT_EQ(zovtest::nonzero(stream.outputafterreset()), 0u);
    EXPECT_EQ(stream.written(), written) << "nothing of the silenced text is written later";
    EXPECT_EQ(sink->events, (std::vector<std::string>{"start", "stop"}));

    // The engine speaks again after a reset.
    EXPECT_GT(zovtest::nonzero(speak(*engine, "ahoj")), 1000u);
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
