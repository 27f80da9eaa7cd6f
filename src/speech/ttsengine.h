#pragma once
// The shapes the speaking routines expect of the classic speech engine: an enumerator of voice
// modes, an engine selected from it, the engine's attributes and a notification sink. The real
// engine (eSpeak NG, speech/espeak/) and the recording engine used by tests implement them; the
// routines hold only these interfaces, so the terminal's logic links no engine.
#include "runtime/ansi.h"
#include "sound/pcmstream.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zov {

// One voice mode: what the enumerator lists and what Select takes.
struct ttsmodeinfo {
    std::string modeid;  // the engine's identifier of the voice; stable across Reset
    ansistring modename; // the name shown to the user
};

// What an engine tells its sink. Calls arrive on the main thread only, from a message delivery,
// and never after the sink has been unregistered.
class ttsnotifysink {
  public:
    virtual ~ttsnotifysink() = default;
    // An attribute (speed, pitch, volume) changed.
    virtual void AttribChanged(std::uint32_t attribute) = 0;
    // The first sample of a text reached the output; once per text that gives sound, also for a
    // text queued behind one still playing.
    virtual void AudioStart(std::uint64_t timestamp) = 0;
    // The last sample of a text has been played, or the text was dropped by AudioReset. Every
    // TextData is followed by exactly one AudioStop, in the order of the texts, also when the
    // text gave no sound at all; a text's AudioStart comes before its AudioStop.
    virtual void AudioStop(std::uint64_t timestamp) = 0;
    // A mouth position for lip animation; engines may never send it.
    virtual void Visual(std::uint64_t timestamp, char phoneme, char enginephoneme,
                        std::uint32_t hints) = 0;
};

// Result of an attribute call: the attribute calls are allowed to fail, and "not implemented"
// tells the caller that the engine lacks that attribute.
enum class ttsresult { ok, notimplemented, failed };

// Speed (words per minute), pitch and volume (low 16 bits: left channel level, high 16 bits:
// right channel level). A Set outside the engine's range is clamped to it, so setting 0 or the
// largest value and reading back gives the engine's limits.
class ttsattributes {
  public:
    virtual ~ttsattributes() = default;
    virtual ttsresult SpeedGet(std::uint32_t& speed) = 0;
    virtual ttsresult SpeedSet(std::uint32_t speed) = 0;
    virtual ttsresult PitchGet(std::uint16_t& pitch) = 0;
    virtual ttsresult PitchSet(std::uint16_t pitch) = 0;
    virtual ttsresult VolumeGet(std::uint32_t& volume) = 0;
    virtual ttsresult VolumeSet(std::uint32_t volume) = 0;
};

// One selected voice speaking into one audio destination. Calls that fail raise zov::error.
// Called on the main thread only.
class ttscentral {
  public:
    virtual ~ttscentral() = default;
    // Queues a Windows-1250 text to be spoken after what is queued; read as plain text, never as
    // markup or control tags. Returns at once.
    virtual void TextData(const ansistring& text) = 0;
    // Control tags "\Spd=n\", "\Pit=n\", "\Vol=n\" (one or several), in force for the texts
    // that follow. Values are clamped as by the attributes; unknown tags are ignored.
    virtual void Inject(const std::string& tags) = 0;
    // Silences the engine at once and empties its queue; an AudioStop follows for each text that
    // was queued or playing.
    virtual void AudioReset() = 0;
    // Notifications go to `sink` until UnRegister(key).
    virtual std::uint32_t Register(std::shared_ptr<ttsnotifysink> sink) = 0;
    virtual void UnRegister(std::uint32_t key) = 0;
    // The engine's attributes; lives as long as the engine.
    virtual ttsattributes& attributes() = 0;
};

// The voice modes installed, in a fixed order that is the same after every Reset.
class ttsenum {
  public:
    virtual ~ttsenum() = default;
    virtual void Reset() = 0;
    // The next mode; false at the end of the list.
    virtual bool Next(ttsmodeinfo& mode) = 0;
    // An engine speaking with that mode into `destination`, which must outlive it. Raises
    // zov::error for an unknown mode.
    virtual std::unique_ptr<ttscentral> Select(const std::string& modeid,
                                               pcmstream& destination) = 0;
};

} // namespace zov
