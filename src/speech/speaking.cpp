#include "speech/speaking.h"

namespace zov {

bool voiceallowed = false;
bool usesapi5 = false;
bool speechready = false;

namespace {

speechlogger speechlog;

void logspeech(std::string_view kind, const ansistring& text) {
    if (speechlog)
        speechlog(kind, text);
}

} // namespace

// No speech engine is attached yet, so the routines only log what would be said.
void speaktext(const ansistring& text) {
    if (!text.empty())
        logspeech("speak", text);
}

void speaknowait(const ansistring& text) {
    if (!text.empty())
        logspeech("speak-nowait", text);
}

void stopspeech() { logspeech("stop", {}); }

void setspeechlog(speechlogger logger) { speechlog = std::move(logger); }

} // namespace zov
