// Writes ram.dat and the settings file over and over, alternating their contents, until killed:
// the subject of the kill test (killwrites.sh). ram.dat is all "A" or all "B"; the settings file
// holds [kill] count=N, where N counts up.
#include "runtime/memory.h"
#include "settings/profile.h"

#include <cstdio>

int main() {
    zov::settingsfilename = "writeloop.ini";
    zov::loadramimage(); // only an image that was loaded is saved
    for (unsigned n = 0;; ++n) {
        zov::ramimage.fill(n % 2 ? 'A' : 'B');
        zov::saveramimage();
        zov::writeinteger("kill", "count", static_cast<int>(n));
        if (n == 0) {
            std::puts("writing");
            std::fflush(stdout);
        }
    }
}
