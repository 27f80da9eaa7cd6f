#pragma once
// The speaking routines: everything the terminal says goes through them.
#include "runtime/ansi.h"

#include <functional>
#include <string_view>

namespace zov {

// The user allows speech (settings key "voiceallowed").
extern bool voiceallowed;
// The system speech service is the active engine (the "Use SAPI5 voice" menu tick).
extern bool usesapi5;
// An engine is ready to speak.
extern bool speechready;

// Speaks `text` with the active engine and returns when it has been spoken or silenced; delivers
// window messages while it waits. An empty text returns at once.
void speaktext(const ansistring& text);
// As speaktext, without waiting.
void speaknowait(const ansistring& text);
// Silences what is being said; the engine's stop notification ends any wait in progress.
void stopspeech();

// The speech log: one call per thing said, with its kind ("speak", "speak-nowait", "stop", ...)
// and its text. Used by the speech viewer and by tests; empty by default.
using speechlogger = std::function<void(std::string_view kind, const ansistring& text)>;
void setspeechlog(speechlogger logger);

} // namespace zov
