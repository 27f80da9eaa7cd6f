#pragma once
// The shape the speaking routines expect of the system speech service: one voice object that
// speaks with the user's default voice and reports when a stream of speech begins and ends. The
// real one sits on speech-dispatcher (speech/speechd/); tests use the recording voice.
#include "runtime/ansi.h"

#include <functional>
#include <string>

namespace zov {

// Flags of spvoice::Speak.
constexpr unsigned svsflagsasync = 1;        // return at once; speech goes on in the background
constexpr unsigned svsfpurgebeforespeak = 2; // first discard what this program has queued
constexpr unsigned svsfisxml = 8;            // the text is markup (SSML), not plain text

class spvoice {
  public:
    virtual ~spvoice() = default;
    // Speaks a Windows-1250 text with `flags` (always with svsflagsasync here). An empty text
    // with svsfpurgebeforespeak only purges. Purging touches this program's speech only.
    // Raises zov::error when the service cannot be reached.
    virtual void Speak(const ansistring& text, unsigned flags) = 0;

    // Events, called on the main thread from a message delivery. Every stream that began ends
    // with onendstream: when it has been spoken, when it was purged, and when the connection to
    // the service was lost (then onfailure comes first, with a message for the user).
    std::function<void()> onstartstream;
    std::function<void()> onendstream;
    std::function<void(const std::string& message)> onfailure;
};

} // namespace zov
