// SOUND, PLAY and the waits of SLEEP: tones through the runtime's sound layer, waited for in the
// host's event loop so that the window stays alive and a key ends a wait.
#include "basic/machine.h"
#include "runtime/host.h"
#include "runtime/services.h"

#include <algorithm>

namespace zov::basic::running {

template <bool classic> void machine<classic>::classictone(double frequencyhz, double durationms) {
    if (frequencyhz > 0 && soundsallowed && durationms >= 1)
        playtone({frequencyhz}, 1, durationms);
    else
        sleep(durationms);
}

template <bool classic> void machine<classic>::sleep(double ms) {
    // A pause that a key ends, like a SOUND without a tone; messages keep coming meanwhile.
    if (!(ms > 0))
        return;
    const double capped = std::min(ms, 86400000.0);
    soundplaying = true;
    loop().starttimer(static_cast<int>(capped), TimerTimer);
    try {
        while (soundplaying)
            loop().waitmessages(-1);
    } catch (...) {
        soundplaying = false;
        loop().stoptimer();
        throw;
    }
}

template <bool classic> void machine<classic>::sound(const statement& s) {
    if constexpr (classic) {
        const soundtone tone =
            soundarguments(number(s.exprs[0]).value(), number(s.exprs[1]).value());
        if (tone.endless)
            sleep(tone.durationms); // a tone to go on in the background is not played
        else
            classictone(tone.frequencyhz, tone.durationms);
    } else {
        std::vector<double> values;
        for (size_t i = 0; i + 2 < s.exprs.size(); ++i)
            values.push_back(number(s.exprs[i]));
        const double waveset = number(s.exprs[s.exprs.size() - 2]);
        const double duration = number(s.exprs.back());
        if (!(waveset >= 0 && duration <= 86400000.0))
            raise(failure::illegalfunctioncall);
        playtone(values, waveset, duration);
    }
}

template <bool classic> void machine<classic>::play(const statement& s) {
    // Music meant for the background (MB) is played before the program goes on, too.
    for (const playnote& note : playnotes(text(s.exprs[0]), play_)) {
        classictone(note.frequencyhz, note.soundms);
        sleep(note.silencems);
    }
}

// The members of this file, made for both dialects.
#define ZOV_MEMBERS(classic)                                                                       \
    template void machine<classic>::classictone(double, double);                                   \
    template void machine<classic>::sleep(double);                                                 \
    template void machine<classic>::sound(const statement&);                                       \
    template void machine<classic>::play(const statement&);
ZOV_MEMBERS(true)
ZOV_MEMBERS(false)

} // namespace zov::basic::running
