#include "speech/speaking.h"

#include "runtime/cp1250.h"
#include "runtime/host.h"
#include "runtime/services.h"
#include "settings/texts.h"
#include "speech/echotable.h"
#include "speech/minicz.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <iostream>
#include <set>

namespace zov {

bool voiceallowed = false;
bool usesapi5 = false;
bool speechready = false;
bool screenreaderspeech = false;
bool sapi4speaking = false;
bool sapi5speaking = false;
std::optional<ttsmodeinfo> chosenmode;
engineranges currentranges;

namespace {

speechproblemhandler problemhandler;
// The problems reported since speech last worked: each is reported once until then.
std::set<speechproblem> reportedproblems;

sapi4factory factory4;
std::unique_ptr<pcmstream> audiodestination;
std::unique_ptr<ttsenum> enumerator;
std::unique_ptr<ttscentral> engine;
std::shared_ptr<TTTSNotifySink> notifysink;
std::uint32_t sinkkey = 0;
voicesettingshooks settingshooks;

// The voice that says message boxes while the classic engine has none selected.
std::unique_ptr<pcmstream> messagedestination;
std::unique_ptr<ttscentral> messageengine;

std::function<std::unique_ptr<spvoice>()> factory5;
std::unique_ptr<spvoice> voice5;
// When the last attempt to connect the service failed; no attempt is made for
// sapi5retrypausems after it.
std::optional<long long> sapi5failedat;

// The longest single wait for a message inside a wait for speech.
constexpr int waitslicems = 50;

long long nowms() {
    return clock().steadyms();
}

void reportproblem(speechproblem problem, const std::string& detail = {}) {
    if (!reportedproblems.insert(problem).second)
        return;
    const std::string message = ansitoutf8(text(speechproblemtext(problem)));
    std::cerr << "speech: " << message << (detail.empty() ? "" : " (" + detail + ")") << '\n';
    logevent("problem", utf8toansi(message));
    if (problemhandler)
        problemhandler(message);
}

long long endlimitms(const ansistring& text) {
    return speechendlimitms +
           static_cast<long long>(speechperbytems) * static_cast<long long>(text.size());
}

// The texts handed to one engine and not ended yet. Both engines end every text they were handed
// exactly once, in order, so the n-th text handed over has ended at the n-th end report.
struct textqueue {
    explicit textqueue(bool& flag) : speaking(flag) {}
    bool& speaking;                  // sapi4speaking or sapi5speaking: audio flows
    std::uint64_t handed = 0;        // texts handed over
    std::uint64_t ended = 0;         // end reports
    std::deque<long long> endlimits; // of the texts not ended, oldest first
    long long lastreport = 0;        // when the last start or end report came
    std::uint64_t serial = 0;        // changes when the engine does: its reports stop

    // Returns the number of the text, which its end report will reach.
    std::uint64_t hand(const ansistring& text) {
        endlimits.push_back(endlimitms(text));
        return ++handed;
    }
    void started() {
        speaking = true;
        lastreport = nowms();
    }
    void finished() {
        // A text that sounded and ended by itself or at a key: speech works.
        if (speaking)
            reportedproblems.clear();
        speaking = false;
        ++ended;
        if (!endlimits.empty())
            endlimits.pop_front();
        lastreport = nowms();
    }
    // The engine is gone or new: the reports of its texts will never come.
    void forget() {
        speaking = false;
        endlimits.clear();
        handed = ended = 0;
        lastreport = 0;
        ++serial;
    }
    bool pending() const { return speaking || !endlimits.empty(); }
};

textqueue sapi4texts(sapi4speaking);
textqueue sapi5texts(sapi5speaking);

enum class waitresult { ended, nostart, noend, gone };

// Delivers messages until the text numbered `text` has ended. While audio flows the limit is the
// end limit of the text being played; while none flows, some text must start or end within the
// start limit of the last report. So a text queued behind another waits for as long as that one
// plays, and an engine that goes quiet is found out whichever text it was on. Ends early, as
// `gone`, when a key comes while input is held.
waitresult waitfor(textqueue& queue, std::uint64_t text) {
    const long long begin = nowms();
    const std::uint64_t serial = queue.serial;
    loop().delivermessages();
    while (queue.ended < text) {
        // A message handler may have released the engine or chosen another one meanwhile.
        if (queue.serial != serial)
            return waitresult::gone;
        // Inside a key's handler the next key is held, not delivered; when it is handled, its
        // key-down silences this text.
        if (loop().inputheld())
            return waitresult::gone;
        const long long limit = queue.speaking && !queue.endlimits.empty() ? queue.endlimits.front()
                                                                           : speechstartlimitms;
        const long long elapsed = nowms() - std::max(begin, queue.lastreport);
        if (elapsed >= limit)
            return queue.speaking ? waitresult::noend : waitresult::nostart;
        // Waiting in slices keeps the limit honest on a loop that reports each wakeup late.
        loop().waitmessages(static_cast<int>(std::min<long long>(limit - elapsed, waitslicems)));
    }
    return waitresult::ended;
}

void sapi5startstream() {
    sapi5texts.started();
}

void sapi5endstream() {
    sapi5texts.finished();
}

void sapi5failure(const std::string& detail) {
    // The end of the stream follows; it does not count as speech that worked.
    sapi5speaking = false;
    // A connection kept after the user switched the service off is nobody's concern.
    if (usesapi5)
        reportproblem(speechproblem::serviceunreachable, detail);
}

// Connects the voice when it is not; raises zov::error when that fails, and notes when.
void connect5() {
    if (voice5)
        return;
    std::unique_ptr<spvoice> voice;
    try {
        if (!factory5)
            throw error("Speech API 5 missing: no speech service is configured.");
        voice = factory5();
        if (!voice)
            throw error("Speech API 5 missing: the speech service cannot be reached.");
    } catch (const error&) {
        sapi5failedat = nowms();
        throw;
    }
    sapi5failedat.reset();
    voice->onstartstream = sapi5startstream;
    voice->onendstream = sapi5endstream;
    voice->onfailure = sapi5failure;
    voice5 = std::move(voice);
    sapi5texts.forget();
}

// The voice, connecting it on first use. Reports and returns nullptr when that fails, and makes
// no new attempt for a pause after a failed one: each attempt may block for a good part of a
// second, and texts and keys come far more often.
spvoice* usablevoice5() {
    if (!voice5) {
        if (sapi5failedat && nowms() - *sapi5failedat < sapi5retrypausems) {
            reportproblem(speechproblem::serviceunreachable);
            return nullptr;
        }
        try {
            connect5();
        } catch (const error& failure) {
            reportproblem(speechproblem::serviceunreachable, failure.what());
            return nullptr;
        }
    }
    return voice5.get();
}

// Speak on the service; a failure is a lost service, reported, and the run goes on. A text
// handed over is counted in sapi5texts; returns its number, or 0 when none was handed over.
std::uint64_t speak5(const ansistring& text, unsigned flags) {
    spvoice* voice = usablevoice5();
    if (!voice)
        return 0;
    try {
        voice->Speak(text, flags);
    } catch (const error& failure) {
        reportproblem(speechproblem::serviceunreachable, failure.what());
        return 0;
    }
    return text.empty() ? 0 : sapi5texts.hand(text);
}

void waitsapi5(std::uint64_t text) {
    const waitresult result = waitfor(sapi5texts, text);
    if (result == waitresult::ended || result == waitresult::gone)
        return;
    reportproblem(result == waitresult::nostart ? speechproblem::servicesilent
                                                : speechproblem::serviceunfinished);
    // The purge ends every stream of ours, this one too, and the counts stay true.
    sapi5speaking = false;
    speak5({}, svsfpurgebeforespeak);
}

// Hands a text to the classic engine; returns its number.
std::uint64_t textdata4(const ansistring& text) {
    engine->TextData(text);
    return sapi4texts.hand(text);
}

void waitsapi4(std::uint64_t text) {
    const waitresult result = waitfor(sapi4texts, text);
    if (result == waitresult::ended || result == waitresult::gone)
        return;
    reportproblem(result == waitresult::nostart ? speechproblem::nosound
                                                : speechproblem::unfinished);
    // The engine stops every text it drops, this one too, and the counts stay true.
    sapi4speaking = false;
    if (engine)
        engine->AudioReset();
}

// Probes one attribute: the current value, then the limits by setting the lowest and highest
// values the type can hold and reading back what the engine clamped them to.
template <typename value, typename getter, typename setter>
enginerange proberange(getter get, setter set, value highestprobe) {
    enginerange range;
    value current{};
    if (get(current) == ttsresult::notimplemented || set(current) == ttsresult::notimplemented)
        return range;
    value lowest{};
    value highest{};
    set(value{0});
    get(lowest);
    set(highestprobe);
    get(highest);
    set(current);
    range.available = true;
    range.current = current;
    range.lowest = lowest;
    range.highest = highest;
    return range;
}

} // namespace

// --- Speaking ----------------------------------------------------------------------------------

void speaktext(const ansistring& text) {
    if (screenreaderspeech) {
        if (!text.empty())
            logevent("speak", text);
        return;
    }
    if (usesapi5) {
        if (text.empty())
            return;
        logevent("speak", text);
        if (const std::uint64_t handed = speak5(text, svsflagsasync))
            waitsapi5(handed);
        return;
    }
    if (text.empty())
        return;
    logevent("speak", text);
    if (!voiceallowed || !engine)
        return;
    waitsapi4(textdata4(text));
}

void speaknowait(const ansistring& text) {
    if (screenreaderspeech) {
        if (!text.empty())
            logevent("speak-nowait", text);
        return;
    }
    if (usesapi5) {
        // An empty text goes to the service as well; it says nothing and starts no stream.
        if (!text.empty())
            logevent("speak-nowait", text);
        speak5(text, svsflagsasync);
        return;
    }
    if (text.empty())
        return;
    logevent("speak-nowait", text);
    if (voiceallowed && engine)
        textdata4(text);
}

void speakchar(const ansistring& text) {
    if (!speechready || screenreaderspeech)
        return;
    if (text.empty() || text == ansistring(1, '\0'))
        return;
    const auto character = static_cast<unsigned char>(text[0]);
    if (text.size() == 1 && isupperletter(character, cp1250row))
        playtone({2000}, 1, 20);
    const auto entry = std::find_if(echotable.begin(), echotable.end(),
                                    [&](const echokeytype& e) { return e.key == character; });
    if (entry == echotable.end() || entry->echo.empty())
        return;
    const ansistring echo = entry->echo;
    logevent("char", echo);
    if (usesapi5) {
        speak5(echo, svsflagsasync | svsfisxml);
        return;
    }
    if (!engine)
        return;
    waitsapi4(textdata4(echo));
}

void stopspeech() {
    logevent("stop", {});
    if (usesapi5) {
        if (voice5)
            speak5({}, svsfpurgebeforespeak);
        return;
    }
    if (speechready && engine && sapi4texts.pending())
        engine->AudioReset();
}

// --- The classic engine ------------------------------------------------------------------------

void TTTSNotifySink::AttribChanged(std::uint32_t) {}

void TTTSNotifySink::AudioStart(std::uint64_t) {
    sapi4texts.started();
}

void TTTSNotifySink::AudioStop(std::uint64_t) {
    sapi4texts.finished();
}

void TTTSNotifySink::Visual(std::uint64_t, char, char, std::uint32_t) {}

void createnotifysink() {
    notifysink = std::make_shared<TTTSNotifySink>();
}

void setsapi4factory(sapi4factory factory) {
    factory4 = std::move(factory);
}

void resetsapi4() {
    // The engine speaks into the audio destination, so it goes first.
    engine.reset();
    enumerator.reset();
    audiodestination.reset();
    chosenmode.reset();
    sapi4texts.forget();
    try {
        if (factory4.makeaudiodestination)
            audiodestination = factory4.makeaudiodestination();
        if (audiodestination && factory4.makeenumerator)
            enumerator = factory4.makeenumerator();
    } catch (const error& failure) {
        // A missing engine is not an error at start-up: speech stays off until one is there.
        std::cerr << "speech: no speech engine: " << failure.what() << '\n';
        enumerator.reset();
    }
}

ttsenum* sapi4enumerator() {
    return enumerator.get();
}
ttscentral* sapi4engine() {
    return engine.get();
}

void setvoicesettingshooks(voicesettingshooks hooks) {
    settingshooks = std::move(hooks);
}

void startsapi4() {
    // Nothing to select: the engine stays as it was and speech stays off.
    if (!enumerator || !chosenmode)
        return;
    if (speechready && engine)
        engine->UnRegister(sinkkey);
    engine.reset();
    sapi4texts.forget();
    engine = enumerator->Select(chosenmode->modeid, *audiodestination);
    speechready = true;
    ttsattributes& attributes = engine->attributes();
    currentranges.speed = proberange<std::uint32_t>(
        [&](std::uint32_t& v) { return attributes.SpeedGet(v); },
        [&](std::uint32_t v) { return attributes.SpeedSet(v); }, 0xFFFFFFFFu);
    currentranges.pitch = proberange<std::uint16_t>(
        [&](std::uint16_t& v) { return attributes.PitchGet(v); },
        [&](std::uint16_t v) { return attributes.PitchSet(v); }, std::uint16_t{0xFFFF});
    currentranges.volume = proberange<std::uint32_t>(
        [&](std::uint32_t& v) { return attributes.VolumeGet(v); },
        [&](std::uint32_t v) { return attributes.VolumeSet(v); }, 0xFFFFFFFFu);
    if (settingshooks.showranges)
        settingshooks.showranges(currentranges);
    if (!notifysink)
        createnotifysink();
    sinkkey = engine->Register(notifysink);
}

void preparespeech() {
    if (usesapi5)
        return;
    if (voiceallowed && settingshooks.loadvoicesettings)
        settingshooks.loadvoicesettings();
    if (!speechready && voiceallowed) {
        startsapi4();
        if (settingshooks.savevoicesettings)
            settingshooks.savevoicesettings();
        if (settingshooks.loadvoicesettings)
            settingshooks.loadvoicesettings();
    }
}

// --- The speech service ------------------------------------------------------------------------

void setsapi5factory(std::function<std::unique_ptr<spvoice>()> factory) {
    factory5 = std::move(factory);
}

void connectsapi5() {
    try {
        connect5();
    } catch (const error&) {
        // The caller tells the user of this failure: the routines do not tell it again.
        reportedproblems.insert(speechproblem::serviceunreachable);
        throw;
    }
}

spvoice* sapi5voice() {
    return voice5.get();
}

// --- Problems, clock, log ----------------------------------------------------------------------

textid speechproblemtext(speechproblem problem) {
    switch (problem) {
    case speechproblem::nosound:
        return textid::speechnosound;
    case speechproblem::unfinished:
        return textid::speechunfinished;
    case speechproblem::servicesilent:
        return textid::servicesilent;
    case speechproblem::serviceunfinished:
        return textid::serviceunfinished;
    case speechproblem::serviceunreachable:
        break;
    }
    return textid::serviceunreachable;
}

void setspeechproblem(speechproblemhandler handler) {
    problemhandler = std::move(handler);
}
void clearspeechproblems() {
    reportedproblems.clear();
}
void releasespeech() {
    stopmessage();
    messageengine.reset();
    messagedestination.reset();
    if (engine && notifysink && speechready)
        engine->UnRegister(sinkkey);
    engine.reset();
    enumerator.reset();
    audiodestination.reset();
    notifysink.reset();
    voice5.reset();
    chosenmode.reset();
    speechready = false;
    sapi4texts.forget();
    sapi5texts.forget();
    sapi5failedat.reset();
}

// --- Message boxes -----------------------------------------------------------------------------

namespace {

std::optional<ttsmodeinfo> defaultmode() {
    if (chosenmode)
        return chosenmode;
    std::optional<ttsmodeinfo> first;
    enumerator->Reset();
    for (ttsmodeinfo mode; enumerator->Next(mode);) {
        if (mode.modename == "Jakub")
            return mode;
        if (!first)
            first = mode;
    }
    return first;
}

void saymessage(const ansistring& text) {
    if (usesapi5) {
        if (!voice5)
            connectsapi5();
        voice5->Speak(text, svsflagsasync);
        return;
    }
    if (!voiceallowed)
        return;
    if (engine) {
        textdata4(text);
        return;
    }
    if (!enumerator)
        return;
    if (!messageengine) {
        const std::optional<ttsmodeinfo> mode = defaultmode();
        if (!mode || !factory4.makeaudiodestination)
            return;
        messagedestination = factory4.makeaudiodestination();
        if (!messagedestination)
            return;
        messageengine = enumerator->Select(mode->modeid, *messagedestination);
    }
    messageengine->TextData(text);
}

} // namespace

void speakmessage(const ansistring& text) {
    if (text.empty())
        return;
    logevent("message", text);
    try {
        saymessage(text);
    } catch (const std::exception& failure) {
        std::cerr << "speech: a message was not said: " << failure.what() << '\n';
    }
}

void stopmessage() {
    try {
        if (messageengine)
            messageengine->AudioReset();
        stopspeech();
    } catch (const std::exception& failure) {
        std::cerr << "speech: " << failure.what() << '\n';
    }
}

} // namespace zov
