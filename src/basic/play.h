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

// The program's variables that a PLAY string may name: "XA$;" plays the text of A$, and "O=N;"
// (after O, L, T and N) takes the value of N, rounded to a whole number (6 Overflow beyond the
// integers). The name is given
// upper-case, with its type suffix and any subscripts as written, without blanks: "A$", "S(2)".
// VARPTR$'s form (a byte below 9 and two address bytes instead of a name) is passed as those
// three bytes. A callback that is not set, or that returns false, makes the string illegal (5).
struct playvariables {
    std::function<bool(const ansistring& name, ansistring& text)> text;
    std::function<bool(const ansistring& name, double& value)> number;
};

// The notes and pauses of one PLAY string, in order; `settings` carries the changes made by the
// string (octave, length, tempo, articulation, MF/MB) to the next PLAY. Raises 5 for a command or
// a number out of range; `settings` then keeps the changes made before the bad command.
std::vector<playnote> playnotes(const ansistring& macro, playsettings& settings,
                                const playvariables& variables = {});

// SOUND frequency, duration: the frequency in Hz (37 to 32767, rounded to a whole number, 6
// Overflow beyond the integers; 0 and 32767 are silence) and the duration in clock ticks of
// about 18.2 a second (-65535 to 65535). A duration of 0 ends the sound that is playing: the caller
// then plays nothing. A duration below 1/44 of a tick (negative ones too) plays until the next
// sound, in the background. Raises 5 for a value out of range.
struct soundtone {
    double frequencyhz; // 0 for silence
    double durationms;  // 0: stop the sound that is playing
    bool endless = false;
};
soundtone soundarguments(double frequency, double durationticks);
// The timer's ticks: 1193180 / 65536 a second.
constexpr double clockticksperseconds = 1193180.0 / 65536.0;

// BEEP: 800 Hz for a quarter of a second.
constexpr soundtone beeptone{800.0, 250.0};

} // namespace zov::basic
