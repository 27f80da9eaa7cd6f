#pragma once
// PLAY's music language, SOUND's and BEEP's arguments, turned into tones and silences. Nothing
// here makes a sound: the interpreter plays the result through the terminal's sound layer.
// Bad strings and arguments raise gwerror (numbers.h) 5 Illegal function call, as GW-BASIC does.
#include "basic/numbers.h"
#include "runtime/ansi.h"

#include <functional>
#include <vector>

namespace zov::basic {

// How long a note sounds within its length.
enum class articulation {
    normal,   // MN: 7/8 of the length, then silence
    legato,   // ML: the whole length
    staccato, // MS: 3/4 of the length, then silence
};

// What PLAY remembers from one statement to the next; a run starts with the defaults.
struct playsettings {
    int octave = 4;  // O: 0 to 6
    int length = 4;  // L: 1 to 64, a quarter note by default
    int tempo = 120; // T: 32 to 255 quarter notes a minute
    articulation style = articulation::normal;
    bool background = false; // MB (true) or MF (false): whether the program goes on at once
};

// One note or pause. A pause has frequency 0 and only silence.
struct playnote {
    double frequencyhz; // 0 for a pause
    double soundms;     // how long the tone sounds
    double silencems;   // the silence after it
};

// The program's variables that a PLAY string may name: "XA$;" plays the text of A$, "O=N;" (and
// the same after T, L, N, P, MS... any command with a number) takes the value of N. The name is
// given upper-case as written in the string, with its type suffix if any. A callback that is not
// set, or that returns false, makes the string illegal (5).
struct playvariables {
    std::function<bool(const ansistring& name, ansistring& text)> text;
    std::function<bool(const ansistring& name, double& value)> number;
};

// The notes and pauses of one PLAY string, in order; `settings` carries the changes made by the
// string (octave, length, tempo, articulation, MF/MB) to the next PLAY. Raises 5 for a command or
// a number out of range; `settings` then keeps the changes made before the bad command.
std::vector<playnote> playnotes(const ansistring& macro, playsettings& settings,
                                const playvariables& variables = {});

// SOUND frequency, duration: the frequency in Hz (37 to 32767) and the duration in clock ticks
// of 18.2 a second (0 to 65535). A duration of 0 ends the sound that is playing; the caller then
// plays nothing. Raises 5 for a value out of range.
struct soundtone {
    double frequencyhz;
    double durationms;
};
soundtone soundarguments(double frequency, double durationticks);
constexpr double clockticksperseconds = 18.2;

// BEEP: 800 Hz for a quarter of a second.
constexpr soundtone beeptone{800.0, 250.0};

} // namespace zov::basic
