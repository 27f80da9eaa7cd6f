#include "speech/speaking.h"

#include "runtime/host.h"
#include "runtime/services.h"
#include "speech/echotable.h"
#include "speech/minicz.h"

#include <algorithm>
#include <chrono>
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
std::set<std::string> reportedproblems;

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

// Counters of the engines' reports, so that a wait can tell whether anything arrived since it
// handed its text over, even when a start and a stop were delivered together.
std::uint64_t sapi4starts = 0;
std::uint64_t sapi4stops = 0;
// A text was handed to the classic engine and no AudioStop has come since: the audio may not
// have started yet, but a stop must still silence it.
bool sapi4pending = false;
std::uint64_t sapi5starts = 0;
std::uint64_t sapi5ends = 0;

// The longest single wait for a message inside a wait for speech.
constexpr int waitslicems = 50;

long long nowms() {
    return clock().steadyms();
}

void reportproblem(const std::string& message) {
    if (!reportedproblems.insert(message).second)
        return;
    std::cerr << "speech: " << message << '\n';
    logevent("problem", message);
    if (problemhandler)
        problemhandler(message);
}

long long endlimitms(const ansistring& text) {
    return speechendlimitms +
           static_cast<long long>(speechperbytems) * static_cast<long long>(text.size());
}

// Delivers messages until `busy` turns false. Before `started` turns true the wait gives up after
// speechstartlimitms; after it, at the end limit of the text. Returns false when it gave up.
bool waitwhile(const std::function<bool()>& busy, const std::function<bool()>& started,
               long long endlimit) {
    const long long begin = nowms();
    loop().delivermessages();
    while (busy()) {
        const long long limit = started() ? endlimit : speechstartlimitms;
        const long long elapsed = nowms() - begin;
        if (elapsed >= limit)
            return false;
        // Waiting in slices keeps the limit honest on a loop that reports each wakeup late.
        loop().waitmessages(static_cast<int>(std::min<long long>(limit - elapsed, waitslicems)));
    }
    return true;
}

void sapi5startstream() {
    ++sapi5starts;
    sapi5speaking = true;
}

void sapi5endstream() {
    ++sapi5ends;
    sapi5speaking = false;
}

// The voice, connecting it on first use. Reports and returns nullptr when that fails.
spvoice* usablevoice5() {
    if (!voice5) {
        try {
            connectsapi5();
        } catch (const error& failure) {
            reportproblem(failure.what());
            return nullptr;
        }
    }
    return voice5.get();
}

// Speak on the service; a failure is a lost service, reported once, and the run goes on.
bool speak5(const ansistring& text, unsigned flags) {
    spvoice* voice = usablevoice5();
    if (!voice)
        return false;
    try {
        voice->Speak(text, flags);
        return true;
    } catch (const error& failure) {
        reportproblem(failure.what());
        return false;
    }
}

void waitsapi5(const ansistring& text, std::uint64_t starts, std::uint64_t ends) {
    const bool ended =
        waitwhile([] { return sapi5speaking; },
                  [&] { return sapi5starts != starts || sapi5ends != ends; }, endlimitms(text));
    if (ended)
        return;
    reportproblem(sapi5starts == starts
                      ? "The speech service did not start speaking. Is speech-dispatcher running "
                        "and is there a working sound output?"
                      : "The speech service did not finish speaking. Is there a working sound "
                        "output?");
    sapi5speaking = false;
    speak5({}, svsfpurgebeforespeak);
}

void textdata4(const ansistring& text) {
    engine->TextData(text);
    sapi4pending = true;
}

void waitsapi4(const ansistring& text, std::uint64_t starts, std::uint64_t stops) {
    // The engine reports the start of audio from its own thread, after the text was handed over,
    // so the wait first waits for that start (or a stop) and then for the end.
    const bool ended =
        waitwhile([&] { return sapi4speaking || (sapi4starts == starts && sapi4stops == stops); },
                  [&] { return sapi4starts != starts; }, endlimitms(text));
    if (ended)
        return;
    reportproblem(sapi4starts == starts
                      ? "The speech engine produced no sound. Is there a working sound output?"
                      : "The speech engine did not finish speaking. Is there a working sound "
                        "output?");
    sapi4speaking = false;
    sapi4pending = false;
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
        const std::uint64_t starts = sapi5starts;
        const std::uint64_t ends = sapi5ends;
        sapi5speaking = true;
        if (!speak5(text, svsflagsasync)) {
            sapi5speaking = false;
            return;
        }
        waitsapi5(text, starts, ends);
        return;
    }
    if (text.empty())
        return;
    logevent("speak", text);
    if (!voiceallowed || !engine)
        return;
    const std::uint64_t starts = sapi4starts;
    const std::uint64_t stops = sapi4stops;
    textdata4(text);
    waitsapi4(text, starts, stops);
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
    const std::uint64_t starts = sapi4starts;
    const std::uint64_t stops = sapi4stops;
    textdata4(echo);
    waitsapi4(echo, starts, stops);
}

void stopspeech() {
    logevent("stop", {});
    if (usesapi5) {
        if (voice5)
            speak5({}, svsfpurgebeforespeak);
        return;
    }
    if (speechready && engine && (sapi4speaking || sapi4pending))
        engine->AudioReset();
}

// --- The classic engine ------------------------------------------------------------------------

void TTTSNotifySink::AttribChanged(std::uint32_t) {}

void TTTSNotifySink::AudioStart(std::uint64_t) {
    ++sapi4starts;
    sapi4speaking = true;
}

void TTTSNotifySink::AudioStop(std::uint64_t) {
    ++sapi4stops;
    sapi4speaking = false;
    sapi4pending = false;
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
    sapi4speaking = false;
    sapi4pending = false;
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
    sapi4speaking = false;
    sapi4pending = false;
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
    if (voice5)
        return;
    if (!factory5)
        throw error("Speech API 5 missing: no speech service is configured.");
    std::unique_ptr<spvoice> voice = factory5();
    if (!voice)
        throw error("Speech API 5 missing: the speech service cannot be reached.");
    voice->onstartstream = sapi5startstream;
    voice->onendstream = sapi5endstream;
    voice->onfailure = reportproblem;
    voice5 = std::move(voice);
}

spvoice* sapi5voice() {
    return voice5.get();
}

// --- Problems, clock, log ----------------------------------------------------------------------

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
    sapi4speaking = false;
    sapi5speaking = false;
    sapi4pending = false;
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
