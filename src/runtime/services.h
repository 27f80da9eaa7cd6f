#pragma once
// The runtime services that a translated BASIC program calls besides PRINT: keys, SOUND, BEEP,
// clicks, TIME$, LEFT$, VAL and RND. All run on the main thread.
#include "runtime/ansi.h"

#include <cstdint>
#include <vector>

namespace zov {

// The pending key text, one key at most; the main window's key handling fills it.
extern ansistring keybuffer;
// True while a SOUND waits for its duration.
extern bool soundplaying;
// What the previous SOUND used; 1 at start and after every resetscreen().
extern std::uint8_t lastwaveset;
extern std::int32_t lastduration;
// What the last RND with a positive argument returned.
extern double lastrandom;
// The sound signals setting: when false, SOUND, BEEP and click return at once.
extern bool soundsallowed;
// Volume of every wave, hundredths of a decibel: -10000 silent, 0 full.
extern int soundvolume;

// How long getkey() waits for the next message when no key is pending. A loop of getkey calls
// with the sound signals off then sleeps in the event loop instead of spinning, and a key is
// still taken as soon as its message arrives.
constexpr int getkeywaitms = 10;
// A loop that does nothing but call getkey (INKEY$ in a BASIC program) with no key typed polls
// back to back: each call comes less than getkeybacktobackms after the previous one returned
// without a key. After t ms of that, a call waits t / getkeyidlefraction ms instead, at least
// getkeywaitms and at most getkeyidlewaitms: a program that has waited a second for a key polls
// 10 times a second rather than 100, and costs a tenth of the wake-ups. What a program can see of
// it: such a loop runs fewer rounds (about 35 in its first second, then 10 a second, where it
// ran 100), and a time it reads with TIMER between two rounds may be later by up to a tenth of
// how long it has polled, at most 100 ms. A key still ends the wait the moment its message comes,
// and so does any other message; a key taken, or a call that comes getkeybacktobackms or more
// after the previous one (a click, a pause, other work in between, as in the game's key waits),
// gives the 10 ms wait again.
constexpr int getkeybacktobackms = 2;
constexpr int getkeyidlefraction = 10;
constexpr int getkeyidlewaitms = 100;

// Delivers the pending messages, then takes the key text and empties keybuffer. When nothing is
// pending it waits up to getkeywaitms (longer while polling back to back, above) for a message
// first.
ansistring getkey();

// SOUND: one looped note wave per value, for `duration` ms, or until a key goes down.
void playtone(const std::vector<double>& values, double waveset, double duration);
// The main window timer's event: ends the SOUND that waits.
void TimerTimer();
// BEEP, and click number n: play once and return when the wave has finished.
void beep();
void click(double n);

// TIME$: "HH MM SS " of the local clock.
ansistring timestring();
// LEFT$.
ansistring leftstring(const ansistring& text, double n);
// VAL: a whole decimal real number, else 0; with "%" a hexadecimal integer ("%FF" is 255),
// which raises an error when it is not one.
double valstring(const ansistring& text);
// RND: x > 0 a new number in [0, 1); x = 0 the last one; x < 0 re-seeds from the clock and
// returns a new number.
double rnd(double x);
// Re-seeds the generator from the clock.
void randomize();
// Re-seeds the generator from `seed`: the same seed gives the same numbers.
void randomizewith(double seed);

} // namespace zov
