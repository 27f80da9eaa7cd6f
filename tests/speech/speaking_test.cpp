/*
 * Calls the speaking routines on virtual time and compares what reached the engines with expected
 * lists of strings. The fixture installs factories whose engines write every call into one shared
 * record, and a handler that collects problem messages. A test typically starts the engines with
 * `startboth`, sets the global flags, picks how the engine replies, speaks, then checks the
 * record, the problems and the clock. Since the flags, factories, hooks and echo table are global,
 * the fixture sets them up before a test and puts them back afterwards. The log and letter table
 * tests at the end need no running engine.
 */
#include "input/keyfile.h"
#include "runtime/cp1250.h"
#include "runtime/host.h"
#include "runtime/services.h"
#include "settings/texts.h"
#include "speech/minicz.h"
#include "speech/speaking.h"
#include "speech/speechlog.h"
#include "support/fakes.h"
#include "support/recordingengine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

namespace {

using zov::ansistring;
using zov::recordedreply;

// The order matters: `startboth` picks index 0, and the expected strings "Select sk" and "Select
// cs" come from indexes 0 and 1.
const std::vector<zov::ttsmodeinfo> scriptedmodes{{"sk", "Slovak"}, {"cs", "Czech"}};

// A host on virtual time with the recording engines behind both routines' branches.
struct speechfixture : ::testing::Test {
    zovtest::fakehost host;
    // Shared with the engines the factories make, so a test can change `reply` or read `calls`
    // after the engines have started.
    std::shared_ptr<zov::speechrecord> record = std::make_shared<zov::speechrecord>();
    // Not owned: the factory below notes the voice it made last. It is null until a connect
    // succeeds through that factory, and dangles once the owner drops the voice.
    zov::recordingvoice* voice = nullptr;
    // Messages in the order they were reported, so the size shows whether a repeated problem was
    // held back.
    std::vector<std::string> problems;

    // The factories go in before `resetsapi4`, which asks the new one for its enumerator. The
    // handler and both factories capture `this`, so they must not outlive the fixture.
    speechfixture() {
        zov::setspeechproblem([this](const std::string& m) { problems.push_back(m); });
        zov::setsapi4factory({zov::makesilentstream,
                              [this] { return zov::makerecordingenum(record, scriptedmodes); }});
        // The raw pointer is taken before the return, because ownership moves to the caller there.
        zov::setsapi5factory([this] {
            auto made = std::make_unique<zov::recordingvoice>(record);
            voice = made.get();
            return made;
        });
        zov::voiceallowed = true;
        zov::usesapi5 = false;
        zov::speechready = false;
        zov::soundsallowed = true;
        zov::resetsapi4();
        zov::echotable = {};
        // The table covers the lookup's edge cases: 'x' is entered twice to show that the first
        // entry wins, 'q' has an empty echo, and '#' is left out on purpose. Codes above 0x7F are
        // Windows-1250.
        const std::vector<std::pair<unsigned char, ansistring>> echoes{
            {'A', "velke a"}, {'a', "a"},      {0xC8, "velke c"}, {0xE8, "c"}, {0xA7, "paragraf"},
            {'x', "first"},   {'x', "second"}, {'B', "be"},       {'q', ""}};
        for (std::size_t i = 0; i < echoes.size(); ++i)
            zov::echotable[i] = {echoes[i].first, echoes[i].second};
    }
    // Speech is released first, while the record and the handler still exist. The callbacks are
    // emptied next, since they refer to this fixture or to locals of a finished test, and the next
    // test shares the same globals.
    ~speechfixture() override {
        zov::releasespeech();
        zov::clearspeechproblems();
        zov::setspeechproblem({});
        zov::setsapi4factory({});
        zov::setsapi5factory({});
        zov::setvoicesettingshooks({});
        zov::echotable = {};
        zov::voiceallowed = zov::usesapi5 = zov::speechready = false;
    }

    // Starts the classic engine with the first voice and connects the service, then forgets what
    // that took, so a test sees only the calls of the routine under test.
    void startboth() {
        // `startsapi4` needs a chosen voice and sets `speechready` itself, so a test that wants
        // the flag false must clear it after this call.
        zov::chosenmode = scriptedmodes[0];
        zov::startsapi4();
        zov::connectsapi5();
        // Messages queued by the start are delivered before the lists are cleared; otherwise they
        // could arrive in the middle of the test.
        host.loop.delivermessages();
        record->calls.clear();
        host.waves.log.clear();
    }
};

// --- Which engine is asked what
// -------------------------------------------------------------------

struct routinecase {
    // Also becomes the test's name after its punctuation is replaced by '_', so two names must
    // still differ after that.
    const char* name;
    void (*routine)(const ansistring&);
    ansistring text;
    bool sapi5;
    bool allowed;
    bool ready;
    // The complete list of engine calls in order; an empty one means that no engine may be called.
    std::vector<std::string> calls;
    // Whether the wave log must begin with the upper-case tone.
    bool tone;
};

// Gives the table a function of exactly the pointer's type. The `zov::` in the body is needed:
// without it the name would find this wrapper itself or be ambiguous.
void speaktext(const ansistring& t) {
    zov::speaktext(t);
}
void speaknowait(const ansistring& t) {
    zov::speaknowait(t);
}
void speakchar(const ansistring& t) {
    zov::speakchar(t);
}

// In the service's strings the number is the sum of the flags: 1 is asynchronous, 2 purges and 8
// marks XML, so "Speak 9 velke a" is asynchronous markup. An empty text leaves just "Speak 1".
// Character 0 is built with a length, since the literal "\0" converted from a pointer would give
// an empty string.
const routinecase routinecases[] = {
    {"speaktext empty, classic", speaktext, "", false, true, true, {}, false},
    {"speaknowait empty, classic", speaknowait, "", false, true, true, {}, false},
    {"speaktext empty, service", speaktext, "", true, true, true, {}, false},
    {"speaknowait empty, service, still handed over",
     speaknowait,
     "",
     true,
     true,
     true,
     {"Speak 1"},
     false},
    {"speaktext classic", speaktext, "ahoj", false, true, true, {"TextData ahoj"}, false},
    {"speaktext classic, speech not allowed", speaktext, "ahoj", false, false, true, {}, false},
    {"speaknowait classic, speech not allowed", speaknowait, "ahoj", false, false, true, {}, false},
    {"speaktext service ignores voiceallowed",
     speaktext,
     "ahoj",
     true,
     false,
     true,
     {"Speak 1 ahoj"},
     false},
    {"speaknowait service", speaknowait, "ahoj", true, true, true, {"Speak 1 ahoj"}, false},
    {"speakchar of character 0", speakchar, ansistring(1, '\0'), false, true, true, {}, false},
    {"speakchar empty", speakchar, "", false, true, true, {}, false},
    {"speakchar A: tone first", speakchar, "A", false, true, true, {"TextData velke a"}, true},
    {"speakchar C caron (C8): tone first",
     speakchar,
     "\xC8",
     false,
     true,
     true,
     {"TextData velke c"},
     true},
    {"speakchar a: no tone", speakchar, "a", false, true, true, {"TextData a"}, false},
    {"speakchar c caron (E8): no tone",
     speakchar,
     "\xE8",
     false,
     true,
     true,
     {"TextData c"},
     false},
    {"speakchar section sign: no tone",
     speakchar,
     "\xA7",
     false,
     true,
     true,
     {"TextData paragraf"},
     false},
    {"speakchar longer text: no tone, first character's echo",
     speakchar,
     "AB",
     false,
     true,
     true,
     {"TextData velke a"},
     false},
    {"speakchar: the first of two entries",
     speakchar,
     "x",
     false,
     true,
     true,
     {"TextData first"},
     false},
    {"speakchar without an entry says nothing", speakchar, "#", false, true, true, {}, false},
    {"speakchar with an empty echo says nothing", speakchar, "q", false, true, true, {}, false},
    {"speakchar while no engine is ready", speakchar, "A", false, true, false, {}, false},
    {"speakchar ignores voiceallowed", speakchar, "a", false, false, true, {"TextData a"}, false},
    {"speakchar service: echo as markup, tone first",
     speakchar,
     "A",
     true,
     true,
     true,
     {"Speak 9 velke a"},
     true},
};

// GoogleTest finds this through the argument's namespace and prints the row's name on a failure
// instead of its raw bytes.
void PrintTo(const routinecase& c, std::ostream* out) {
    *out << c.name;
}

class routines : public speechfixture, public ::testing::WithParamInterface<routinecase> {};

TEST_P(routines, askTheActiveEngine) {
    const routinecase& c = GetParam();
    // Must precede the three flags, because starting the classic engine sets `speechready` and
    // would overwrite the row's value.
    startboth();
    zov::usesapi5 = c.sapi5;
    zov::voiceallowed = c.allowed;
    zov::speechready = c.ready;
    c.routine(c.text);
    EXPECT_EQ(record->calls, c.calls);
    const std::vector<std::string> tone{"play snd11 looped 128000Hz"};
    // The size is tested first, so an empty log never has its first entry read. Comparing with
    // `c.tone` checks presence and absence in one statement.
    EXPECT_EQ(host.waves.log.size() >= 1 && host.waves.log[0] == tone[0], c.tone)
        << ::testing::PrintToString(host.waves.log);
    // `problems[0]` is evaluated only when the check fails, and then the list has an entry.
    EXPECT_TRUE(problems.empty()) << problems[0];
}

// GoogleTest accepts letters, digits and '_' in these names: "speakchar a: no tone" becomes
// "speakchar_a__no_tone". The cast keeps `isalnum` from getting a negative value, which is
// undefined.
INSTANTIATE_TEST_SUITE_P(speech, routines, ::testing::ValuesIn(routinecases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

// --- Waiting for the end of speech -----------------------------------------------------------

TEST_F(speechfixture, aKeyThatStopsSpeechEndsTheWaitOfEitherEngine) {
    for (const bool sapi5 : {false, true}) {
        startboth();
        zov::usesapi5 = sapi5;
        zov::speechready = true;
        // With `hold` the engine starts but does not finish by itself, so something else has to
        // end the wait.
        record->reply = recordedreply::hold;
        int deliveries = 0;
        // `speaktext` delivers messages while it waits, so this hook stands in for a key pressed
        // during speech. Testing for exactly 5 stops once, even if more deliveries follow.
        host.loop.ondeliver = [&] {
            if (++deliveries == 5)
                zov::stopspeech();
        };
        zov::speaktext("dlhy text");
        // The hook refers to `deliveries`, which is gone after this pass of the loop.
        host.loop.ondeliver = {};
        EXPECT_GE(deliveries, 5);
        EXPECT_FALSE(zov::sapi4speaking || zov::sapi5speaking);
        // The service is silenced by an empty text with the purge flag, "Speak 2"; the classic
        // engine has a call of its own for it.
        const std::vector<std::string> expected =
            sapi5 ? std::vector<std::string>{"Speak 1 dlhy text", "Speak 2"}
                  : std::vector<std::string>{"TextData dlhy text", "AudioReset"};
        EXPECT_EQ(record->calls, expected) << "service: " << sapi5;
        EXPECT_TRUE(problems.empty());
    }
}

TEST_F(speechfixture, stopBeforeTheAudioStartedStillSilencesTheClassicEngine) {
    startboth();
    zov::speechready = true;
    record->reply = recordedreply::hold;
    // The test delivers no messages between this call and the stop, so the stop cannot depend on
    // having heard that the audio started.
    zov::speaknowait("text");
    zov::stopspeech();
    EXPECT_EQ(record->calls, (std::vector<std::string>{"TextData text", "AudioReset"}));
}

TEST_F(speechfixture, stopWhileNothingIsSaidDoesNothingWithTheClassicEngine) {
    startboth();
    zov::speechready = true;
    // Neither this stop nor the one after the finished text may add an "AudioReset".
    zov::stopspeech();
    zov::speaktext("text"); // instant: start and stop come and go
    zov::stopspeech();
    EXPECT_EQ(record->calls, (std::vector<std::string>{"TextData text"}));
}

TEST_F(speechfixture, anEngineThatNeverAnswersEndsTheWaitAndIsReportedOnce) {
    for (const bool sapi5 : {false, true}) {
        startboth();
        // Without this the second engine's problem could be taken for one already told.
        zov::clearspeechproblems();
        problems.clear();
        zov::usesapi5 = sapi5;
        record->reply = recordedreply::silent;
        const long long before = host.loop.nowms;
        zov::speaktext("prvy");
        zov::speaktext("druhy");
        const long long took = host.loop.nowms - before;
        // Each text waits for its own start limit, though the second is not reported again. The
        // 100 ms above it leaves room for the waiting steps; the time is virtual, so the test
        // itself does not wait.
        EXPECT_GE(took, 2 * zov::speechstartlimitms);
        EXPECT_LE(took, 2 * zov::speechstartlimitms + 100);
        ASSERT_EQ(problems.size(), 1u) << "service: " << sapi5;
        EXPECT_FALSE(zov::sapi4speaking || zov::sapi5speaking);
    }
}

TEST_F(speechfixture, anEngineThatStartsButNeverEndsGivesUpAtTheEndLimit) {
    startboth();
    record->reply = recordedreply::hold;
    const ansistring text(10, 'a');
    zov::speaktext(text);
    // The end limit grows with the text: its 10 bytes add 10 times `speechperbytems`. The clock of
    // a new fixture starts at 0, so it can be compared directly.
    EXPECT_EQ(host.loop.nowms, zov::speechendlimitms + 10 * zov::speechperbytems);
    EXPECT_EQ(problems.size(), 1u);
    // The stuck text is silenced, so the next one does not queue behind it.
    EXPECT_EQ(record->calls.back(), "AudioReset");
}

// The message of a problem, as the handler receives it.
std::string problemtext(zov::speechproblem problem) {
    // The text is looked up in the language in use and converted to UTF-8, so the tests do not
    // depend on its wording.
    return zov::ansitoutf8(zov::text(zov::speechproblemtext(problem)));
}

TEST_F(speechfixture, aLostServiceConnectionEndsTheWaitAndIsOneProblemWithTheFailedReconnects) {
    startboth();
    zov::usesapi5 = true;
    record->reply = recordedreply::hold;
    int deliveries = 0;
    // The connection goes at the third delivery, while `speaktext` is waiting for the held text to
    // end.
    host.loop.ondeliver = [&] {
        if (++deliveries == 3)
            voice->loseconnection();
    };
    zov::speaktext("text");
    host.loop.ondeliver = {};
    // Ending well before the limits shows that the loss itself ended the wait, not a timeout.
    EXPECT_LT(host.loop.nowms, 1000);
    const std::vector<std::string> unreachable{problemtext(zov::speechproblem::serviceunreachable)};
    EXPECT_EQ(problems, unreachable);

    // The daemon stays away: the same problem, so no second message; nothing is raised.
    record->voiceunreachable = true;
    EXPECT_NO_THROW(zov::speaktext("dalsi"));
    EXPECT_NO_THROW(zov::speakchar("A"));
    EXPECT_NO_THROW(zov::stopspeech());
    EXPECT_EQ(problems, unreachable);
    EXPECT_FALSE(zov::sapi5speaking);
}

TEST_F(speechfixture, aServiceThatNeverConnectedIsTriedAgainOnlyAfterThePause) {
    int attempts = 0;
    bool reachable = false;
    // Replaces the fixture's factory to count the attempts; `voice` therefore stays null in this
    // test.
    zov::setsapi5factory([&]() -> std::unique_ptr<zov::spvoice> {
        ++attempts;
        if (!reachable)
            throw zov::error("Speech API 5 missing: nothing listens");
        return std::make_unique<zov::recordingvoice>(record);
    });
    // The voice dialog connects when it is made and shows its own error: the one message.
    EXPECT_THROW(zov::connectsapi5(), zov::error);
    EXPECT_EQ(attempts, 1);
    // `startboth` is not called here, so the flag that `speakchar` checks has to be set by hand.
    zov::usesapi5 = zov::speechready = true;
    // Within the pause every routine goes on at once, without a new attempt.
    host.loop.nowms += zov::sapi5retrypausems - 1;
    // One millisecond before the pause is over, twelve calls in a row must not reach the factory.
    for (int i = 0; i < 3; ++i) {
        EXPECT_NO_THROW(zov::speaktext("text"));
        EXPECT_NO_THROW(zov::speaknowait("text"));
        EXPECT_NO_THROW(zov::speakchar("a"));
        EXPECT_NO_THROW(zov::stopspeech());
    }
    EXPECT_EQ(attempts, 1);
    // After the pause: one attempt, failing again, the same problem, and a new pause from it.
    host.loop.nowms += 1;
    zov::speaktext("text");
    zov::speakchar("a");
    // `speaktext` makes the attempt and its failure starts a new pause, so the `speakchar` right
    // after it makes none.
    EXPECT_EQ(attempts, 2);
    // The error thrown by `connectsapi5` already counts as told, so the same failure met again in
    // a routine stays quiet.
    EXPECT_TRUE(problems.empty());
    // Once forgotten, the problem is told by the routines themselves, once.
    zov::clearspeechproblems();
    // Forgetting the problem does not shorten the pause, so the clock still has to move on before
    // the next attempt.
    host.loop.nowms += zov::sapi5retrypausems;
    zov::speaktext("text");
    zov::speaknowait("text");
    EXPECT_EQ(attempts, 3);
    EXPECT_EQ(problems,
              (std::vector<std::string>{problemtext(zov::speechproblem::serviceunreachable)}));
    // A reachable service is not noticed by itself: one millisecond early there are still 3
    // attempts, and at the full pause the fourth succeeds and speaks.
    reachable = true;
    host.loop.nowms += zov::sapi5retrypausems - 1;
    zov::speaktext("text");
    EXPECT_EQ(attempts, 3);
    host.loop.nowms += 1;
    zov::speaktext("text");
    EXPECT_EQ(attempts, 4);
    EXPECT_EQ(record->calls, (std::vector<std::string>{"Speak 1 text"}));
    EXPECT_EQ(problems.size(), 1u);
}

TEST_F(speechfixture, aProblemIsReportedAgainOnlyAfterSpeechWorkedInBetween) {
    for (const bool sapi5 : {false, true}) {
        startboth();
        zov::clearspeechproblems();
        problems.clear();
        // In the classic pass this leaves `speechready` false, which `speaktext` does not look at.
        zov::usesapi5 = zov::speechready = sapi5;
        const std::string silent =
            problemtext(sapi5 ? zov::speechproblem::servicesilent : zov::speechproblem::nosound);
        record->reply = recordedreply::silent;
        zov::speaktext("prvy");
        zov::speaktext("druhy");
        // The count goes 1 after two silent texts, stays 1 after the heard one, and becomes 2 with
        // the next silence.
        EXPECT_EQ(problems, std::vector<std::string>{silent}) << "service: " << sapi5;
        // Heard to its end: speech works, so the problem counts as new when it comes back.
        record->reply = recordedreply::instant;
        zov::speaktext("treti");
        EXPECT_EQ(problems.size(), 1u);
        record->reply = recordedreply::silent;
        zov::speaktext("stvrty");
        EXPECT_EQ(problems, (std::vector<std::string>{silent, silent})) << "service: " << sapi5;
    }
}

TEST(speechproblems, everyProblemHasATextOfItsOwnInEveryLanguage) {
    const zov::speechproblem all[] = {zov::speechproblem::nosound, zov::speechproblem::unfinished,
                                      zov::speechproblem::servicesilent,
                                      zov::speechproblem::serviceunfinished,
                                      zov::speechproblem::serviceunreachable};
    // The number added to a base picks the text within one language, so it has to lie from 0 up to
    // `textcount`.
    for (const int base : {1000, 2000, 3000}) {
        std::set<zov::ansistring> texts;
        for (const zov::speechproblem problem : all) {
            const int n = static_cast<int>(zov::speechproblemtext(problem));
            EXPECT_GE(n, 0);
            EXPECT_LT(n, zov::textcount);
            texts.insert(zov::TResourceLocalizer::GetString(base, n));
        }
        // A set drops duplicates, so its size equals the number of problems only if no two share a
        // text.
        EXPECT_EQ(texts.size(), std::size(all)) << base;
        EXPECT_EQ(texts.count(""), 0u) << base;
    }
    // Each language says it in its own words.
    const int lost =
        static_cast<int>(zov::speechproblemtext(zov::speechproblem::serviceunreachable));
    EXPECT_NE(zov::TResourceLocalizer::GetString(1000, lost),
              zov::TResourceLocalizer::GetString(2000, lost));
    EXPECT_NE(zov::TResourceLocalizer::GetString(3000, lost),
              zov::TResourceLocalizer::GetString(2000, lost));
}

// --- Switching engines ---------------------------------------------------------------------------

TEST_F(speechfixture, afterTheServiceWasSwitchedOnAndOffOnlySpeakcharIsSilent) {
    startboth();
    zov::speechready = true;
    // The menu tick sets both flags to the tick.
    zov::usesapi5 = zov::speechready = true;
    // The classic engine keeps running, but `speechready` is now false. `speakchar` checks that
    // flag and falls silent, while `speaktext` goes on speaking.
    zov::usesapi5 = zov::speechready = false;
    zov::speakchar("a");
    EXPECT_TRUE(record->calls.empty());
    zov::speaktext("text");
    EXPECT_EQ(record->calls, (std::vector<std::string>{"TextData text"}));
    // Starting the classic engine again brings the echo back.
    zov::startsapi4();
    // Starting the engine records its select and register calls, which are not wanted in the
    // comparison.
    record->calls.clear();
    zov::speakchar("a");
    EXPECT_EQ(record->calls, (std::vector<std::string>{"TextData a"}));
}

TEST_F(speechfixture, startReadsTheEnginesLimitsAndRegistersTheSinkOnce) {
    record->speedlowest = 30;
    record->speedhighest = 300;
    record->speed = 120;
    record->haspitch = false;
    std::vector<zov::engineranges> shown;
    // The three hooks are, in order: show the ranges, load the settings, save the settings.
    zov::setvoicesettingshooks({[&](const zov::engineranges& r) { shown.push_back(r); }, {}, {}});
    zov::chosenmode = scriptedmodes[1];
    zov::startsapi4();
    zov::startsapi4();
    // Stops the test here if nothing was shown, since `shown[0]` is read next.
    ASSERT_EQ(shown.size(), 2u);
    const zov::engineranges& r = shown[0];
    EXPECT_TRUE(r.speed.available);
    EXPECT_EQ(r.speed.current, 120u);
    EXPECT_EQ(r.speed.lowest, 30u);
    EXPECT_EQ(r.speed.highest, 300u);
    EXPECT_FALSE(r.pitch.available);
    EXPECT_EQ(r.volume.highest, 0xFFFFFFFFu);
    EXPECT_EQ(record->speed, 120u) << "the probe restores the current value";
    EXPECT_TRUE(zov::speechready);
    // The second start takes the old sink away before it selects and registers again, so two sinks
    // are never registered at once.
    EXPECT_EQ(record->calls, (std::vector<std::string>{"Select cs", "Register 1", "UnRegister 1",
                                                       "Select cs", "Register 1"}));
}

TEST_F(speechfixture, startWithoutAChosenVoiceOrEngineDoesNothing) {
    zov::startsapi4();
    EXPECT_FALSE(zov::speechready);
    EXPECT_EQ(zov::sapi4engine(), nullptr);

    // The return type has to be written out: a body that only throws would be deduced as `void`.
    zov::setsapi4factory({zov::makesilentstream, []() -> std::unique_ptr<zov::ttsenum> {
                              throw zov::error("no engine");
                          }});
    EXPECT_NO_THROW(zov::resetsapi4());
    EXPECT_EQ(zov::sapi4enumerator(), nullptr);
    // With a voice chosen, the missing enumerator is the one reason left for the start to do
    // nothing.
    zov::chosenmode = scriptedmodes[0];
    EXPECT_NO_THROW(zov::startsapi4());
    EXPECT_FALSE(zov::speechready);
}

TEST_F(speechfixture, prepareSpeechLoadsThenStartsSavesAndLoadsAgain) {
    std::vector<std::string> steps;
    zov::setvoicesettingshooks(
        {{}, [&] { steps.push_back("load"); }, [&] { steps.push_back("save"); }});
    zov::chosenmode = scriptedmodes[0];
    zov::preparespeech();
    // Settings are loaded before the start and again after the save, so the second load runs with
    // a started engine.
    EXPECT_EQ(steps, (std::vector<std::string>{"load", "save", "load"}));
    EXPECT_TRUE(zov::speechready);
    EXPECT_EQ(record->calls, (std::vector<std::string>{"Select sk", "Register 1"}));

    // Ready now: only the settings are loaded again.
    steps.clear();
    zov::preparespeech();
    EXPECT_EQ(steps, (std::vector<std::string>{"load"}));

    // Nothing at all with the service, or with speech not allowed.
    steps.clear();
    zov::usesapi5 = true;
    zov::preparespeech();
    zov::usesapi5 = false;
    zov::voiceallowed = false;
    // Cleared so that `voiceallowed` alone holds back the start; an engine that is ready would not
    // be started anyway.
    zov::speechready = false;
    zov::preparespeech();
    EXPECT_TRUE(steps.empty());
}

// --- The speech log -----------------------------------------------------------------------------

TEST_F(speechfixture, theSpeechLogNamesWhatWasSaid) {
    std::vector<std::string> logged;
    zov::seteventlog([&](std::string_view kind, const ansistring& text) {
        logged.push_back(std::string(kind) + ":" + text);
    });
    startboth();
    zov::speechready = true;
    zov::speaktext("jeden");
    zov::speaknowait("dva");
    zov::speakchar("a");
    zov::stopspeech();
    zov::seteventlog({});
    // The stop is logged with an empty text even though nothing was being said, so the log follows
    // the routine's calls and not the engine's.
    EXPECT_EQ(logged,
              (std::vector<std::string>{"speak:jeden", "speak-nowait:dva", "char:a", "stop:"}));
}

TEST_F(speechfixture, theSpeechLogFileAppendsOneUtf8LinePerEvent) {
    { std::ofstream("speech.log") << "earlier\n"; }
    // Times in the file count from the moment the log is started: 1250 - 1000 gives 250 and 1300 -
    // 1000 gives 300.
    long long now = 1000;
    zov::startspeechlogfile("speech.log", [&] { return now; });
    now = 1250;
    // "žltý kôň" in Windows-1250, with a line break that must not split the line.
    zov::speaknowait("\x9Elt\xFD\r\nk\xF4\xF2");
    now = 1300;
    zov::logevent("tone", "2000 1 20");
    // The logger holds a reference to `now`, so it is removed before that variable goes.
    zov::seteventlog({});
    std::ifstream file("speech.log");
    std::stringstream content;
    content << file.rdbuf();
    EXPECT_EQ(content.str(), "earlier\n"
                             "250 speak-nowait \xC5\xBE"
                             "lt\xC3\xBD  k\xC3\xB4\xC5\x88\n"
                             "300 tone 2000 1 20\n");
    // A file that cannot be opened is reported at once by an exception.
    EXPECT_THROW(zov::startspeechlogfile("no/such/folder/speech.log"), zov::error);
}

// --- Upper-case letters --------------------------------------------------------------------------

TEST(isupperletter, windows1250Letters) {
    // '@' and '[' are the neighbours of 'A' and 'Z', and 0xD7 is a multiplication sign among the
    // capitals. The pairs have no fixed distance: 0xC8 and 0xE8 are 0x20 apart, 0x8A and 0x9A
    // 0x10, and 0xBC and 0xBE just 2, so the letter table has to decide.
    const std::pair<unsigned char, bool> cases[] = {
        {'A', true},  {'Z', true},   {'a', false},  {'z', false},  {'1', false},  {'@', false},
        {'[', false}, {0xC8, true},  {0xE8, false}, {0xA7, false}, {0xBC, true},  {0xBE, false},
        {0x8A, true}, {0x9A, false}, {0x8E, true},  {0xDD, true},  {0xFF, false}, {0xD7, false},
    };
    for (const auto& [character, upper] : cases)
        EXPECT_EQ(zov::isupperletter(character, zov::cp1250row), upper) << int(character);
}

TEST(isupperletter, everyAccentedRowPairsLowerAndUpperOnce) {
    // Rows 0 to 5 hold every letter in its own code: each byte once, lower then upper.
    for (int row = 0; row <= 5; ++row) {
        const auto& letters = zov::lettertable[static_cast<std::size_t>(row)];
        // A row is 22 pairs: even indexes are lower case, odd ones upper case.
        for (int i = 0; i < 44; ++i) {
            const unsigned char c = letters[static_cast<std::size_t>(i)];
            EXPECT_EQ(zov::isupperletter(c, row), i % 2 == 1) << "row " << row << " index " << i;
            // A byte found twice could stand at both an even and an odd index, and its case would
            // be ambiguous.
            EXPECT_EQ(std::count(letters.begin(), letters.end(), c), 1)
                << "row " << row << " index " << i;
        }
    }
    // In row 7 a plain ASCII capital still counts as upper case, while 0xC8, a capital in
    // Windows-1250, does not.
    EXPECT_TRUE(zov::isupperletter('C', 7));
    EXPECT_FALSE(zov::isupperletter(0xC8, 7));
}

} // namespace
