#pragma once
// The speaking routines: everything the terminal says goes through them. They drive one of two
// engines, the classic engine (ttsengine.h) or the system speech service (spvoice.h), chosen by
// `usesapi5`. Everything here runs on the main thread; engines report through loop().post.
#include "runtime/ansi.h"
#include "settings/textids.h"
#include "speech/spvoice.h"
#include "speech/ttsengine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zov {

// The user allows speech (settings key "voiceallowed").
extern bool voiceallowed;
// The system speech service is the active engine (the "Use SAPI5 voice" menu tick).
extern bool usesapi5;
// An engine is ready to speak.
extern bool speechready;
// Speech is left to the user's screen reader (Settings > Speech by the screen reader): no engine
// speaks. speaktext and speaknowait log their text and return at once, as with speech off;
// speakchar says no echo.
extern bool screenreaderspeech;
// The classic engine is producing audio: set by its AudioStart, cleared by any AudioStop.
extern bool sapi4speaking;
// A stream of the speech service is being spoken: set by its start event, cleared by any end
// event.
extern bool sapi5speaking;

// Speaks `text` with the active engine and returns when it has been spoken or silenced; delivers
// window messages while it waits. An empty text returns at once. The wait never hangs: see
// speechstartlimitms and setspeechproblem.
void speaktext(const ansistring& text);
// As speaktext, without waiting.
void speaknowait(const ansistring& text);
// The echo of one typed character: `text` is what the key produced. Only while `speechready`.
// A single upper-case letter gets a short tone first; the text spoken is the echo of the first
// character in `echotable` (input/keyfile.h), nothing when it has none or its echo is empty.
void speakchar(const ansistring& text);
// Silences what is being said; the engine's stop notification ends any wait in progress.
void stopspeech();

// --- The classic engine ------------------------------------------------------------------------

// How the classic engine's objects are made: the audio destination first, then the enumerator.
// Either may raise zov::error (or return nullptr) when the engine is missing.
struct sapi4factory {
    std::function<std::unique_ptr<pcmstream>()> makeaudiodestination;
    std::function<std::unique_ptr<ttsenum>()> makeenumerator;
};
void setsapi4factory(sapi4factory factory);

// Releases every object of the classic engine, forgets chosenmode and creates the audio
// destination and the enumerator again. A failure is swallowed: the classic engine then counts as
// missing (sapi4enumerator() is nullptr).
void resetsapi4();
// The enumerator, or nullptr when the classic engine is missing.
ttsenum* sapi4enumerator();
// The selected engine, or nullptr before the first startsapi4.
ttscentral* sapi4engine();

// The voice mode chosen in the voice list; the next startsapi4 selects it.
extern std::optional<ttsmodeinfo> chosenmode;

// One attribute as read from the engine: the current value and its limits.
struct enginerange {
    bool available = false; // false when the engine lacks the attribute
    std::uint32_t current = 0;
    std::uint32_t lowest = 0;
    std::uint32_t highest = 0;
};
struct engineranges {
    enginerange speed;
    enginerange pitch;  // 16-bit values
    enginerange volume; // low 16 bits: left channel level
};
// What the last startsapi4 read from the engine.
extern engineranges currentranges;

// The notification sink of the classic engine: AudioStart sets sapi4speaking, AudioStop clears
// it, the others do nothing.
class TTTSNotifySink final : public ttsnotifysink {
  public:
    void AttribChanged(std::uint32_t attribute) override;
    void AudioStart(std::uint64_t timestamp) override;
    void AudioStop(std::uint64_t timestamp) override;
    void Visual(std::uint64_t timestamp, char phoneme, char enginephoneme,
                std::uint32_t hints) override;
};
// Creates the one sink that startsapi4 registers (the voice dialog does it when it is created;
// startsapi4 does it when nobody has).
void createnotifysink();

// What the voice settings (the voice dialog and the settings file) add to the engine's start.
// Every member may be left empty.
struct voicesettingshooks {
    // Shows the ranges just read on the dialog's bars and enables them; moving a bar injects the
    // matching tag, so the engine ends with the values the bars show.
    std::function<void(const engineranges&)> showranges;
    // Selects the voice named in the settings file, starts the engine and applies the bars.
    std::function<void()> loadvoicesettings;
    // Stores the chosen voice and the bar positions.
    std::function<void()> savevoicesettings;
};
void setvoicesettingshooks(voicesettingshooks hooks);

// Selects `chosenmode` (unregistering the sink from the previous engine first), sets
// `speechready`, reads the ranges into `currentranges`, hands them to showranges and registers
// the sink. Without an enumerator or a chosen mode it does nothing. Errors of the must-succeed
// calls raise zov::error.
void startsapi4();
// What Program > Start does for speech before a run: with the classic engine, load the voice
// settings; when no engine is ready yet, start it with the chosen voice, save and load again.
void preparespeech();

// --- The speech service ------------------------------------------------------------------------

// How the speech service's voice is made; it raises zov::error when the service cannot be reached.
void setsapi5factory(std::function<std::unique_ptr<spvoice>()> factory);
// Connects the voice (the voice dialog does this when it is created) and hooks its events to
// `sapi5speaking`. Raises zov::error "Speech API 5 missing: ..." when there is no connection.
// The speaking routines connect on first use when nobody has, and again after a failed attempt
// only once sapi5retrypausems have passed. A failure raised here counts as told to the user.
void connectsapi5();
// The voice, or nullptr while not connected.
spvoice* sapi5voice();

// --- Hanging waits, problems and the speech log ------------------------------------------------

// A wait for the end of speech gives up when the engine has not reported the start of audio
// within this time after the text was handed over (no working audio output, a dead daemon).
constexpr int speechstartlimitms = 3000;
// A wait also gives up, whatever the engine reports, after this time plus speechperbytems for
// every byte of the text: slower speech than that is not speech any more but a stuck engine.
constexpr int speechendlimitms = 5000;
constexpr int speechperbytems = 200;

// The problems met while speaking. A lost connection to the service and failed attempts to
// connect it are one problem: the service cannot be reached.
enum class speechproblem {
    nosound,            // the classic engine did not start within speechstartlimitms
    unfinished,         // the classic engine did not end a text within its end limit
    servicesilent,      // the same for the speech service
    serviceunfinished,  //
    serviceunreachable, // the service cannot be connected, or its connection was lost
};
// The interface text that tells the user of `problem`.
textid speechproblemtext(speechproblem problem);

// Each problem found while speaking goes once to the handler of runtime/host.h
// (setspeechproblem), with its text in the interface language, and to the event log; again when
// it comes back after a text was heard (it started and then ended by itself or at a key).
// Nothing is raised: the run goes on.
// Forgets which problems were reported, so that each is reported again (after the user changed
// the engine, for instance).
void clearspeechproblems();

// After an attempt to connect the speech service failed, the speaking routines make no new
// attempt for this long (each may block for a good part of a second).
constexpr int sapi5retrypausems = 5000;

// The waits measure their limits on the host's steady clock (runtime/host.h), and everything
// said goes to the host's event log.

// Program end: unregisters the sink and releases both engines.
void releasespeech();

// --- Message boxes -----------------------------------------------------------------------------

// Says the text of a message box, without waiting, and logs it as "message". With the speech
// service in use it goes to the service; otherwise, while speech is allowed, to the classic
// engine, or, while no voice is selected yet (at start-up, or when the voice in the settings is
// missing), to a voice of its own: chosenmode, else the first mode named "Jakub", else the first,
// playing through an audio destination of its own. Nothing is raised and no problem is reported:
// a message that cannot be said is still shown.
void speakmessage(const ansistring& text);
// Silences what speakmessage started (the box has been answered).
void stopmessage();

} // namespace zov
