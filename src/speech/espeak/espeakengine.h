#pragma once
// The classic engine on eSpeak NG. eSpeak synthesises in synchronous mode on a thread of this
// layer, far faster than real time, into the audio destination given to Select; the start and the
// end of audio are what the destination reports, posted to the main thread.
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

// The enumerator over eSpeak NG's voices: the Slovak voice first, then the Czech one, then the
// others by name; a mode's identifier is eSpeak's voice identifier ("zlw/sk"), its name the
// voice's name. Starts eSpeak on first use; raises zov::error when it cannot start (no data).
std::unique_ptr<ttsenum> makeespeakenum();

// Starts eSpeak NG now on a thread of its own (it reads its phoneme data and every voice file,
// which takes a while); the first use waits for that start instead of making its own.
void startespeak();

} // namespace zov
