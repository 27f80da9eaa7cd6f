#pragma once
// The classic engine on eSpeak NG. eSpeak synthesises in synchronous mode on a thread of this
// layer, far faster than real time, into the audio destination given to Select; the start and the
// end of audio are what the destination reports, posted to the main thread. Each text is its own
// stretch of audio with its own AudioStart and AudioStop: a text queued behind one still playing
// is synthesised at once but written to the destination when the one before has ended.
#include "speech/ttsengine.h"

#include <cstdint>
#include <memory>

namespace zov {

// The sample rate of eSpeak NG's output; the audio destination must play at this rate.
constexpr int espeaksamplerate = 22050;

// The layer's own attribute ranges (eSpeak itself accepts any value and clamps silently).
// Speed in words per minute, pitch as eSpeak's base pitch 0 to 100, volume as two 16-bit channel
// levels (left in the low half) where 0xFFFF is eSpeak's normal loudness.
constexpr std::uint32_t espeakspeedlowest = 80;
constexpr std::uint32_t espeakspeedhighest = 450;
constexpr std::uint32_t espeakspeeddefault = 175;
constexpr std::uint16_t espeakpitchlowest = 0;
constexpr std::uint16_t espeakpitchhighest = 100;
constexpr std::uint16_t espeakpitchdefault = 50;

// eSpeak NG puts about 12 ms of silence before a text's first sound. The layer drops it: the first
// sample it keeps is at most espeakprerollsamples before the first sample whose magnitude exceeds
// espeaknoisefloor (eSpeak's silence is digital zero). A text of silence only gives no sound.
constexpr int espeaknoisefloor = 0;
constexpr int espeakprerollsamples = espeaksamplerate / 2000; // half a millisecond

// The enumerator over eSpeak NG's voices: the Slovak voice first, then the Czech one, then the
// others by name; a mode's identifier is eSpeak's voice identifier ("zlw/sk"), its name the
// voice's name. Starts eSpeak on first use; raises zov::error when it cannot start (no data).
std::unique_ptr<ttsenum> makeespeakenum();
// The same, keeping the silence eSpeak NG puts before each text (for comparison in benchmarks).
std::unique_ptr<ttsenum> makeuntrimmedespeakenum();

// Starts eSpeak NG now on a thread of its own (it reads its phoneme data and every voice file,
// which takes a while); the first use waits for that start instead of making its own.
void startespeak();

} // namespace zov
