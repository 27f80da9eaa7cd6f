// Builds a sound bank: the default one from synthesised waves, or one of the user's WAV files.
#include "sound/soundbank.h"
#include "runtime/ansi.h"
#include "sound/defaultbank.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Returns 2 for main to pass on as the exit status, distinct from 1 for a failed build and 0 for
// success.
int usage() {
    std::fputs("usage: soundbank --default OUT\n"
               "       soundbank --from FOLDER OUT\n"
               "  --default  writes the bank of synthesised notes, beep and clicks\n"
               "  --from     packs every .wav file of FOLDER, each named after its file\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // The program name is dropped, so --default needs exactly two arguments and --from three; any
    // other count or option prints the usage.
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 2 && args[0] == "--default") {
            std::vector<zov::bankmember> members;
            // Members are named like files, so a wave called x is stored as x.wav.
            for (const zov::wavedata& wave : zov::defaultsoundbank())
                members.push_back({wave.name + ".wav", zov::encodewav(wave)});
            zov::writesoundbank(args[1], members);
        } else if (args.size() == 3 && args[0] == "--from") {
            zov::packsoundbank(args[1], args[2]);
        } else {
            return usage();
        }
    } catch (const zov::error& e) {
        // A zov::error from either way of building ends here, with its message on stderr.
        std::fprintf(stderr, "soundbank: %s\n", e.what());
        return 1;
    }
    return 0;
}
