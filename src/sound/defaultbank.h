#pragma once
// The waves of the bank that ships with the terminal, synthesised so that the build needs no
// recordings: note waves for SOUND, the BEEP and the key-polling clicks.
#include "sound/soundbank.h"

#include <vector>

namespace zov {

constexpr int notesamples = 64; // one period of a note wave
constexpr int notecount = 4;    // notes 1 to 4 of a chord
constexpr int wavesetcount = 10;
constexpr int clickcount = 20;
constexpr int noterate = 44100;
constexpr int beeprate = 44100;
constexpr int clickrate = 22050;

// The relative harmonic amplitudes (1st to 16th) of wave set `set`; each set sounds different.
std::vector<double> wavesetharmonics(int set);

// "snd" + note + set for notes 1..4 and sets 0..9 (each exactly one period in notesamples
// samples), "beep" (200 ms) and "click1".."click20" (each a tick of its own, at most 100 ms).
std::vector<wavedata> defaultsoundbank();

} // namespace zov
